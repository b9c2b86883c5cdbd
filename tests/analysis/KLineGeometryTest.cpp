// Bar layout and bar-time rules shared by the K-line windows.
#include <gtest/gtest.h>

#include "analysis/KLineGeometry.h"
#include "core/Commodity.h"

TEST(KLineGeometryTest, BodiesAndStepsFollowTheZoomStateAndLineModeHasNoBody) {
    TASViewport v;
    v.msBarSpace = 12;
    v.msBarOffset = 6;
    v.msBarStart = 3;
    v.msZoomScale = 0.5f;
    TASBarGeometry g = TASBarGeometry::From(v);
    EXPECT_FLOAT_EQ(g.body, 6);
    EXPECT_FLOAT_EQ(g.half, 3);
    EXPECT_FLOAT_EQ(g.step, 9);
    EXPECT_FLOAT_EQ(g.start, 1.5f);
    EXPECT_FLOAT_EQ(g.CenterX(2), 1.5f + 3 + 18);
    EXPECT_EQ(g.BodyPx(), 5);  // odd, so the shadow runs down its middle
    EXPECT_EQ(g.IndexAt(0), 0);
    EXPECT_EQ(g.IndexAt(g.CenterX(7) + 4), 7);

    v.msBarSpace = 1;  // line mode
    g = TASBarGeometry::From(v);
    EXPECT_FLOAT_EQ(g.body, 0);
    EXPECT_FLOAT_EQ(g.step, 3);
    EXPECT_EQ(g.BodyPx(), 1);

    v.msBarOffset = 0;  // no step at all still advances one pixel a bar
    EXPECT_FLOAT_EQ(TASBarGeometry::From(v).step, 1);
}

TEST(KLineGeometryTest, DrawnBarsNeverReachPastTheBarsHeld) {
    struct Case {
        int total, drawed, could;
        int first, count;
    } cases[] = {
        {100, 40, 50, 40, 50}, {100, 80, 50, 80, 20},  // fewer left than asked
        {100, -12, 50, 0, 50},                         // older bars still being asked for
        {100, 150, 50, 99, 1},                         // past the end: the last bar
        {0, 0, 50, 0, 0},      {1, 0, 95, 0, 1},
    };
    for (const Case& c : cases) {
        const TASBarWindow w = VisibleBars(c.total, c.drawed, c.could);
        EXPECT_EQ(w.first, c.first) << c.total << " " << c.drawed;
        EXPECT_EQ(w.count, c.count) << c.total << " " << c.drawed;
        EXPECT_LE(w.first + w.count, c.total);
    }
}

TEST(KLineGeometryTest, BarKeysCountWeeksMondayToSundayAcrossMonthsAndYears) {
    // Tuesday 2024-04-30 and Friday 2024-05-03 lie in one week.
    EXPECT_EQ(BarKey(kKLineWeek, EncodeDate(2024, 4, 30)),
              BarKey(kKLineWeek, EncodeDate(2024, 5, 3)));
    EXPECT_NE(BarKey(kKLineWeek, EncodeDate(2024, 5, 3)),
              BarKey(kKLineWeek, EncodeDate(2024, 5, 6)));
    // Monday 2024-12-30 and Friday 2025-01-03: one week over the new year.
    EXPECT_EQ(BarKey(kKLineWeek, EncodeDate(2024, 12, 30)),
              BarKey(kKLineWeek, EncodeDate(2025, 1, 3)));
    // The same week of different years is not the same bar.
    EXPECT_NE(BarKey(kKLineWeek, EncodeDate(2023, 5, 3)),
              BarKey(kKLineWeek, EncodeDate(2024, 5, 3)));
    EXPECT_EQ(BarKey(kKLineMonth, EncodeDate(2024, 5, 1)),
              BarKey(kKLineMonth, EncodeDate(2024, 5, 31)));
    EXPECT_NE(BarKey(kKLineMonth, EncodeDate(2024, 5, 31)),
              BarKey(kKLineMonth, EncodeDate(2025, 5, 31)));
    EXPECT_EQ(BarKey(kKLineDay, EncodeDate(2024, 5, 3) + 0.6),
              BarKey(kKLineDay, EncodeDate(2024, 5, 3)));
    EXPECT_NE(BarKey(1, EncodeDate(2024, 5, 3) + EncodeTime(9, 35, 0)),
              BarKey(1, EncodeDate(2024, 5, 3) + EncodeTime(9, 40, 0)));
}

TEST(KLineGeometryTest, CandleColourComesFromItsOwnBodyThenThePreviousClose) {
    auto bar = [](float open, float close) {
        TKLineInfo b;
        b.msOpen = open;
        b.msClose = close;
        return b;
    };
    struct Case {
        std::vector<TKLineInfo> bars;
        bool rising;
    } cases[] = {
        {{bar(10, 11)}, true},
        {{bar(11, 10)}, false},
        {{bar(10, 10)}, true},                      // the first bar of all rises
        {{bar(10, 9), bar(9.5f, 9.5f)}, true},      // doji above the previous close
        {{bar(10, 11), bar(10.5f, 10.5f)}, false},  // doji below it
        {{bar(11, 10), bar(10, 10)}, false},        // unchanged: the colour before it
        {{bar(9, 10), bar(10, 10), bar(10, 10)}, true},
    };
    for (const Case& c : cases) {
        const int last = static_cast<int>(c.bars.size()) - 1;
        EXPECT_EQ(CandleRising(c.bars.data(), last), c.rising) << c.bars.size();
        if (last > 0) {
            const bool prev = CandleRising(c.bars.data(), last - 1);
            EXPECT_EQ(NextRising(prev, c.bars.data(), last), c.rising);
        }
    }
}
