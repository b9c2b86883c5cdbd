// The intraday chart's vertical scale: the three modes, their fallback to the price mode,
// whole ticks for quiet securities, and prices beyond the scale held at the edges.
#include <gtest/gtest.h>

#include <cmath>

#include "charts/TrendScale.h"
#include "shell/ViewKinds.h"

namespace {

using C = TZSGraphCoord;

TTrendRange Range(double high, double low) {
    TTrendRange r;
    r.high = high;
    r.low = low;
    return r;
}

TEST(TrendScaleTest, ModesAndTheirFallbacks) {
    const struct {
        const char* name;
        C wanted;
        TTrendRange range;
        float lastClose, advStop;
        int prec;
        C coord;       // the mode in effect
        float unit;    // price per grid interval
        float centre;  // price on the middle line
    } cases[] = {
        {"price: farther extreme on the edge", C::cordPrice, Range(10.6, 9.7), 10, 11, 2,
         C::cordPrice, 0.1f, 10},
        {"price: all at the close spans 10%", C::cordPrice, Range(10, 10), 10, 11, 2, C::cordPrice,
         1.0f / 6, 10},
        {"price: nothing priced spans 10%", C::cordPrice, TTrendRange{}, 10, 0, 2, C::cordPrice,
         1.0f / 6, 10},
        {"price: quiet security gets one tick", C::cordPrice, Range(10.02, 10), 10, 11, 2,
         C::cordPrice, 0.01f, 10},
        {"price: quiet security of three decimals", C::cordPrice, Range(10.001, 10), 10, 11, 3,
         C::cordPrice, 0.001f, 10},
        {"price: no previous close centres the range", C::cordPrice, Range(12, 8), 0, 0, 2,
         C::cordPrice, 2.0f / 6, 10},
        {"occupancy fills the height", C::cordOcc, Range(10.6, 9.4), 10, 11, 2, C::cordOcc, 0.1f,
         10},
        {"occupancy of a flat range falls back", C::cordOcc, Range(10, 10), 10, 11, 2, C::cordPrice,
         1.0f / 6, 10},
        {"limit: limit-up on the top edge", C::cordLimit, Range(10.2, 9.9), 10, 11, 2, C::cordLimit,
         1.0f / 6, 10},
        {"limit without a limit price falls back", C::cordLimit, Range(10.6, 9.7), 10, 0, 2,
         C::cordPrice, 0.1f, 10},
        {"limit below the close falls back", C::cordLimit, Range(10.6, 9.7), 10, 9, 2, C::cordPrice,
         0.1f, 10},
    };
    for (const auto& c : cases) {
        TTrendScaleInput in;
        in.wanted = c.wanted;
        in.range = c.range;
        in.lastClose = c.lastClose;
        in.advStop = c.advStop;
        in.prec = c.prec;
        in.half = 6;
        const TTrendScale s = CalcTrendScale(in);
        EXPECT_EQ(s.coord, c.coord) << c.name;
        EXPECT_NEAR(s.unit, c.unit, 1e-5) << c.name;
        EXPECT_NEAR(s.Centre(), c.centre, 1e-5) << c.name;
        if (s.yesClose > 0) {
            EXPECT_NEAR(s.scale, s.unit * 100 / s.yesClose, 1e-4) << c.name;
        }
    }
}

TEST(TrendScaleTest, UnpricedSecurityHasNoPercentScale) {
    TTrendScaleInput in;
    in.unpriced = true;
    const TTrendScale s = CalcTrendScale(in);
    EXPECT_FLOAT_EQ(s.unit, 0.1f);
    EXPECT_FLOAT_EQ(s.scale, 0);
    EXPECT_EQ(PriceHeight(s, 5, 1, 20), 0);
}

TEST(TrendScaleTest, HeightsAboveTheMiddleLine) {
    TTrendScaleInput in;
    in.range = Range(10.6, 9.4);
    in.lastClose = 10;
    in.prec = 2;
    in.half = 6;
    const TTrendScale s = CalcTrendScale(in);  // 0.1 a grid interval
    EXPECT_NEAR(PriceHeight(s, 10.3f, 1, 40), 120, 0.01);
    EXPECT_NEAR(PriceHeight(s, 9.8f, 1, 40), -80, 0.01);
    EXPECT_EQ(PriceHeight(s, 0, 1, 40), 0);  // no trade: on the close
    EXPECT_EQ(PriceHeight(s, NAN, 1, 40), 0);
    // An overlay at twice the price level is drawn at its own percentage.
    EXPECT_NEAR(PriceHeight(s, 20.6f, 2, 40), 120, 0.01);
    // Beyond the edges: held there, by the side of the close the price is on.
    EXPECT_EQ(ClampHeight(300, 240, 12, 10), 240);
    EXPECT_EQ(ClampHeight(-300, 240, 8, 10), -240);
    EXPECT_EQ(ClampHeight(100, 240, 10.4f, 10), 100);
}

}  // namespace
