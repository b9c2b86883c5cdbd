#include "server/market/DayPlan.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "server/market/DailyModel.h"
#include "server/market/Random.h"

namespace {

// Splits `total` into parts proportional to `weights`, exactly (largest remainders).
std::vector<int64_t> Allocate(int64_t total, const std::vector<double>& weights) {
    std::vector<int64_t> out(weights.size(), 0);
    const double sum = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (total <= 0 || sum <= 0) return out;
    int64_t given = 0;
    std::vector<std::pair<double, size_t>> rest;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double exact = static_cast<double>(total) * weights[i] / sum;
        out[i] = static_cast<int64_t>(std::floor(exact));
        given += out[i];
        rest.push_back({exact - static_cast<double>(out[i]), i});
    }
    std::stable_sort(rest.begin(), rest.end(), [](auto a, auto b) { return a.first > b.first; });
    for (size_t k = 0; given < total && k < rest.size(); ++k, ++given) ++out[rest[k].second];
    // Rounding residue beyond one pass (never expected) lands on the first weight.
    if (given < total && !out.empty()) out[0] += total - given;
    return out;
}

std::vector<int> ActiveSlots(const TSessionDay& session) {
    std::vector<int> slots;
    for (int k = session.FirstSlot(); k < session.Slots(); ++k) {
        if (session.SlotActive(k)) slots.push_back(k);
    }
    return slots;
}

}  // namespace

