// TKBWizList: what the keyboard wizard's panel shows, without the widgets: the matches of the
// typed text (copied from the command list, which other users re-match), the page of ten
// rows on show, the selected row, the paging keys, and each row's text.
//
// A row reads kind label, code and name as "%-6s%-8s%12s" (securities show their code
// without the exchange letters and the label the data service gives their kind; hot keys
// show their key and "功能", boards "板块", formulas "指标"); a row without a label reads key
// and name as "%-10s%16s". Widths count display cells: a CJK character takes two, as it
// takes two bytes in the code page the rows were laid out for.
//
// Plain C++ (no Qt), so the whole path from keystroke to rows can be measured. Main thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/KBWizard.h"

struct TKBWizEntry {
    std::string key;  // the key that matched
    PCmdItem item;
};

class TKBWizList {
  public:
    static constexpr int kRows = 10;
    // The kind label of a security's full code ("沪A", "指数", ...), "" when unknown.
    using TKindLabel = std::function<std::string(const std::string& fullCode)>;

    // Whether an entry can be run in this build (entries that cannot are not listed).
    using TRunnable = std::function<bool(const TCmdItem& item)>;

    TKBWizList(TCommandManager& commands, TKindLabel kindLabel);
    void SetRunnable(TRunnable runnable) { mRunnable = std::move(runnable); }

    // New input: match it, show the first page, select its first row.
    void mSetInput(std::string_view input, TMatchType match);
    void mClear();

    int Count() const { return static_cast<int>(mMatches.size()); }
    int Page() const { return miPage; }  // offset of the first row shown
    int Row() const { return miRow; }    // selected row of the page, -1 none
    int RowsShown() const;
    // Up on row 0 goes to the previous page's last row; Down on row 9 to the next page's
    // first row, when there is one. Page Up / Page Down move by ten rows, selecting row 0.
    void mUp();
    void mDown();
    void mPageUp();
    void mPageDown();
    void mSelectRow(int row);
    // The selected entry, or nullptr.
    const TKBWizEntry* mSelected() const;
    // Texts of the rows shown.
    std::vector<std::string> mPageRows() const;

    std::string mFormatRow(const TKBWizEntry& entry) const;

  private:
    TCommandManager& mCommands;
    TKindLabel mKindLabel;
    TRunnable mRunnable;
    std::vector<TKBWizEntry> mMatches;
    int miPage = 0;
    int miRow = -1;
};

// Display cells of UTF-8 text: 1 for ASCII, 2 for any other character.
int DisplayWidth(std::string_view utf8);
// "%-Ns" / "%Ns" in display cells.
std::string PadRight(std::string_view utf8, int width);
std::string PadLeft(std::string_view utf8, int width);
