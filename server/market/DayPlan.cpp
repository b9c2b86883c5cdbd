#include "server/market/DayPlan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "server/market/Random.h"

namespace {

// Splits `total` into parts proportional to `weights`, exactly: the running sums are
// rounded, so no part is off by more than one and they add up to the total.
std::vector<int64_t> Allocate(int64_t total, const std::vector<double>& weights) {
    std::vector<int64_t> out(weights.size(), 0);
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (total <= 0 || sum <= 0) return out;
    double cum = 0;
    int64_t given = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        cum += weights[i];
        const int64_t upto =
            i + 1 == weights.size()
                ? total
                : std::min(total,
                           static_cast<int64_t>(static_cast<double>(total) * (cum / sum) + 0.5));
        out[i] = std::max<int64_t>(0, upto - given);
        given += out[i];
    }
    return out;
}

std::vector<int> ActiveSlots(const TSessionDay& session) {
    std::vector<int> slots;
    for (int k = session.FirstSlot(); k < session.Slots(); ++k) {
        if (session.SlotActive(k)) slots.push_back(k);
    }
    return slots;
}

// A bridge from 0 to 0 over n steps of unit variance.
std::vector<double> Bridge(rnd::TStream& rs, int n) {
    std::vector<double> walk(static_cast<size_t>(n + 1), 0.0);
    for (int k = 1; k <= n; ++k)
        walk[static_cast<size_t>(k)] = walk[static_cast<size_t>(k - 1)] + rs.Normal8();
    const double end = walk[static_cast<size_t>(n)];
    for (int k = 0; k <= n; ++k) walk[static_cast<size_t>(k)] -= n > 0 ? end * k / n : 0;
    return walk;
}

// A path from open to close through the deviations `dev`, scaled so that it reaches the
// high and the low (when the deviations point that way), on the tick.
std::vector<double> PathThrough(const TSec& s, const TDailyBar& bar, std::vector<double>& dev,
                                int n, rnd::TStream& rs) {
    const double open = bar.open, close = bar.close, high = bar.high, low = bar.low;
    // Where the high and the low are made when the path itself misses them (kept clear of
    // the open, the close and the closing auction).
    if (n >= 6) {
        const int kh = 1 + static_cast<int>(rs.Below(static_cast<uint32_t>(n - 4)));
        int kl = 1 + static_cast<int>(rs.Below(static_cast<uint32_t>(n - 4)));
        if (kl == kh) kl = kh > 1 ? kh - 1 : kh + 1;
        double peak = 0;
        for (double d : dev) peak = std::max(peak, std::fabs(d));
        peak = std::max(peak, 1e-9);
        dev[static_cast<size_t>(kh)] = std::max(dev[static_cast<size_t>(kh)], 0.3 * peak);
        dev[static_cast<size_t>(kl)] = std::min(dev[static_cast<size_t>(kl)], -0.3 * peak);
    }
    double s_up = 1e300, s_dn = 1e300;
    for (int k = 0; k <= n; ++k) {
        const double t = n > 0 ? static_cast<double>(k) / n : 0;
        const double line = open + (close - open) * t;
        const double d = dev[static_cast<size_t>(k)];
        if (d > 0) s_up = std::min(s_up, (high - line) / d);
        if (d < 0) s_dn = std::min(s_dn, (line - low) / -d);
    }
    if (s_up > 1e299) s_up = 0;
    if (s_dn > 1e299) s_dn = 0;
    std::vector<double> path(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const double t = n > 0 ? static_cast<double>(k) / n : 0;
        const double line = open + (close - open) * t;
        const double d = dev[static_cast<size_t>(k)];
        path[static_cast<size_t>(k)] =
            std::clamp(s.RoundTick(line + d * (d > 0 ? s_up : s_dn)), low, high);
    }
    path[0] = open;
    path[static_cast<size_t>(n)] = close;
    return path;
}

// U-shaped weights of the day's volume: busy after the open and before the close.
double Shape(int k, int n) {
    return 1 + 1.5 * std::exp(-k / 20.0) + std::exp(-(n - k) / 15.0);
}

