// The market's clock on the status line: the session state of a time in the exchange's day
// and the text shown.
#include <gtest/gtest.h>

#include "core/MarketClock.h"

namespace {

TTradeTime ShanghaiHours() {
    TTradeTime t;
    t.mpFrag = {{930, 1130}, {1300, 1500}};
    return t;
}

TEST(MarketClockTest, SessionStateOfEachPartOfTheDay) {
    const TTradeTime sh = ShanghaiHours();
    const TDateTime day = EncodeDate(2026, 12, 11);
    const struct {
        int h, m;
        TSessionState state;
    } cases[] = {
        {8, 0, TSessionState::BeforeOpen},   {9, 14, TSessionState::BeforeOpen},
        {9, 15, TSessionState::CallAuction}, {9, 29, TSessionState::CallAuction},
        {9, 30, TSessionState::Trading},     {11, 29, TSessionState::Trading},
        {11, 30, TSessionState::Break},      {12, 59, TSessionState::Break},
        {13, 0, TSessionState::Trading},     {14, 59, TSessionState::Trading},
        {15, 0, TSessionState::Closed},      {21, 0, TSessionState::Closed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SessionStateAt(sh, day + EncodeTime(c.h, c.m, 0)), c.state) << c.h << ":" << c.m;
    }
    // A day that wraps past midnight has no single order: unknown rather than wrong.
    TTradeTime night;
    night.mpFrag = {{2100, 230}};
    EXPECT_EQ(SessionStateAt(night, day + EncodeTime(22, 0, 0)), TSessionState::Unknown);
    EXPECT_EQ(SessionStateAt(TTradeTime{}, day), TSessionState::Unknown);
}

TEST(MarketClockTest, TextCarriesDateWeekdayTimeAndState) {
    const TTradeTime sh = ShanghaiHours();
    const uint32_t friday = DateTimeToWireTime(EncodeDate(2026, 12, 11) + EncodeTime(10, 35, 12));
    const TMarketClock clock = MarketClockAt(&sh, friday);
    EXPECT_TRUE(clock.known);
    EXPECT_EQ(clock.state, TSessionState::Trading);
    EXPECT_EQ(clock.text, "12-11 周五 10:35:12 交易中");
    EXPECT_EQ(MarketClockAt(nullptr, friday).text, "12-11 周五 10:35:12");
    EXPECT_FALSE(MarketClockAt(&sh, 0).known);
    EXPECT_EQ(MarketClockAt(&sh, 0).text, "");
}

}  // namespace
