#include <gtest/gtest.h>

#include "server/market/Calendar.h"
#include "server/market/Sessions.h"

namespace {

TEST(Calendar, WeekendsAndHolidaysAreClosed) {
    const TTradingCalendar cal(TCalendarKind::China, 20260101, 2027, {20261215});
    EXPECT_FALSE(cal.IsTradingDay(20261212));  // Saturday
    EXPECT_FALSE(cal.IsTradingDay(20261001));  // National Day
    EXPECT_FALSE(cal.IsTradingDay(20260217));  // Spring Festival
    EXPECT_FALSE(cal.IsTradingDay(20261215));  // extra closed day from the options
    EXPECT_TRUE(cal.IsTradingDay(20261211));
    EXPECT_EQ(cal.Date(cal.IndexOnOrBefore(20261004)), 20260930u);
    const TTradingCalendar fx(TCalendarKind::Weekdays, 20260101, 2027, {});
    EXPECT_TRUE(fx.IsTradingDay(20261001));  // rates trade through Chinese holidays
}

TEST(Sessions, SlotsFollowTheFragments) {
    const TTradeTime stock{{{930, 1130}, {1300, 1500}}};
    const TSessionDay day(stock, 20261211, 20261210);
    EXPECT_EQ(day.Slots(), 241);
    EXPECT_EQ(day.SlotOf(ChinaTime(20261211, 925)), 0);
    EXPECT_EQ(day.SlotOf(ChinaTime(20261211, 930) + 30), 1);
    EXPECT_EQ(day.SlotOf(ChinaTime(20261211, 1200)), 120);  // lunch break
    EXPECT_EQ(day.SlotOf(ChinaTime(20261211, 1301)), 121);
    EXPECT_EQ(day.SlotEnd(240), ChinaTime(20261211, 1500));
    EXPECT_FALSE(day.InSession(ChinaTime(20261211, 1200)));
    EXPECT_EQ(day.DayStart(), ChinaTime(20261211, 900));
}

TEST(Sessions, NightSessionRunsOnThePreviousEveningPastMidnight) {
    const TTradeTime gold{{{2100, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}}};
    // Monday's night session is Friday evening, running into Saturday.
    const TSessionDay monday(gold, 20261214, 20261211);
    EXPECT_EQ(monday.FirstOpen(), ChinaTime(20261211, 2100));
    EXPECT_TRUE(monday.InSession(ChinaTime(20261212, 200)));
    EXPECT_EQ(monday.SlotOf(ChinaTime(20261212, 230)), 330);
    // After a holiday there is no night session before the first day.
    const TSessionDay after_holiday(gold, 20261008, 20260930);
    EXPECT_EQ(after_holiday.FirstOpen(), ChinaTime(20261008, 900));
    EXPECT_EQ(after_holiday.FirstSlot(), 330);
}

}  // namespace