// The bid-ask spread of a share in ticks: a few basis points for liquid large caps, more
// for thin ones; one tick where that is less than a tick.
int SpreadTicksOf(const TSec& s, const TDailyBar& bar) {
    if (s.model != TModelKind::Stock) return 1;
    const double amount = std::max(1e6, static_cast<double>(bar.amount) * s.cnyRate);
    const double bps = 0.5 + 8.0 / std::sqrt(amount / 1e8);
    return std::max(1, static_cast<int>(std::lround(bar.close * bps * 1e-4 / s.TickSize())));
}

}  // namespace

float TDayPlan::SlotOpen(int slot) const {
    const size_t k = static_cast<size_t>(slot);
    if (slot <= FirstSlot()) return price[k];
    // A slot of several trades opens where the one before closed.
    return index || trades[k] >= 2 ? price[k - 1] : price[k];
}

float TDayPlan::SlotLow(int slot) const {
    const size_t k = static_cast<size_t>(slot);
    const float low = std::min(SlotOpen(slot), price[k]);
    return bounce[k] < 0 ? low - bounceSize : low;
}

float TDayPlan::SlotHigh(int slot) const {
    const size_t k = static_cast<size_t>(slot);
    const float high = std::max(SlotOpen(slot), price[k]);
    return bounce[k] > 0 ? high + bounceSize : high;
}

