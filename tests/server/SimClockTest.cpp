/*
 * Tests the simulated clock built from a setting string. In "open" mode a wall time is mapped into
 * trading hours, skipping the lunch break, the night and weekends. In "replay" mode the clock runs
 * from a start time at a multiple of wall speed. Malformed settings are refused.
 */
#include <gtest/gtest.h>

#include "server/SimClock.h"
#include "server/market/Sessions.h"

namespace {

// 2026-12-10 is a Thursday, 2026-12-12 a Saturday.
TEST(SimClockTest, AlwaysOpenRunsThroughSessionsOnly) {
    struct Case {
        const char* what;
        uint32_t wallDay;
        int wallHhmm;
        int minutesLater;
        uint32_t simDay;
        int simHhmm;
    };
    // Traced from 10:00: 90 minutes reach 11:30, and 5 more give 13:05. Another 120 minutes end
    // the afternoon at 15:00, and one more minute lands at 09:16 the next day.
    const Case cases[] = {
        {"inside a session: the wall time itself", 20261210, 1005, 0, 20261210, 1005},
        {"after hours: 10:00 of that day", 20261210, 2000, 0, 20261210, 1000},
        {"the lunch break is skipped", 20261210, 2000, 95, 20261210, 1305},
        {"the night is skipped", 20261210, 2000, 90 + 120 + 1, 20261211, 916},
        {"before the open: the day before", 20261211, 700, 0, 20261210, 1000},
        {"a weekend: the Friday", 20261212, 1200, 0, 20261211, 1000},
    };
    for (const Case& c : cases) {
        TSimTime wall = ChinaTime(c.wallDay, c.wallHhmm);
        std::function<TSimTime()> sim;
        ASSERT_TRUE(MakeSimClock("open", &sim, [&wall] { return wall; }).ok());
        wall += c.minutesLater * 60;
        EXPECT_EQ(sim(), ChinaTime(c.simDay, c.simHhmm)) << c.what;
    }
}

TEST(SimClockTest, ReplayAndBadSettings) {
    TSimTime wall = 1'000'000;
    std::function<TSimTime()> sim;
    // @60 runs at sixty times wall speed, so 10 wall seconds move the clock from 09:30 to 09:40.
    ASSERT_TRUE(MakeSimClock("replay:2026-12-10T09:30@60", &sim, [&wall] { return wall; }).ok());
    EXPECT_EQ(sim(), ChinaTime(20261210, 930));
    wall += 10;
    EXPECT_EQ(sim(), ChinaTime(20261210, 940));
    for (const char* bad : {"replay:2026-13-10T09:30@1", "replay:2026-12-10T09:30@0", "fast", ""}) {
        EXPECT_FALSE(MakeSimClock(bad, &sim, [] { return TSimTime{0}; }).ok()) << bad;
    }
}

}  // namespace