TDayPlan MakeDayPlan(const TSec& s, const TDailyBar& bar, const TSessionDay& session,
                     uint32_t prev_open_interest, uint64_t seed, uint64_t market_shape_seed) {
    TDayPlan plan;
    plan.session = session;
    plan.bar = bar;
    plan.prevOpenInterest = prev_open_interest;
    double up = 0, down = 0;
    LimitPrices(s, bar.ref, false, &up, &down);
    plan.up = static_cast<float>(up);
    plan.down = static_cast<float>(down);
    const int slots = session.Slots();
    plan.price.assign(static_cast<size_t>(slots), 0.0f);
    plan.volume.assign(static_cast<size_t>(slots), 0);
    plan.amount.assign(static_cast<size_t>(slots), 0);
    plan.openInterest.assign(static_cast<size_t>(slots), prev_open_interest);
    plan.traded = !bar.halted && bar.close > 0;
    if (!plan.traded) return plan;
    plan.closingAuction = s.HasAuction();

    const std::vector<int> act = ActiveSlots(session);
    const int n = static_cast<int>(act.size()) - 1;
    const double open = bar.open, close = bar.close, high = bar.high, low = bar.low;
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kPath, static_cast<uint64_t>(bar.day)));
    rnd::TStream ms(market_shape_seed);
    // Deviations from the straight line: own walk plus the day's common shape, as bridges.
    std::vector<double> own(static_cast<size_t>(n + 1), 0.0), common(static_cast<size_t>(n + 1), 0.0);
    for (int k = 1; k <= n; ++k) {
        own[static_cast<size_t>(k)] = own[static_cast<size_t>(k - 1)] + rs.Normal();
        common[static_cast<size_t>(k)] = common[static_cast<size_t>(k - 1)] + ms.Normal();
    }
    std::vector<double> dev(static_cast<size_t>(n + 1), 0.0);
    const double load = s.model == TModelKind::Stock ? std::min(1.5, s.beta) : 0.8;
    for (int k = 0; k <= n; ++k) {
        const double t = n > 0 ? static_cast<double>(k) / n : 0;
        const double b1 = own[static_cast<size_t>(k)] - t * own[static_cast<size_t>(n)];
        const double b2 = common[static_cast<size_t>(k)] - t * common[static_cast<size_t>(n)];
        dev[static_cast<size_t>(k)] = b1 + load * 1.5 * b2;
    }
    // Where the high and the low are made when the path itself misses them (kept clear of
    // the open, the close and the closing auction).
    int kh = 0, kl = 0;
    if (n >= 6) {
        kh = 1 + static_cast<int>(rs.Below(static_cast<uint32_t>(n - 4)));
        kl = 1 + static_cast<int>(rs.Below(static_cast<uint32_t>(n - 4)));
        if (kl == kh) kl = kh > 1 ? kh - 1 : kh + 1;
        dev[static_cast<size_t>(kh)] = std::max(dev[static_cast<size_t>(kh)], 0.5);
        dev[static_cast<size_t>(kl)] = std::min(dev[static_cast<size_t>(kl)], -0.5);
    }
    std::vector<double> path(static_cast<size_t>(n + 1));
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
    for (int k = 0; k <= n; ++k) {
        const double t = n > 0 ? static_cast<double>(k) / n : 0;
        const double line = open + (close - open) * t;
        const double d = dev[static_cast<size_t>(k)];
        const double p = line + d * (d > 0 ? s_up : s_dn);
        path[static_cast<size_t>(k)] = std::clamp(s.RoundTick(p), low, high);
    }
    path[0] = open;
    path[static_cast<size_t>(n)] = close;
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
            const int k_end = close == lim ? n : std::min(n - 1, k0 + 5 + static_cast<int>(rs.Below(40)));
            for (int k = k0; k <= k_end; ++k) path[static_cast<size_t>(k)] = lim;
        }
    }

    // Slot volumes: U-shaped through the day, livelier where the price moves, tilted so
    // that their average price meets the bar's amount.
    std::vector<double> w(static_cast<size_t>(n + 1));
    std::vector<double> typical(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const double move = k > 0 ? std::fabs(path[static_cast<size_t>(k)] - path[static_cast<size_t>(k - 1)]) / std::max<double>(1e-9, bar.ref) : 0;
        w[static_cast<size_t>(k)] = (1 + 1.5 * std::exp(-k / 20.0) + std::exp(-(n - k) / 15.0)) *
                                    std::exp(0.4 * rs.Normal()) * (1 + 40 * move);
        typical[static_cast<size_t>(k)] = k > 0 ? (path[static_cast<size_t>(k)] + path[static_cast<size_t>(k - 1)]) / 2 : open;
    }
    w[0] = (s.HasAuction() ? 0.04 * n : 0.5) * w[0];
    const double target = bar.volume > 0 ? static_cast<double>(bar.amount) / (static_cast<double>(bar.volume) * s.lot) : close;
    const double span = std::max(high - low, s.TickSize());
    auto mean_for = [&](double lambda) {
        double sw = 0, swp = 0;
        for (int k = 0; k <= n; ++k) {
            const double x = w[static_cast<size_t>(k)] * std::exp(lambda * (typical[static_cast<size_t>(k)] - target) / span);
            sw += x;
            swp += x * typical[static_cast<size_t>(k)];
        }
        return swp / sw;
    };
    double lo_l = -30, hi_l = 30;
    for (int it = 0; it < 40; ++it) {
        const double mid = (lo_l + hi_l) / 2;
        (mean_for(mid) < target ? lo_l : hi_l) = mid;
    }
    const double lambda = (lo_l + hi_l) / 2;
    for (int k = 0; k <= n; ++k) {
        w[static_cast<size_t>(k)] *= std::exp(lambda * (typical[static_cast<size_t>(k)] - target) / span);
    }
    if (plan.closingAuction && n >= 3) {
        w[static_cast<size_t>(n)] += w[static_cast<size_t>(n - 1)] + w[static_cast<size_t>(n - 2)];
        w[static_cast<size_t>(n - 1)] = w[static_cast<size_t>(n - 2)] = 0;
        path[static_cast<size_t>(n - 1)] = path[static_cast<size_t>(n - 2)] = path[static_cast<size_t>(n - 3)];
    }
    if (kh > 0 && *std::max_element(path.begin(), path.end()) < high) path[static_cast<size_t>(kh)] = high;
    if (kl > 0 && *std::min_element(path.begin(), path.end()) > low) path[static_cast<size_t>(kl)] = low;
    std::vector<int64_t> vol = Allocate(bar.volume, w);
    // The slots holding the extremes, the open and the close must trade.
    const auto hi_it = std::max_element(path.begin(), path.end());
    const auto lo_it = std::min_element(path.begin(), path.end());
    for (size_t must : {size_t{0}, static_cast<size_t>(n), static_cast<size_t>(hi_it - path.begin()),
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
        if (vol[static_cast<size_t>(k)] == 0 && bar.volume > 0) path[static_cast<size_t>(k)] = path[static_cast<size_t>(k - 1)];
    }
    std::vector<double> aw(static_cast<size_t>(n + 1));
    for (int k = 0; k <= n; ++k) {
        const double p = k > 0 ? (path[static_cast<size_t>(k)] + path[static_cast<size_t>(k - 1)]) / 2 : open;
        aw[static_cast<size_t>(k)] = static_cast<double>(vol[static_cast<size_t>(k)]) * p;
    }
    const std::vector<int64_t> amt = Allocate(bar.amount, aw);
    for (int k = 0; k <= n; ++k) {
        const size_t slot = static_cast<size_t>(act[static_cast<size_t>(k)]);
        plan.price[slot] = static_cast<float>(path[static_cast<size_t>(k)]);
        plan.volume[slot] = vol[static_cast<size_t>(k)];
        plan.amount[slot] = amt[static_cast<size_t>(k)];
        const double t = n > 0 ? static_cast<double>(k) / n : 1;
        plan.openInterest[slot] = static_cast<uint32_t>(std::llround(prev_open_interest + (static_cast<double>(bar.openInterest) - prev_open_interest) * t));
    }
    // Slots of an inactive night and breaks repeat the price before them.
    float last = 0;
    for (int k = session.FirstSlot(); k < slots; ++k) {
        if (plan.price[static_cast<size_t>(k)] == 0) plan.price[static_cast<size_t>(k)] = last;
        last = plan.price[static_cast<size_t>(k)];
    }
    return plan;
}

