/*
 * Splits each trade's amount into order-size classes on both the buy and the sell side, and
 * reports a day's totals as per-mille ratio words. DayFlowMix derives class shares, tilt and
 * sentiment from the daily bar. Prepare turns them into the cumulative thresholds that AddTrade
 * reads, and DayStatOf summarises the accumulated flows.
 */
#include "server/market/OrderFlow.h"

#include <algorithm>
#include <cmath>

#include "server/market/Random.h"

TFlowMix DayFlowMix(const TSec& s, const TDailyBar& bar, uint64_t seed) {
    TFlowMix mix;
    // Bigger turnovers carry bigger orders: from 30 million yuan a day to 10 billion.
    const double amount = std::max<double>(1.0, static_cast<double>(bar.amount));
    // Example: a 1 billion yuan day gives x = (9 - 7.5) / 2.5 = 0.6, so extra-large 0.172, large
    // 0.198, small 0.32, and medium takes the remaining 0.31. Below about 31.6 million yuan, x is
    // 0.
    const double x = std::clamp((std::log10(amount) - 7.5) / 2.5, 0.0, 1.0);
    mix.share[kExtraLarge] = 0.04 + 0.22 * x;
    mix.share[kLarge] = 0.12 + 0.13 * x;
    mix.share[kSmall] = 0.50 - 0.30 * x;
    mix.share[kMedium] = 1 - mix.share[kExtraLarge] - mix.share[kLarge] - mix.share[kSmall];
    // Keyed by the seed, the security's salt and the bar's day, so each security-day has its own
    // tilt and noise.
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kFlows, static_cast<uint64_t>(bar.day)));
    mix.tilt = 0.05 + 0.05 * rs.Unit();
    const double move = bar.ref > 0 ? bar.close / bar.ref - 1 : 0;
    mix.sentiment = std::clamp(0.6 * move + 0.02 * rs.Normal(), -0.15, 0.15);
    mix.Prepare();
    return mix;
}

void TFlows::Add(const TFlows& o) {
    for (int c = 0; c < kOrderClasses; ++c) {
        buy[c] += o.buy[c];
        sell[c] += o.sell[c];
    }
    amount += o.amount;
}

void TFlowMix::Prepare() {
    const double main = share[kExtraLarge] + share[kLarge];
    const double rest = 1 - main;
    for (int ask = 0; ask < 2; ++ask) {
        // The bound of twice min(main, rest) less 0.02 keeps main_side between 0.01 and 0.99, so
        // neither scale factor goes negative. Example: main 0.37, tilt 0.08 and sentiment 0.02 at
        // the ask give delta 0.10, buy main 0.42 and sell main 0.32.
        const double delta =
            std::clamp((ask ? tilt : -tilt) + sentiment, -2 * std::min(main, rest) + 0.02,
                       2 * std::min(main, rest) - 0.02);
        for (int side = 0; side < 2; ++side) {
            const double main_side = side == 0 ? main + delta / 2 : main - delta / 2;
            const double k_main = main > 0 ? main_side / main : 0;
            const double k_rest = rest > 0 ? (1 - main_side) / rest : 0;
            double* c = cum[ask][side];
            c[0] = share[kExtraLarge] * k_main;
            c[1] = c[0] + share[kLarge] * k_main;
            c[2] = c[1] + share[kMedium] * k_rest;
        }
    }
}

void AddTrade(const TFlowMix& mix, int64_t amount, bool at_ask, TFlows* f) {
    if (amount <= 0) return;
    // Cumulative shares are rounded, so the classes add up to the amount and none is
    // negative.
    const double a = static_cast<double>(amount);
    for (int side = 0; side < 2; ++side) {
        const double* c = mix.cum[at_ask ? 1 : 0][side];
        int64_t* out = side == 0 ? f->buy : f->sell;
        int64_t given = 0;
        for (int k = 0; k < 3; ++k) {
            // Example: amount 100 with cum {0.20, 0.42, 0.75} gives steps of 20, 22 and 33, and
            // leaves 25 to kSmall. The buy and sell sides each take the whole amount.
            const int64_t upto =
                std::max(given, std::min(amount, static_cast<int64_t>(a * c[k] + 0.5)));
            out[k] += upto - given;
            given = upto;
        }
        out[kSmall] += amount - given;
    }
    f->amount += amount;
}

TSTKDayStat DayStatOf(const TFlows& f) {
    TSTKDayStat st;
    st.mi64TotalAmt = f.amount;
    // With no amount the ratio words keep their defaults, which also avoids dividing by zero.
    if (f.amount <= 0) return st;
    auto words = [&](const int64_t(&v)[kOrderClasses], uint16_t* out) {
        int64_t cum = 0;
        // Word 2 holds the largest class, word 0 every class above the small orders.
        for (int c = 0; c < 3; ++c) {
            cum += v[c];
            const double permille =
                1000.0 * static_cast<double>(cum) / static_cast<double>(f.amount);
            out[2 - c] = static_cast<uint16_t>(std::clamp<long>(std::lround(permille), 0, 1000));
        }
    };
    words(f.buy, st.mBuyOrderRatios);
    words(f.sell, st.mSellOrderRatios);
    return st;
}
