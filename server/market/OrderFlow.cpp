#include "server/market/OrderFlow.h"

#include <algorithm>
#include <cmath>

#include "server/market/Random.h"

TFlowMix DayFlowMix(const TSec& s, const TDailyBar& bar, uint64_t seed) {
    TFlowMix mix;
    // Bigger turnovers carry bigger orders: from 30 million yuan a day to 10 billion.
    const double amount = std::max<double>(1.0, static_cast<double>(bar.amount));
    const double x = std::clamp((std::log10(amount) - 7.5) / 2.5, 0.0, 1.0);
    mix.share[kExtraLarge] = 0.04 + 0.22 * x;
    mix.share[kLarge] = 0.12 + 0.13 * x;
    mix.share[kSmall] = 0.50 - 0.30 * x;
    mix.share[kMedium] = 1 - mix.share[kExtraLarge] - mix.share[kLarge] - mix.share[kSmall];
    rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kFlows, static_cast<uint64_t>(bar.day)));
    mix.tilt = 0.05 + 0.05 * rs.Unit();
    const double move = bar.ref > 0 ? bar.close / bar.ref - 1 : 0;
    mix.sentiment = std::clamp(0.6 * move + 0.02 * rs.Normal(), -0.15, 0.15);
    return mix;
}

void TFlows::Add(const TFlows& o) {
    for (int c = 0; c < kOrderClasses; ++c) {
        buy[c] += o.buy[c];
        sell[c] += o.sell[c];
    }
    amount += o.amount;
}

namespace {

// Splits `amount` by class shares exactly: cumulative shares are rounded, so the classes
// add up to the amount and none is negative.
void Split(int64_t amount, const double (&share)[kOrderClasses], int64_t* out) {
    double cum = 0;
    int64_t given = 0;
    for (int c = 0; c < kOrderClasses; ++c) {
        cum += share[c];
        const int64_t upto = c + 1 == kOrderClasses ? amount : static_cast<int64_t>(static_cast<double>(amount) * cum + 0.5);
        const int64_t part = std::max<int64_t>(0, upto - given);
        out[c] += part;
        given += part;
    }
}

}  // namespace

void AddTrade(const TFlowMix& mix, int64_t amount, bool at_ask, TFlows* f) {
    if (amount <= 0) return;
    const double main = mix.share[kExtraLarge] + mix.share[kLarge];
    const double rest = 1 - main;
    const double delta = std::clamp((at_ask ? mix.tilt : -mix.tilt) + mix.sentiment,
                                    -2 * std::min(main, rest) + 0.02, 2 * std::min(main, rest) - 0.02);
    auto side = [&](double main_side, int64_t* out) {
        const double k_main = main > 0 ? main_side / main : 0;
        const double k_rest = rest > 0 ? (1 - main_side) / rest : 0;
        const double share[kOrderClasses] = {mix.share[kExtraLarge] * k_main, mix.share[kLarge] * k_main,
                                             mix.share[kMedium] * k_rest, mix.share[kSmall] * k_rest};
        Split(amount, share, out);
    };
    side(main + delta / 2, f->buy);
    side(main - delta / 2, f->sell);
    f->amount += amount;
}

TSTKDayStat DayStatOf(const TFlows& f) {
    TSTKDayStat st;
    st.mi64TotalAmt = f.amount;
    if (f.amount <= 0) return st;
    auto words = [&](const int64_t (&v)[kOrderClasses], uint16_t* out) {
        int64_t cum = 0;
        // Word 2 holds the largest class, word 0 every class above the small orders.
        for (int c = 0; c < 3; ++c) {
            cum += v[c];
            const double permille = 1000.0 * static_cast<double>(cum) / static_cast<double>(f.amount);
            out[2 - c] = static_cast<uint16_t>(std::clamp<long>(std::lround(permille), 0, 1000));
        }
    };
    words(f.buy, st.mBuyOrderRatios);
    words(f.sell, st.mSellOrderRatios);
    return st;
}
