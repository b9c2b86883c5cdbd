#include "server/market/History.h"

#include <algorithm>
#include <cmath>

namespace {

bool SteppedByPass(const TSec& s) {
    return !s.IsIndexLike() && !s.continuous && s.calendar == TCalendarKind::China;
}

// Funds and futures read the indexes of the same day, so they step after them.
bool StepsAfterIndexes(const TSec& s) {
    return s.model == TModelKind::Fund || s.model == TModelKind::IndexFuture;
}

}  // namespace

THistory::THistory(TUniverse* u, const TTradingCalendar* china, const TTradingCalendar* weekdays,
                   uint64_t seed)
    : u_(u), china_(china), weekdays_(weekdays), seed_(seed),
      factors_(seed, china->DayCount(), u->IndustryCount(), u->ConceptCount(), u->Products()),
      index_bars_(u->Indexes().size()), contracts_(u->Products().size()) {
    for (int slot = 0; slot < u_->SecCount(); ++slot) {
        TSec& s = u_->Sec(slot);
        s.rights = MakeRights(s, seed_, *china_);
        s.recentCloses.assign(TSec::kCloseRing, 0.0f);
        if (s.product >= 0 && !s.continuous && s.model != TModelKind::Metal) {
            contracts_[static_cast<size_t>(s.product)].push_back(slot);
        }
    }
    for (auto& list : contracts_) {
        std::stable_sort(list.begin(), list.end(),
                         [&](int a, int b) { return u_->Sec(a).lastDay < u_->Sec(b).lastDay; });
    }
}

TStepContext THistory::Context() const {
    TStepContext ctx;
    ctx.factors = &factors_;
    ctx.indexBars = &index_bars_;
    ctx.seed = seed_;
    return ctx;
}

void THistory::Record(TSec& s, const TDailyBar& bar) {
    s.recentCloses[static_cast<size_t>(bar.day % TSec::kCloseRing)] = bar.close;
    if (static_cast<int>(s.recentBars.size()) >= TSec::kBarRing) s.recentBars.erase(s.recentBars.begin());
    s.recentBars.push_back(bar);
}

void THistory::ExtendTo(int china_day, int fx_day) {
    china_day = std::min(china_day, china_->DayCount() - 1);
    fx_day = std::min(fx_day, weekdays_->DayCount() - 1);
    while (china_day_ < china_day) StepChinaDay(++china_day_);
    const TStepContext ctx = Context();
    while (fx_day_ < fx_day) {
        ++fx_day_;
        for (TSec& s : u_->Secs()) {
            if (s.calendar != TCalendarKind::Weekdays) continue;
            Record(s, StepDay(s, s.cursor, fx_day_, ctx));
        }
    }
}

void THistory::StepChinaDay(int d) {
    const TStepContext ctx = Context();
    auto step = [&](TSec& s) {
        if (d < s.listDay || d > s.lastDay) return;
        for (TRightsEvent& ev : s.rights) {
            if (ev.day == d && ev.pei > 0 && ev.peiPrice == 0) {
                ev.peiPrice = static_cast<float>(s.RoundTick(s.cursor.close * ev.peiFraction));
            }
        }
        Record(s, StepDay(s, s.cursor, d, ctx));
    };
    for (TSec& s : u_->Secs()) {
        if (SteppedByPass(s) && !StepsAfterIndexes(s)) step(s);
    }
    StepIndexes(d);
    for (TSec& s : u_->Secs()) {
        if (SteppedByPass(s) && StepsAfterIndexes(s)) step(s);
    }
    // Continuous contracts take their front month's bar.
    for (TSec& s : u_->Secs()) {
        if (!s.continuous) continue;
        const int front = FrontContract(s.product, d);
        if (front < 0) continue;
        TDailyBar bar = u_->Sec(front).recentBars.back();
        s.cursor = u_->Sec(front).cursor;
        Record(s, bar);
    }
}

