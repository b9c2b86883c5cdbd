/*
 * Steps every security's daily bars forward in blocks of days and builds index bars from their
 * members' day data. Index members write each block day into a shared buffer, one row per member.
 * StepBlock steps the members, then the indexes from that buffer, then funds and index futures,
 * then continuous contracts that copy their front month. Securities off the China calendar advance
 * one day at a time outside the blocks. Bars older than the rings are rebuilt by replaying the
 * steps.
 */
#include "server/market/History.h"

#include <algorithm>
#include <cmath>

#include "server/market/CompanyEvents.h"
#include "server/market/ExchangeRules.h"
#include "server/market/Parallel.h"

namespace {

// Days per block: the recent-bar ring holds a whole block, so continuous contracts find
// their front month's bars in it.
constexpr int kBlockDays = TBarRing::kSize;

}  // namespace

THistory::THistory(TUniverse* u, const TTradingCalendar* china, const TTradingCalendar* weekdays,
                   uint64_t seed)
    : u_(u),
      china_(china),
      weekdays_(weekdays),
      seed_(seed),
      factors_(seed, china->DayCount(), u->IndustryCount(), u->ConceptCount(), u->Products()),
      index_bars_(u->Indexes().size()),
      contracts_(u->Products().size()) {
    // Each index member gets one block row, however many indexes hold it; other securities keep -1
    // and write nothing.
    member_row_.assign(static_cast<size_t>(u_->SecCount()), -1);
    int rows = 0;
    for (const TIndexDef& def : u_->Indexes()) {
        for (int m : def.members) {
            if (member_row_[static_cast<size_t>(m)] < 0)
                member_row_[static_cast<size_t>(m)] = rows++;
        }
    }
    block_.resize(static_cast<size_t>(rows) * kBlockDays);
    for (int slot = 0; slot < u_->SecCount(); ++slot) {
        TSec& s = u_->Sec(slot);
        s.cursor = TDailyCursor{};
        s.recentBars.Clear();
        s.recentCloses.assign(TSec::kCloseRing, 0.0f);
        // Delistings are what this pass finds, never what an earlier one left behind.
        s.lastDay = s.expiryDay;
        if (s.model == TModelKind::Stock) {
            MakeRisk(&s, seed_, *china_);
            s.rights = MakeRights(s, seed_, *china_);
        }
        // These are a product's dated contracts, without continuous lines and metals, and
        // FrontContract picks from them.
        if (s.product >= 0 && !s.continuous && s.model != TModelKind::Metal) {
            contracts_[static_cast<size_t>(s.product)].push_back(slot);
        }
        if (s.IsIndexLike()) continue;
        // The calendar test comes first, so any security off the China calendar joins fx_ whatever
        // its model.
        if (s.calendar != TCalendarKind::China)
            fx_.push_back(slot);
        else if (s.continuous)
            continuous_.push_back(slot);
        else if (s.model == TModelKind::Fund || s.model == TModelKind::IndexFuture)
            followers_.push_back(slot);
        else
            free_.push_back(slot);
    }
    for (auto& list : contracts_) {
        // Sorted by last day, so the first contract live on a day is the soonest to expire.
        std::stable_sort(list.begin(), list.end(),
                         [&](int a, int b) { return u_->Sec(a).lastDay < u_->Sec(b).lastDay; });
    }
    ShortenWarnedNames();
}

void THistory::ShortenWarnedNames() {
    // The exchanges shorten a warned company to the mark and its first word ("*ST华信"),
    // unless another company warned at the same time would read the same; then the whole
    // name follows the mark.
    std::vector<int> warned;
    for (int slot = 0; slot < u_->SecCount(); ++slot) {
        TSec& s = u_->Sec(slot);
        if (s.risk.empty()) continue;
        // The short form takes six bytes of the name and two of the pinyin. Only earlier slots are
        // compared, so of two clashing names the later takes the full form and the earlier keeps
        // its short one.
        s.shortWord = s.name.substr(0, std::min<size_t>(s.name.size(), 6));
        s.shortPy = s.py.substr(0, 2);
        for (int other : warned) {
            const TSec& o = u_->Sec(other);
            if (o.shortWord != s.shortWord) continue;
            bool overlap = false;
            for (const TRiskSpan& a : s.risk) {
                for (const TRiskSpan& b : o.risk)
                    overlap = overlap || (a.from < b.to && b.from < a.to);
            }
            if (overlap) {
                s.shortWord = s.name;
                s.shortPy = s.py;
                break;
            }
        }
        warned.push_back(slot);
    }
}

