/*
 * Holds the market's securities and the lookups derived from them. The constructor lets
 * TUniverseBuilder fill exchanges, securities, indexes and boards, then calls Reindex. Reindex
 * rebuilds every derived table from secs_: the full-code map, each exchange's code-table order and
 * positions, and the indexes each slot belongs to. RebuildOrder keeps only the securities that are
 * active on the exchange's chosen day and sorts them by code. The operator hooks AddListing and
 * Remove change secs_ and then run a full Reindex, so the lookups match the securities again
 * before the hook returns.
 */
#include "server/market/Universe.h"

#include <algorithm>

#include "server/market/UniverseBuilder.h"

TUniverse::TUniverse(uint64_t seed, double size, const TTradingCalendar& china,
                     const TTradingCalendar& weekdays, int /*start_day*/)
    : seed_(seed), boards_(3) {
    TUniverseBuilder(this, size, china, weekdays).Run();
    Reindex();
}

int TUniverse::SlotAt(int exc, int pos) const {
    if (exc < 0 || exc >= static_cast<int>(order_.size())) return -1;
    const auto& o = order_[static_cast<size_t>(exc)];
    if (pos < 0 || pos >= static_cast<int>(o.size())) return -1;
    return o[static_cast<size_t>(pos)];
}

int TUniverse::PositionOf(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(position_.size())) return -1;
    return position_[static_cast<size_t>(slot)];
}

int TUniverse::FindSlot(int exc, std::string_view code) const {
    if (exc < 0 || exc >= static_cast<int>(exchanges_.size())) return -1;
    // The key is built the same way as FullCode, so it matches the keys Reindex stores in
    // by_code_.
    std::string key = PrefixLetters(exchanges_[static_cast<size_t>(exc)].mwPrefix);
    key.append(code);
    auto it = by_code_.find(key);
    return it == by_code_.end() ? -1 : it->second;
}

int TUniverse::IndustryCount() const {
    return static_cast<int>(boards_[0].size());
}
int TUniverse::ConceptCount() const {
    return static_cast<int>(boards_[1].size());
}

const std::vector<int>& TUniverse::BoardsOf(uint32_t parent) const {
    static const std::vector<int> kNone;
    // Tabs 50, 51 and 52 map to boards_ 0, 1 and 2. Any other value gets a shared empty vector, so
    // the returned reference stays valid.
    if (parent < 50 || parent > 52) return kNone;
    return boards_[parent - 50];
}

int TUniverse::IndexSlotOf(std::string_view full_code) const {
    auto it = by_code_.find(std::string(full_code));
    if (it == by_code_.end()) return -1;
    // A code that names a security which is not an index gives its indexSlot, -1 by default.
    return secs_[static_cast<size_t>(it->second)].indexSlot;
}

bool TUniverse::ActiveOn(int slot, int day) const {
    const TSec& s = secs_[static_cast<size_t>(slot)];
    // A security delisted by an operator (listed false) is inactive on every day. lastDay defaults
    // to INT_MAX, so without an expiry or a delisting there is no end day.
    return s.listed && s.listDay <= day && day <= s.lastDay;
}

void TUniverse::SetDay(int exc, int day) {
    day_[static_cast<size_t>(exc)] = day;
    RebuildOrder(exc);
}

void TUniverse::RebuildOrder(int exc) {
    auto& o = order_[static_cast<size_t>(exc)];
    // Old positions are reset first, so slots that drop out of this exchange's order read -1;
    // slots of other exchanges are untouched.
    for (int slot : o) position_[static_cast<size_t>(slot)] = -1;
    o.clear();
    const int day = day_[static_cast<size_t>(exc)];
    for (int slot = 0; slot < SecCount(); ++slot) {
        if (secs_[static_cast<size_t>(slot)].exc == exc && ActiveOn(slot, day)) o.push_back(slot);
    }
    // stable_sort keeps slot order among equal codes.
    std::stable_sort(o.begin(), o.end(), [&](int a, int b) {
        return secs_[static_cast<size_t>(a)].code < secs_[static_cast<size_t>(b)].code;
    });
    for (size_t i = 0; i < o.size(); ++i)
        position_[static_cast<size_t>(o[i])] = static_cast<int>(i);
}