std::vector<TTrade> SlotTrades(const TSec& s, const TDayPlan& plan, int slot, uint64_t seed) {
    std::vector<TTrade> out;
    if (!plan.traded || slot < plan.FirstSlot() || slot > plan.LastSlot()) return out;
    if (!plan.session.SlotActive(slot)) return out;
    const size_t k = static_cast<size_t>(slot);
    const int64_t vol = plan.volume[k];
    const bool volumeless = s.model == TModelKind::Fx;
    if (vol == 0 && !volumeless) return out;
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kTrades, static_cast<uint64_t>(plan.bar.day), k));
    const TSimTime end = plan.session.SlotEnd(slot);
    if (slot == plan.FirstSlot()) {
        TTrade t;
        t.time = s.HasAuction() ? end - 300 : end;  // 09:25 match for SH and SZ
        t.price = plan.price[k];
        t.volume = vol;
        t.amount = plan.amount[k];
        t.openInterest = plan.openInterest[k];
        t.atAsk = plan.price[k] >= plan.bar.ref;
        out.push_back(t);
        return out;
    }
    const float prev = plan.price[k - 1] > 0 ? plan.price[k - 1] : plan.price[k];
    const float target = plan.price[k];
    int count;
    if (plan.closingAuction && slot == plan.LastSlot()) {
        count = 1;
    } else if (volumeless) {
        count = 1 + static_cast<int>(rs.Below(4));
    } else {
        const double lots = std::max(1.0, static_cast<double>(plan.bar.volume) / (plan.session.Slots() * 8.0));
        count = static_cast<int>(std::clamp<double>(std::round(static_cast<double>(vol) / lots * (0.6 + 0.8 * rs.Unit())), 1, 30));
        count = static_cast<int>(std::min<int64_t>(count, vol));
    }
    // Distinct seconds inside the minute, the last one at its end.
    std::vector<int> secs;
    for (int i = 0; i < count - 1; ++i) secs.push_back(1 + static_cast<int>(rs.Below(59)));
    std::sort(secs.begin(), secs.end());
    secs.erase(std::unique(secs.begin(), secs.end()), secs.end());
    secs.push_back(60);
    count = static_cast<int>(secs.size());
    std::vector<double> weights(static_cast<size_t>(count));
    for (auto& x : weights) x = 0.2 + rs.Unit();
    const std::vector<int64_t> vols = volumeless ? std::vector<int64_t>(static_cast<size_t>(count), 0)
                                                 : Allocate(vol, weights);
    const double lo = std::min(prev, target), hi = std::max(prev, target);
    const double tick = s.TickSize();
    std::vector<double> prices(static_cast<size_t>(count));
    std::vector<double> aw(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        double p = target;
        if (i + 1 < count) {
            p = prev + (target - prev) * (i + 1) / count;
            if (rs.Chance(0.35)) p += rs.Chance(0.5) ? tick : -tick;
            const double floor_p = std::max<double>(lo - tick, plan.bar.low);
            const double ceil_p = std::max(floor_p, std::min<double>(hi + tick, plan.bar.high));
            p = std::clamp(s.RoundTick(p), floor_p, ceil_p);
        }
        prices[static_cast<size_t>(i)] = p;
        aw[static_cast<size_t>(i)] = static_cast<double>(vols[static_cast<size_t>(i)]) * p;
    }
    const std::vector<int64_t> amts = Allocate(plan.amount[k], aw);
    double last = prev;
    const uint32_t oi0 = plan.openInterest[k - 1], oi1 = plan.openInterest[k];
    for (int i = 0; i < count; ++i) {
        TTrade t;
        t.time = end - 60 + secs[static_cast<size_t>(i)];
        t.price = static_cast<float>(prices[static_cast<size_t>(i)]);
        t.volume = vols[static_cast<size_t>(i)];
        t.amount = amts[static_cast<size_t>(i)];
        t.openInterest = static_cast<uint32_t>(std::llround(oi0 + (static_cast<double>(oi1) - oi0) * (i + 1) / count));
        if (t.price > last + 1e-9) t.atAsk = true;
        else if (t.price < last - 1e-9) t.atAsk = false;
        else t.atAsk = rs.Chance(target >= prev ? 0.6 : 0.4);
        if (plan.up > 0 && t.price == plan.up) t.atAsk = true;
        if (plan.down > 0 && t.price == plan.down) t.atAsk = false;
        last = t.price;
        out.push_back(t);
    }
    return out;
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
        double p = i == 60 ? open : ref + (open - ref) * std::pow(t, 0.7) + s.TickSize() * std::round(3 * rs.Normal() * (1 - t));
        p = s.RoundTick(p);
        if (plan.up > 0) p = std::clamp<double>(p, plan.down, plan.up);
        const int64_t now = i == 60 ? total : static_cast<int64_t>(static_cast<double>(total) * std::pow(t, 1.3));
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