// Widens member_row_ with -1 so StepSecurity can index the new slot, which has no block row.
void THistory::Adopt(int slot) {
    member_row_.resize(static_cast<size_t>(u_->SecCount()), -1);
    free_.push_back(slot);
}

TStepContext THistory::Context(const TSec& s) const {
    TStepContext ctx;
    ctx.factors = &factors_;
    ctx.indexBars = &index_bars_;
    ctx.calendar = &CalendarOf(s);
    ctx.seed = seed_;
    return ctx;
}

void THistory::Record(TSec& s, const TDailyBar& bar) {
    // Closes are stored by day modulo the ring size, so CloseOn reads them without searching.
    s.recentCloses[static_cast<size_t>(bar.day % TSec::kCloseRing)] = bar.close;
    s.recentBars.Push(bar);
}

// China days advance block by block. From day 9 towards 9 + 2N + 5 with N-day blocks, it steps
// [10, 9 + N], then [10 + N, 9 + 2N], then five days, passing the final target to each block.
void THistory::ExtendTo(int china_day, int fx_day) {
    china_day = std::min(china_day, china_->DayCount() - 1);
    fx_day = std::min(fx_day, weekdays_->DayCount() - 1);
    while (china_day_ < china_day) {
        const int from = china_day_ + 1;
        const int to = std::min(china_day, from + kBlockDays - 1);
        StepBlock(from, to, china_day);
        china_day_ = to;
    }
    while (fx_day_ < fx_day) {
        ++fx_day_;
        for (int slot : fx_) {
            TSec& s = u_->Sec(slot);
            Record(s, StepDay(s, s.cursor, fx_day_, Context(s)));
        }
    }
}

void THistory::StepSecurity(int slot, int from, int to) {
    TSec& s = u_->Sec(slot);
    const TStepContext ctx = Context(s);
    const int row = member_row_[static_cast<size_t>(slot)];
    for (int d = from; d <= to; ++d) {
        TMemberDay* md =
            row < 0
                ? nullptr
                : &block_[static_cast<size_t>(row) * kBlockDays + static_cast<size_t>(d - from)];
        // Cleared first, so days outside the listed span leave a default entry rather than one
        // from the previous block.
        if (md != nullptr) *md = TMemberDay{};
        if (d < s.listDay || d > s.lastDay) continue;
        // The rights file shows the terms the pass fixed.
        for (TRightsEvent& ev : s.rights) {
            // Terms are fixed on the ex-day from the prior close, or from the initial price before
            // any step.
            if (ev.day == d)
                ResolveRights(s, s.Units(s.cursor.started ? s.cursor.close : s.initPrice), &ev);
        }
        const TDailyBar bar = StepDay(s, s.cursor, d, ctx);
        Record(s, bar);
        // A share that closed below par for too long is delisted after that day.
        if (s.type == ctSTOCK && s.cursor.below >= kFaceValueDays)
            s.lastDay = std::min(s.lastDay, d);
        if (md != nullptr) *md = MemberDay(s, bar, d);
    }
}

// Prices stay in the security's units; amount and share weights are converted by cnyRate so that
// members sum together.
THistory::TMemberDay THistory::MemberDay(const TSec& s, const TDailyBar& bar, int d) {
    TMemberDay md;
    md.ref = bar.ref;
    md.open = bar.open;
    md.high = bar.high;
    md.low = bar.low;
    md.close = bar.close;
    md.volume = bar.volume;
    md.amount = std::llround(static_cast<double>(bar.amount) * s.cnyRate);
    md.floatWeight = static_cast<double>(s.cursor.floatShares) * s.cnyRate;
    md.totalWeight = static_cast<double>(s.cursor.totalShares) * s.cnyRate;
    // A new share joins its indexes on its eleventh day.
    md.stepped = s.InIndexesOn(d);
    md.counted = md.stepped;
    return md;
}

