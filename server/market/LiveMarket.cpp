/*
 * Runs the market's live day on top of THistory's daily plans. Securities are grouped into
 * schedules that share an exchange, trade-time set and calendar. At each day start every security
 * gets a plan built from its planned daily bar. MoveTo then applies the plan's per-slot trades up
 * to the requested time, and only for securities whose next due time has passed. Afterwards the
 * indexes are recomputed from their members, each index records the minute ends just passed, and
 * the signals from trades and minute moves are gathered from every security and handed to the
 * signal book in one sorted order. StartAt must come before incremental moves, and the history is
 * always extended before any plan reads its bars.
 */
#include "server/market/LiveMarket.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "server/market/Events.h"
#include "server/market/Parallel.h"
#include "server/market/Random.h"

namespace {

// Due time of a security with nothing more to apply today; MoveTo's busy scan never picks it.
constexpr TSimTime kNever = INT64_MAX;

// Direction of p against ref, with a 1e-7 band so that float noise on an unchanged price counts as
// flat: 10.00000005 against 10 gives 0.
int Side(double p, double ref) {
    return p > ref + 1e-7 ? 1 : (p < ref - 1e-7 ? -1 : 0);
}

// Rounds to cents: 3006.4449 becomes 3006.44.
double Round2(double v) {
    return std::round(v * 100) / 100;
}

}  // namespace

TLiveMarket::TLiveMarket(TUniverse* u, THistory* history, TSignalBook* signals, uint64_t seed)
    : u_(u), history_(history), signals_(signals), seed_(seed) {
    BuildSchedules();
}

// Puts every slot into the schedule of its exchange, trade-time set and calendar, creating a
// schedule the first time a combination is seen. Schedule order therefore follows the first slot
// of each group. The China schedule is the first Shanghai group with trade-time set 0. shares_
// lists the stocks of the Shanghai and Shenzhen schedules, which are the shares MinuteSignals
// scans. Rebuilt schedules carry default days and sessions, and mover_ is cleared.
void TLiveMarket::BuildSchedules() {
    schedules_.clear();
    schedule_of_.assign(static_cast<size_t>(u_->SecCount()), -1);
    live_.resize(static_cast<size_t>(u_->SecCount()));
    indexes_.resize(u_->Indexes().size());
    for (int slot = 0; slot < u_->SecCount(); ++slot) {
        const TSec& s = u_->Sec(slot);
        int found = -1;
        // At most one schedule can match, since a new one is made only when none does.
        for (size_t k = 0; k < schedules_.size(); ++k) {
            const TSchedule& sch = schedules_[k];
            if (sch.exc == s.exc && sch.tradeSet == s.tradeTimeSet && sch.calendar == s.calendar)
                found = static_cast<int>(k);
        }
        if (found < 0) {
            TSchedule sch;
            sch.exc = s.exc;
            sch.tradeSet = s.tradeTimeSet;
            sch.calendar = s.calendar;
            found = static_cast<int>(schedules_.size());
            schedules_.push_back(sch);
            if (s.exc == kExcSH && s.tradeTimeSet == 0) china_schedule_ = found;
        }
        schedules_[static_cast<size_t>(found)].secs.push_back(slot);
        schedule_of_[static_cast<size_t>(slot)] = found;
    }
    shares_.clear();
    for (const TSchedule& sch : schedules_) {
        if (sch.exc != kExcSH && sch.exc != kExcSZ) continue;
        for (int slot : sch.secs) {
            if (u_->Sec(slot).type == ctSTOCK) shares_.push_back(slot);
        }
    }
    mover_.assign(static_cast<size_t>(u_->SecCount()), TMover{});
}

void TLiveMarket::Adopt(int slot) {
    // The new slot is the last one, so the schedules keep their order; they keep their day
    // and session too, else the day would read as unknown until the next step re-plans it.
    std::vector<TSchedule> before = std::move(schedules_);
    BuildSchedules();
    // Taking the smaller of the two sizes leaves any schedule appended for the adopted slot at its
    // default day.
    for (size_t k = 0; k < before.size() && k < schedules_.size(); ++k) {
        schedules_[k].day = before[k].day;
        schedules_[k].session = before[k].session;
    }
    const TSchedule& sch = schedules_[static_cast<size_t>(schedule_of_[static_cast<size_t>(slot)])];
    TLiveSec& l = live_[static_cast<size_t>(slot)];
    // The slot's live entry starts fresh, and with due at kNever ApplyUntil never runs for it
    // today.
    l = TLiveSec{};
    l.day = sch.day;
    l.source = slot;
    l.due = kNever;
    // A security listed during the day starts trading at the next day; today it only quotes.
    l.plan.session = sch.session;
    l.plan.traded = false;
}

