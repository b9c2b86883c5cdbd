// Candles drawn off screen for crafted securities: bodies, shadows and line mode in the
// design's colours, the highest and lowest labels, overlays, and the price scale in every
// coordinate mode.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>

#include "KLineChecks.h"
#include "analysis/KLineStyle.h"
#include "analysis/KLineSynthesis.h"
#include "analysis/ZtoKLineDrawer.h"
#include "charts/ChartStyle.h"
#include "shell/GridFont.h"
#include "shell/ViewKinds.h"
#include "tests/charts/ChartPixels.h"

using namespace Qt::StringLiterals;

using ZtoKLineDrawerTest = TKLineChartTest;

TEST_F(ZtoKLineDrawerTest, RisingBodiesAreHollowFallingOnesFilledDojisFlat) {
    chart.owner.hideInd = true;  // the candles alone
    chart.Show(stock);
    TAnalysisGraphics* m = chart.main.get();
    const QImage& img = Img(m);
    // At least 7 pixels keeps half at 3 or more, so the body's edges and its centre are separate
    // columns for the hollow check.
    const int bw = m->mPass().geo.BodyPx();
    ASSERT_GE(bw, 7);
    // half is the step from the centre column to each body edge: a body of 7 gives half 3, with
    // edges at x - 3 and x + 3.
    const int half = bw / 2;

    const TKLineInfo& up = Bar(TKLineMarket::kRisingBar);
    int x = XOf(m, TKLineMarket::kRisingBar);
    // Halfway between open and close lies inside the body, away from its top and bottom edges.
    const int mid = (Y(up.msOpen) + Y(up.msClose)) / 2;
    EXPECT_EQ(QColor(img.pixel(x - half, mid)), klinecolor::kRising);
    EXPECT_EQ(QColor(img.pixel(x + half, mid)), klinecolor::kRising);
    EXPECT_EQ(QColor(img.pixel(x, mid)), QColor(Qt::black));  // hollow
    // Between the close (the rising body's top) and the high, only the upper shadow is drawn, in
    // the rising colour.
    EXPECT_EQ(QColor(img.pixel(x, (Y(up.msHigh) + Y(up.msClose)) / 2)), klinecolor::kRising);

    const TKLineInfo& down = Bar(TKLineMarket::kFallingBar);
    x = XOf(m, TKLineMarket::kFallingBar);
    // A falling body is filled: both edges and the centre carry the falling colour.
    for (int dx : {-half, 0, half})
        EXPECT_EQ(QColor(img.pixel(x + dx, (Y(down.msOpen) + Y(down.msClose)) / 2)),
                  klinecolor::kFalling);
    EXPECT_EQ(QColor(img.pixel(x, (Y(down.msClose) + Y(down.msLow)) / 2)), klinecolor::kFalling);

    // The doji opens and closes at the previous close: a line the body's width, in the
    // colour of the bar before it.
    const TKLineInfo& doji = Bar(TKLineMarket::kDojiBar);
    x = XOf(m, TKLineMarket::kDojiBar);
    // The doji takes the colour of the bar before it, rising or falling as CandleRising judges
    // that bar.
    const QColor before = CandleRising(chart.owner.bars.data(), TKLineMarket::kDojiBar - 1)
                              ? klinecolor::kRising
                              : klinecolor::kFalling;
    const int y = Y(doji.msClose);
    // The whole body-width row at the doji's price is in that colour: exactly bw pixels.
    EXPECT_EQ(CountColour(img, QRect(x - half, y, bw, 1), before), bw);
    EXPECT_EQ(CountColour(img, QRect(x - half, y + 2, bw, 1), before), 1);  // the shadow only

    // A candle is hit between its high and low across its body, nowhere else.
    const int k = TKLineMarket::kFallingBar;
    // half - 1 keeps the point just inside the body's edge, one pixel above the low, which still
    // counts as a hit.
    EXPECT_TRUE(m->mSelectedKLine(QPoint(XOf(m, k) + half - 1, Y(Bar(k).msLow) - 1)));
    EXPECT_EQ(m->mMainKLineDrawer()->miKLineIndex, k);
    // Four pixels above the high misses, even on the centre column.
    EXPECT_FALSE(m->mSelectedKLine(QPoint(XOf(m, k), Y(Bar(k).msHigh) - 4)));
    // Three pixels past the body's edge misses, even at the close's height.
    EXPECT_FALSE(m->mSelectedKLine(QPoint(XOf(m, k) + half + 3, Y(Bar(k).msClose))));
}