TDayPlan MakeDayPlan(const TSec& s, const TDailyBar& bar, const TSessionDay& session,
                     uint32_t prev_open_interest, uint64_t seed, const TDayShape& shape) {
    TDayPlan plan;
    plan.session = session;
    plan.bar = bar;
    plan.prevOpenInterest = prev_open_interest;
    plan.up = bar.up;
    plan.down = bar.down;
    const int slots = session.Slots();
    const size_t ns = static_cast<size_t>(slots);
    plan.price.assign(ns, 0.0f);
    plan.volume.assign(ns, 0);
    plan.amount.assign(ns, 0);
    plan.openInterest.assign(ns, prev_open_interest);
    plan.trades.assign(ns, 0);
    plan.bounce.assign(ns, 0);
    plan.traded = !bar.halted && bar.close > 0;
    if (!plan.traded) return plan;
    plan.closingAuction = s.HasAuction();
    plan.spreadTicks = SpreadTicksOf(s, bar);
    plan.bounceSize = static_cast<float>(plan.spreadTicks * s.TickSize());

    const std::vector<int> act = ActiveSlots(session);
    const int n = static_cast<int>(act.size()) - 1;
    const double open = bar.open, close = bar.close, high = bar.high, low = bar.low;
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kPath, static_cast<uint64_t>(bar.day)));
    rnd::TStream ms(shape.seed);
    // Deviations from the straight line: the security's own walk and the market's path of
    // the day, each at its own scale, so minutes co-move less than days.
    const std::vector<double> own = Bridge(rs, n);
    const std::vector<double> market = Bridge(ms, n);
    double w_own = s.sigma, w_market = 0;
    if (s.model == TModelKind::Stock) {
        w_market = s.beta * shape.marketSigma;
    } else if (s.model == TModelKind::Fund || s.model == TModelKind::IndexFuture) {
        w_own = 0.2 * shape.marketSigma;
        w_market = shape.marketSigma;
    }
    std::vector<double> dev(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        dev[static_cast<size_t>(k)] =
            w_own * own[static_cast<size_t>(k)] + w_market * market[static_cast<size_t>(k)];
    }
    std::vector<double> path = PathThrough(s, bar, dev, n, rs);
    const double up = bar.up, down = bar.down;
    // Limit boards: once the close limit is reached it stays sealed; a touched limit that did
    // not hold stays sealed for a while before it opens.
    if (up > 0 && n > 0) {
        auto first_at = [&](double v) {
            for (int k = 0; k <= n; ++k) {
                if (path[static_cast<size_t>(k)] == v) return k;
            }
            return n;
        };
        for (double lim : {up, down}) {
            const int k0 = first_at(lim);
            if (k0 >= n && path[static_cast<size_t>(n)] != lim) continue;
            const int k_end =
                close == lim ? n : std::min(n - 1, k0 + 5 + static_cast<int>(rs.Below(40)));
            for (int k = k0; k <= k_end; ++k) path[static_cast<size_t>(k)] = lim;
        }
    }

    // Slot volumes: U-shaped through the day, livelier where the price moves, tilted so
    // that their average price meets the bar's amount.
    std::vector<double> w(static_cast<size_t>(n + 1)), typical(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const double move =
            k > 0 ? std::fabs(path[i] - path[i - 1]) / std::max<double>(1e-9, bar.ref) : 0;
        w[i] = Shape(k, n) * std::exp(0.4 * rs.Normal8()) * (1 + 40 * move);
        typical[i] = k > 0 ? (path[i] + path[i - 1]) / 2 : open;
    }
    w[0] = (s.HasAuction() ? 0.04 * n : 0.5) * w[0];
    // SH and SZ match the last three minutes at the close; the extremes are made in the
    // continuous session even when the auction took them.
    if (plan.closingAuction && n >= 3) {
        w[static_cast<size_t>(n)] += w[static_cast<size_t>(n - 1)] + w[static_cast<size_t>(n - 2)];
        w[static_cast<size_t>(n - 1)] = w[static_cast<size_t>(n - 2)] = 0;
        path[static_cast<size_t>(n - 1)] = path[static_cast<size_t>(n - 2)] =
            path[static_cast<size_t>(n - 3)];
    }
    if (n >= 6) {
        const int last_free = plan.closingAuction ? n - 3 : n - 1;
        auto best = [&](double v) {
            int at = 1;
            for (int k = 1; k <= last_free; ++k) {
                if (std::fabs(path[static_cast<size_t>(k)] - v) <
                    std::fabs(path[static_cast<size_t>(at)] - v))
                    at = k;
            }
            return at;
        };
        if (*std::max_element(path.begin(), path.end()) < high)
            path[static_cast<size_t>(best(high))] = high;
        if (*std::min_element(path.begin(), path.end()) > low)
            path[static_cast<size_t>(best(low))] = low;
    }
    for (int k = 1; k <= n; ++k)
        typical[static_cast<size_t>(k)] =
            (path[static_cast<size_t>(k)] + path[static_cast<size_t>(k - 1)]) / 2;
    const double target =
        bar.volume > 0 ? static_cast<double>(bar.amount) / (static_cast<double>(bar.volume) * s.lot)
                       : close;
    const double span = std::max(high - low, s.TickSize());
    // The tilt exp(lambda x) with x the distance from the target: the weighted mean of x is
    // increasing in lambda (its slope is the weighted variance), so Newton steps, kept inside
    // a shrinking bracket, find its zero in a few passes.
    std::vector<double> x(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k)
        x[static_cast<size_t>(k)] = (typical[static_cast<size_t>(k)] - target) / span;
    double lambda = 0, lo_l = -60, hi_l = 60;
    for (int it = 0; it < 12; ++it) {
        double sw = 0, swx = 0, swxx = 0;
        for (int k = 0; k <= n; ++k) {
            const double e =
                w[static_cast<size_t>(k)] * std::exp(lambda * x[static_cast<size_t>(k)]);
            const double xv = x[static_cast<size_t>(k)];
            sw += e;
            swx += e * xv;
            swxx += e * xv * xv;
        }
        const double mean = swx / sw, var = swxx / sw - mean * mean;
        if (std::fabs(mean) < 1e-7) break;
        (mean < 0 ? lo_l : hi_l) = lambda;
        double next = var > 1e-12 ? lambda - mean / var : (lo_l + hi_l) / 2;
        if (!(next > lo_l && next < hi_l)) next = (lo_l + hi_l) / 2;
        lambda = next;
    }
    for (int k = 0; k <= n; ++k)
        w[static_cast<size_t>(k)] *= std::exp(lambda * x[static_cast<size_t>(k)]);
    std::vector<int64_t> vol = Allocate(bar.volume, w);
    // The slots holding the extremes, the open and the close must trade.
    const auto hi_it = std::max_element(path.begin(), path.end());
    const auto lo_it = std::min_element(path.begin(), path.end());
    for (size_t must :
         {size_t{0}, static_cast<size_t>(n), static_cast<size_t>(hi_it - path.begin()),
          static_cast<size_t>(lo_it - path.begin())}) {
        if (vol[must] > 0 || bar.volume == 0) continue;
        const auto big = std::max_element(vol.begin(), vol.end());
        if (*big > 1) {
            --*big;
            ++vol[must];
        }
    }
    // A slot without volume cannot move the price.
    for (int k = 1; k <= n; ++k) {
        if (vol[static_cast<size_t>(k)] == 0 && bar.volume > 0)
            path[static_cast<size_t>(k)] = path[static_cast<size_t>(k - 1)];
    }

    // Trades a slot, and which slots bounce a spread beyond their path; the draws are taken
    // once, so moving volume below keeps them.
    const bool volumeless = s.model == TModelKind::Fx;
    const double lots = std::max(1.0, static_cast<double>(bar.volume) / (slots * 8.0));
    const double bs = plan.bounceSize;
    std::vector<double> u_count(static_cast<size_t>(n + 1)), u_bounce(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        u_count[static_cast<size_t>(k)] = rs.Unit();
        u_bounce[static_cast<size_t>(k)] = rs.Unit();
    }
    std::vector<double> lo(static_cast<size_t>(n + 1)), hi(static_cast<size_t>(n + 1));
    auto layout = [&]() {
        for (int k = 0; k <= n; ++k) {
            const size_t i = static_cast<size_t>(k), slot = static_cast<size_t>(act[i]);
            int count = 1;
            if (volumeless) {
                count = 1 + static_cast<int>(u_count[i] * 4);
            } else if (vol[i] == 0) {
                count = 0;
            } else if (k > 0 && !(plan.closingAuction && k == n)) {
                count = static_cast<int>(std::clamp<double>(
                    std::round(static_cast<double>(vol[i]) / lots * (0.6 + 0.8 * u_count[i])), 1,
                    kMaxSlotTrades));
                count = static_cast<int>(std::min<int64_t>(count, vol[i]));
            }
            plan.trades[slot] = static_cast<uint8_t>(count);
            plan.bounce[slot] = 0;
            const double first = k > 0 && count >= 2 ? path[i - 1] : path[i];
            lo[i] = std::min(first, path[i]);
            hi[i] = std::max(first, path[i]);
            if (count >= 3) {
                if (u_bounce[i] < 0.3 && hi[i] + bs <= high + 1e-9) {
                    plan.bounce[slot] = 1;
                    hi[i] += bs;
                } else if (u_bounce[i] >= 0.3 && u_bounce[i] < 0.6 && lo[i] - bs >= low - 1e-9) {
                    plan.bounce[slot] = -1;
                    lo[i] -= bs;
                }
            }
        }
    };
    layout();
    // The day's amount must lie between the volumes at their slots' lowest and highest
    // prices; where rounding and the auctions left it outside, volume moves from the
    // slots on one side of the day's average price to the other.
    auto bounds = [&](double* sum_lo, double* sum_hi) {
        *sum_lo = *sum_hi = 0;
        for (int k = 0; k <= n; ++k) {
            *sum_lo += static_cast<double>(vol[static_cast<size_t>(k)]) * s.lot *
                       lo[static_cast<size_t>(k)];
            *sum_hi += static_cast<double>(vol[static_cast<size_t>(k)]) * s.lot *
                       hi[static_cast<size_t>(k)];
        }
    };
    const double total = static_cast<double>(bar.amount);
    for (int round = 0; round < 8 && !volumeless && bar.volume > 0; ++round) {
        double sum_lo, sum_hi;
        bounds(&sum_lo, &sum_hi);
        const bool too_high = total < sum_lo;
        if (!too_high && total <= sum_hi) break;
        // Move from the dearest slot to the cheapest (or back), keeping each slot's trades.
        int from = -1, to = -1;
        for (int k = 1; k <= n; ++k) {
            const size_t i = static_cast<size_t>(k);
            if (vol[i] > 1 && (from < 0 || (too_high ? lo[i] > lo[static_cast<size_t>(from)]
                                                     : hi[i] < hi[static_cast<size_t>(from)])))
                from = k;
            if (vol[i] > 0 && (to < 0 || (too_high ? lo[i] < lo[static_cast<size_t>(to)]
                                                   : hi[i] > hi[static_cast<size_t>(to)])))
                to = k;
        }
        if (from < 0 || to < 0 || from == to) break;
        const double step = too_high ? lo[static_cast<size_t>(from)] - lo[static_cast<size_t>(to)]
                                     : hi[static_cast<size_t>(to)] - hi[static_cast<size_t>(from)];
        if (step <= 0) break;
        const double need = too_high ? sum_lo - total : total - sum_hi;
        const int64_t moved =
            std::min<int64_t>(vol[static_cast<size_t>(from)] - 1,
                              static_cast<int64_t>(std::ceil(need / (s.lot * step))) + 1);
        vol[static_cast<size_t>(from)] -= moved;
        vol[static_cast<size_t>(to)] += moved;
        layout();
    }
    // Slot amounts: in proportion to volume at the slot's middle price, each kept between
    // its volume at the lowest and at the highest trade price.
    std::vector<double> a_lo(static_cast<size_t>(n + 1)), a_hi(static_cast<size_t>(n + 1)),
        a_w(static_cast<size_t>(n + 1));
    double sum_lo = 0, sum_hi = 0;
    for (int k = 0; k <= n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const double v = static_cast<double>(vol[i]) * s.lot;
        a_lo[i] = v * lo[i];
        a_hi[i] = v * hi[i];
        a_w[i] = v * (lo[i] + hi[i]) / 2;
        sum_lo += a_lo[i];
        sum_hi += a_hi[i];
    }
    double c_lo = 0, c_hi = 2;
    auto filled = [&](double c) {
        double sum = 0;
        for (int k = 0; k <= n; ++k)
            sum += std::clamp(c * a_w[static_cast<size_t>(k)], a_lo[static_cast<size_t>(k)],
                              a_hi[static_cast<size_t>(k)]);
        return sum;
    };
    if (total > sum_lo && total < sum_hi) {
        while (filled(c_hi) < total) c_hi *= 2;
        for (int it = 0; it < 50; ++it) {
            const double mid = (c_lo + c_hi) / 2;
            (filled(mid) < total ? c_lo : c_hi) = mid;
        }
    }
    const double c = (c_lo + c_hi) / 2;
    std::vector<double> aw(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const size_t i = static_cast<size_t>(k);
        aw[i] = total <= sum_lo
                    ? a_lo[i]
                    : (total >= sum_hi ? a_hi[i] : std::clamp(c * a_w[i], a_lo[i], a_hi[i]));
    }
    const std::vector<int64_t> amt = Allocate(bar.amount, aw);
    for (int k = 0; k <= n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const size_t slot = static_cast<size_t>(act[i]);
        plan.price[slot] = static_cast<float>(path[i]);
        plan.volume[slot] = vol[i];
        plan.amount[slot] = amt[i];
        const double t = n > 0 ? static_cast<double>(k) / n : 1;
        plan.openInterest[slot] = static_cast<uint32_t>(std::llround(
            prev_open_interest + (static_cast<double>(bar.openInterest) - prev_open_interest) * t));
    }
    // Slots of an inactive night and breaks repeat the price before them.
    float last = 0;
    for (int k = session.FirstSlot(); k < slots; ++k) {
        if (plan.price[static_cast<size_t>(k)] == 0) plan.price[static_cast<size_t>(k)] = last;
        last = plan.price[static_cast<size_t>(k)];
    }
    return plan;
}