const TSchedule* TLiveMarket::ScheduleOf(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(schedule_of_.size())) return nullptr;
    const int k = schedule_of_[static_cast<size_t>(slot)];
    return k < 0 ? nullptr : &schedules_[static_cast<size_t>(k)];
}

// Finds the calendar day whose session has started by t. The search begins at the day on or before
// tomorrow's date, because a session can start before its own date, and walks back until DayStart
// <= t. Index 0 is returned even if its session has not started yet. -1 comes back only when no
// calendar day is on or before that date.
int TLiveMarket::DayAt(const TTradeTime& tt, const TTradingCalendar& cal, TSimTime t,
                       TSessionDay* out) {
    int idx = cal.IndexOnOrBefore(AddDays(ChinaDate(t), 1));
    idx = std::min(idx, cal.DayCount() - 1);
    for (; idx >= 0; --idx) {
        const uint32_t prev = idx > 0 ? cal.Date(idx - 1) : 0;
        TSessionDay s(tt, cal.Date(idx), prev);
        if (s.DayStart() <= t || idx == 0) {
            *out = s;
            return idx;
        }
    }
    return -1;
}

int TLiveMarket::ChinaDay() const {
    return china_schedule_ < 0 ? -1 : schedules_[static_cast<size_t>(china_schedule_)].day;
}

// The first weekday-calendar schedule gives the day for all rate schedules.
int TLiveMarket::FxDay() const {
    for (const TSchedule& s : schedules_) {
        if (s.calendar == TCalendarKind::Weekdays) return s.day;
    }
    return -1;
}

// Day-wide shape for the intraday paths. The seed hashes only the calendar and the day, so every
// security of that calendar and day shares it, and a restart rebuilds the same shape. China days
// take the factors' market sigma; other calendars use a fixed 0.005.
TDayShape TLiveMarket::ShapeOf(TCalendarKind calendar, int day) const {
    TDayShape shape;
    shape.seed = rnd::Hash(seed_, rnd::kIntraShape, static_cast<uint64_t>(calendar),
                           static_cast<uint64_t>(day));
    shape.marketSigma =
        calendar == TCalendarKind::China ? history_->Factors().MarketSigma(day) : 0.005;
    return shape;
}

// Plans one schedule's day. Each iteration writes only live_[slot] and reads only the history and
// the universe, which is what lets the loop run in parallel. u_->SetDay runs once all the plans
// exist.
void TLiveMarket::StartDay(TSchedule& sch, int day, const TSessionDay& session) {
    sch.day = day;
    sch.session = session;
    const TDayShape shape = ShapeOf(sch.calendar, day);
    // Plans are independent of each other: build them on every core.
    ParallelFor(static_cast<int>(sch.secs.size()), 64, [&](int i) {
        const int slot = sch.secs[static_cast<size_t>(i)];
        TLiveSec& l = live_[static_cast<size_t>(slot)];
        l = TLiveSec{};
        l.day = day;
        l.source = slot;
        l.due = kNever;
        const TSec& s = u_->Sec(slot);
        // Index-like, inactive or contract-less slots keep only the session, so due stays kNever
        // and no trades are generated for them.
        if (s.IsIndexLike() || !u_->ActiveOn(slot, day)) {
            l.plan.session = session;
            return;
        }
        // A continuous contract trades as the day's front contract: its bars and trades come from
        // that slot, while the live entry stays under the continuous slot.
        const int src = s.continuous ? history_->FrontContract(s.product, day) : slot;
        if (src < 0) {
            l.plan.session = session;
            return;
        }
        l.source = src;
        const TSec& ss = u_->Sec(src);
        const TDailyBar bar = history_->BarOf(src, day);
        const TDailyBar prev = history_->BarOf(src, day - 1);
        // The previous bar's open interest is used only when that bar is of day - 1 and positive;
        // otherwise the contract's openInterest0 is used.
        const uint32_t prev_oi =
            prev.day == day - 1 && prev.openInterest > 0 ? prev.openInterest : ss.openInterest0;
        l.plan = MakeDayPlan(ss, bar, session, prev_oi, seed_, shape);
        l.mix = DayFlowMix(ss, bar, seed_);
        l.openInterest = prev_oi;
        // The first due time is the end of the first slot, less 300 s for auction securities. This
        // equals the first-slot start that ApplyUntil computes plus one second.
        if (l.plan.traded)
            l.due = session.SlotEnd(session.FirstSlot()) - (ss.HasAuction() ? 300 : 0);
    });
    u_->SetDay(sch.exc, day);
}

