// Value scales and axis ticks of the K-line windows.
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/ASScale.h"

TEST(ASScaleTest, MapsInvertEachOtherLinearAndSemiLogAlsoBelowOne) {
    const TASValueMap lin = TASValueMap::Linear(12, 8, 400);
    EXPECT_FLOAT_EQ(lin.Y(12), 0);
    EXPECT_FLOAT_EQ(lin.Y(8), 400);
    EXPECT_NEAR(lin.Value(lin.Y(9.37)), 9.37, 1e-4);

    for (auto [max, min] : {std::pair{12.0, 8.0}, {0.9, 0.35}, {1.005, 0.995}, {300.0, 3.0}}) {
        const TASValueMap m = TASValueMap::Semi(max, min, 300);
        EXPECT_NEAR(m.Y(max), 0, 1e-3);
        EXPECT_NEAR(m.Y(min), 300, 1e-3);
        const double mid = std::sqrt(max * min);  // the geometric middle
        EXPECT_NEAR(m.Y(mid), 150, 1e-2) << max;
        EXPECT_NEAR(m.Value(m.Y(mid)), mid, mid * 1e-5);
        EXPECT_LT(m.Y(max), m.Y(min));
        EXPECT_FLOAT_EQ(m.Y(0), 300);  // nothing at or below 0 leaves the area's bottom
        EXPECT_FLOAT_EQ(m.Y(-1), 300);
    }
    // No range: every value at the top.
    EXPECT_FLOAT_EQ(TASValueMap::Linear(5, 5, 100).Y(5), 0);
}

TEST(ASScaleTest, AutomaticTicksSpanTheRangeEvenlyAndNeverInvert) {
    TASTeeth t;
    AutoTeeth(&t, 12, 8, 400, 5);
    ASSERT_EQ(t.count, 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(t.value[i], 12 - i);
        EXPECT_FLOAT_EQ(t.y[i], 100.0f * i);
    }
    // A range without width, or upside down, or no height: no ticks rather than inverted
    // ones.
    for (auto [max, min, h] :
         {std::tuple{5.0, 5.0, 100.f}, {0.5, 0.5, 100.f}, {4.0, 6.0, 100.f}, {6.0, 4.0, 0.f}}) {
        AutoTeeth(&t, max, min, h, 3);
        EXPECT_EQ(t.count, 0) << max << " " << min;
    }
}

TEST(ASScaleTest, PercentTicksPassThroughTheFirstCloseEverySeventhOfTheHeight) {
    const double max = 11, min = 9, first = 10.3;
    const TASValueMap m = TASValueMap::Linear(max, min, 350);
    TASTeeth t;
    PercentTeeth(&t, m, max, min, first);
    ASSERT_GE(t.count, 6);
    EXPECT_TRUE(t.percent);
    bool atClose = false;
    for (int i = 0; i < t.count; ++i) {
        if (i > 0) {
            EXPECT_NEAR(t.y[i] - t.y[i - 1], 50, 1e-3);  // top first, 350 / 7 apart
            EXPECT_LT(t.value[i], t.value[i - 1]);
        }
        EXPECT_GT(t.y[i], 0);
        EXPECT_LE(t.y[i], 350);
        // Each tick's value is the change from the first close at its height.
        EXPECT_NEAR(t.value[i], (m.Value(t.y[i]) - first) / first, 1e-6);
        if (std::fabs(t.y[i] - m.Y(first)) < 1e-3) atClose = t.value[i] == 0;
    }
    EXPECT_TRUE(atClose);
    PercentTeeth(&t, m, max, min, 0);  // no first close: nothing to measure from
    EXPECT_EQ(t.count, 0);
}

TEST(ASScaleTest, SemiLogTicksAreRoundOrderedAndInsideForEveryPriceLevel) {
    struct Case {
        double max, min;
        int prec;
    } cases[] = {{12.4, 8.1, 2}, {1.005, 0.995, 3}, {0.9, 0.35, 3},
                 {312, 3.2, 2},  {0.012, 0.008, 3}, {3450, 2980, 2}};
    for (const Case& c : cases) {
        const TASValueMap m = TASValueMap::Semi(c.max, c.min, 400);
        TASTeeth t;
        SemiTeeth(&t, m, c.prec);
        EXPECT_GE(t.count, 3) << c.max;
        const double unit = std::pow(10.0, -c.prec);
        for (int i = 0; i < t.count; ++i) {
            EXPECT_GT(t.value[i], 0) << c.max;
            EXPECT_GE(t.y[i], 0) << c.max;
            EXPECT_LE(t.y[i], 400) << c.max;
            EXPECT_NEAR(t.y[i], m.Y(t.value[i]), 1e-3);
            // A whole number of the security's price units.
            EXPECT_NEAR(t.value[i] / unit, std::round(t.value[i] / unit), 1e-6) << t.value[i];
            if (i > 0) {
                EXPECT_LT(t.value[i], t.value[i - 1]) << c.max;
                EXPECT_GT(t.y[i], t.y[i - 1] + 1) << c.max;
            }
        }
    }
}

TEST(ASScaleTest, NiceStepsAreOneTwoTwoAndAHalfOrFiveTimesAPowerOfTen) {
    EXPECT_DOUBLE_EQ(NiceFloor(0.37), 0.25);
    EXPECT_DOUBLE_EQ(NiceFloor(7), 5);
    EXPECT_DOUBLE_EQ(NiceFloor(19), 10);
    EXPECT_DOUBLE_EQ(NiceFloor(0.0021), 0.002);
}
