/*
 * Answers set and board queries and computes the per-security numeric fields used to rank them.
 * Set membership comes from fixed id rules in InSet, board sets from the universe's board lists,
 * and future groups from the future rows; SetMembers caches each answer until an exchange day or
 * the serial base changes. Field reads a security's static, live and cached-quote data into one
 * double, using NaN where a value does not apply. Sorted turns those values into OrderKey keys,
 * radix-sorts them, and counts rises and falls from the same records. IndexContribution ranks
 * index members by the points their moves add.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "server/market/MarketState.h"
#include "server/market/UniverseTables.h"

namespace {

// NaN marks a field with no value for the security; it sorts last.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool IsFund(const TSec& s) {
    return s.type == ctETF || s.type == ctLOF;
}
bool IsBond(const TSec& s) {
    return s.type == ctBOND || s.type == ctCOV_BOND;
}

// Membership rule of a type-document set (docs/universe.md) on a day.
bool InSet(const TSec& s, uint32_t id, int day) {
    // a is true for stocks. Most share sets require it, while 7 and 8 go by board alone.
    const bool a = s.type == ctSTOCK;
    switch (id) {
        case 1:
            return a && s.exc == kExcSH;
        case 2:
            return a && s.exc == kExcSZ;
        case 3:
            // Takes every exchange numbered up to kExcSZ.
            return a && s.exc <= kExcSZ;
        case 4:
            return a && s.board == TShareBoard::ChiNext;
        case 5:
            return a && s.board == TShareBoard::Star;
        case 6:
            return a && s.board == TShareBoard::Sme;
        case 7:
            return s.board == TShareBoard::ShB;
        case 8:
            return s.board == TShareBoard::SzB;
        case 9:
            // Membership in set 9 depends on the day, because risk is read for that day.
            return a && s.RiskOn(day) != TRisk::None;
        case 20:
            return s.model == TModelKind::Index;
        case 21:
            return s.model == TModelKind::Index && s.exc == kExcSH;
        case 22:
            return s.model == TModelKind::Index && s.exc == kExcSZ;
        case 30:
            return IsFund(s) && s.exc == kExcSH;
        case 31:
            return IsFund(s) && s.exc == kExcSZ;
        case 32:
            return s.type == ctETF;
        case 33:
            return s.type == ctLOF;
        case 34:
            return IsBond(s) && s.exc == kExcSH;
        case 35:
            return IsBond(s) && s.exc == kExcSZ;
        case 36:
            return s.type == ctCOV_BOND;
        case 37:
            return s.type == ctREPO;
        case 70:
            return s.exc == kExcSG;
        case 80:
            // Sets 80 and 81 split exchange kExcFE by whether the code ends in "CNY"; codes
            // shorter than three characters fall into 81.
            return s.exc == kExcFE && s.code.size() >= 3 &&
                   s.code.compare(s.code.size() - 3, 3, "CNY") == 0;
        case 81:
            return s.exc == kExcFE &&
                   !(s.code.size() >= 3 && s.code.compare(s.code.size() - 3, 3, "CNY") == 0);
        default:
            return false;
    }
}

}  // namespace

// Board sets 50–52 list each board index's own security, and 60–63 list futures whose product row
// has that group. Any other id scans every exchange in order, applying InSet on that exchange's
// current day.
std::vector<TSecKey> TMarketState::MembersOf(uint32_t set_id) const {
    std::vector<TSecKey> out;
    const TUniverse& u = *universe;
    if (set_id >= 50 && set_id <= 52) {
        for (int idx : u.BoardsOf(set_id)) {
            const int slot = u.Indexes()[static_cast<size_t>(idx)].sec;
            // Securities with a negative position are left out.
            if (u.PositionOf(slot) >= 0) out.push_back(KeyOf(slot));
        }
        return out;
    }
    if (set_id >= 60 && set_id <= 63) {
        const auto& rows = FutureRows();
        for (int slot : u.Order(kExcSF)) {
            const TSec& s = u.Sec(slot);
            // Futures without a product are never members.
            if (s.product >= 0 &&
                rows[static_cast<size_t>(s.product)].group == static_cast<int>(set_id))
                out.push_back(KeyOf(slot));
        }
        return out;
    }
    for (int exc = 0; exc < kExchangeCount; ++exc) {
        for (int slot : u.Order(exc)) {
            if (InSet(u.Sec(slot), set_id, u.Day(exc))) out.push_back(KeyOf(slot));
        }
    }
    return out;
}

std::vector<TSecKey> TMarket::SetMembers(uint32_t set_id) const {
    const TMarketState& st = *state_;
    // Finding the members reads every security; they change only with a day or a hook.
    std::vector<int> days(static_cast<size_t>(kExchangeCount));
    for (int exc = 0; exc < kExchangeCount; ++exc)
        days[static_cast<size_t>(exc)] = st.universe->Day(exc);
    // Requests may name any id; unknown ones are kept too, up to a bound.
    constexpr size_t kMaxKept = 256;
    // The cache is emptied whenever an exchange's day or serialBase has changed, or once it holds
    // 256 ids. It is then refilled one id at a time.
    if (days != st.setMembersDays || st.serialBase != st.setMembersBase ||
        st.setMembers.size() >= kMaxKept) {
        st.setMembers.clear();
        st.setMembersDays = std::move(days);
        st.setMembersBase = st.serialBase;
    }
    auto it = st.setMembers.find(set_id);
    // Unknown ids are cached too, as empty lists.
    if (it == st.setMembers.end()) it = st.setMembers.emplace(set_id, st.MembersOf(set_id)).first;
    // Returns a copy of the cached list.
    return it->second;
}

// Lists the boards under a parent, giving the code, name and key of each board's own security.
std::vector<TBoardInfo> TMarket::PlankBoards(uint32_t parent_id) const {
    std::vector<TBoardInfo> out;
    const TUniverse& u = *state_->universe;
    for (int idx : u.BoardsOf(parent_id)) {
        const int slot = u.Indexes()[static_cast<size_t>(idx)].sec;
        out.push_back({u.Sec(slot).code, u.Sec(slot).name, state_->KeyOf(slot)});
    }
    return out;
}

std::vector<TSecKey> TMarket::BoardMembers(uint32_t parent_id, uint16_t sub_index) const {
    std::vector<TSecKey> out;
    const TUniverse& u = *state_->universe;
    const auto& boards = u.BoardsOf(parent_id);
    // A sub_index out of range gives an empty list.
    if (sub_index >= boards.size()) return out;
    for (int m : u.Indexes()[static_cast<size_t>(boards[sub_index])].members) {
        if (u.PositionOf(m) >= 0) out.push_back(state_->KeyOf(m));
    }
    return out;
}

// Counts a board's members and its rising and falling ones against the previous close, and picks
// as leader the member with the largest relative change.
TBoardStats TMarket::BoardStatistics(uint32_t parent_id, uint16_t sub_index) const {
    TBoardStats st;
    const auto members = BoardMembers(parent_id, sub_index);
    double best = -1e300;
    for (TSecKey k : members) {
        const int slot = state_->SlotOf(k);
        const TLiveSec& l = state_->live->Live(slot);
        ++st.members;
        const float ref = state_->statics[static_cast<size_t>(slot)].msLastClose;
        // Members without trades or a previous close count only toward members.
        if (l.trades == 0 || ref <= 0) continue;
        if (l.last > ref + 1e-6) ++st.up;
        if (l.last < ref - 1e-6) ++st.down;
        const double change = (l.last - ref) / ref;
        // The strict comparison keeps the first member on ties.
        if (change > best) {
            best = change;
            st.leader = k;
            st.hasLeader = true;
        }
    }
    return st;
}

// Returns a stock's boards as (parent, index) pairs: 50 for industry (stocks only), 51 for each
// concept and 52 for region, cut to 16 entries.
std::vector<TBoardRef> TMarket::StockBoards(TSecKey key) const {
    std::vector<TBoardRef> out;
    const int slot = state_->SlotOf(key);
    if (slot < 0) return out;
    const TSec& s = state_->universe->Sec(slot);
    if (s.industry >= 0 && s.type == ctSTOCK)
        out.push_back({50, static_cast<uint16_t>(s.industry)});
    for (int c : s.concepts) out.push_back({51, static_cast<uint16_t>(c)});
    if (s.region >= 0) out.push_back({52, static_cast<uint16_t>(s.region)});
    if (out.size() > 16) out.resize(16);
    return out;
}

// Fields from the code table, the live state and the issued shares are answered by the first
// switch. The rest come from the cached quote, and unknown fields return NaN.
double TMarketState::Field(int slot, TFieldID field) const {
    const TSec& s = universe->Sec(slot);
    const TStaticInfo& st = statics[static_cast<size_t>(slot)];
    const TLiveSec& l = live->Live(slot);
    // Index-like securities take the live index value; others take their last trade, or 0 before
    // the first trade.
    const double last =
        s.IsIndexLike() ? live->Index(s.indexSlot).value : (l.trades > 0 ? l.last : 0);
    const double ref = st.msLastClose;
    // Market values fall back to the previous close before any trade.
    const double price = last > 0 ? last : ref;
    // Percent change from base, or 0 without a last price or base: last 11 against base 10 gives
    // 10.
    auto change = [&](double base) {
        return last > 0 && base > 0 ? (last - base) / base * 100 : 0.0;
    };
    switch (field) {
        case fidCode:
            return std::atof(s.code.c_str());
        case fidXJ:
            return last;
        case fidZhangFu:
            return change(ref);
        case fidZhangDie:
            return last > 0 ? last - ref : 0;
        case fid5DayZF:
            return change(st.ms7DayClose);
        case fid20DayZF:
            return change(st.ms30DayClose);
        case fidZuoShou:
            return ref;
        case fidZongShou:
            return static_cast<double>(s.IsIndexLike() ? CachedQuote(slot).mi64Volume : l.volume);
        case fidZE:
            return static_cast<double>(s.IsIndexLike() ? CachedQuote(slot).mi64Amount : l.amount);
        case fidXS:
            return l.lastVolume;
        case fidHSL:
            // Turnover as a percent of floating shares; NaN for index-like securities or when
            // there is no float.
            return st.mi64FloatIssued > 0 && !s.IsIndexLike()
                       ? static_cast<double>(l.volume) * 100 /
                             static_cast<double>(st.mi64FloatIssued)
                       : kNaN;
        case fidJK:
            return l.open;
        case fidZG:
            return l.high;
        case fidZuiDi:
            return l.low;
        case fidJJ:
            return l.volume > 0
                       ? static_cast<double>(l.amount) / (static_cast<double>(l.volume) * s.lot)
                       : 0;
        case fidZhenFu:
            return ref > 0 && l.trades > 0 ? (l.high - l.low) * 100 / ref : 0;
        case fidNP:
            return static_cast<double>(l.inner);
        case fidWP:
            return static_cast<double>(l.volume - l.inner);
        case fidZGB:
            return static_cast<double>(st.mi64TotalIssued);
        case fidLTGB:
            return static_cast<double>(st.mi64FloatIssued);
        case fidZSZ:
            // Issued shares are scaled by the lot before the price is applied.
            return static_cast<double>(st.mi64TotalIssued) * price * s.lot;
        case fidLTSZ:
            return static_cast<double>(st.mi64FloatIssued) * price * s.lot;
        case fidCC:
            return l.openInterest;
        case fidZC:
            return static_cast<double>(l.openInterest) - static_cast<double>(st.mi64FloatIssued);
        case fidZJSJ:
            return ref;
        case fidZLJLR:
            return static_cast<double>(l.flows.MainNet());
        case fidMGSY:
        case fidDTSYL:
        case fidMGJZC:
        case fidSJL: {
            // The EPS-based fields apply only to shares with a nonzero eps0.
            if (s.eps0 == 0 || !s.IsShare()) return kNaN;
            // eps0 is rescaled to the current share count: eps0 1.2 with 100 initial and 150
            // current shares gives 0.8. The divisor is at least 1.
            const double eps = s.eps0 * static_cast<double>(s.totalShares0) /
                               std::max<double>(1, static_cast<double>(s.cursor.totalShares));
            // Book value per share is the absolute EPS over roe; the two ratio fields divide the
            // price by EPS and by this value.
            const double bvps = std::fabs(eps) / s.roe;
            if (field == fidMGSY) return eps;
            if (field == fidMGJZC) return bvps;
            if (field == fidDTSYL) return price / eps;
            return price / bvps;
        }
        default:
            break;
    }
    // Only fields not answered in the first switch read the cached quote.
    const TDynamicInfo& d = CachedQuote(slot);
    switch (field) {
        case fidZhangSu:
            return d.msRiseRate;
        case fidLB:
            return d.msVolRate;
        case fidWB:
            return d.msBuySellRate;
        case fidWBuyJ:
            return d.v.book.msBuyPrice[0];
        case fidWSellJ:
            return d.v.book.msSellPrice[0];
        case fidBuy1L:
            return d.v.book.mcBuyVol[0];
        case fidSell1L:
            return d.v.book.mcSellVol[0];
        case fidJSJ:
            return d.msSettlePrice;
        default:
            return kNaN;
    }
}

double TMarket::FieldValue(TSecKey key, TFieldID field) const {
    const int slot = state_->SlotOf(key);
    return slot < 0 ? kNaN : state_->Field(slot, field);
}

namespace {

// A sort key whose unsigned order is the order of the values: ascending or descending,
// equal values (0 and -0 too) equal, and values without a number last either way.
uint64_t OrderKey(double v, bool descending) {
    // NaN maps to the largest key, so it comes last in both directions.
    if (std::isnan(v)) return ~uint64_t{0};
    if (v == 0) v = 0;  // -0 sorts as 0
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Positive values get the sign bit set and negative values are fully inverted, so unsigned
    // order follows numeric order: -1.0 maps below 0, which maps below 1.0.
    bits = bits >> 63 ? ~bits : bits | uint64_t{1} << 63;
    // Descending order inverts every bit.
    return descending ? ~bits : bits;
}

// A member's sort key (OrderKey) and its position in the given order.
struct TOrderEntry {
    uint64_t key;
    // Index of the member in the input keys.
    uint32_t pos;
};

// Sorts by key, keeping the given order among equal keys: a radix sort, least significant
// byte first, skipping the bytes that every key shares (the high bytes of similar values).
// Sets hold thousands of members, where a comparison sort spends its time mispredicting.
void SortStable(std::vector<TOrderEntry>* entries) {
    const size_t n = entries->size();
    if (n < 2) return;
    // Histograms for all eight bytes are built in a single pass.
    std::vector<uint32_t> counts(8 * 256, 0);
    for (const TOrderEntry& e : *entries) {
        for (int b = 0; b < 8; ++b)
            ++counts[static_cast<size_t>(b * 256) + ((e.key >> (8 * b)) & 0xFF)];
    }
    std::vector<TOrderEntry> buffer(n);
    TOrderEntry* from = entries->data();
    TOrderEntry* to = buffer.data();
    const uint64_t any = (*entries)[0].key;
    for (int b = 0; b < 8; ++b) {
        uint32_t* c = &counts[static_cast<size_t>(b * 256)];
        // If the first key's byte count equals n, every key shares that byte and the pass is
        // skipped.
        if (c[(any >> (8 * b)) & 0xFF] == n) continue;
        uint32_t sum = 0;
        // Prefix sums turn the counts into the start offset of each byte value.
        for (int d = 0; d < 256; ++d) {
            const uint32_t k = c[d];
            c[d] = sum;
            sum += k;
        }
        // Scattering in input order keeps equal bytes in their order, which makes each pass, and
        // the whole sort, stable.
        for (size_t i = 0; i < n; ++i) to[c[(from[i].key >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    // When the result ends up in buffer it is copied back.
    if (from != entries->data()) std::copy(from, from + n, entries->data());
}

// Adds the security to the rise or the fall count (the quote's last price against the code
// table's previous close; neither without both).
void CountRiseFall(const TMarketState& st, int slot, TRiseFall* counts) {
    const float last = st.LastPrice(slot);
    const float ref = st.statics[static_cast<size_t>(slot)].msLastClose;
    // A last price or ref that is not positive is counted neither way.
    if (last <= 0 || ref <= 0) return;
    const float change = last - ref;
    // Changes within 1e-6 count as unchanged.
    if (change > 1e-6f) ++counts->up;
    if (change < -1e-6f) ++counts->down;
}

}  // namespace

std::vector<TSecKey> TMarket::Sorted(std::vector<TSecKey> keys, TFieldID field, bool descending,
                                     TRiseFall* counts) const {
    // fidXH keeps the given order; only the counts are computed.
    if (field == fidXH) {
        if (counts != nullptr) *counts = RiseFall(keys);
        return keys;
    }
    std::vector<TOrderEntry> entries(keys.size());
    bool any = false;
    if (counts != nullptr) *counts = {};
    // The members' records are not in the cache: they are fetched a few members ahead. The
    // counts read the same records, so they come with the values.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Prefetches the record of the member eight places ahead of the one being read.
        if (i + kAhead < keys.size()) {
            const int ahead = state_->SlotOf(keys[i + kAhead]);
            if (ahead >= 0) state_->Prefetch(ahead);
        }
        const int slot = state_->SlotOf(keys[i]);
        // Unknown keys get NaN and sort last.
        const double v = slot < 0 ? kNaN : state_->Field(slot, field);
        if (slot >= 0 && counts != nullptr) CountRiseFall(*state_, slot, counts);
        any = any || !std::isnan(v);
        entries[i] = {OrderKey(v, descending), static_cast<uint32_t>(i)};
    }
    // If no member has a value, the given order is returned.
    if (!any) return keys;
    SortStable(&entries);
    std::vector<TSecKey> out(keys.size());
    // Entries hold positions into keys, so the output is keys in sorted order.
    for (size_t i = 0; i < entries.size(); ++i) out[i] = keys[entries[i].pos];
    return out;
}

// Counts rising and falling members with the same eight-ahead prefetch as Sorted; unknown keys are
// skipped.
TRiseFall TMarket::RiseFall(const std::vector<TSecKey>& keys) const {
    TRiseFall out;
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i + kAhead < keys.size()) {
            const int ahead = state_->SlotOf(keys[i + kAhead]);
            if (ahead >= 0) state_->Prefetch(ahead);
        }
        const int slot = state_->SlotOf(keys[i]);
        if (slot >= 0) CountRiseFall(*state_, slot, &out);
    }
    return out;
}

// Ranks the members of an exchange's index by the points they contribute and keeps the first count
// of them.
std::vector<TContribution> TMarket::IndexContribution(int exc, int count, bool descending) const {
    std::vector<TContribution> out;
    const TUniverse& u = *state_->universe;
    const int idx = u.IndexSlotOf(exc == kExcSH ? "SH000001" : "SZ399106");
    // Exchanges other than kExcSH and kExcSZ return an empty list.
    if (idx < 0 || (exc != kExcSH && exc != kExcSZ)) return out;
    const TLiveIndex& x = state_->live->Index(idx);
    std::vector<std::pair<double, int>> points;
    for (const TLiveMember& m : x.members) {
        const TLiveSec& l = state_->live->Live(m.slot);
        // A member is skipped if wr is not positive, if it has not traded, or if it has no
        // position.
        if (x.wr <= 0 || l.trades == 0 || u.PositionOf(m.slot) < 0) continue;
        // Contribution in index points is the previous value times weight times the price move,
        // over wr: prev 3000, weight 2, a move of 0.5 and wr 10000 give 0.3.
        points.push_back({x.prev * m.weight * (l.last - m.ref) / x.wr, m.slot});
    }
    // stable_sort keeps member order on equal contributions.
    std::stable_sort(points.begin(), points.end(), [&](const auto& a, const auto& b) {
        return descending ? a.first > b.first : a.first < b.first;
    });
    for (size_t i = 0; i < points.size() && static_cast<int>(i) < count; ++i) {
        // Scaled by 100, clamped to the int16 range and rounded, so 0.3 points becomes 30.
        const double v = std::clamp(points[i].first * 100, -32768.0, 32767.0);
        out.push_back({static_cast<uint16_t>(u.PositionOf(points[i].second)),
                       static_cast<int16_t>(std::lround(v))});
    }
    return out;
}