// Restarts every index for the China schedule's day, reading each member's live plan, so it must
// run after StartDay. A member counts only if its plan is for today, it is in indexes and active,
// and its reference is positive. Its weight is shares (total or float, as the definition says)
// times cnyRate, and wr sums weight times reference.
void TLiveMarket::StartIndexes() {
    const int day = ChinaDay();
    index_day_ = day;
    minutes_done_ = -1;
    const TSchedule* china = ChinaSchedule();
    // With no China schedule each index gets 241 minute slots.
    const int slots = china != nullptr ? china->session.Slots() : 241;
    auto& defs = u_->Indexes();
    for (size_t k = 0; k < defs.size(); ++k) {
        const TIndexDef& def = defs[k];
        TLiveIndex& x = indexes_[k];
        x = TLiveIndex{};
        const auto& bars = history_->IndexBars(static_cast<int>(k));
        x.prev = day >= 0 && day < static_cast<int>(bars.size())
                     ? bars[static_cast<size_t>(day)].ref
                     : def.base;
        x.value = x.equal = x.prev;
        x.minutes.assign(static_cast<size_t>(slots), 0.0f);
        x.equalMinutes.assign(static_cast<size_t>(slots), 0.0f);
        x.indicator.assign(static_cast<size_t>(slots), 0);
        x.minuteVolume.assign(static_cast<size_t>(slots), 0);
        x.minuteAmount.assign(static_cast<size_t>(slots), 0);
        double wo = 0;
        for (int m : def.members) {
            const TSec& ms = u_->Sec(m);
            const TLiveSec& l = live_[static_cast<size_t>(m)];
            if (l.day != day || !ms.InIndexesOn(day) || !u_->ActiveOn(m, day) ||
                l.plan.bar.day != day)
                continue;
            const double ref = l.plan.bar.ref;
            if (ref <= 0) continue;
            const double w = static_cast<double>(def.totalWeights ? ms.cursor.totalShares
                                                                  : ms.cursor.floatShares) *
                             ms.cnyRate;
            x.members.push_back({m, w, ref, ms.cnyRate,
                                 static_cast<double>(ms.cursor.floatShares) * ms.lot * ms.cnyRate,
                                 static_cast<double>(ms.cursor.totalShares) * ms.lot * ms.cnyRate});
            // Market ratios from the members' start fundamentals.
            if (ms.eps0 > 0) x.earnings += ms.eps0 * static_cast<double>(ms.totalShares0) * ms.lot;
            x.book += ms.eps0 > 0 ? ms.eps0 * static_cast<double>(ms.totalShares0) * ms.lot / ms.roe
                                  : static_cast<double>(ms.cursor.totalShares) * ms.lot * 0.5;
            x.wr += w * ref;
            wo += w * (l.plan.traded ? l.plan.bar.open : ref);
            ++x.counted;
            if (!l.plan.traded) ++x.halted;
        }
        // The index opens with its members' opening auction.
        x.open = x.high = x.low = x.wr > 0 ? Round2(x.prev * wo / x.wr) : x.prev;
    }
    // Only members of the two named composites get a mover entry, and a slot in both keeps the
    // entry assigned last. MinuteSignals uses the weight to turn a member's price move into index
    // points.
    mover_.assign(static_cast<size_t>(u_->SecCount()), TMover{});
    for (const char* code : {"SH000001", "SZ399106"}) {
        const int idx = u_->IndexSlotOf(code);
        if (idx < 0) continue;
        for (const TLiveMember& m : indexes_[static_cast<size_t>(idx)].members)
            mover_[static_cast<size_t>(m.slot)] = {idx, m.weight};
    }
}