TDayPlan MakeIndexPlan(const TSec& s, const TDailyBar& bar, const TSessionDay& session,
                       uint64_t seed, const TDayShape& shape) {
    TDayPlan plan;
    plan.session = session;
    plan.bar = bar;
    plan.index = true;
    const size_t ns = static_cast<size_t>(session.Slots());
    plan.price.assign(ns, 0.0f);
    plan.volume.assign(ns, 0);
    plan.amount.assign(ns, 0);
    plan.openInterest.assign(ns, 0);
    plan.trades.assign(ns, 0);
    plan.bounce.assign(ns, 0);
    plan.traded = !bar.halted && bar.close > 0;
    if (!plan.traded) return plan;
    const std::vector<int> act = ActiveSlots(session);
    const int n = static_cast<int>(act.size()) - 1;
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kPath, static_cast<uint64_t>(bar.day)));
    rnd::TStream ms(shape.seed);
    // The members' common path dominates an index; what is left of their own walks is small.
    const std::vector<double> own = Bridge(rs, n);
    const std::vector<double> market = Bridge(ms, n);
    std::vector<double> dev(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k)
        dev[static_cast<size_t>(k)] =
            market[static_cast<size_t>(k)] + 0.15 * own[static_cast<size_t>(k)];
    const std::vector<double> path = PathThrough(s, bar, dev, n, rs);
    std::vector<double> w(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k)
        w[static_cast<size_t>(k)] = Shape(k, n) * std::exp(0.25 * rs.Normal8());
    w[0] *= 0.04 * n;  // the members' opening auction
    const std::vector<int64_t> vol = Allocate(bar.volume, w);
    std::vector<double> vw(vol.begin(), vol.end());
    const std::vector<int64_t> amt = Allocate(bar.amount, vw);
    for (int k = 0; k <= n; ++k) {
        const size_t i = static_cast<size_t>(k), slot = static_cast<size_t>(act[i]);
        plan.price[slot] = static_cast<float>(path[i]);
        plan.volume[slot] = vol[i];
        plan.amount[slot] = amt[i];
        plan.trades[slot] = 1;
    }
    float last = 0;
    for (size_t k = static_cast<size_t>(session.FirstSlot()); k < ns; ++k) {
        if (plan.price[k] == 0) plan.price[k] = last;
        last = plan.price[k];
    }
    return plan;
}

