#include <gtest/gtest.h>

#include "IndFixture.h"
#include "analysis/PriceAdjust.h"
#include "core/KLineSynthesis.h"

namespace {

TPower Event(int y, int m, int d, float give, float pei, float pei_price, float profit) {
    TPower p;
    p.mDate = EncodeDate(y, m, d);
    p.msGive = give;
    p.msPei = pei;
    p.msPeiPrice = pei_price;
    p.msProfit = profit;
    return p;
}

// Daily bars from `from` for `days` weekdays, every price = close.
std::vector<TKLineInfo> Days(TDateTime from, int days, float close) {
    std::vector<TKLineInfo> out;
    TDateTime t = from + EncodeTime(8, 0, 0);
    for (int i = 0; i < days; ++i, t = NextWeekday(t)) {
        TKLineInfo b;
        b.mTime = t;
        b.msOpen = b.msHigh = b.msLow = b.msClose = b.msAvg = close;
        b.mi64Volume = 1000 + i;
        b.mi64Amount = 50000 + i;
        b.mcOpenInterest = 7;
        b.msSettlePrice = 1.5f;
        out.push_back(b);
    }
    return out;
}

// Bars on 3, 4 and 5 June 2024 with an event of 0.3 bonus shares and 0.2 cash on the 4th.
TEST(PriceAdjustTest, OneEventWorkedValues) {
    const std::vector<TPower> events = {Event(2024, 6, 4, 0.3f, 0, 0, 0.2f)};
    std::vector<TKLineInfo> bars = Days(EncodeDate(2024, 6, 3), 3, 13.2f);
    std::vector<TKLineInfo> front = bars;
    FrontAdjust(front, events, 20240605);
    EXPECT_NEAR(front[0].msClose, 10.0f, 1e-5);  // (13.2 - 0.2) / 1.3
    EXPECT_NEAR(front[0].msAvg, 10.0f, 1e-5);
    EXPECT_EQ(front[1].msClose, 13.2f);  // the event's own day is not adjusted forwards
    EXPECT_EQ(front[2].msClose, 13.2f);

    for (TKLineInfo& b : bars) b.msOpen = b.msHigh = b.msLow = b.msClose = b.msAvg = 10;
    std::vector<TKLineInfo> back = bars;
    BackAdjust(back, events, 20240605);
    EXPECT_EQ(back[0].msClose, 10.0f);
    EXPECT_NEAR(back[1].msClose, 13.2f, 1e-5);  // 10 * 1.3 + 0.2, the event's day included
    EXPECT_NEAR(back[2].msHigh, 13.2f, 1e-5);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(back[i].mi64Volume, bars[i].mi64Volume);
        EXPECT_EQ(back[i].mi64Amount, bars[i].mi64Amount);
        EXPECT_EQ(back[i].mcOpenInterest, 7u);
        EXPECT_EQ(back[i].msSettlePrice, 1.5f);
        EXPECT_EQ(back[i].mTime, bars[i].mTime);
    }

    // The history dialog's previous close for the event on the shown day.
    EXPECT_NEAR(AdjustPrevClose(13.2f, events[0]), 10.0f, 1e-5);
}

TEST(PriceAdjustTest, EventsAfterTheTradingDateAreIgnored) {
    const std::vector<TPower> events = {Event(2024, 6, 4, 0.3f, 0, 0, 0.2f)};
    const std::vector<TKLineInfo> bars = Days(EncodeDate(2024, 6, 3), 3, 13.2f);
    for (auto adjust : {FrontAdjust, BackAdjust}) {
        std::vector<TKLineInfo> copy = bars;
        adjust(copy, events, 20240603);
        for (size_t i = 0; i < bars.size(); ++i) EXPECT_EQ(copy[i].msClose, 13.2f);
    }
    EXPECT_EQ(AdjustEventCount(events, 20240603), 0);
    EXPECT_EQ(AdjustEventCount(events, 20240604), 1);
}