// Starts from scratch at `at`. Each schedule's current day is found first, and the history is
// extended to the highest China day and rate day before any plan reads its bars. Only then do
// every schedule, the indexes and the signal book start that day.
void TLiveMarket::StartAt(TSimTime at) {
    int china = -1, fx = -1;
    std::vector<std::pair<int, TSessionDay>> days;
    for (TSchedule& sch : schedules_) {
        const TSec& s0 = u_->Sec(sch.secs[0]);
        const TTradeTime& tt = u_->Exchanges()[static_cast<size_t>(sch.exc)]
                                   .mpTradeTime[static_cast<size_t>(sch.tradeSet)];
        TSessionDay ses;
        const int d = DayAt(tt, history_->CalendarOf(s0), at, &ses);
        days.push_back({d, ses});
        int& top = sch.calendar == TCalendarKind::China ? china : fx;
        top = std::max(top, d);
    }
    history_->ExtendTo(china, fx);
    for (size_t k = 0; k < schedules_.size(); ++k)
        StartDay(schedules_[k], days[k].first, days[k].second);
    StartIndexes();
    signals_->StartDay(ChinaDay());
    started_ = true;
}

// Advances each schedule one day at a time for as long as the next day's session has started by t,
// so a catch-up can roll several days here. Only the rolling calendar is extended. Indexes and
// signals restart once, after the loop, and only when the China schedule rolled.
void TLiveMarket::RollDays(TSimTime t) {
    bool rolled = false;
    for (size_t k = 0; k < schedules_.size(); ++k) {
        TSchedule& sch = schedules_[k];
        const TTradingCalendar& cal = history_->CalendarOf(u_->Sec(sch.secs[0]));
        const TTradeTime& tt = u_->Exchanges()[static_cast<size_t>(sch.exc)]
                                   .mpTradeTime[static_cast<size_t>(sch.tradeSet)];
        while (sch.day + 1 < cal.DayCount()) {
            const TSessionDay next(tt, cal.Date(sch.day + 1), cal.Date(sch.day));
            if (t < next.DayStart()) break;
            if (sch.calendar == TCalendarKind::China)
                history_->ExtendTo(sch.day + 1, FxDay());
            else
                history_->ExtendTo(history_->ChinaDay(), sch.day + 1);
            StartDay(sch, sch.day + 1, next);
            rolled = rolled || static_cast<int>(k) == china_schedule_;
        }
    }
    if (rolled) {
        StartIndexes();
        signals_->StartDay(ChinaDay());
    }
}

// Folds one trade into the live state and, for stocks, queues signals in l.fresh. The state is
// stamped with serial_ + 1, the serial of the move in progress, because MoveTo increments serial_
// only at its end.
void TLiveMarket::ApplyTrade(int slot, TLiveSec& l, const TTrade& t) {
    // The seal state is read before the update so that a trade sealing or opening a limit board
    // can be recognised.
    const bool was_up = SealedUp(slot), was_down = SealedDown(slot);
    if (l.trades == 0) l.open = l.high = l.low = t.price;
    l.high = std::max(l.high, t.price);
    l.low = std::min(l.low, t.price);
    l.last = t.price;
    l.volume += t.volume;
    l.amount += t.amount;
    // inner counts the volume that did not trade at the ask.
    if (!t.atAsk) l.inner += t.volume;
    l.openInterest = t.openInterest;
    l.lastVolume = static_cast<uint32_t>(std::min<int64_t>(t.volume, 0xFFFFFFFF));
    l.lastAtAsk = t.atAsk;
    l.time = t.time;
    ++l.trades;
    AddTrade(l.mix, t.amount, t.atAsk, &l.flows);
    l.serial = serial_ + 1;

    const TSec& s = u_->Sec(slot);
    if (s.type != ctSTOCK || signals_ == nullptr) return;
    TPendingSignal sig;
    sig.time = t.time;
    sig.slot = slot;
    sig.key = TSecKey{s.exc, static_cast<uint16_t>(std::max(0, u_->PositionOf(slot)))};
    sig.prefix = u_->Exchanges()[s.exc].mwPrefix;
    const int sec = ChinaSecondOfDay(t.time);
    // Worked: 9:30:00 is second 34200, which gives 9 * 100 + 30 = 930.
    sig.hhmm = static_cast<uint16_t>(sec / 3600 * 100 + sec / 60 % 60);
    auto add = [&](uint8_t kind, int32_t value) {
        sig.kind = kind;
        sig.value = value;
        // order keeps a security's trade signals in queue order when UpdateIndexes sorts them.
        sig.order = static_cast<int>(l.fresh.size());
        l.fresh.push_back(sig);
    };
    const int32_t lots = static_cast<int32_t>(std::min<int64_t>(t.volume, INT32_MAX));
    // Worked: a planned day amount of 5e8 puts the threshold at 5e6, and any day amount below 2e8
    // falls back to the 2e6 floor. The day's first trade never counts as big.
    const double big = std::max(2e6, static_cast<double>(l.plan.bar.amount) * 0.01);
    if (static_cast<double>(t.amount) >= big && l.trades > 1)
        add(t.atAsk ? kBigBuy : kBigSell, lots);
    const bool now_up = SealedUp(slot), now_down = SealedDown(slot);
    if ((!was_up && now_up) || (!was_down && now_down)) {
        // Worked: a seal volume of 20000, lot 100 and price 10 give 20000 * 100 * 10 / 1e5 = 200,
        // capped at INT32_MAX.
        const double sealed = static_cast<double>(SealVolume(slot)) * s.lot * t.price / 1e5;
        add(now_up ? kSealUp : kSealDown,
            static_cast<int32_t>(std::min<double>(INT32_MAX, sealed)));
    }
    if (was_up && !now_up) add(kOpenUp, lots);
    if (was_down && !now_down) add(kOpenDown, lots);
}