// Volume and amount count for every stepped member; the weighted price sums count only for counted
// ones.
void THistory::AddMember(const TIndexDef& def, const TMemberDay& md, TIndexSums* x) {
    if (!md.stepped) return;
    x->volume += md.volume;
    x->amount += md.amount;
    if (!md.counted) return;
    const double w = def.totalWeights ? md.totalWeight : md.floatWeight;
    x->wr += w * md.ref;
    x->wc += w * md.close;
    x->wo += w * md.open;
    x->wh += w * md.high;
    x->wl += w * md.low;
}

// Moves the index by the weighted ratio of member closes to references: prev 3000, wr 100 and wc
// 101 give 3030.00. With open 3000 and a weighted high of 3050, the high is 3030 + 0.45 x 20 =
// 3039.00. Without weighted members the bar stays flat at prev.
TDailyBar THistory::IndexBar(int d, double prev, const TIndexSums& x) {
    TDailyBar bar;
    bar.day = d;
    bar.ref = static_cast<float>(prev);
    if (x.wr > 0) {
        const double c = prev * x.wc / x.wr, o = prev * x.wo / x.wr;
        const double hi = prev * x.wh / x.wr, lo = prev * x.wl / x.wr;
        bar.close = static_cast<float>(std::round(c * 100) / 100);
        bar.open = static_cast<float>(std::round(o * 100) / 100);
        // Members do not make their highs at one moment: the index's own high and low lie
        // part of the way towards the members' weighted extremes.
        const double top = std::max(o, c), bottom = std::min(o, c);
        bar.high = static_cast<float>(std::round((top + 0.45 * (hi - top)) * 100) / 100);
        bar.low = static_cast<float>(std::round((bottom - 0.45 * (bottom - lo)) * 100) / 100);
    } else {
        bar.open = bar.high = bar.low = bar.close = static_cast<float>(prev);
    }
    bar.volume = x.volume;
    bar.amount = x.amount;
    return bar;
}

void THistory::StepIndex(int k, int from, int to) {
    const TIndexDef& def = u_->Indexes()[static_cast<size_t>(k)];
    TSec& s = u_->Sec(def.sec);
    auto& bars = index_bars_[static_cast<size_t>(k)];
    // Sums over the members for every day of the block, member by member (each member's
    // days lie side by side), in member order.
    TIndexSums sums[kBlockDays];
    const int days = to - from + 1;
    for (int m : def.members) {
        const TMemberDay* md =
            &block_[static_cast<size_t>(member_row_[static_cast<size_t>(m)]) * kBlockDays];
        for (int i = 0; i < days; ++i) AddMember(def, md[i], &sums[i]);
    }
    for (int d = from; d <= to; ++d) {
        // Each day chains on the previous index close; the first day starts from the definition's
        // base.
        const double prev = bars.empty() ? def.base : bars.back().close;
        const TDailyBar bar = IndexBar(d, prev, sums[d - from]);
        // BarOf reads these bars by position as days, which needs one bar appended per day, in
        // order.
        bars.push_back(bar);
        s.cursor.day = d;
        s.cursor.close = s.cursor.lastTrade = bar.close;
        s.cursor.started = true;
        Record(s, bar);
    }
}

