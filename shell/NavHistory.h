// TNavHistory: the views the user opened, for the back and forward buttons: at most 30
// entries and the index of the current one. Opening a view adds an entry after the current
// one (dropping any forward entries, and the oldest beyond 30); back and forward re-open a
// neighbouring entry through the main window's navigation, which then moves the index.
//
// An entry names its security by full code, not by pointer: securities are freed when the
// market base reloads, while the history lives for the whole run.
//
// Main thread; owned by the main window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ViewKinds.h"
#include "core/BaseTypes.h"

struct TFootPrint {
    TChildType meType = ctHomePage;
    std::string mComm;  // full code of the security, "" none
    int32_t miSetIndex = -1;
    TFieldID meSortField = fidXH;
    TSortType meSortType = stNoSort;
    uint16_t mwPos = 0;  // list position
};

class TNavHistory {
  public:
    static constexpr int kMaxEntries = 30;
    // Re-opens an entry, walking in `direction` (gtForward or gtBackward).
    using TOpen = std::function<void(const TFootPrint& entry, TGotoType direction)>;

    explicit TNavHistory(TOpen open) : mOpen(std::move(open)) {}

    void mAddFootPrint(const TFootPrint& entry);
    // Replaces the current entry (the view is left with a new position, sort or set).
    void mUpdateFootPrint(const TFootPrint& entry);
    // Move the index one step; false (and no move) at either end.
    bool mMoveForward();
    bool mMoveBackward();
    // Re-opens the neighbouring entry in `direction`; nothing at either end.
    void mNav(TGotoType direction);

    bool CanBack() const { return miIndex > 0; }
    bool CanForward() const { return miIndex + 1 < Count(); }
    int Count() const { return static_cast<int>(mItems.size()); }
    int Index() const { return miIndex; }
    const TFootPrint& Item(int i) const { return mItems[static_cast<size_t>(i)]; }
    void mClear();

  private:
    TOpen mOpen;
    std::vector<TFootPrint> mItems;
    int miIndex = -1;
};