// Sealed up means a positive up limit, at least one trade, and a last price at or above that
// limit; a 0 limit never seals.
bool TLiveMarket::SealedUp(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    return l.plan.up > 0 && l.trades > 0 && l.last >= l.plan.up;
}

bool TLiveMarket::SealedDown(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    return l.plan.down > 0 && l.trades > 0 && l.last <= l.plan.down;
}

// Size of the resting order on a sealed board. The hash of seed, salt and day fixes the share for
// the whole day, so repeated calls agree. Worked: a unit value of 0.5 gives 0.02, so a float of
// 1e8 gives 2e6. The result is at least 1.
int64_t TLiveMarket::SealVolume(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    const TSec& s = u_->Sec(slot);
    // A sealed board holds a few per cent of the float.
    const double share = 0.005 + 0.03 * rnd::Unit(rnd::Hash(seed_, s.salt, rnd::kBook,
                                                            static_cast<uint64_t>(l.day)));
    return std::max<int64_t>(
        1, static_cast<int64_t>(static_cast<double>(s.cursor.floatShares) * share));
}

// Catches one security up to t. Trades of the loaded slot apply in time order. When none remain,
// the next slot is generated only once t has passed its start: 60 s before its end, or for the
// first slot 1 s (301 s for auction securities) before its end. due records when the next call
// will have work: the next pending trade, one second after the next slot's start, or kNever after
// the plan's last slot.
void TLiveMarket::ApplyUntil(int slot, TSimTime t) {
    TLiveSec& l = live_[static_cast<size_t>(slot)];
    const TSessionDay& ses = l.plan.session;
    const TSec& src = u_->Sec(l.source);
    for (;;) {
        while (l.next < l.pendingCount && l.pending[l.next].time <= t)
            ApplyTrade(slot, l, l.pending[l.next++]);
        if (l.next < l.pendingCount) {
            l.due = l.pending[l.next].time;
            return;
        }
        const int s = std::max(l.loaded + 1, ses.FirstSlot());
        if (s > l.plan.LastSlot()) {
            l.due = kNever;
            return;
        }
        const bool first = s == ses.FirstSlot();
        const TSimTime start = ses.SlotEnd(s) - (first ? (src.HasAuction() ? 301 : 1) : 60);
        if (t <= start) {
            l.due = start + 1;
            return;
        }
        // The pending buffer is allocated on first use and reused for every later slot of the day.
        if (l.pending.empty()) l.pending.resize(kMaxSlotTrades);
        l.pendingCount = SlotTrades(src, l.plan, s, seed_, l.pending.data());
        l.next = 0;
        l.loaded = s;
    }
}

