#include <gtest/gtest.h>

#include "server/market/OrderFlow.h"

namespace {

int64_t Sum(const int64_t (&v)[kOrderClasses]) {
    int64_t s = 0;
    for (int64_t x : v) s += x;
    return s;
}

TEST(OrderFlow, EachSideCountsTheWholeAmountAndTheInitiatorBuysMore) {
    TFlowMix mix;
    mix.tilt = 0.08;
    mix.Prepare();
    for (int64_t amount : {1, 7, 99'999, 123'456'789}) {
        TFlows f;
        AddTrade(mix, amount, true, &f);
        EXPECT_EQ(Sum(f.buy), amount);
        EXPECT_EQ(Sum(f.sell), amount);
        EXPECT_EQ(f.amount, amount);
        for (int c = 0; c < kOrderClasses; ++c) {
            EXPECT_GE(f.buy[c], 0);
            EXPECT_GE(f.sell[c], 0);
        }
    }
    TFlows up, down;
    AddTrade(mix, 1'000'000, true, &up);
    AddTrade(mix, 1'000'000, false, &down);
    EXPECT_EQ(up.MainNet(), 80'000);  // the tilt, moved to the buying side
    EXPECT_EQ(down.MainNet(), -80'000);
    // A tilt larger than a side's share cannot make a class negative.
    mix.tilt = 5;
    mix.Prepare();
    TFlows extreme;
    AddTrade(mix, 1000, true, &extreme);
    for (int c = 0; c < kOrderClasses; ++c) EXPECT_GE(extreme.sell[c], 0);
}

TEST(OrderFlow, WordsAreCumulativeFromTheLargestClass) {
    TFlows f;
    f.amount = 1'000'000;
    const int64_t buy[] = {100'000, 200'000, 300'000, 400'000};
    const int64_t sell[] = {50'000, 250'000, 300'000, 400'000};
    std::copy(std::begin(buy), std::end(buy), f.buy);
    std::copy(std::begin(sell), std::end(sell), f.sell);
    const TSTKDayStat st = DayStatOf(f);
    EXPECT_EQ(st.mi64TotalAmt, 1'000'000);
    // Word 2 extra-large, word 1 the main force, word 0 all but the small orders.
    EXPECT_EQ(st.mBuyOrderRatios[2], 100);
    EXPECT_EQ(st.mBuyOrderRatios[1], 300);
    EXPECT_EQ(st.mBuyOrderRatios[0], 600);
    EXPECT_EQ(st.mSellOrderRatios[2], 50);
    EXPECT_EQ(st.mSellOrderRatios[1], 300);
    EXPECT_EQ(st.mSellOrderRatios[0], 600);
    // No turnover: zero words, never a division by zero.
    const TSTKDayStat empty = DayStatOf(TFlows{});
    EXPECT_EQ(empty.mBuyOrderRatios[0], 0);
}

}  // namespace
