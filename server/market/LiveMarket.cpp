#include "server/market/LiveMarket.h"

#include <algorithm>
#include <cmath>

#include "server/market/Events.h"
#include "server/market/Random.h"

namespace {

TSimTime AlignUp(TSimTime t) { return (t + kGridSeconds - 1) / kGridSeconds * kGridSeconds; }
TSimTime AlignDown(TSimTime t) { return t / kGridSeconds * kGridSeconds; }

int Side(double p, double ref) { return p > ref + 1e-7 ? 1 : (p < ref - 1e-7 ? -1 : 0); }

}  // namespace

TLiveMarket::TLiveMarket(TUniverse* u, THistory* history, TSignalBook* signals, uint64_t seed)
    : u_(u), history_(history), signals_(signals), seed_(seed) {
    BuildSchedules();
}

void TLiveMarket::BuildSchedules() {
    schedules_.clear();
    schedule_of_.assign(static_cast<size_t>(u_->SecCount()), -1);
    live_.resize(static_cast<size_t>(u_->SecCount()));
    indexes_.resize(u_->Indexes().size());
    for (int slot = 0; slot < u_->SecCount(); ++slot) {
        const TSec& s = u_->Sec(slot);
        int found = -1;
        for (size_t k = 0; k < schedules_.size(); ++k) {
            const TSchedule& sch = schedules_[k];
            if (sch.exc == s.exc && sch.tradeSet == s.tradeTimeSet && sch.calendar == s.calendar) found = static_cast<int>(k);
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
}

void TLiveMarket::Adopt(int slot) {
    // The new slot is the last one, so the schedules keep their order; they keep their day
    // and session too, else the day would read as unknown until the next step re-plans it.
    std::vector<TSchedule> before = std::move(schedules_);
    BuildSchedules();
    for (size_t k = 0; k < before.size() && k < schedules_.size(); ++k) {
        schedules_[k].day = before[k].day;
        schedules_[k].session = before[k].session;
    }
    const TSchedule& sch = schedules_[static_cast<size_t>(schedule_of_[static_cast<size_t>(slot)])];
    TLiveSec& l = live_[static_cast<size_t>(slot)];
    l = TLiveSec{};
    l.day = sch.day;
    l.source = slot;
    // A security listed during the day starts trading at the next day; today it only quotes.
    l.plan.session = sch.session;
    l.plan.traded = false;
}

const TSchedule* TLiveMarket::ScheduleOf(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(schedule_of_.size())) return nullptr;
    const int k = schedule_of_[static_cast<size_t>(slot)];
    return k < 0 ? nullptr : &schedules_[static_cast<size_t>(k)];
}

int TLiveMarket::DayAt(const TTradeTime& tt, const TTradingCalendar& cal, TSimTime t,
                       TSessionDay* out) const {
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

int TLiveMarket::FxDay() const {
    for (const TSchedule& s : schedules_) {
        if (s.calendar == TCalendarKind::Weekdays) return s.day;
    }
    return -1;
}

void TLiveMarket::StartDay(TSchedule& sch, int day, const TSessionDay& session) {
    sch.day = day;
    sch.session = session;
    const uint64_t shape = rnd::Hash(seed_, rnd::kIntraShape, static_cast<uint64_t>(sch.calendar), static_cast<uint64_t>(day));
    for (int slot : sch.secs) {
        TLiveSec& l = live_[static_cast<size_t>(slot)];
        l = TLiveSec{};
        l.day = day;
        l.source = slot;
        const TSec& s = u_->Sec(slot);
        if (s.IsIndexLike() || !u_->ActiveOn(slot, day)) {
            l.plan.session = session;
            continue;
        }
        int src = slot;
        if (s.continuous) src = history_->FrontContract(s.product, day);
        if (src < 0) {
            l.plan.session = session;
            continue;
        }
        l.source = src;
        const TDailyBar bar = history_->BarOf(src, day);
        const TDailyBar prev = history_->BarOf(src, day - 1);
        const uint32_t prev_oi = prev.day == day - 1 && prev.openInterest > 0 ? prev.openInterest : u_->Sec(src).openInterest0;
        l.plan = MakeDayPlan(u_->Sec(src), bar, session, prev_oi, seed_, shape);
        l.mix = DayFlowMix(u_->Sec(src), bar, seed_);
        l.openInterest = prev_oi;
    }
    u_->SetDay(sch.exc, day);
}

void TLiveMarket::StartIndexes() {
    const int day = ChinaDay();
    index_day_ = day;
    auto& defs = u_->Indexes();
    for (size_t k = 0; k < defs.size(); ++k) {
        const TIndexDef& def = defs[k];
        TLiveIndex& x = indexes_[k];
        x = TLiveIndex{};
        const auto& bars = history_->IndexBars(static_cast<int>(k));
        x.prev = day >= 0 && day < static_cast<int>(bars.size()) ? bars[static_cast<size_t>(day)].ref : def.base;
        x.value = x.prev;
        const int slots = china_schedule_ >= 0 ? schedules_[static_cast<size_t>(china_schedule_)].session.Slots() : 241;
        x.minutes.assign(static_cast<size_t>(slots), 0.0f);
        x.equal.assign(static_cast<size_t>(slots), 0.0f);
        x.indicator.assign(static_cast<size_t>(slots), 0);
        x.minuteVolume.assign(static_cast<size_t>(slots), 0);
        x.minuteAmount.assign(static_cast<size_t>(slots), 0);
        for (int m : def.members) {
            const TSec& ms = u_->Sec(m);
            const TLiveSec& l = live_[static_cast<size_t>(m)];
            if (l.day != day || day <= ms.listDay || !u_->ActiveOn(m, day)) continue;
            const double ref = l.plan.bar.ref;
            if (ref <= 0) continue;
            const double w = static_cast<double>(def.totalWeights ? ms.cursor.totalShares : ms.cursor.floatShares);
            x.wr += w * ref;
            x.wp += w * ref;
            x.eq += 1;
            ++x.counted;
            x.floatCap += static_cast<double>(ms.cursor.floatShares) * ms.lot * ref;
            x.totalCap += static_cast<double>(ms.cursor.totalShares) * ms.lot * ref;
            if (l.plan.bar.halted) ++x.halted;
        }
    }
}

void TLiveMarket::MoveMember(int slot, double old_price, double new_price) {
    const TSec& ms = u_->Sec(slot);
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    if (ms.cursor.day != l.day || l.day <= ms.listDay || l.day != index_day_) return;
    const double ref = l.plan.bar.ref;
    for (int k : u_->IndexesOf(slot)) {
        const TIndexDef& def = u_->Indexes()[static_cast<size_t>(k)];
        TLiveIndex& x = indexes_[static_cast<size_t>(k)];
        const double w = static_cast<double>(def.totalWeights ? ms.cursor.totalShares : ms.cursor.floatShares);
        x.wp += w * (new_price - old_price);
        x.eq += (new_price - old_price) / ref;
        x.floatCap += static_cast<double>(ms.cursor.floatShares) * ms.lot * (new_price - old_price);
        x.totalCap += static_cast<double>(ms.cursor.totalShares) * ms.lot * (new_price - old_price);
        const int a = Side(old_price, ref), b = Side(new_price, ref);
        if (a != b) {
            x.up += (b > 0) - (a > 0);
            x.down += (b < 0) - (a < 0);
        }
        const bool was_up = l.plan.up > 0 && old_price >= l.plan.up, now_up = l.plan.up > 0 && new_price >= l.plan.up;
        const bool was_dn = l.plan.down > 0 && old_price <= l.plan.down, now_dn = l.plan.down > 0 && new_price <= l.plan.down;
        x.limitUp += now_up - was_up;
        x.limitDown += now_dn - was_dn;
        x.serial = serial_;
    }
}

void TLiveMarket::ApplyTrade(int slot, TLiveSec& l, const TTrade& t) {
    const double old = l.last > 0 ? l.last : l.plan.bar.ref;
    const bool was_up = SealedUp(slot), was_down = SealedDown(slot);
    if (l.trades == 0) l.open = l.high = l.low = t.price;
    l.high = std::max(l.high, t.price);
    l.low = std::min(l.low, t.price);
    l.last = t.price;
    l.volume += t.volume;
    l.amount += t.amount;
    if (!t.atAsk) l.inner += t.volume;
    l.openInterest = t.openInterest;
    l.lastVolume = static_cast<uint32_t>(std::min<int64_t>(t.volume, 0xFFFFFFFF));
    l.lastAtAsk = t.atAsk;
    l.time = t.time;
    ++l.trades;
    AddTrade(l.mix, t.amount, t.atAsk, &l.flows);
    l.serial = ++serial_;
    MoveMember(slot, old, t.price);

    const TSec& s = u_->Sec(slot);
    if (s.type != ctSTOCK || signals_ == nullptr) return;
    const TSecKey key{s.exc, static_cast<uint16_t>(std::max(0, u_->PositionOf(slot)))};
    const uint16_t prefix = u_->Exchanges()[s.exc].mwPrefix;
    const int sec = ChinaSecondOfDay(t.time);
    const uint16_t hhmm = static_cast<uint16_t>(sec / 3600 * 100 + sec / 60 % 60);
    const int32_t lots = static_cast<int32_t>(std::min<int64_t>(t.volume, INT32_MAX));
    const double big = std::max(2e6, static_cast<double>(l.plan.bar.amount) * 0.01);
    if (static_cast<double>(t.amount) >= big && l.trades > 1) signals_->Add(key, prefix, t.atAsk ? kBigBuy : kBigSell, hhmm, lots);
    const bool now_up = SealedUp(slot), now_down = SealedDown(slot);
    if (!was_up && now_up) {
        signals_->Add(key, prefix, kSealUp, hhmm, static_cast<int32_t>(std::min<double>(INT32_MAX, SealVolume(slot) * s.lot * t.price / 1e5)));
    }
    if (!was_down && now_down) {
        signals_->Add(key, prefix, kSealDown, hhmm, static_cast<int32_t>(std::min<double>(INT32_MAX, SealVolume(slot) * s.lot * t.price / 1e5)));
    }
    if (was_up && !now_up) signals_->Add(key, prefix, kOpenUp, hhmm, lots);
    if (was_down && !now_down) signals_->Add(key, prefix, kOpenDown, hhmm, lots);
}

bool TLiveMarket::SealedUp(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    return l.plan.up > 0 && l.trades > 0 && l.last >= l.plan.up;
}

bool TLiveMarket::SealedDown(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    return l.plan.down > 0 && l.trades > 0 && l.last <= l.plan.down;
}

int64_t TLiveMarket::SealVolume(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    const TSec& s = u_->Sec(slot);
    // A sealed board holds a few per cent of the float, thinning as the day goes on.
    const double share = 0.005 + 0.03 * rnd::Unit(rnd::Hash(seed_, s.salt, rnd::kBook, static_cast<uint64_t>(l.day)));
    return std::max<int64_t>(1, static_cast<int64_t>(static_cast<double>(s.cursor.floatShares) * share));
}

void TLiveMarket::StepSecurity(int slot, TSimTime g) {
    TLiveSec& l = live_[static_cast<size_t>(slot)];
    if (!l.plan.traded) return;
    const TSessionDay& ses = l.plan.session;
    const TSec& src = u_->Sec(l.source);
    for (;;) {
        while (l.next < l.pending.size() && l.pending[l.next].time <= g) ApplyTrade(slot, l, l.pending[l.next++]);
        if (l.next < l.pending.size()) return;
        const int s = std::max(l.loaded + 1, ses.FirstSlot());
        if (s > l.plan.LastSlot()) return;
        const bool first = s == ses.FirstSlot();
        const TSimTime start = ses.SlotEnd(s) - (first ? (src.HasAuction() ? 301 : 1) : 60);
        if (g <= start) return;
        l.pending = SlotTrades(src, l.plan, s, seed_);
        l.next = 0;
        l.loaded = s;
    }
}

void TLiveMarket::StepGrid(TSimTime g) {
    for (size_t k = 0; k < schedules_.size(); ++k) {
        const TSchedule& sch = schedules_[k];
        if (g < sch.session.DayStart() || g > sch.session.LastClose() + kGridSeconds) continue;
        for (int slot : sch.secs) StepSecurity(slot, g);
    }
    if (china_schedule_ < 0) return;
    const TSessionDay& ses = schedules_[static_cast<size_t>(china_schedule_)].session;
    if (g < ses.DayStart() || g > ses.LastClose() + kGridSeconds) return;
    const TSimTime match = ses.FirstOpen() - 300;
    for (TLiveIndex& x : indexes_) {
        if (x.wr <= 0) continue;
        x.value = std::round(x.prev * x.wp / x.wr * 100) / 100;
        if (g < match) continue;
        if (!x.opened) {
            x.opened = true;
            x.open = x.high = x.low = x.value;
        }
        x.high = std::max(x.high, x.value);
        x.low = std::min(x.low, x.value);
    }
    const int slot = ses.SlotOf(g);
    if (g >= ses.FirstOpen() && ses.SlotEnd(slot) == g && ses.InSession(g)) {
        RecordIndexMinute(slot);
        MinuteSignals(slot);
    }
}

void TLiveMarket::RecordIndexMinute(int k) {
    for (size_t i = 0; i < indexes_.size(); ++i) {
        TLiveIndex& x = indexes_[i];
        if (k < 0 || k >= static_cast<int>(x.minutes.size())) continue;
        // Volume and amount of an index are its members' totals at the slot's end.
        int64_t vol = 0, amt = 0;
        for (int m : u_->Indexes()[i].members) {
            vol += live_[static_cast<size_t>(m)].volume;
            amt += live_[static_cast<size_t>(m)].amount;
        }
        x.volume = vol;
        x.amount = amt;
        for (int j = k; j >= 0 && (j == k || x.minutes[static_cast<size_t>(j)] == 0); --j) {
            x.minutes[static_cast<size_t>(j)] = static_cast<float>(x.value);
            x.equal[static_cast<size_t>(j)] = static_cast<float>(x.counted > 0 ? x.prev * x.eq / x.counted : x.value);
            x.indicator[static_cast<size_t>(j)] = static_cast<int8_t>(x.counted > 0 ? (x.up - x.down) * 100 / x.counted : 0);
            x.minuteVolume[static_cast<size_t>(j)] = vol;
            x.minuteAmount[static_cast<size_t>(j)] = amt;
        }
    }
}

void TLiveMarket::MinuteSignals(int k) {
    if (signals_ == nullptr || k < 5) return;
    const TSchedule& sch = schedules_[static_cast<size_t>(china_schedule_)];
    const uint16_t hhmm = static_cast<uint16_t>(sch.session.SlotHhmm(k));
    for (const TSchedule& s : schedules_) {
        if (s.exc != kExcSH && s.exc != kExcSZ) continue;
        for (int slot : s.secs) {
            const TSec& sec = u_->Sec(slot);
            TLiveSec& l = live_[static_cast<size_t>(slot)];
            if (sec.type != ctSTOCK || !l.plan.traded || l.last <= 0) continue;
            const float before = l.plan.price[static_cast<size_t>(k - 5)];
            if (before <= 0) continue;
            const double change = (l.last - before) / before;
            const double day = (l.last - l.plan.bar.ref) / l.plan.bar.ref;
            int64_t vol5 = 0;
            for (int j = k - 4; j <= k; ++j) vol5 += l.plan.volume[static_cast<size_t>(j)];
            const TSecKey key{sec.exc, static_cast<uint16_t>(std::max(0, u_->PositionOf(slot)))};
            const uint16_t prefix = u_->Exchanges()[sec.exc].mwPrefix;
            auto fire = [&](int group, uint8_t kind, int32_t value) {
                if (k - l.lastSignalSlot[group] < 10) return;
                l.lastSignalSlot[group] = k;
                signals_->Add(key, prefix, kind, hhmm, value);
            };
            const int32_t permille = static_cast<int32_t>(std::lround(change * 1000));
            if (change >= 0.03) fire(0, kRocket, permille);
            else if (change <= -0.03) fire(1, kDive, permille);
            else if (change >= 0.02 && day < 0) fire(0, kRebound, static_cast<int32_t>(vol5));
            else if (change <= -0.02 && day <= -0.03) fire(1, kFallFaster, static_cast<int32_t>(vol5));
            // Large resting orders appear now and then away from the limits.
            const double h = rnd::Unit(rnd::Hash(seed_, sec.salt, rnd::kBook, static_cast<uint64_t>(l.day), static_cast<uint64_t>(k)));
            if (h < 0.0015 && !SealedUp(slot) && !SealedDown(slot)) {
                const int32_t lots = static_cast<int32_t>(std::min<int64_t>(INT32_MAX, std::max<int64_t>(500, l.plan.bar.volume / 50)));
                fire(2, h < 0.00075 ? kAskWall : kBidWall, lots);
            }
        }
    }
    // Members that moved the exchange composites most over five minutes.
    for (const char* code : {"SH000001", "SZ399106"}) {
        const int idx = u_->IndexSlotOf(code);
        if (idx < 0) continue;
        const TIndexDef& def = u_->Indexes()[static_cast<size_t>(idx)];
        const TLiveIndex& x = indexes_[static_cast<size_t>(idx)];
        if (x.wr <= 0) continue;
        for (int m : def.members) {
            TLiveSec& l = live_[static_cast<size_t>(m)];
            const TSec& ms = u_->Sec(m);
            if (!l.plan.traded || l.last <= 0 || l.day <= ms.listDay) continue;
            const double w = static_cast<double>(def.totalWeights ? ms.cursor.totalShares : ms.cursor.floatShares);
            const double points = x.prev * w * (l.last - l.plan.price[static_cast<size_t>(k - 5)]) / x.wr;
            if (std::fabs(points) < 0.5 || k - l.lastSignalSlot[3] < 10) continue;
            l.lastSignalSlot[3] = k;
            const TSecKey key{ms.exc, static_cast<uint16_t>(std::max(0, u_->PositionOf(m)))};
            signals_->Add(key, u_->Exchanges()[ms.exc].mwPrefix, points > 0 ? kIndexUp : kIndexDown, hhmm,
                          static_cast<int32_t>(std::lround(points * 1000)));
        }
    }
}

TSimTime TLiveMarket::NextBusy(TSimTime g) const {
    TSimTime best = INT64_MAX;
    for (const TSchedule& sch : schedules_) {
        const TTradingCalendar& cal = sch.calendar == TCalendarKind::China ? history_->CalendarOf(u_->Sec(sch.secs[0])) : history_->CalendarOf(u_->Sec(sch.secs[0]));
        if (sch.day + 1 < cal.DayCount()) {
            const TTradeTime& tt = u_->Exchanges()[static_cast<size_t>(sch.exc)].mpTradeTime[static_cast<size_t>(sch.tradeSet)];
            const TSessionDay next(tt, cal.Date(sch.day + 1), cal.Date(sch.day));
            best = std::min(best, std::max(g, next.DayStart()));
        }
        if (g <= sch.session.LastClose() + kGridSeconds) {
            const TSimTime from = sch.session.FirstOpen() - (sch.exc <= kExcSZ ? 15 * 60 : 60);
            best = std::min(best, std::max(g, from));
        }
    }
    return best;
}

void TLiveMarket::MoveTo(TSimTime t, bool restart) {
    if (!restart && !schedules_.empty() && schedules_[0].day >= 0 && t <= now_) return;
    if (!restart && schedules_[0].day >= 0 && t - grid_ > 2 * 86400) restart = true;
    bool first = restart || schedules_[0].day < 0;
    auto start_at = [&](TSimTime at) {
        int china = -1, fx = -1;
        std::vector<std::pair<int, TSessionDay>> days;
        for (TSchedule& sch : schedules_) {
            const TSec& s0 = u_->Sec(sch.secs[0]);
            const TTradeTime& tt = u_->Exchanges()[static_cast<size_t>(sch.exc)].mpTradeTime[static_cast<size_t>(sch.tradeSet)];
            TSessionDay ses;
            const int d = DayAt(tt, history_->CalendarOf(s0), at, &ses);
            days.push_back({d, ses});
            (sch.calendar == TCalendarKind::China ? china : fx) = std::max(sch.calendar == TCalendarKind::China ? china : fx, d);
        }
        history_->ExtendTo(china, fx);
        TSimTime earliest = at;
        for (size_t k = 0; k < schedules_.size(); ++k) {
            StartDay(schedules_[k], days[k].first, days[k].second);
            earliest = std::min(earliest, days[k].second.DayStart());
        }
        StartIndexes();
        signals_->StartDay(ChinaDay());
        grid_ = AlignDown(earliest) - kGridSeconds;
    };
    if (first) start_at(t);
    while (grid_ + kGridSeconds <= t) {
        TSimTime g = grid_ + kGridSeconds;
        const TSimTime busy = NextBusy(g);
        if (busy > t) {
            grid_ = AlignDown(t);
            break;
        }
        g = std::max(g, AlignUp(busy));
        // Day rolls of schedules whose next day has started.
        bool rolled = false;
        for (TSchedule& sch : schedules_) {
            const TTradingCalendar& cal = history_->CalendarOf(u_->Sec(sch.secs[0]));
            if (sch.day + 1 >= cal.DayCount()) continue;
            const TTradeTime& tt = u_->Exchanges()[static_cast<size_t>(sch.exc)].mpTradeTime[static_cast<size_t>(sch.tradeSet)];
            const TSessionDay next(tt, cal.Date(sch.day + 1), cal.Date(sch.day));
            if (g < next.DayStart()) continue;
            if (sch.calendar == TCalendarKind::China) history_->ExtendTo(sch.day + 1, FxDay());
            else history_->ExtendTo(history_->ChinaDay(), sch.day + 1);
            StartDay(sch, sch.day + 1, next);
            rolled = rolled || (&sch == &schedules_[static_cast<size_t>(china_schedule_)]);
        }
        if (rolled) {
            StartIndexes();
            signals_->StartDay(ChinaDay());
        }
        StepGrid(g);
        grid_ = g;
    }
    now_ = t;
    ++serial_;
}

int TLiveMarket::CurrentSlot(int slot) const {
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    const TSessionDay& ses = l.plan.session;
    if (now_ < ses.FirstOpen() - (ses.FirstOpen() - ses.DayStart())) return -1;
    if (now_ < ses.FirstOpen()) return now_ >= ses.FirstOpen() - 300 && u_->Sec(slot).HasAuction() ? ses.FirstSlot() : -1;
    return std::min(ses.SlotOf(AlignDown(now_)), ses.Slots() - 1);
}

std::vector<TTrade> TLiveMarket::TradesSoFar(int slot) const {
    std::vector<TTrade> out;
    const TLiveSec& l = live_[static_cast<size_t>(slot)];
    if (!l.plan.traded) return out;
    const TSec& src = u_->Sec(l.source);
    for (int k = l.plan.FirstSlot(); k <= l.loaded; ++k) {
        for (const TTrade& t : SlotTrades(src, l.plan, k, seed_)) {
            if (t.time <= grid_) out.push_back(t);
        }
    }
    return out;
}