// Records minute k of index i from the members' planned prices rather than their live trades, so
// the minute series does not depend on how MoveTo is paced. runVolume and runAmount accumulate
// across calls, which relies on each minute being recorded only once; UpdateIndexes moves
// minutes_done_ past it.
void TLiveMarket::RecordMinute(int i, int k) {
    TLiveIndex& x = indexes_[static_cast<size_t>(i)];
    if (k < 0 || k >= static_cast<int>(x.minutes.size())) return;
    const size_t kk = static_cast<size_t>(k);
    // Volume and amount of an index are its members' totals at the slot's end; its value
    // is theirs at their planned prices then.
    double wp = 0, eq = 0;
    int up = 0, down = 0;
    for (const TLiveMember& m : x.members) {
        const TLiveSec& l = live_[static_cast<size_t>(m.slot)];
        double p = m.ref;
        // Members that are halted, or not yet at their first slot, stay at their reference and add
        // no volume.
        if (l.plan.traded && k >= l.plan.FirstSlot()) {
            p = l.plan.price[kk];
            x.runVolume += l.plan.volume[kk];
            x.runAmount +=
                static_cast<int64_t>(static_cast<double>(l.plan.amount[kk]) * m.cnyRate + 0.5);
        }
        wp += m.weight * p;
        eq += p / m.ref;
        const int side = Side(p, m.ref);
        up += side > 0;
        down += side < 0;
    }
    x.minuteVolume[kk] = x.runVolume;
    x.minuteAmount[kk] = x.runAmount;
    if (x.wr <= 0) {
        x.minutes[kk] = x.equalMinutes[kk] = static_cast<float>(x.prev);
        return;
    }
    const double value = Round2(x.prev * wp / x.wr);
    x.minutes[kk] = static_cast<float>(value);
    // The equal-weight value is the mean of relative prices: one member up 2% and one down 1% give
    // prev * 1.005. The indicator is net advancers as a percentage of counted members, truncated
    // toward zero.
    x.equalMinutes[kk] = static_cast<float>(x.prev * eq / x.counted);
    x.indicator[kk] = static_cast<int8_t>((up - down) * 100 / x.counted);
    x.high = std::max(x.high, value);
    x.low = std::min(x.low, value);
}

// Scans minutes k0..k1 of a traded share's plan for five-minute moves; starting at FirstSlot() + 5
// keeps k - 5 inside the day. Each group (0 up moves, 1 down moves, 2 walls, 3 index moves) fires
// at most once per ten slots. Minute signals carry source 1 and use the kind as their order.
void TLiveMarket::MinuteSignals(int slot, int k0, int k1) {
    const TSchedule& sch = *ChinaSchedule();
    const TSec& sec = u_->Sec(slot);
    TLiveSec& l = live_[static_cast<size_t>(slot)];
    if (!l.plan.traded || l.day != index_day_) return;
    const TSecKey key{sec.exc, static_cast<uint16_t>(std::max(0, u_->PositionOf(slot)))};
    const uint16_t prefix = u_->Exchanges()[sec.exc].mwPrefix;
    const TMover mover = mover_[static_cast<size_t>(slot)];
    for (int k = std::max(k0, sch.session.FirstSlot() + 5); k <= k1; ++k) {
        if (!sch.session.SlotActive(k)) continue;
        auto emit = [&](uint8_t kind, int32_t value) {
            TPendingSignal sig;
            sig.time = sch.session.SlotEnd(k);
            sig.source = 1;
            sig.slot = slot;
            sig.order = kind;
            sig.key = key;
            sig.prefix = prefix;
            sig.kind = kind;
            sig.hhmm = static_cast<uint16_t>(sch.session.SlotHhmm(k));
            sig.value = value;
            l.fresh.push_back(sig);
        };
        auto fire = [&](int group, uint8_t kind, int32_t value) {
            if (k - l.lastSignalSlot[group] < 10) return;
            l.lastSignalSlot[group] = k;
            emit(kind, value);
        };
        const double now = l.plan.price[static_cast<size_t>(k)];
        const double before = l.plan.price[static_cast<size_t>(k - 5)];
        if (before <= 0 || now <= 0) continue;
        const double change = (now - before) / before;
        const double day = (now - l.plan.bar.ref) / l.plan.bar.ref;
        int64_t vol5 = 0;
        for (int j = k - 4; j <= k; ++j) vol5 += l.plan.volume[static_cast<size_t>(j)];
        const int32_t permille = static_cast<int32_t>(std::lround(change * 1000));
        // Worked: 10.00 five minutes ago and 10.35 now is +3.5%, a rocket with value 35. At +2.5%
        // the move is a rebound, valued by the five-minute volume, and only while the price is
        // below its reference.
        if (change >= 0.03)
            fire(0, kRocket, permille);
        else if (change <= -0.03)
            fire(1, kDive, permille);
        else if (change >= 0.02 && day < 0)
            fire(0, kRebound, static_cast<int32_t>(vol5));
        else if (change <= -0.02 && day <= -0.03)
            fire(1, kFallFaster, static_cast<int32_t>(vol5));
        // Large resting orders appear now and then away from the limits.
        const bool sealed =
            (l.plan.up > 0 && now >= l.plan.up) || (l.plan.down > 0 && now <= l.plan.down);
        // h depends on seed, salt, day and minute, so walls repeat on a replay. Below 0.0015 a
        // wall appears, and below 0.00075 it is on the ask side.
        const double h = rnd::Unit(rnd::Hash(
            seed_, sec.salt, rnd::kBook, static_cast<uint64_t>(l.day), static_cast<uint64_t>(k)));
        if (h < 0.0015 && !sealed) {
            const int32_t lots = static_cast<int32_t>(
                std::min<int64_t>(INT32_MAX, std::max<int64_t>(500, l.plan.bar.volume / 50)));
            fire(2, h < 0.00075 ? kAskWall : kBidWall, lots);
        }
        // A member that moved its exchange's composite by half a point in five minutes.
        if (mover.index >= 0) {
            const TLiveIndex& x = indexes_[static_cast<size_t>(mover.index)];
            // Worked: prev 3000, weight 1e9, a price move of 0.1 and wr 6e11 give 3000 * 1e9 * 0.1
            // / 6e11 = 0.5 points, enough to fire; the value is in thousandths of a point.
            const double points = x.wr > 0 ? x.prev * mover.weight * (now - before) / x.wr : 0;
            if (std::fabs(points) >= 0.5 && k - l.lastSignalSlot[3] >= 10) {
                l.lastSignalSlot[3] = k;
                emit(points > 0 ? kIndexUp : kIndexDown,
                     static_cast<int32_t>(std::lround(points * 1000)));
            }
        }
    }
}

