/*
 * Copies the filtered matches of the command manager into mMatches and keeps a page offset and a
 * row within that page. The movement methods change only those two numbers, and mPageRows formats
 * the rows from the page offset on. The width helpers count cells from UTF-8 bytes, so the padded
 * columns line up only in a face whose non-ASCII characters are two cells wide.
 */
#include "KBWizList.h"

#include <algorithm>

TKBWizList::TKBWizList(TCommandManager& commands, TKindLabel kindLabel)
    : mCommands(commands), mKindLabel(std::move(kindLabel)) {}

int DisplayWidth(std::string_view utf8) {
    int cells = 0;
    // Each character counts once, by its first byte; continuation bytes add nothing, so "沪A"
    // counts 2 + 1 = 3 cells.
    for (const char ch : utf8) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            ++cells;
        } else if ((b & 0xC0) != 0x80) {
            cells += 2;  // the lead byte of a multi-byte character
        }
    }
    return cells;
}

std::string PadRight(std::string_view utf8, int width) {
    std::string out(utf8);
    // Text already wider than the width is kept whole and gets no padding.
    out.append(static_cast<size_t>(std::max(0, width - DisplayWidth(utf8))), ' ');
    return out;
}

std::string PadLeft(std::string_view utf8, int width) {
    std::string out(static_cast<size_t>(std::max(0, width - DisplayWidth(utf8))), ' ');
    out.append(utf8);
    return out;
}

void TKBWizList::mSetInput(std::string_view input, TMatchType match) {
    mMatches.clear();
    mCommands.mPrepareMatchData(input, match);
    // Reserves room for every match, though mRunnable may drop some of them.
    mMatches.reserve(static_cast<size_t>(mCommands.miMatchNum()));
    for (int32_t i = 0; i < mCommands.miMatchNum(); ++i) {
        const TCmdIndex& e = mCommands.mGetMatch(i);
        if (mRunnable && !mRunnable(*e.mpCmdItem)) continue;
        mMatches.push_back({e.mstrCmd, e.mpCmdItem});
    }
    miPage = 0;
    // With no match, no row is selected, so mSelected returns nullptr.
    miRow = mMatches.empty() ? -1 : 0;
}

void TKBWizList::mClear() {
    mMatches.clear();
    miPage = 0;
    miRow = -1;
}

int TKBWizList::RowsShown() const {
    return std::clamp(Count() - miPage, 0, kRows);
}

void TKBWizList::mUp() {
    if (miRow > 0) {
        --miRow;
    } else if (miRow == 0 && miPage >= kRows) {
        miPage -= kRows;
        miRow = kRows - 1;
    }
}

void TKBWizList::mDown() {
    if (miRow < 0) return;
    if (miRow + 1 < RowsShown()) {
        ++miRow;
    } else if (miRow == kRows - 1 && miPage + kRows < Count()) {
        miPage += kRows;
        miRow = 0;
    }
}

void TKBWizList::mPageUp() {
    if (Count() == 0) return;
    miPage = std::max(0, miPage - kRows);
    miRow = 0;
}

void TKBWizList::mPageDown() {
    if (Count() == 0) return;
    // On the last page, Page Down only moves the selection to row 0.
    if (miPage + kRows < Count()) miPage += kRows;
    miRow = 0;
}

void TKBWizList::mSelectRow(int row) {
    if (row >= 0 && row < RowsShown()) miRow = row;
}

const TKBWizEntry* TKBWizList::mSelected() const {
    if (miRow < 0 || miPage + miRow >= Count()) return nullptr;
    return &mMatches[static_cast<size_t>(miPage + miRow)];
}

std::vector<std::string> TKBWizList::mPageRows() const {
    std::vector<std::string> rows;
    for (int i = 0; i < RowsShown(); ++i)
        rows.push_back(mFormatRow(mMatches[static_cast<size_t>(miPage + i)]));
    return rows;
}

std::string TKBWizList::mFormatRow(const TKBWizEntry& entry) const {
    const TCmdItem& item = *entry.item;
    std::string label;
    std::string code = entry.key;
    switch (item.meCmdType) {
        case cdtCommodity:
            if (mKindLabel) label = mKindLabel(item.mstrCode);
            // Drops the first two characters, so an eight-character code shows six; a code of two
            // characters or fewer is kept whole.
            code = item.mstrCode.size() > 2 ? item.mstrCode.substr(2) : item.mstrCode;
            break;
        case cdtHotKey:
            label = "功能";
            break;
        case cdtPlank:
            label = "板块";
            break;
        case cdtFormula:
            label = "指标";
            break;
    }
    // A security with no kind label falls to this layout, as does any command type the switch does
    // not name. Both layouts fill 26 cells, the box's row width.
    if (label.empty()) return PadRight(entry.key, 10) + PadLeft(item.mstrName, 16);
    return PadRight(label, 6) + PadRight(code, 8) + PadLeft(item.mstrName, 12);
}