TEST_F(ZtoKLineDrawerTest, LineModeDrawsEveryCandleAndVolumeAsOneLine) {
    chart.owner.hideInd = true;
    chart.Show(stock);
    chart.owner.vp.msBarSpace = 1;
    chart.owner.vp.msBarOffset = 6;
    // Refresh(false) redraws with the new spacing; the checks below expect each candle as a single
    // column from high to low.
    chart.Refresh(false);
    TAnalysisGraphics* m = chart.main.get();
    const int x = XOf(m, TKLineMarket::kFallingBar);
    const TKLineInfo& b = Bar(TKLineMarket::kFallingBar);
    // The full column from the high's row to the low's row is falling colour, pixel for pixel.
    EXPECT_EQ(CountColour(Img(m), QRect(x, Y(b.msHigh), 1, Y(b.msLow) - Y(b.msHigh) + 1),
                          klinecolor::kFalling),
              Y(b.msLow) - Y(b.msHigh) + 1);
    // Two columns on either side of the candle carry no falling colour, so the candle is one pixel
    // wide.
    EXPECT_EQ(CountColour(Img(m), QRect(x - 2, 0, 2, 420), klinecolor::kFalling), 0);
    EXPECT_EQ(CountColour(Img(m), QRect(x + 1, 0, 2, 420), klinecolor::kFalling), 0);
    TAnalysisGraphics* v = chart.vol.get();
    const int vx = XOf(v, TKLineMarket::kFallingBar);
    EXPECT_GT(CountColour(Img(v), QRect(vx, 0, 1, 150), klinecolor::kFalling), 0);
    EXPECT_EQ(CountColour(Img(v), QRect(vx + 1, 0, 2, 150), klinecolor::kFalling), 0);
}

TEST_F(ZtoKLineDrawerTest, HighestAndLowestPricesAreLabelledWithLeaders) {
    chart.owner.hideInd = true;
    chart.Show(stock);
    TZtoKLineDrawer* k = chart.main->mMainKLineDrawer();
    const TASBarWindow w = chart.main->mPass().win;
    // Each bar replaces these start values as soon as its high and low lie between them.
    float hi = -1, lo = 1e9;
    for (int i = w.first; i <= w.Last(); ++i)
        hi = std::max(hi, Bar(i).msHigh), lo = std::min(lo, Bar(i).msLow);
    EXPECT_FLOAT_EQ(k->msMyMax, hi);
    EXPECT_FLOAT_EQ(k->msMyMin, lo);
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt10);
    const QRect centre = chart.main->mCenterRect();
    const QRect high =
        FindInk(Img(chart.main.get()), centre, font, PriceText(hi, 2), klinecolor::kLabel);
    const QRect low =
        FindInk(Img(chart.main.get()), centre, font, PriceText(lo, 2), klinecolor::kLabel);
    ASSERT_FALSE(high.isNull());
    ASSERT_FALSE(low.isNull());
    EXPECT_GT(high.center().y(), Y(hi));  // below-right of the highest bar
    EXPECT_LT(low.center().y(), Y(lo));   // above the lowest
}

TEST_F(ZtoKLineDrawerTest, HighestPriceAtTheRightEdgeIsLabelledToTheLeft) {
    // Closes climb by 0.1 from 10 to 12.9, and the test looks for the last bar's high as the
    // labelled highest.
    std::vector<float> closes(30);
    for (size_t i = 0; i < closes.size(); ++i) closes[i] = 10 + 0.1f * static_cast<float>(i);
    TCommodity* c = market.With("600010", "包钢股份", DailyBars(closes));
    chart.owner.hideInd = true;
    chart.Show(c, 30);
    const int last = chart.main->mPass().win.Last();
    const QRect label = FindInk(Img(chart.main.get()), chart.main->mCenterRect(),
                                ChartFigures(TChartFace::Figure, TChartSize::Pt10),
                                PriceText(Bar(last).msHigh, 2), klinecolor::kLabel);
    ASSERT_FALSE(label.isNull());
    // The label ends left of the last bar's column instead of running past the right edge.
    EXPECT_LT(label.right(), XOf(chart.main.get(), last));
}