// Brings indexes and signals up to t. First the minute ends passed since minutes_done_ are found;
// indexes record them and shares scan them, each task touching only its own index or share. Then
// each index's live value is recomputed from its members' last trades. When jump is false, the
// INT_MAX grain keeps each loop in one piece.
void TLiveMarket::UpdateIndexes(TSimTime t, bool jump) {
    const TSchedule* china = ChinaSchedule();
    // The minute ends passed since the last move: every index records them, every share
    // raises its signals of them; both per index or share on every core.
    int k0 = -1, k1 = -1;
    // Minutes are recorded only while the China schedule is on the day StartIndexes prepared.
    if (china != nullptr && index_day_ == china->day && china->day >= 0) {
        const TSessionDay& ses = china->session;
        for (int k = std::max(minutes_done_ + 1, ses.FirstSlot());
             k < ses.Slots() && ses.SlotEnd(k) <= t; ++k) {
            if (k0 < 0) k0 = k;
            k1 = k;
        }
        if (k1 >= 0) minutes_done_ = k1;
    }
    const int per_thread = jump ? 8 : INT_MAX;
    if (k0 >= 0) {
        const TSessionDay& ses = china->session;
        ParallelFor(static_cast<int>(indexes_.size()), per_thread, [&](int i) {
            for (int k = k0; k <= k1; ++k) {
                if (ses.SlotActive(k)) RecordMinute(i, k);
            }
        });
        if (signals_ != nullptr) {
            ParallelFor(static_cast<int>(shares_.size()), jump ? 256 : INT_MAX,
                        [&](int i) { MinuteSignals(shares_[static_cast<size_t>(i)], k0, k1); });
        }
    }
    ParallelFor(static_cast<int>(indexes_.size()), per_thread, [&](int i) {
        TLiveIndex& x = indexes_[static_cast<size_t>(i)];
        if (x.wr <= 0) return;
        double wp = 0, eq = 0, float_cap = 0, total_cap = 0;
        int64_t volume = 0, amount = 0;
        int up = 0, down = 0, limit_up = 0, limit_down = 0;
        for (const TLiveMember& m : x.members) {
            const TLiveSec& l = live_[static_cast<size_t>(m.slot)];
            // A member with no trade yet sits at its reference.
            const double p = l.trades > 0 ? l.last : m.ref;
            wp += m.weight * p;
            eq += p / m.ref;
            volume += l.volume;
            amount += m.cnyRate == 1.0
                          ? l.amount
                          : static_cast<int64_t>(static_cast<double>(l.amount) * m.cnyRate + 0.5);
            float_cap += m.floatValue * p;
            total_cap += m.totalValue * p;
            const int side = Side(p, m.ref);
            up += side > 0;
            down += side < 0;
            limit_up += l.plan.up > 0 && l.trades > 0 && p >= l.plan.up;
            limit_down += l.plan.down > 0 && l.trades > 0 && p <= l.plan.down;
        }
        const double value = Round2(x.prev * wp / x.wr);
        // serial moves only when the value or the up and down counts change.
        if (value != x.value || up != x.up || down != x.down) x.serial = serial_ + 1;
        x.value = value;
        x.equal = x.prev * eq / x.counted;
        x.volume = volume;
        x.amount = amount;
        x.floatCap = float_cap;
        x.totalCap = total_cap;
        x.up = up;
        x.down = down;
        x.limitUp = limit_up;
        x.limitDown = limit_down;
        // An index counts as opened from 300 s before the first open, the same auction window
        // CurrentSlot uses.
        x.opened = china != nullptr && t >= china->session.FirstOpen() - 300;
    });
    // Signals of the move in one order: time, trades before minute ends, security.
    std::vector<TPendingSignal> batch;
    // Collected in live_ order after all parallel work is done; the sort below fixes the order
    // whatever the thread count.
    for (TLiveSec& l : live_) {
        if (l.fresh.empty()) continue;
        batch.insert(batch.end(), l.fresh.begin(), l.fresh.end());
        l.fresh.clear();
    }
    std::sort(batch.begin(), batch.end(), [](const TPendingSignal& a, const TPendingSignal& b) {
        if (a.time != b.time) return a.time < b.time;
        // Trades (source 0, unset) come before minute signals (source 1), then lower slots first,
        // then the order within the security.
        if (a.source != b.source) return a.source < b.source;
        if (a.slot != b.slot) return a.slot < b.slot;
        return a.order < b.order;
    });
    for (const TPendingSignal& s : batch) {
        if (signals_ != nullptr) signals_->Add(s.key, s.prefix, s.kind, s.hhmm, s.value);
    }
}