void TUniverse::Reindex() {
    order_.resize(exchanges_.size());
    // Only newly added exchanges get day 0; days already set survive a Reindex.
    day_.resize(exchanges_.size(), 0);
    position_.assign(secs_.size(), -1);
    by_code_.clear();
    // If two slots share a full code, the later slot wins the entry.
    for (int slot = 0; slot < SecCount(); ++slot) by_code_[FullCode(*this, slot)] = slot;
    for (int exc = 0; exc < static_cast<int>(exchanges_.size()); ++exc) RebuildOrder(exc);
    // member_of_ is rebuilt from scratch; a slot gets one entry for each time an index lists it.
    member_of_.assign(secs_.size(), {});
    for (int k = 0; k < static_cast<int>(indexes_.size()); ++k) {
        for (int m : indexes_[static_cast<size_t>(k)].members)
            member_of_[static_cast<size_t>(m)].push_back(k);
    }
}

int TUniverse::AddListing(int exc, const std::string& code, const std::string& name, double price,
                          int day, uint32_t first_date) {
    TSec s;
    s.exc = static_cast<uint16_t>(exc);
    s.code = code;
    s.name = name;
    s.salt = CodeSalt(PrefixLetters(exchanges_[static_cast<size_t>(exc)].mwPrefix) + code);
    s.type = ctSTOCK;
    s.model = TModelKind::Stock;
    // Shanghai codes starting "688" go to Star and other Shanghai codes to ShMain. On the other
    // exchange, a leading '3' gives ChiNext, "002" to "009" gives Sme, and any other code gives
    // SzMain.
    const char c0 = code[0];
    if (exc == kExcSH)
        s.board = code.compare(0, 3, "688") == 0 ? TShareBoard::Star : TShareBoard::ShMain;
    else if (c0 == '3')
        s.board = TShareBoard::ChiNext;
    else if (code.compare(0, 2, "00") == 0 && code[2] >= '2')
        s.board = TShareBoard::Sme;
    else
        s.board = TShareBoard::SzMain;
    const bool wide = s.board == TShareBoard::Star || s.board == TShareBoard::ChiNext;
    s.limitPct = wide ? 20 : 10;
    s.initPrice = price;
    // In the code table from `day`, trading from the next day, as a new share.
    s.listDay = day;
    s.firstTradeDay = day + 1;
    s.ipo = true;
    s.listDate = first_date;
    // At most the first six bytes (chars) of the name.
    s.shortWord = name.substr(0, std::min<size_t>(name.size(), 6));
    s.totalShares0 = 4'000'000;
    s.floatShares0 = 1'000'000;
    s.turnover = 0.05;
    s.sigma = 0.03;
    // The industry is picked from the salt; max(1, ...) avoids a zero divisor when there are no
    // industries.
    s.industry = static_cast<int>(s.salt % static_cast<uint64_t>(std::max(1, IndustryCount())));
    // Earnings at one fortieth of the price: a price of 20 gives 0.5 per share.
    s.eps0 = price / 40;
    secs_.push_back(std::move(s));
    // The new security is the last slot, and it gets a code-table position only if it is active on
    // the exchange's current day.
    Reindex();
    return SecCount() - 1;
}

bool TUniverse::Remove(int slot) {
    // An unknown slot or one already delisted gives false. A removed security keeps its slot and
    // only leaves the code-table order.
    if (slot < 0 || slot >= SecCount() || !secs_[static_cast<size_t>(slot)].listed) return false;
    secs_[static_cast<size_t>(slot)].listed = false;
    Reindex();
    return true;
}

std::string FullCode(const TUniverse& u, int slot) {
    const TSec& s = u.Sec(slot);
    return PrefixLetters(u.Exchanges()[s.exc].mwPrefix) + s.code;
}