void THistory::StepIndexes(int d) {
    auto& idx = u_->Indexes();
    for (size_t k = 0; k < idx.size(); ++k) {
        const TIndexDef& def = idx[k];
        TSec& s = u_->Sec(def.sec);
        auto& bars = index_bars_[k];
        const double prev = bars.empty() ? def.base : bars.back().close;
        double wr = 0, wc = 0, wo = 0, wh = 0, wl = 0;
        int64_t volume = 0, amount = 0;
        for (int m : def.members) {
            const TSec& ms = u_->Sec(m);
            if (ms.cursor.day != d || ms.recentBars.empty()) continue;
            const TDailyBar& b = ms.recentBars.back();
            volume += b.volume;
            amount += b.amount;
            if (d <= ms.listDay) continue;  // a new listing joins its indexes the next day
            const double w = static_cast<double>(def.totalWeights ? ms.cursor.totalShares : ms.cursor.floatShares);
            wr += w * b.ref;
            wc += w * b.close;
            wo += w * b.open;
            wh += w * b.high;
            wl += w * b.low;
        }
        TDailyBar bar;
        bar.day = d;
        bar.ref = static_cast<float>(prev);
        if (wr > 0) {
            const double c = prev * wc / wr, o = prev * wo / wr;
            const double hi = prev * wh / wr, lo = prev * wl / wr;
            bar.close = static_cast<float>(std::round(c * 100) / 100);
            bar.open = static_cast<float>(std::round(o * 100) / 100);
            const double top = std::max(o, c), bottom = std::min(o, c);
            bar.high = static_cast<float>(std::round((top + 0.45 * (hi - top)) * 100) / 100);
            bar.low = static_cast<float>(std::round((bottom - 0.45 * (bottom - lo)) * 100) / 100);
        } else {
            bar.open = bar.high = bar.low = bar.close = static_cast<float>(prev);
        }
        bar.volume = volume;
        bar.amount = amount;
        bars.push_back(bar);
        s.cursor.day = d;
        s.cursor.close = s.cursor.lastTrade = bar.close;
        s.cursor.started = true;
        Record(s, bar);
    }
}

int THistory::FrontContract(int product, int d) const {
    if (product < 0 || product >= static_cast<int>(contracts_.size())) return -1;
    for (int slot : contracts_[static_cast<size_t>(product)]) {
        const TSec& s = u_->Sec(slot);
        if (s.listDay <= d && d <= s.lastDay) return slot;
    }
    return -1;
}

TDailyBar THistory::BarOf(int slot, int d) const {
    const TSec& s = u_->Sec(slot);
    for (auto it = s.recentBars.rbegin(); it != s.recentBars.rend(); ++it) {
        if (it->day == d) return *it;
    }
    if (s.IsIndexLike()) {
        const auto& bars = index_bars_[static_cast<size_t>(s.indexSlot)];
        if (d >= 0 && d < static_cast<int>(bars.size())) return bars[static_cast<size_t>(d)];
        return {};
    }
    TDailyBar found;
    for (const TDailyBar& b : Bars(slot, d)) {
        if (b.day == d) found = b;
    }
    return found;
}

std::vector<TDailyBar> THistory::Bars(int slot, int last_day) const {
    const TSec& s = u_->Sec(slot);
    std::vector<TDailyBar> out;
    if (s.IsIndexLike()) {
        const auto& bars = index_bars_[static_cast<size_t>(s.indexSlot)];
        const int n = std::min<int>(last_day + 1, static_cast<int>(bars.size()));
        out.assign(bars.begin(), bars.begin() + std::max(0, n));
        return out;
    }
    if (s.continuous) {
        for (int d = 0; d <= last_day; ++d) {
            const int front = FrontContract(s.product, d);
            if (front < 0) continue;
            const TDailyBar b = BarOf(front, d);
            if (b.day == d && !b.halted) out.push_back(b);
        }
        return out;
    }
    const TStepContext ctx = Context();
    TDailyCursor c;
    const int end = std::min(last_day, s.calendar == TCalendarKind::China ? china_day_ : fx_day_);
    for (int d = std::max(0, s.listDay); d <= std::min(end, s.lastDay); ++d) {
        const TDailyBar b = StepDay(s, c, d, ctx);
        if (!b.halted) out.push_back(b);
    }
    return out;
}

float THistory::CloseOn(int slot, int d) const {
    const TSec& s = u_->Sec(slot);
    const int stepped = s.cursor.day;
    if (d > stepped) d = stepped;
    if (d < 0 || d < s.listDay) return 0;
    if (stepped - d < TSec::kCloseRing) return s.recentCloses[static_cast<size_t>(d % TSec::kCloseRing)];
    const TDailyBar b = BarOf(slot, d);
    return b.close;
}

void THistory::SharesOn(int slot, int d, int64_t* total, int64_t* float_shares) const {
    const TSec& s = u_->Sec(slot);
    double k = 1;
    for (const TRightsEvent& ev : s.rights) {
        if (ev.day <= d) k *= 1 + ev.give + ev.pei;
    }
    *total = static_cast<int64_t>(std::llround(s.totalShares0 * k));
    *float_shares = static_cast<int64_t>(std::llround(s.floatShares0 * k));
}
