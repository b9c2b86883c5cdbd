// The intraday time line: clock times of minute slots and the marks of the time axis, for
// the A-share day with its midday break, a night session past midnight and a whole-day
// market.
#include <gtest/gtest.h>

#include "charts/TrendTime.h"

namespace {

TTradeTime Times(std::vector<TTimeFrag> frags) {
    TTradeTime tt;
    tt.mpFrag = std::move(frags);
    return tt;
}

TEST(TrendTimeTest, ClockTimeOfEachSlot) {
    const TTradeTime ashare = Times({{930, 1130}, {1300, 1500}});
    const TTradeTime night = Times({{2100, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}});
    const TTradeTime allDay = Times({{600, 600}});
    const struct {
        const TTradeTime* tt;
        int index;
        uint16_t want;
    } cases[] = {
        {&ashare, 0, 930},    {&ashare, 1, 931},    {&ashare, 120, 1130}, {&ashare, 121, 1301},
        {&ashare, 240, 1500}, {&ashare, 999, 1500}, {&night, 0, 2100},    {&night, 180, 0},
        {&night, 330, 230},   {&night, 331, 901},   {&night, 405, 1015},  {&night, 406, 1031},
        {&night, 555, 1500},  {&allDay, 0, 600},    {&allDay, 1440, 600}, {&allDay, 1080, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(MinuteClock(*c.tt, c.index), c.want) << c.index;
}

TEST(TrendTimeTest, MarksEveryHalfHourWithFragmentEnds) {
    const TTradeTime ashare = Times({{930, 1130}, {1300, 1500}});
    const std::vector<TTimeMark> marks = BuildTimeMarks(ashare, 2, 241, 30);
    ASSERT_EQ(marks.size(), 20u);
    // One day: 09:30 10:00 10:30 11:00 | 11:30 end, the afternoon's first slot (the same),
    // 13:30 14:00 14:30 | 15:00 end.
    const int offsets[] = {0, 30, 60, 90, 120, 120, 150, 180, 210, 240};
    const uint16_t times[] = {930, 1000, 1030, 1100, 1130, 1130, 1330, 1400, 1430, 1500};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(marks[i].miOffset, offsets[i]) << i;
        EXPECT_EQ(marks[i].mwTime, times[i]) << i;
        EXPECT_EQ(marks[i].mbFragEnd, i == 4 || i == 9) << i;
        EXPECT_EQ(marks[i].miDayIndex, 0);
        // The second day follows at the next day's slots.
        EXPECT_EQ(marks[10 + i].miOffset, offsets[i] + 241) << i;
        EXPECT_EQ(marks[10 + i].miDayIndex, 1);
    }
    EXPECT_TRUE(IsFragmentEdge(ashare, 1130));
    EXPECT_TRUE(IsFragmentEdge(ashare, 1300));
    EXPECT_FALSE(IsFragmentEdge(ashare, 1000));
}

TEST(TrendTimeTest, NightSessionMarksRunPastMidnight) {
    const TTradeTime night = Times({{2100, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}});
    const std::vector<TTimeMark> marks = BuildTimeMarks(night, 1, 556, 30);
    std::vector<uint16_t> ends;
    for (const TTimeMark& m : marks)
        if (m.mbFragEnd) ends.push_back(m.mwTime);
    EXPECT_EQ(ends, (std::vector<uint16_t>{230, 1015, 1130, 1500}));
    EXPECT_EQ(marks.front().mwTime, 2100);
    EXPECT_EQ(marks[6].mwTime, 0);  // 21:00 + 6 x 30 minutes
    EXPECT_EQ(marks.back().miOffset, 555);
}

TEST(TrendTimeTest, NoMarksWithoutTradeTimes) {
    EXPECT_TRUE(BuildTimeMarks(TTradeTime{}, 1, 241, 30).empty());
    EXPECT_EQ(MinuteClock(TTradeTime{}, 3), 0);
}

}  // namespace