// Advances the market to t. Times at or before the current one are ignored unless restart is set.
// A gap of more than two days restarts from scratch instead of rolling day by day. Only slots
// whose due time has passed run ApplyUntil, each touching only its own live entry. serial_ is
// incremented last, so everything changed in this move carries the new serial.
void TLiveMarket::MoveTo(TSimTime t, bool restart) {
    if (!restart && started_ && t <= now_) return;
    if (!restart && started_ && t - now_ > 2 * 86400) restart = true;
    // The market's regular small steps stay on the calling thread; jumps of more than a few
    // minutes (a start, a catch-up) spread over the cores.
    const bool jump = restart || !started_ || t - now_ > 300;
    if (restart || !started_)
        StartAt(t);
    else
        RollDays(t);
    std::vector<int> busy;
    for (const TSchedule& sch : schedules_) {
        for (int slot : sch.secs) {
            if (live_[static_cast<size_t>(slot)].due <= t) busy.push_back(slot);
        }
    }
    ParallelFor(static_cast<int>(busy.size()), jump ? 256 : INT_MAX,
                [&](int i) { ApplyUntil(busy[static_cast<size_t>(i)], t); });
    UpdateIndexes(t, jump);
    now_ = t;
    ++serial_;
}

// Slot of the security's session at now_: -1 before the day starts, the first slot during the 300
// s before the open for auction securities, and otherwise now_'s slot capped at the last one.
int TLiveMarket::CurrentSlot(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    const TSessionDay& ses = l.plan.session;
    if (now_ < ses.DayStart()) return -1;
    if (now_ < ses.FirstOpen())
        return now_ >= ses.FirstOpen() - 300 && u_->Sec(slot).HasAuction() ? ses.FirstSlot() : -1;
    return std::min(ses.SlotOf(now_), ses.Slots() - 1);
}

// Rebuilds the day's trades up to now_ by regenerating every loaded slot with the same seed, so
// they match the trades already applied. Trades of the current slot that fall after now_ are left
// out.
std::vector<TTrade> TLiveMarket::TradesSoFar(int slot) const {
    std::vector<TTrade> out;
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    if (!l.plan.traded) return out;
    const TSec& src = u_->Sec(l.source);
    TTrade buf[kMaxSlotTrades];
    for (int k = l.plan.FirstSlot(); k <= l.loaded; ++k) {
        const int n = SlotTrades(src, l.plan, k, seed_, buf);
        for (int i = 0; i < n; ++i) {
            if (buf[i].time <= now_) out.push_back(buf[i]);
        }
    }
    return out;
}
