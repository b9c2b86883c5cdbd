/*
 * Builds the chart and tape queries of one security from the market state: daily bars, intraday
 * bars of several periods, the minute line, auction and trade ticks, information marks, and the
 * notices sent before the open and after the close. DaySeries is the shared core. It turns one day
 * into per-slot TSlotBar records: today's finished slots come from the live plan and the current
 * slot from its pending trades, while past days come from a plan rebuilt out of the stored daily
 * bar. IntradayBars groups those slots into periods and MinuteLine adds them up, while MarksOn
 * draws one day's marks and serves both today and past days.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "server/market/MarketState.h"
#include "server/market/Random.h"
#include "server/market/Sessions.h"

namespace {

// Converts a daily bar into the wire record. The average is amount over volume times lot, so
// amount 1,000,000 with volume 100 and lot 100 gives 100. With no volume it falls back to the
// midpoint of high and low.
TKLineInfo ToKLine(const TDailyBar& b, TSimTime time, int lot) {
    TKLineInfo k;
    k.mTime = WireTimeToDateTime(static_cast<uint32_t>(time));
    k.msOpen = b.open;
    k.msHigh = b.high;
    k.msLow = b.low;
    k.msClose = b.close;
    k.mi64Volume = b.volume;
    k.mi64Amount = b.amount;
    k.msAvg = b.volume > 0 ? static_cast<float>(static_cast<double>(b.amount) /
                                                (static_cast<double>(b.volume) * lot))
                           : (b.high + b.low) / 2;
    k.mcOpenInterest = b.openInterest;
    k.msSettlePrice = b.settle;
    return k;
}

// One minute slot of a day as a bar: open at its first trade, high and low over its trades.
struct TSlotBar {
    // End time of the slot, which becomes the time stamp of any bar the slot closes.
    TSimTime end = 0;
    float open = 0, high = 0, low = 0, close = 0;
    int64_t volume = 0, amount = 0;  // of the slot
    uint32_t openInterest = 0;
};

struct TDaySeries {
    // A default session, whose date is 0, marks a day with no data; MinuteLine checks for this.
    TSessionDay session;
    // Reference close that the day's changes are measured against.
    float lastClose = 0;
    std::vector<TSlotBar> slots;  // by slot, filled up to now for today (close 0: no trade yet)
};

// Copies slot k of the plan into the bar. Both callers do this only for k at or after the plan's
// first slot; earlier slots keep the zero bar.
void FromPlan(const TDayPlan& plan, int k, TSlotBar* b) {
    const size_t i = static_cast<size_t>(k);
    b->open = plan.SlotOpen(k);
    b->high = plan.SlotHigh(k);
    b->low = plan.SlotLow(k);
    b->close = plan.price[i];
    b->volume = plan.volume[i];
    b->amount = plan.amount[i];
    b->openInterest = plan.openInterest[i];
}

}  // namespace

// The minute slots of a past or current day of one security (shared by the queries below):
// past days from their plans (an index's through its bar), today from the plan for the
// finished slots and from the trades so far for the current one.
static TDaySeries DaySeries(const TMarketState& st, int slot, int days_ago) {
    TDaySeries out;
    const TSec& s = st.universe->Sec(slot);
    const TLiveSec& l = st.live->Live(slot);
    const TTradingCalendar& cal = st.history->CalendarOf(s);
    // days_ago counts calendar days back from the security's live day. A day outside the calendar,
    // or a security with no live day yet, gives an empty series.
    const int day = l.day - days_ago;
    if (day < 0 || day >= cal.DayCount() || l.day < 0) return out;
    const TTradeTime& tt = st.universe->Exchanges()[s.exc].mpTradeTime[s.tradeTimeSet];
    if (days_ago == 0) {
        out.session = l.plan.session;
        const int now_slot = st.live->CurrentSlot(slot);
        const TSimTime now = st.live->Now();
        // Index-like securities have no trades here, so their slots come from the index's minute
        // closes. Each slot opens at the previous slot's close, starting from the index open, and
        // its high and low are just the larger and smaller of open and close.
        if (s.IsIndexLike()) {
            const TLiveIndex& x = st.live->Index(s.indexSlot);
            out.lastClose = static_cast<float>(x.prev);
            int64_t vol = 0, amt = 0;
            double before = x.open;
            for (int k = 0; k <= now_slot && k < static_cast<int>(x.minutes.size()); ++k) {
                TSlotBar b;
                b.end = out.session.SlotEnd(k);
                // A slot is done once now reaches its end. The unfinished slot takes the live
                // index value and keeps zero volume.
                const bool done = now >= b.end;
                b.close = done ? x.minutes[static_cast<size_t>(k)] : static_cast<float>(x.value);
                b.open = static_cast<float>(before);
                b.high = std::max(b.open, b.close);
                b.low = std::min(b.open, b.close);
                if (done) {
                    // minuteVolume and minuteAmount are running totals, so a slot's share is the
                    // difference from the previous done slot: totals 500 and then 800 give the
                    // second slot 300.
                    b.volume = x.minuteVolume[static_cast<size_t>(k)] - vol;
                    b.amount = x.minuteAmount[static_cast<size_t>(k)] - amt;
                    vol = x.minuteVolume[static_cast<size_t>(k)];
                    amt = x.minuteAmount[static_cast<size_t>(k)];
                }
                before = b.close;
                out.slots.push_back(b);
            }
            return out;
        }
        out.lastClose = st.statics[static_cast<size_t>(slot)].msLastClose;
        // An untraded plan leaves today with a session but no slots.
        if (!l.plan.traded) return out;
        int64_t vol = 0, amt = 0;
        for (int k = 0; k <= now_slot && k < l.plan.session.Slots(); ++k) {
            TSlotBar b;
            b.end = out.session.SlotEnd(k);
            // Slots before the plan's first traded slot are kept as zero bars, so slot indexes
            // stay aligned with the session.
            if (k < l.plan.FirstSlot()) {
                out.slots.push_back(b);
                continue;
            }
            // Finished slots are read from the plan.
            if (now >= b.end) {
                FromPlan(l.plan, k, &b);
            } else if (l.loaded == k && l.next > 0) {
                // The slot in progress: its trades so far.
                b.open = b.high = b.low = l.pending[0].price;
                // Only the first next pending trades have happened; pending[0] seeds open, high
                // and low.
                for (int i = 0; i < l.next; ++i) {
                    const TTrade& t = l.pending[i];
                    b.high = std::max(b.high, t.price);
                    b.low = std::min(b.low, t.price);
                    b.volume += t.volume;
                    b.amount += t.amount;
                }
                b.close = l.last;
                b.openInterest = l.openInterest;
            } else {
                // A started slot with no loaded trades is flat at the last price, or 0 (no trade
                // yet) if the security has not traded today.
                b.open = b.high = b.low = b.close = l.trades > 0 ? l.last : 0;
                b.openInterest = l.openInterest;
            }
            vol += b.volume;
            amt += b.amount;
            out.slots.push_back(b);
        }
        return out;
    }
    // Past days of a continuous security read the contract that was front on that day; if there is
    // none, there is no series.
    const int src = s.continuous ? st.history->FrontContract(s.product, day) : slot;
    if (src < 0) return out;
    const TDailyBar bar = st.history->BarOf(src, day);
    // A bar whose day differs from the one asked for means no stored bar exists for that day.
    if (bar.day != day) return out;
    // The previous date is 0 for the first day of the calendar.
    out.session = TSessionDay(tt, cal.Date(day), day > 0 ? cal.Date(day - 1) : 0);
    out.lastClose = bar.ref;
    const TSec& ss = st.universe->Sec(src);
    const TDayShape shape = st.live->ShapeOf(s.calendar, day);
    TDayPlan plan;
    if (s.IsIndexLike()) {
        plan = MakeIndexPlan(ss, bar, out.session, st.options.seed, shape);
    } else {
        // The day's opening interest is the previous bar's, or the security's initial value when
        // that is not positive.
        const TDailyBar prev = st.history->BarOf(src, day - 1);
        plan = MakeDayPlan(ss, bar, out.session,
                           prev.openInterest > 0 ? prev.openInterest : ss.openInterest0,
                           st.options.seed, shape);
    }
    if (!plan.traded) return out;
    // Every session slot is emitted for a past day, with the untraded leading slots as zero bars.
    for (int k = 0; k < out.session.Slots(); ++k) {
        TSlotBar b;
        b.end = out.session.SlotEnd(k);
        if (k >= plan.FirstSlot()) FromPlan(plan, k, &b);
        out.slots.push_back(b);
    }
    return out;
}

// Returns the stored history before the live day, then a bar for today built from the live quote.
std::vector<TKLineInfo> TMarket::DailyBars(TSecKey key) const {
    std::vector<TKLineInfo> out;
    const int slot = state_->SlotOf(key);
    if (slot < 0) return out;
    const TSec& s = state_->universe->Sec(slot);
    const TLiveSec& l = state_->live->Live(slot);
    const TTradingCalendar& cal = state_->history->CalendarOf(s);
    // History goes only up to l.day - 1, so today's bar never comes from it.
    for (const TDailyBar& b : state_->history->Bars(slot, l.day - 1)) {
        out.push_back(ToKLine(b, DateStamp(cal.Date(b.day)), s.lot));
    }
    // Today's bar follows the live quote once the day has traded.
    const TDynamicInfo* q = Quote(key);
    // A quote with no new price (msNew 0) means today has not traded, and no bar is added.
    if (q != nullptr && q->msNew > 0 && l.day >= 0) {
        TDailyBar b;
        b.open = q->msOpen;
        b.high = q->msHigh;
        b.low = q->msLow;
        b.close = q->msNew;
        b.volume = q->mi64Volume;
        b.amount = q->mi64Amount;
        b.openInterest = q->mcOpenInterest;
        b.settle = q->msSettlePrice;
        out.push_back(ToKLine(b, DateStamp(cal.Date(l.day)), s.lot));
    }
    return out;
}

std::vector<TKLineInfo> TMarket::IntradayBars(TSecKey key, int period, int max_bars) const {
    std::vector<TKLineInfo> out;
    const int slot = state_->SlotOf(key);
    if (slot < 0 || max_bars <= 0) return out;
    // Periods are counted in slots; any period not in this list returns nothing.
    static const int kPeriods[] = {1, 5, 15, 30, 60, 240};
    if (std::find(std::begin(kPeriods), std::end(kPeriods), period) == std::end(kPeriods))
        return out;
    const TSec& s = state_->universe->Sec(slot);
    std::vector<std::vector<TKLineInfo>> days;
    size_t held = 0;
    // Walks back at most 250 days, newest first, and stops once it holds max_bars bars.
    for (int ago = 0; ago < 250 && held < static_cast<size_t>(max_bars); ++ago) {
        const TDaySeries ds = DaySeries(*state_, slot, ago);
        if (ds.slots.empty()) {
            // Empty days are skipped, but the search gives up if it is more than ten days back and
            // still has nothing.
            if (ago > 10 && days.empty()) break;
            continue;
        }
        std::vector<TKLineInfo> bars;
        TKLineInfo cur;
        int in_bar = 0;
        bool open_bar = false;
        const int last = static_cast<int>(ds.slots.size()) - 1;
        for (int k = 0; k <= last; ++k) {
            const TSlotBar& m = ds.slots[static_cast<size_t>(k)];
            // A slot whose close is 0 has no price yet. It stays out of the bar but still counts
            // toward the period.
            const bool has_price = m.close > 0;
            if (has_price && ds.session.SlotActive(k)) {
                if (!open_bar) {
                    cur = TKLineInfo{};
                    cur.msOpen = m.open;
                    cur.msHigh = m.high;
                    cur.msLow = m.low;
                    open_bar = true;
                }
                cur.msHigh = std::max(cur.msHigh, m.high);
                cur.msLow = std::min(cur.msLow, m.low);
                cur.msClose = m.close;
                cur.mi64Volume += m.volume;
                cur.mi64Amount += m.amount;
                cur.mcOpenInterest = m.openInterest;
                cur.mTime = WireTimeToDateTime(static_cast<uint32_t>(m.end));
            }
            // The opening slot joins the first bar of the day.
            if (k != ds.session.FirstSlot() && ds.session.SlotActive(k)) ++in_bar;
            // A bar closes when the period is full or the day's last slot is reached. With period
            // 5 and the session's first slot at index 0, slots 0 to 5 form the first bar and later
            // bars hold five slots each. A group with no priced slot emits nothing.
            if (open_bar && (in_bar == period || k == last)) {
                cur.msAvg = cur.mi64Volume > 0
                                ? static_cast<float>(static_cast<double>(cur.mi64Amount) /
                                                     (static_cast<double>(cur.mi64Volume) * s.lot))
                                : (cur.msHigh + cur.msLow) / 2;
                // Index-like bars always use the high-low midpoint as the average, whatever their
                // volume.
                if (s.IsIndexLike()) cur.msAvg = (cur.msHigh + cur.msLow) / 2;
                bars.push_back(cur);
                open_bar = false;
            }
            if (in_bar == period) in_bar = 0;
        }
        held += bars.size();
        days.push_back(std::move(bars));
    }
    // Days were gathered newest first; reversing them gives chronological order.
    for (auto it = days.rbegin(); it != days.rend(); ++it)
        out.insert(out.end(), it->begin(), it->end());
    // Drops the oldest bars so that the newest max_bars remain.
    if (out.size() > static_cast<size_t>(max_bars)) out.erase(out.begin(), out.end() - max_bars);
    return out;
}

// Builds one day's minute line: each slot's close with running totals of volume and amount.
TMinuteLine TMarket::MinuteLine(TSecKey key, int days_ago) const {
    TMinuteLine line;
    const int slot = state_->SlotOf(key);
    if (slot < 0 || days_ago < 0) return line;
    const TSec& s = state_->universe->Sec(slot);
    const TDaySeries ds = DaySeries(*state_, slot, days_ago);
    // A session date of 0 means DaySeries found no data for the day.
    if (ds.session.date() == 0) return line;
    line.date = ds.session.date();
    line.dayTime = DateStamp(line.date);
    line.lastClose = ds.lastClose;
    int64_t vol = 0, amt = 0;
    for (const TSlotBar& b : ds.slots) {
        vol += b.volume;
        amt += b.amount;
        line.minutes.push_back({b.close, vol, amt, b.openInterest});
    }
    const std::string full = PrefixLetters(state_->universe->Exchanges()[s.exc].mwPrefix) + s.code;
    // Only these two codes get an average line.
    if (full == "SH000001" || full == "SZ399001") {
        const TLiveIndex& x = state_->live->Index(s.indexSlot);
        double mean = 0;
        for (size_t k = 0; k < line.minutes.size(); ++k) {
            TAverageRecord a;
            // Today takes x.equalMinutes where present, falling back to x.equal while a minute is
            // still 0, together with the index's indicator.
            if (days_ago == 0 && k < x.equalMinutes.size()) {
                a.price = x.equalMinutes[k] > 0 ? x.equalMinutes[k] : static_cast<float>(x.equal);
                a.indicator = x.indicator[k];
            } else {
                // Otherwise the average is a running mean of the minute closes: prices 10, 12 and
                // 14 give 10, 11 and 12.
                mean = k == 0 ? line.minutes[k].price
                              : (mean * static_cast<double>(k) + line.minutes[k].price) /
                                    static_cast<double>(k + 1);
                a.price = static_cast<float>(mean);
            }
            line.average.push_back(a);
        }
    }
    return line;
}

// Returns today's auction ticks up to now, drawn from the source security's plan.
std::vector<TTickRecord> TMarket::AuctionTicks(TSecKey key) const {
    std::vector<TTickRecord> out;
    const int slot = state_->SlotOf(key);
    if (slot < 0) return out;
    const TLiveSec& l = state_->live->Live(slot);
    // A security without a source has no auction ticks.
    if (l.source < 0) return out;
    for (const TTickRecord& t :
         AuctionTicksOf(state_->universe->Sec(l.source), l.plan, state_->options.seed)) {
        if (t.time <= Now()) out.push_back(t);
    }
    // After the match, a tick at the open of continuous trading tells that it is over.
    if (!out.empty() && Now() >= l.plan.session.FirstOpen() - 300) {
        TTickRecord end = out.back();
        end.time = l.plan.session.FirstOpen();
        end.volume = 0;
        out.push_back(end);
    }
    return out;
}

// Pages through today's trades, taking up to count trades from pos. total is set to the number of
// trades so far, or 0 when the key is unknown.
std::vector<TTickRecord> TMarket::Ticks(TSecKey key, uint32_t pos, uint32_t count,
                                        uint32_t* total) const {
    std::vector<TTickRecord> out;
    const int slot = state_->SlotOf(key);
    if (total != nullptr) *total = 0;
    if (slot < 0) return out;
    const std::vector<TTrade> trades = state_->live->TradesSoFar(slot);
    if (total != nullptr) *total = static_cast<uint32_t>(trades.size());
    // The bound is computed in 64 bits so pos + count cannot wrap; for example pos 0xFFFFFFF0 with
    // count 0x20 still stops at the end.
    for (uint64_t i = pos; i < trades.size() && i < uint64_t{pos} + count; ++i) {
        const TTrade& t = trades[static_cast<size_t>(i)];
        // Volume is clamped to fit the 32-bit field.
        out.push_back({t.time, t.price,
                       static_cast<uint32_t>(std::min<int64_t>(t.volume, 0xFFFFFFFF)),
                       t.openInterest, t.atAsk});
    }
    return out;
}

// Information marks of one day: rights announcements, report publications and a few
// ordinary announcements, all from the security's own draws.
static std::vector<TInfoMark> MarksOn(const TMarketState& st, int slot, int day) {
    std::vector<TInfoMark> out;
    const TSec& s = st.universe->Sec(slot);
    // Only shares get marks, and only on days inside the china calendar.
    if (!s.IsShare() || day < 0 || day >= st.china->DayCount()) return out;
    const uint32_t date = st.china->Date(day);
    const std::string full = PrefixLetters(st.universe->Exchanges()[s.exc].mwPrefix) + s.code;
    auto add = [&](TMineType kind, const std::string& title) {
        char id[64];
        // An id is the full code, the date and the 1-based order of the mark within the day.
        std::snprintf(id, sizeof id, "%s-%08u-%zu", full.c_str(), date, out.size() + 1);
        out.push_back({DateStamp(date), kind, id, s.NameOn(day) + title});
    };
    for (const TRightsEvent& ev : s.rights) {
        // A rights announcement is placed five days before each rights event.
        if (ev.day - 5 == day) add(mtNormal, "：权益分派实施公告");
    }
    static const char* kTitles[] = {"：董事会决议公告",         "：关于股东减持股份的公告",
                                    "：关于签订重大合同的公告", "：关于回购股份的进展公告",
                                    "：股票交易异常波动公告",   "：关于获得政府补助的公告"};
    // All of the day's draws come from one hash of the seed, the security's salt, the marks tag
    // and the day.
    const uint64_t h = rnd::Hash(st.options.seed, s.salt, rnd::kMarks, static_cast<uint64_t>(day));
    // About 3% of days get one ordinary announcement, with its title picked by a mix of the hash.
    if (rnd::Unit(h) < 0.03) add(mtSimple, kTitles[rnd::Mix(h) % 6]);
    // Dates are YYYYMMDD, so md holds month and day. Days 0420 to 0430 draw a report with a 10%
    // chance and 0825 to 0831 with 12%; md below 600 picks the first report title.
    const uint32_t md = date % 10000;
    if ((md >= 420 && md <= 430 && rnd::Unit(rnd::Mix(h + 7)) < 0.1) ||
        (md >= 825 && md <= 831 && rnd::Unit(rnd::Mix(h + 7)) < 0.12)) {
        add(mtNormal, md < 600 ? "：一季度报告" : "：半年度报告");
    }
    return out;
}

std::vector<TInfoMark> TMarket::TodayMarks(TSecKey key) const {
    const int slot = state_->SlotOf(key);
    if (slot < 0) return {};
    // Today's marks use the security's live day.
    return MarksOn(*state_, slot, state_->live->Live(slot).day);
}

std::vector<TInfoMark> TMarket::PastMarks(TSecKey key) const {
    std::vector<TInfoMark> out;
    const int slot = state_->SlotOf(key);
    if (slot < 0) return out;
    const int today = state_->live->Live(slot).day;
    // Covers the 245 days before today, oldest first, with today left out.
    for (int d = std::max(0, today - 245); d < today; ++d) {
        for (TInfoMark& m : MarksOn(*state_, slot, d)) out.push_back(std::move(m));
    }
    return out;
}

std::vector<TSignal> TMarket::SignalsAfter(uint64_t after) const {
    return state_->signals.After(after);
}

// Returns the next notice after after_id, built on demand from the day's index bar.
std::optional<TNotice> TMarket::NoticeAfter(uint32_t after_id) const {
    // Two notices per trading day: before the open and after the close, ids increasing.
    const TMarketState& st = *state_;
    const int today = st.live->ChinaDay();
    const int idx = st.universe->IndexSlotOf("SH000001");
    auto make = [&](int day, int part) -> std::optional<TNotice> {
        if (day < 0 || idx < 0) return std::nullopt;
        const uint32_t date = st.china->Date(day);
        TNotice n;
        // An id encodes day and part: day 10 after the close (part 1) is 23, and id / 2 - 1 and id
        // % 2 recover day 10 and part 1.
        n.id = static_cast<uint32_t>((day + 1) * 2 + part);
        n.time = ChinaTime(date, part == 0 ? 900 : 1505);
        // A notice timed after the simulated now does not exist yet.
        if (n.time > st.live->Now()) return std::nullopt;
        const auto& bars = st.history->IndexBars(idx);
        // No index bar for the day means no notice.
        if (day >= static_cast<int>(bars.size())) return std::nullopt;
        const TDailyBar& b = bars[static_cast<size_t>(day)];
        char buf[256];
        if (part == 0) {
            n.title = "开盘提示";
            std::snprintf(buf, sizeof buf, "%04u年%02u月%02u日交易即将开始，上证指数昨收%.2f点。",
                          date / 10000, date / 100 % 100, date % 100, b.ref);
        } else {
            n.title = "收盘播报";
            // Percent change from ref, or 0 when ref is not positive.
            const double c = b.ref > 0 ? (b.close - b.ref) / b.ref * 100 : 0;
            std::snprintf(buf, sizeof buf, "上证指数收报%.2f点，%s%.2f%%，成交%.0f亿元。", b.close,
                          c >= 0 ? "上涨" : "下跌", std::fabs(c),
                          static_cast<double>(b.amount) / 1e8);
        }
        n.content = buf;
        std::snprintf(buf, sizeof buf, "notice/%08u-%d.html", date, part);
        n.url = buf;
        return n;
    };
    std::optional<TNotice> latest;
    // Finds the latest existing notice: today's close, then today's open, then yesterday's close
    // and open.
    for (int d = today; d >= std::max(0, today - 1) && !latest; --d) {
        for (int part = 1; part >= 0 && !latest; --part) latest = make(d, part);
    }
    if (!latest) return std::nullopt;
    // A caller with no id, or more than four ids behind, gets only the latest notice.
    if (after_id == 0 || after_id + 4 < latest->id) return latest;
    // Otherwise returns the first existing notice after after_id, so a caller catches up one
    // notice per call.
    for (uint32_t id = after_id + 1; id <= latest->id; ++id) {
        if (auto n = make(static_cast<int>(id / 2) - 1, static_cast<int>(id % 2))) return n;
    }
    return std::nullopt;
}

const std::vector<TTickerLine>& TMarket::Ticker() const {
    return state_->ticker;
}
