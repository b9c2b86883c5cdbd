// Order-size statistics of turnover ("fund flow"). Every trade's amount is counted twice:
// once on the buying side and once on the selling side, each by the size class of the order
// that traded on that side, so either side's classes add up to the whole turnover. Orders
// are not simulated one by one: a security's day has a mix of order sizes (bigger orders in
// bigger turnovers) and each trade splits its amount by that mix, tilted towards the
// initiating side and the day's sentiment. The main force (large and extra-large orders)
// thus buys a little more than it sells on rising days, as on real markets: its net flow is
// a few per cent of turnover.
#pragma once

#include <cstdint>

#include "core/BaseTypes.h"
#include "server/market/Security.h"

// Size classes by order amount: extra-large >= 1,000,000 yuan, large >= 200,000,
// medium >= 40,000, small below.
enum TOrderClass : int { kExtraLarge, kLarge, kMedium, kSmall, kOrderClasses };

struct TFlowMix {
    double share[kOrderClasses] = {0.1, 0.2, 0.3, 0.4};  // of turnover, adds up to 1
    double tilt = 0;       // main-force share moved to the initiating side
    double sentiment = 0;  // main-force share moved to the buying side all day

    // The cumulative class shares of each side for trades at the ask and at the bid
    // ([at ask][buy, sell][extra-large, + large, + medium]), from the fields above.
    void Prepare();
    double cum[2][2][3] = {};
};

// A security's order-size mix on the day of `bar` (its turnover and its move).
TFlowMix DayFlowMix(const TSec& s, const TDailyBar& bar, uint64_t seed);

struct TFlows {
    int64_t buy[kOrderClasses] = {};   // yuan bought by orders of each class
    int64_t sell[kOrderClasses] = {};  // yuan sold
    int64_t amount = 0;                // turnover

    void Add(const TFlows& other);
    int64_t MainNet() const {
        return buy[kExtraLarge] + buy[kLarge] - sell[kExtraLarge] - sell[kLarge];
    }
};

// Counts one trade (amount in yuan, at_ask: initiated by the buyer). REQUIRES: mix prepared.
void AddTrade(const TFlowMix& mix, int64_t amount, bool at_ask, TFlows* flows);

// The statistics record as the terminal reads it: per mille of turnover, cumulative from the
// largest class (word 2 extra-large, word 1 extra-large and large, word 0 every class but the
// small orders), for the buying and the selling side.
TSTKDayStat DayStatOf(const TFlows& flows);