TEST_F(ZtoKLineDrawerTest, FlatFundInSemiLogStaysUprightWithRoundTicks) {
    // A flat and a moving fund run the same checks; only the flat one must sit at mid-height.
    for (bool flat : {true, false}) {
        TCommodity* fund = market.Fund(flat);
        chart.main->SetCoordProperty(cordSemi);
        chart.Show(fund);
        const TZtoKLineDrawer* k = chart.main->mMainKLineDrawer();
        EXPECT_TRUE(k->mMap.log) << flat;
        EXPECT_LT(k->mLPtoDP(1.002f), k->mLPtoDP(0.998f)) << flat;  // higher prices stand higher
        const float h = chart.main->mPass().height;
        if (flat) {
            EXPECT_NEAR(k->mLPtoDP(1.0f), h / 2, 2);
        }
        const TASTeeth& t = k->mTeeth;
        ASSERT_GE(t.count, 3) << flat;
        // Ticks fall in value as they go down the image: each is lower in price and larger in y
        // than the one before.
        for (int i = 1; i < t.count; ++i) {
            EXPECT_LT(t.value[i], t.value[i - 1]);
            EXPECT_GT(t.y[i], t.y[i - 1]);
        }
        // The first and last ticks stay within the window's height.
        EXPECT_GE(t.y[0], 0);
        EXPECT_LE(t.y[t.count - 1], h);
        // The axis reads the fund's three decimals.
        const QString label = PriceText(t.value[1], 3);
        EXPECT_FALSE(FindText(Img(chart.main.get()), chart.main->LeftScaleRect(),
                              ChartFigures(TChartFace::Figure, TChartSize::Pt9), label,
                              klinecolor::kRising)
                         .isNull())
            << label.toStdString();
    }
}

TEST_F(ZtoKLineDrawerTest, SemiLogWithoutAPositiveRangeFallsBackToLinear) {
    std::vector<TKLineInfo> bars = DailyBars({1.2f, 1.1f, 1.3f, 1.25f});
    // A low of 0 pulls the range down to 0, so no positive range is left for a log scale.
    bars[2].msLow = 0;  // a damaged bar
    TCommodity* c = market.With("600020", "中原高速", std::move(bars));
    chart.main->SetCoordProperty(cordSemi);
    chart.Show(c);
    const TZtoKLineDrawer* k = chart.main->mMainKLineDrawer();
    EXPECT_FALSE(k->mMap.log);
    // Linear mapping puts 0 on the window's bottom row, at y equal to the height.
    EXPECT_FLOAT_EQ(k->mLPtoDP(0), chart.main->mPass().height);
    EXPECT_EQ(k->mTeeth.count, 8);  // the linear ticks of a tall window
}

TEST_F(ZtoKLineDrawerTest, PercentAxisCountsFromTheFirstDrawnClose) {
    chart.main->SetCoordProperty(cordPercent);
    chart.Show(stock);
    const TZtoKLineDrawer* k = chart.main->mMainKLineDrawer();
    // The reference close is that of the first drawn bar, not of bar 0.
    EXPECT_FLOAT_EQ(k->msFirst, Bar(chart.main->mPass().win.first).msClose);
    EXPECT_TRUE(k->mTeeth.percent);
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt9);
    const QRect zero = FindText(Img(chart.main.get()), chart.main->LeftScaleRect(), font,
                                u"0.00%"_s, chartcolor::kText);
    ASSERT_FALSE(zero.isNull());
    // The 0.00% label sits within 2 pixels of the reference close's row.
    EXPECT_NEAR(zero.center().y(), Y(k->msFirst), 2);
    // A price 1.1 times the reference reads as 10 percent.
    EXPECT_NEAR(k->mLPtoNewLP(k->msFirst * 1.1f), 10, 1e-3);
    // Mapping 0.95 times the reference to a pixel and back reads -5 percent, within the rounding
    // of one pixel.
    EXPECT_NEAR(k->mDPtoLP(k->mLPtoDP(k->msFirst * 0.95f)), -5, 0.05);
}

