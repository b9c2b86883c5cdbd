// The K-line view's horizontal geometry: the zoom steps of Up and Down from the start width
// (into line mode and back, the 90-pixel cap), zooming to a selected range, and the bar
// under a pointer.
#include <gtest/gtest.h>

#include "analysis/KLineViewport.h"

namespace {

TEST(KLineViewport, FiveStepsOutReachLineModeAndBackInRestoresTheGap) {
    TKLineViewport v(1500);
    const float startGap = v.vp.msBarOffset;
    const float bodies[] = {7.72f, 4.63f, 2.78f, 1.67f, 1.0f};
    for (float body : bodies) {
        ASSERT_TRUE(v.ZoomStep(true));
        EXPECT_NEAR(v.vp.msBarSpace, body, 0.005f);
    }
    EXPECT_TRUE(v.LineMode());
    EXPECT_EQ(v.vp.msBarSpace, 1.0f) << "line mode is a body of exactly one";
    const float gapAtLineMode = v.vp.msBarOffset;
    // A sixth step shrinks only the gap; line mode lays bars out from 0.
    ASSERT_TRUE(v.ZoomStep(true));
    EXPECT_EQ(v.vp.msBarSpace, 1.0f);
    EXPECT_NEAR(v.vp.msBarOffset, gapAtLineMode * 0.6f, 1e-5f);
    EXPECT_EQ(v.vp.msBarStart, 0.0f);
    EXPECT_EQ(v.VisibleBars(), static_cast<int>((1500 - 1 - 1) / v.vp.msBarOffset));
    // Up grows the gap back; the step after it is back at the remembered value brings the
    // body back.
    ASSERT_TRUE(v.ZoomStep(false));
    EXPECT_TRUE(v.LineMode());
    ASSERT_TRUE(v.ZoomStep(false));
    EXPECT_TRUE(v.LineMode());
    EXPECT_NEAR(v.vp.msBarOffset, v.OffsetValue(), 1e-5f);
    ASSERT_TRUE(v.ZoomStep(false));
    EXPECT_FALSE(v.LineMode());
    EXPECT_NEAR(v.vp.msBarSpace, 5.0f / 3, 1e-5f);
    EXPECT_EQ(v.vp.msBarOffset, v.OffsetValue());
    EXPECT_NEAR(v.OffsetValue(), startGap * 0.6f * 0.6f * 0.6f * 0.6f, 0.01f);
}

TEST(KLineViewport, ThreeStepsInThenTheCapHolds) {
    TKLineViewport v(1500);
    for (float body : {21.43f, 35.72f, 59.54f}) {
        ASSERT_TRUE(v.ZoomStep(false));
        EXPECT_NEAR(v.vp.msBarSpace, body, 0.01f);
    }
    const TASViewport before = v.vp;
    const int visible = v.VisibleBars();
    EXPECT_FALSE(v.ZoomStep(false)) << "99.2 passes the cap";
    EXPECT_EQ(v.vp.msBarSpace, before.msBarSpace);
    EXPECT_EQ(v.vp.msBarOffset, before.msBarOffset);
    EXPECT_EQ(v.VisibleBars(), visible);
}

TEST(KLineViewport, StartValuesCentreTheBarsInTheReferenceWidth) {
    TKLineViewport v(1500);
    const float body = TKLineViewport::kStartBody, gap = TKLineViewport::kStartGap;
    EXPECT_EQ(v.VisibleBars(), static_cast<int>((1500 - body) / (body + gap)));
    const float used = (body + gap) * static_cast<float>(v.VisibleBars() - 1) + body;
    EXPECT_NEAR(v.vp.msBarStart * 2 + used, 1500, 1e-3f);
}

TEST(KLineViewport, ZoomToRangeFitsTheCountWithAFloorOf24) {
    struct Case {
        int count, visible;
        bool lineMode;
    };
    for (const Case& c : {Case{10, 24, false}, Case{30, 30, false}, Case{900, 900, false},
                          Case{1200, 1200, true}, Case{3000, 3000, true}}) {
        TKLineViewport v(1500);
        v.ZoomToRange(c.count);
        EXPECT_EQ(v.VisibleBars(), c.visible) << c.count;
        EXPECT_EQ(v.LineMode(), c.lineMode) << c.count;
        const float step = v.vp.msBarOffset + (v.LineMode() ? 0 : v.vp.msBarSpace);
        EXPECT_LE(step * static_cast<float>(c.visible), 1500.001f) << c.count;
        EXPECT_GE(v.vp.msBarStart, 0.0f);
    }
}

TEST(KLineViewport, BarUnderThePointerIsHeldToTheDrawnBars) {
    TKLineViewport v(1000);
    v.SetCentreWidth(1000);
    v.vp.miCouldDrawedBars = 10;
    EXPECT_EQ(v.BarAt(0), 0);
    EXPECT_EQ(v.BarAt(static_cast<float>(v.XOf(3))), 3);
    EXPECT_EQ(v.BarAt(static_cast<float>(v.XOf(3)) + v.Step() * 0.4f), 3);
    EXPECT_EQ(v.BarAt(static_cast<float>(v.XOf(9)) + 500), 9) << "past the last drawn bar";
}

}  // namespace