namespace {

// `total` split over n parts in proportion to weights, each part at least `floor_each`:
// the running sums are rounded, so the parts add up exactly; for the trades of one slot.
void SplitFixed(int64_t total, const double* weights, int n, int64_t floor_each, int64_t* out) {
    const int64_t rest = total - floor_each * n;
    double sum = 0;
    for (int i = 0; i < n; ++i) sum += weights[i];
    double cum = 0;
    int64_t given = 0;
    for (int i = 0; i < n; ++i) {
        cum += weights[i];
        const int64_t upto =
            i + 1 == n || sum <= 0
                ? (i + 1 == n ? rest : 0)
                : static_cast<int64_t>(static_cast<double>(rest) * cum / sum + 0.5);
        out[i] = floor_each + std::max<int64_t>(0, upto - given);
        given = std::max(given, upto);
    }
}

}  // namespace

int SlotTrades(const TSec& s, const TDayPlan& plan, int slot, uint64_t seed, TTrade* out) {
    if (!plan.traded || plan.index || slot < plan.FirstSlot() || slot > plan.LastSlot()) return 0;
    if (!plan.session.SlotActive(slot)) return 0;
    const size_t k = static_cast<size_t>(slot);
    const int64_t vol = plan.volume[k];
    const bool volumeless = s.model == TModelKind::Fx;
    if (vol == 0 && !volumeless) return 0;
    const TSimTime end = plan.session.SlotEnd(slot);
    if (slot == plan.FirstSlot()) {
        TTrade& t = out[0];
        t = TTrade{};
        t.time = s.HasAuction() ? end - 300 : end;  // 09:25 match for SH and SZ
        t.price = plan.price[k];
        t.volume = vol;
        t.amount = plan.amount[k];
        t.openInterest = plan.openInterest[k];
        t.atAsk = plan.price[k] >= plan.bar.ref;
        return 1;
    }
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kTrades, static_cast<uint64_t>(plan.bar.day), k));
    const int count = std::max(1, static_cast<int>(plan.trades[k]));
    const double prev = plan.price[k - 1] > 0 ? plan.price[k - 1] : plan.price[k];
    const double target = plan.price[k];
    // Distinct seconds inside the minute, the last one at its end.
    int secs[kMaxSlotTrades];
    {
        int pool[59];
        for (int i = 0; i < 59; ++i) pool[i] = i + 1;
        for (int i = 0; i < count - 1; ++i) {
            const int j = i + static_cast<int>(rs.Below(static_cast<uint32_t>(59 - i)));
            std::swap(pool[i], pool[j]);
            secs[i] = pool[i];
        }
        std::sort(secs, secs + count - 1);
        secs[count - 1] = 60;
    }
    double prices[kMaxSlotTrades];
    const double tick = s.TickSize();
    const double lo = std::min(prev, target), hi = std::max(prev, target);
    for (int i = 0; i < count; ++i) {
        double p = target;
        if (i == 0 && count >= 2) {
            p = prev;
        } else if (i + 1 < count) {
            p = prev + (target - prev) * i / (count - 1);
            if (rs.Chance(0.35)) p += rs.Chance(0.5) ? tick : -tick;
            p = std::clamp(s.RoundTick(p), lo, hi);
        }
        prices[i] = p;
    }
    if (plan.bounce[k] != 0 && count >= 3) {
        prices[1] = s.RoundTick(plan.bounce[k] > 0 ? hi + plan.bounceSize : lo - plan.bounceSize);
    }
    int64_t vols[kMaxSlotTrades], amts[kMaxSlotTrades];
    double weights[kMaxSlotTrades];
    for (int i = 0; i < count; ++i) weights[i] = 0.2 + rs.Unit();
    if (volumeless) {
        std::fill(vols, vols + count, 0);
    } else {
        SplitFixed(vol, weights, count, 1, vols);
    }
    for (int i = 0; i < count; ++i) weights[i] = static_cast<double>(vols[i]) * prices[i];
    SplitFixed(plan.amount[k], weights, count, 0, amts);
    double last = prev;
    const uint32_t oi0 = plan.openInterest[k - 1], oi1 = plan.openInterest[k];
    for (int i = 0; i < count; ++i) {
        TTrade& t = out[i];
        t = TTrade{};
        t.time = end - 60 + secs[i];
        t.price = static_cast<float>(prices[i]);
        t.volume = vols[i];
        t.amount = amts[i];
        t.openInterest = static_cast<uint32_t>(
            std::llround(oi0 + (static_cast<double>(oi1) - oi0) * (i + 1) / count));
        if (t.price > last + 1e-9)
            t.atAsk = true;
        else if (t.price < last - 1e-9)
            t.atAsk = false;
        else
            t.atAsk = rs.Chance(target >= prev ? 0.6 : 0.4);
        if (plan.up > 0 && t.price >= plan.up) t.atAsk = true;
        if (plan.down > 0 && t.price <= plan.down) t.atAsk = false;
        last = t.price;
    }
    return count;
}

