/*
 * Builds and searches the keyboard wizard's key list. Each key's mstrSort starts with a
 * 4-character prefix: 0 for a code or command, or 1 for a pinyin key; then the SecurityRank digit;
 * then two digits that mPrepareMatchData overwrites with the match position. mpMatchData holds
 * indexes into mEntries, so each removal clears it before mGetMatch can read a stale index.
 */
#include "KBWizard.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Commodity.h"

namespace {

// Keys longer than this are cut to their first 12 characters before they are stored, upper-cased
// or matched.
constexpr size_t kMaxKey = 12;

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Kind digit of the sort prefix: 0 an SH/SZ stock, 1 an SH/SZ index, 2 anything else.
char SecurityRank(const TCommodity& c) {
    const uint16_t pre = c.mwExcPre();
    if (pre != kPrefixSH && pre != kPrefixSZ) return '2';
    if (c.meCommType() == ctSTOCK) return '0';
    if (c.meCommType() == ctINDEX) return '1';
    return '2';
}

// Whether an entry of command kind `kind` may appear in a search of type `match`; the final return
// covers a match value outside the three listed ones.
bool Passes(TCommandType kind, TMatchType match) {
    switch (match) {
        case TMatchType::mtNormal:
            return kind != cdtFormula;
        case TMatchType::mtSelectComm:
            return kind == cdtCommodity;
        case TMatchType::mtAnalyze:
            return true;
    }
    return false;
}

}  // namespace

void TCommandManager::Add(std::string_view key, std::string_view prefix, const PCmdItem& item) {
    TCmdIndex e;
    e.mstrCmd = std::string(key.substr(0, kMaxKey));
    e.mstrSort = std::string(prefix) + e.mstrCmd;
    e.mstrUpper = Upper(e.mstrCmd);
    e.mpCmdItem = item;
    mEntries.push_back(std::move(e));
}

void TCommandManager::mAddCmd(TCommandType kind, const TCommodity* security) {
    if (security == nullptr) return;
    const std::string& py = security->mstrPY();
    if (security->mstrCode().empty() && py.empty()) return;
    auto item = std::make_shared<TCmdItem>();
    item->meCmdType = kind;
    item->miExc = security->miExc();
    item->miID = security->mwID();
    item->mstrCode = security->mstrFullCode();
    item->mstrName = security->mstrName();
    const char rank = SecurityRank(*security);
    if (!security->mstrCode().empty()) Add(item->mstrCode, std::string{'0', rank, '0', '0'}, item);
    // Splits mstrPY at each backtick: "AB`CD" gives "AB" and "CD". Empty pieces from doubled or
    // trailing backticks add no key, and the loop ends once start reaches size + 1.
    size_t start = 0;
    while (start <= py.size()) {
        const size_t end = std::min(py.find('`', start), py.size());
        if (end > start)
            Add(std::string_view(py).substr(start, end - start), std::string{'1', rank, '0', '0'},
                item);
        start = end + 1;
    }
}

void TCommandManager::mAddCmd(TCommandType kind, int32_t id, std::string_view command,
                              std::string_view code, std::string_view name) {
    if (command.empty()) return;
    auto item = std::make_shared<TCmdItem>();
    item->meCmdType = kind;
    item->miExc = -1;
    item->miID = id;
    item->mstrCode = std::string(code);
    item->mstrName = std::string(name);
    // Commands get the same prefix as SH/SZ stock codes, so they sort with those codes, ahead of
    // index, other and pinyin keys.
    Add(command, "0000", item);
}

void TCommandManager::mDelCmdByType(TCommandType kind) {
    std::erase_if(mEntries, [&](const TCmdIndex& e) { return e.mpCmdItem->meCmdType == kind; });
    mpMatchData.clear();
}

void TCommandManager::mDelCmdByTypeAndExc(TCommandType kind, int32_t exchange) {
    std::erase_if(mEntries, [&](const TCmdIndex& e) {
        return e.mpCmdItem->meCmdType == kind && e.mpCmdItem->miExc == exchange;
    });
    mpMatchData.clear();
}

void TCommandManager::mClear() {
    mEntries.clear();
    mpMatchData.clear();
}

void TCommandManager::mPrepareMatchData(std::string_view input, TMatchType match) {
    // Each search starts from an empty list; an empty input leaves it empty, so miMatchNum() is 0.
    mpMatchData.clear();
    const std::string in = Upper(input);
    if (in.empty()) return;
    for (size_t i = 0; i < mEntries.size(); ++i) {
        TCmdIndex& e = mEntries[i];
        if (!Passes(e.mpCmdItem->meCmdType, match)) continue;
        const size_t pos = e.mstrUpper.find(in);
        if (pos == std::string::npos) continue;
        // The match position (from 1) goes into characters 3 and 4 of the sort key, so that
        // within one kind earlier matches rank first.
        char digits[3];
        // Example: input "00" is found in key "600000" at index 1, giving "02", so that stock
        // code's sort key becomes "0002600000". Positions past 98 are capped at "99".
        std::snprintf(digits, sizeof digits, "%.2d",
                      static_cast<int>(std::min<size_t>(pos + 1, 99)));
        e.mstrSort[2] = digits[0];
        e.mstrSort[3] = digits[1];
        mpMatchData.push_back(static_cast<int32_t>(i));
    }
    // With a 4-character input, keys ending in it rank before all others, then exact keys, then by
    // sort key. stable_sort keeps mEntries order among equal keys.
    const bool four = in.size() == 4;
    std::stable_sort(mpMatchData.begin(), mpMatchData.end(), [&](int32_t a, int32_t b) {
        const TCmdIndex& x = mEntries[a];
        const TCmdIndex& y = mEntries[b];
        if (four) {
            const bool xe = x.mstrUpper.ends_with(in);
            const bool ye = y.mstrUpper.ends_with(in);
            if (xe != ye) return xe;
        }
        const bool xq = x.mstrUpper == in;
        const bool yq = y.mstrUpper == in;
        if (xq != yq) return xq;
        return x.mstrSort < y.mstrSort;
    });
}