TEST_F(ZtoKLineDrawerTest, OneBarSecurityDrawsItsCandleLabelsAndIndicators) {
    TCommodity* c = market.OneBar();
    chart.Show(c);
    TAnalysisGraphics* m = chart.main.get();
    EXPECT_EQ(m->mPass().win.count, 1);
    const int x = X(m, 0);
    EXPECT_GT(CountColour(Img(m), QRect(x, Y(8.6f), 1, Y(8.1f) - Y(8.6f)), klinecolor::kRising), 0);
    EXPECT_FALSE(FindInk(Img(m), m->mCenterRect(),
                         ChartFigures(TChartFace::Figure, TChartSize::Pt10), u"8.60"_s,
                         klinecolor::kLabel)
                     .isNull());
    // The volume window's title must show the one bar's volume with two decimals.
    EXPECT_TRUE(TitleShows(*chart.vol, u"VOLUME"_s,
                           QString::number(static_cast<double>(Bar(0).mi64Volume), 'f', 2),
                           klinecolor::kWhite));
}

TEST_F(ZtoKLineDrawerTest, OverlayInPercentModeIsBroughtToTheShownFirstClose) {
    // A copy of the stock's daily bars with every price doubled, so the overlay runs exactly twice
    // the candles.
    std::vector<TKLineInfo> doubled = stock->mpKLineArys[kKLineDay];
    for (TKLineInfo& b : doubled) b.msOpen *= 2, b.msHigh *= 2, b.msLow *= 2, b.msClose *= 2;
    TCommodity* twice = market.With("600036", "招商银行", doubled);
    chart.owner.overlying = true;
    chart.owner.overlays[0] = twice;
    chart.owner.overlayBars[0] = doubled;
    chart.main->mAddOverlyKLine(0);
    chart.main->SetCoordProperty(cordPercent);
    chart.Show(stock);
    const TZtoKLineDrawer* o = chart.main->OverlyDrawer(0);
    // Every overlay price is twice the stock's, so the scale is 2 whichever bar is shown first.
    EXPECT_FLOAT_EQ(o->msOverlyScale, 2);
    // Halved, the overlay lies exactly on the candles: the range does not widen.
    EXPECT_FLOAT_EQ(chart.main->mMainKLineDrawer()->msMax, chart.main->mMainKLineDrawer()->msMyMax);
    EXPECT_GT(
        CountColour(Img(chart.main.get()), chart.main->mCenterRect(), chartcolor::kOverlay[0]),
        100);
    // The title shows the overlay's marker and name in the first overlay colour.
    EXPECT_FALSE(FindText(Img(chart.main.get()), chart.main->TitleRect(), TitleFont(),
                          u"①招商银行"_s, chartcolor::kOverlay[0])
                     .isNull());
}

TEST_F(ZtoKLineDrawerTest, MainChartBollWidensThePriceScaleForBothAndMAKeepsIt) {
    chart.Show(stock);
    TZtoKLineDrawer* k = chart.main->mMainKLineDrawer();
    const float candlesMax = k->msMyMax, candlesMin = k->msMyMin;
    EXPECT_FLOAT_EQ(k->msMax, candlesMax);  // MA lines leave the scale to the candles
    chart.main->mAddIndInGph(ditComm, "BOLL");
    chart.main->mRefresh(true);
    const TZtoIndDrawer* boll = chart.main->Drawer(2);
    // BOLL reports its own range, unlike the lines checked just above.
    ASSERT_TRUE(boll->mbHasRange);
    EXPECT_GT(boll->msMyMax, candlesMax);
    // The price scale's top is taken from BOLL, and its bottom is the lower of the candles and
    // BOLL.
    EXPECT_FLOAT_EQ(k->msMax, boll->msMyMax);
    EXPECT_FLOAT_EQ(k->msMin, std::min(candlesMin, boll->msMyMin));
    // Every line over the prices maps as the candles do.
    for (int s = 1; s <= 2; ++s) {
        EXPECT_FLOAT_EQ(chart.main->Drawer(s)->msMax, k->msMax);
        EXPECT_FLOAT_EQ(chart.main->Drawer(s)->mLPtoDP(10.5f), k->mLPtoDP(10.5f));
    }
}