// Two events: a bar before both carries both, in the order they happened; a bar between
// them only the later one. Independent of the factor bookkeeping: each event undone or
// applied by its own definition.
TEST(PriceAdjustTest, TwoEvents) {
    const std::vector<TPower> events = {Event(2024, 6, 3, 0.5f, 0, 0, 0.1f),
                                        Event(2024, 7, 1, 0, 0.2f, 8.0f, 0.3f)};
    auto forward1 = [](double p) { return (p - 0.1) / 1.5; };
    auto forward2 = [](double p) { return (p - 0.3 + 0.2 * 8.0) / 1.2; };
    auto backward1 = [](double p) { return p * 1.5 + 0.1; };
    auto backward2 = [](double p) { return p * 1.2 + 0.3 - 0.2 * 8.0; };
    std::vector<TKLineInfo> bars = Days(EncodeDate(2024, 5, 30), 1, 20);  // before both
    bars.push_back(Days(EncodeDate(2024, 6, 12), 1, 14)[0]);              // between
    bars.push_back(Days(EncodeDate(2024, 7, 2), 1, 12)[0]);               // after both
    std::vector<TKLineInfo> front = bars, back = bars;
    FrontAdjust(front, events, 20241231);
    BackAdjust(back, events, 20241231);
    EXPECT_NEAR(front[0].msClose, forward2(forward1(20)), 1e-4);
    EXPECT_NEAR(front[1].msClose, forward2(14), 1e-4);
    EXPECT_EQ(front[2].msClose, 12.0f);
    EXPECT_EQ(back[0].msClose, 20.0f);
    EXPECT_NEAR(back[1].msClose, backward1(14), 1e-4);
    EXPECT_NEAR(back[2].msClose, backward1(backward2(12)), 1e-4);

    const std::vector<TAdjustFactor> f = FrontFactors(events, 20241231);
    ASSERT_EQ(f.size(), 2u);
    EXPECT_NEAR(20 * f[0].msMul + f[0].msAdd, forward2(forward1(20)), 1e-4);
    const std::vector<TAdjustFactor> b = BackFactors(events, 20241231);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_NEAR(12 * b[1].msMul + b[1].msAdd, backward1(backward2(12)), 1e-4);
}

// Minute bars compare by day: every bar of the event's day is unadjusted forwards.
TEST(PriceAdjustTest, MinuteBarsCompareWholeDays) {
    const std::vector<TPower> events = {Event(2024, 6, 4, 1.0f, 0, 0, 0)};
    std::vector<TKLineInfo> bars(3);
    bars[0].mTime = EncodeDate(2024, 6, 3) + EncodeTime(14, 59, 0);
    bars[1].mTime = EncodeDate(2024, 6, 4) + EncodeTime(9, 31, 0);
    bars[2].mTime = EncodeDate(2024, 6, 4) + EncodeTime(14, 59, 0);
    for (TKLineInfo& b : bars) b.msClose = 8;
    FrontAdjust(bars, events, 20240604);
    EXPECT_EQ(bars[0].msClose, 4.0f);
    EXPECT_EQ(bars[1].msClose, 8.0f);
    EXPECT_EQ(bars[2].msClose, 8.0f);
}

// Weekly bars of adjusted prices are the weekly synthesis of the adjusted daily bars: the
// week holding the event mixes adjusted and unadjusted days. Indexes are never adjusted.
TEST(PriceAdjustTest, WeeklyBarsRebuiltFromAdjustedDays) {
    // Monday 3 June 2024 for three weeks; the event on Wednesday 12 June halves the price.
    std::vector<TKLineInfo> daily = Days(EncodeDate(2024, 6, 3), 15, 10);
    for (size_t i = 7; i < daily.size(); ++i) {
        daily[i].msOpen = daily[i].msHigh = daily[i].msLow = daily[i].msClose = daily[i].msAvg = 5;
    }
    const std::vector<TPower> events = {Event(2024, 6, 12, 1.0f, 0, 0, 0)};
    const std::vector<TKLineInfo> weekly = BuildWeekBars(daily);
    ASSERT_EQ(weekly.size(), 3u);
    EXPECT_EQ(weekly[1].msHigh, 10.0f);  // as traded: Monday and Tuesday at 10

    const std::vector<TKLineInfo> front =
        CalcCQKLData(TCQType::ctFront, 8, weekly, daily, events, 20240630, true);
    std::vector<TKLineInfo> adjusted = daily;
    FrontAdjust(adjusted, events, 20240630);
    const std::vector<TKLineInfo> want = BuildWeekBars(adjusted);
    ASSERT_EQ(front.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(front[i].msHigh, want[i].msHigh);
        EXPECT_EQ(front[i].mi64Volume, weekly[i].mi64Volume);
    }
    EXPECT_EQ(front[0].msClose, 5.0f);  // all before the event: halved
    EXPECT_EQ(front[1].msOpen, 5.0f);
    EXPECT_EQ(front[1].msHigh, 5.0f);
    EXPECT_EQ(front[2].msClose, 5.0f);

    // An index keeps its bars in every mode; so does "none".
    for (TCQType mode : {TCQType::ctFront, TCQType::ctBack}) {
        const auto same = CalcCQKLData(mode, 8, weekly, daily, events, 20240630, false);
        EXPECT_EQ(same[0].msClose, weekly[0].msClose);
    }
    EXPECT_EQ(CalcCQKLData(TCQType::ctNone, 7, daily, daily, events, 20240630, true)[0].msClose,
              10.0f);
    // Backward daily bars take the event on its own day.
    EXPECT_EQ(CalcCQKLData(TCQType::ctBack, 7, daily, daily, events, 20240630, true)[7].msClose,
              10.0f);
}

}  // namespace