std::vector<TTickRecord> AuctionTicksOf(const TSec& s, const TDayPlan& plan, uint64_t seed) {
    std::vector<TTickRecord> out;
    if (!s.HasAuction() || !plan.traded) return out;
    const TSimTime start = plan.session.FirstOpen() - 15 * 60;  // 09:15
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kAuction, static_cast<uint64_t>(plan.bar.day)));
    const double ref = plan.bar.ref, open = plan.bar.open;
    const int64_t total = plan.volume[static_cast<size_t>(plan.FirstSlot())];
    int64_t cum = 0;
    double last = ref;
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 60.0;
        double p = i == 60 ? open
                           : ref + (open - ref) * std::pow(t, 0.7) +
                                 s.TickSize() * std::round(3 * rs.Normal() * (1 - t));
        p = s.RoundTick(p);
        if (plan.up > 0) p = std::clamp<double>(p, plan.down, plan.up);
        const int64_t now =
            i == 60 ? total : static_cast<int64_t>(static_cast<double>(total) * std::pow(t, 1.3));
        TTickRecord tick;
        tick.time = start + i * 10;
        tick.price = static_cast<float>(p);
        tick.volume = static_cast<uint32_t>(std::max<int64_t>(0, now - cum));
        tick.atAsk = p >= last;
        cum = std::max(cum, now);
        last = p;
        out.push_back(tick);
    }
    return out;
}