// Order matters: free securities fill the block buffer the indexes read, and followers step after
// the indexes so the block's index bars already exist. Each parallel task writes only its own
// security, row or index.
void THistory::StepBlock(int from, int to, int target) {
    const int n_index = static_cast<int>(u_->Indexes().size());
    ParallelFor(static_cast<int>(free_.size()), 64, [&](int i) {
        const int slot = free_[static_cast<size_t>(i)];
        // A commodity contract that expired before the days the live market reads is not
        // stepped: nothing reads its cursor, and its bars are replayed when asked for.
        const TSec& s = u_->Sec(slot);
        // With target 300 and N-day blocks, a future whose last day precedes 300 - N is skipped.
        if (s.model == TModelKind::Future && s.lastDay < target - kBlockDays) return;
        StepSecurity(slot, from, to);
    });
    ParallelFor(n_index, 8, [&](int k) { StepIndex(k, from, to); });
    ParallelFor(static_cast<int>(followers_.size()), 64,
                [&](int i) { StepSecurity(followers_[static_cast<size_t>(i)], from, to); });
    // Continuous contracts take their front month's bar.
    for (int slot : continuous_) {
        TSec& s = u_->Sec(slot);
        for (int d = from; d <= to; ++d) {
            const int front = FrontContract(s.product, d);
            if (front < 0) continue;
            const TDailyBar bar = BarOf(front, d);
            if (bar.day != d) continue;
            s.cursor = u_->Sec(front).cursor;
            s.cursor.day = d;
            s.cursor.close = bar.settle > 0 ? bar.settle : bar.close;
            s.cursor.lastTrade = bar.close;
            Record(s, bar);
        }
    }
}

// The soonest-expiring contract live on day d, or -1 for an unknown product or when none is live.
int THistory::FrontContract(int product, int d) const {
    if (product < 0 || product >= static_cast<int>(contracts_.size())) return -1;
    for (int slot : contracts_[static_cast<size_t>(product)]) {
        const TSec& s = u_->Sec(slot);
        if (s.listDay <= d && d <= s.lastDay) return slot;
    }
    return -1;
}

// Tries the recent-bar ring, then the index bars, and otherwise replays the security from its
// listing through Bars. A miss returns a default bar, so callers compare its day with d.
TDailyBar THistory::BarOf(int slot, int d) const {
    const TSec& s = u_->Sec(slot);
    for (int i = 0; i < s.recentBars.size(); ++i) {
        if (s.recentBars.Back(i).day == d) return s.recentBars.Back(i);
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
    // Other securities replay StepDay with a fresh cursor, from the listing to the earliest of
    // last_day, the calendar's last stepped day and their own last day, so the live cursor is
    // untouched; halted days are left out.
    const TStepContext ctx = Context(s);
    TDailyCursor c;
    const int end = std::min(last_day, s.calendar == TCalendarKind::China ? china_day_ : fx_day_);
    out.reserve(static_cast<size_t>(std::max(0, end - s.listDay + 1)));
    for (int d = std::max(0, s.listDay); d <= std::min(end, s.lastDay); ++d) {
        const TDailyBar b = StepDay(s, c, d, ctx);
        if (!b.halted) out.push_back(b);
    }
    return out;
}

// Clamps d to the last stepped day; days within kCloseRing of it come from the close ring, and
// older ones come through BarOf.
float THistory::CloseOn(int slot, int d) const {
    const TSec& s = u_->Sec(slot);
    const int stepped = s.cursor.day;
    if (d > stepped) d = stepped;
    if (d < 0 || d < s.listDay) return 0;
    if (stepped - d < TSec::kCloseRing)
        return s.recentCloses[static_cast<size_t>(d % TSec::kCloseRing)];
    const TDailyBar b = BarOf(slot, d);
    return b.close;
}

// Scales the initial share counts by each rights event up to day d: give10 5 multiplies by 15 /
// 10, so 100000000 shares become 150000000.
void THistory::SharesOn(int slot, int d, int64_t* total, int64_t* float_shares) const {
    const TSec& s = u_->Sec(slot);
    double k = 1;
    for (const TRightsEvent& ev : s.rights) {
        if (ev.day <= d) k *= (10.0 + ev.give10 + ev.pei10) / 10.0;
    }
    *total = static_cast<int64_t>(std::llround(static_cast<double>(s.totalShares0) * k));
    *float_shares = static_cast<int64_t>(std::llround(static_cast<double>(s.floatShares0) * k));
}
