// The K-line chart's windows drawn off screen for crafted securities: layout, indicator
// windows and their titles against the engine's figures, the strips, the time axis,
// coordinates, selection and the mouse.
#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>
#include <algorithm>
#include <cmath>

#include "KLineChecks.h"
#include "analysis/KLineStyle.h"
#include "analysis/ZtoKLineDrawer.h"
#include "charts/ChartStyle.h"
#include "core/KLineSynthesis.h"
#include "shell/GridFont.h"
#include "tests/charts/ChartPixels.h"

using namespace Qt::StringLiterals;

using AnalysisGraphicsTest = TKLineChartTest;

// With the main window 900 by 420 and the volume window 150 high, the rectangles follow from fixed
// strips: an 18 px title, a 68 px scale, then a one-pixel gap before x = 69 and y = 19.
TEST_F(AnalysisGraphicsTest, LayoutFollowsTheRegionSizes) {
    chart.Show(stock);
    const TAnalysisGraphics& m = *chart.main;
    EXPECT_EQ(m.TitleRect(), QRect(0, 0, 900, 18));
    EXPECT_EQ(m.LeftScaleRect(), QRect(0, 18, 68, 402));
    // The information strip is 10 px high and sits right under the title, so the bars' centre
    // starts at y = 29.
    EXPECT_EQ(m.MineRect(), QRect(69, 19, 831, 10));
    // The centre height is 420 minus the 11 px ex-rights strip minus 29, which is 380.
    EXPECT_EQ(m.mCenterRect(), QRect(69, 29, 831, 420 - 11 - 29));
    EXPECT_EQ(m.CQTagRect(), QRect(69, 409, 831, 11));
    // The grid spacing is a quarter of the centre height: 380 / 4 = 95 px.
    EXPECT_FLOAT_EQ(m.msInteverHeight(), (420 - 11 - 29) / 4.0f);
    const TAnalysisGraphics& a = *chart.vol;
    // In an assistant window the title spans only the bars' width, while the scale runs the full
    // 150 px height, which leaves a centre 132 px high.
    EXPECT_EQ(a.TitleRect(), QRect(69, 0, 831, 18));
    EXPECT_EQ(a.LeftScaleRect(), QRect(0, 0, 68, 150));
    EXPECT_EQ(a.mCenterRect(), QRect(69, 18, 831, 132));
    // Only the price window has an information strip.
    EXPECT_TRUE(a.MineRect().isEmpty());
}

TEST_F(AnalysisGraphicsTest, WithoutSecurityTheWindowIsBlack) {
    // No security has been shown, so mDraw leaves the whole image black.
    chart.main->mDraw();
    EXPECT_EQ(MainColour(Img(chart.main.get()), Img(chart.main.get()).rect()), QColor(Qt::black));
}

TEST_F(AnalysisGraphicsTest, MAVolAndMACDShowTheEnginesFiguresAtTheLastBar) {
    chart.Show(stock);
    const int last = TKLineMarket::kBars - 1;
    struct Case {
        TAnalysisGraphics* window;
        const char* ind;
        int row;
        QString caption;
    } cases[] = {
        {chart.main.get(), "MA", 0, u"MA1"_s},    {chart.main.get(), "MA", 1, u"MA2"_s},
        {chart.vol.get(), "VOL", 0, u"VOLUME"_s}, {chart.vol.get(), "VOL", 1, u"MAVOL1"_s},
        {chart.macd.get(), "MACD", 0, u"DIF"_s},  {chart.macd.get(), "MACD", 1, u"DEA"_s},
    };
    for (const Case& c : cases) {
        // The price window's indicator sits in slot 1 after the candles; assistant windows keep
        // theirs in slot 0.
        const TZtoIndDrawer* d = c.window->Drawer(c.window->mbMain() ? 1 : 0);
        ASSERT_NE(d, nullptr);
        float shown = 0;
        // mRowValue returns false when the row has no figure at that bar.
        ASSERT_TRUE(d->mRowValue(c.row, last, &shown)) << c.ind;
        const float engine = EngineValue(c.ind, c.row, chart.owner, stock, last);
        // The comparison is exact: the window must show the engine's own float, not a value worked
        // out again.
        EXPECT_EQ(shown, engine) << c.ind << " " << c.row;
        const QColor colour = IndColour(d->mpIndicator()->maValColor[static_cast<size_t>(c.row)]);
        // The title must show the caption, the value to two decimals and the row's own colour.
        EXPECT_TRUE(TitleShows(*c.window, c.caption, QString::number(engine, 'f', 2), colour))
            << c.caption.toStdString();
    }
    // Names with their parameters, the security, period and adjustment.
    EXPECT_FALSE(FindText(Img(chart.main.get()), chart.main->TitleRect(), TitleFont(),
                          u"MA(5,10,20,30,60,120) "_s, klinecolor::kWhite)
                     .isNull());
    // The security's name and the period with its adjustment appear in the plain text colour, not
    // in the indicator's white.
    EXPECT_FALSE(FindText(Img(chart.main.get()), chart.main->TitleRect(), TitleFont(),
                          u"浦发银行"_s, chartcolor::kText)
                     .isNull());
    EXPECT_FALSE(FindText(Img(chart.main.get()), chart.main->TitleRect(), TitleFont(),
                          u"(日线,不复权)"_s, chartcolor::kText)
                     .isNull());
    EXPECT_FALSE(FindText(Img(chart.macd.get()), chart.macd->TitleRect(), TitleFont(),
                          u"MACD(12,26,9) "_s, klinecolor::kWhite)
                     .isNull());
    // The picture of the docs: ZT_KLINE_SCREENSHOT=docs/kline-chart.png.
    if (const QByteArray shot = qgetenv("ZT_KLINE_SCREENSHOT"); !shot.isEmpty())
        chart.Picture().save(QString::fromLocal8Bit(shot));
    // The MA lines run across the price window in their colours.
    const QColor ma2 = IndColour(chart.main->Drawer(1)->mpIndicator()->maValColor[1]);
    // A count above 200 pixels in MA2's colour shows the line is drawn across the centre, not just
    // named in the title.
    EXPECT_GT(CountColour(Img(chart.main.get()), chart.main->mCenterRect(), ma2), 200);
}

TEST_F(AnalysisGraphicsTest, AssistantMACDValueIsRedAboveZeroAndInItsColourBelow) {
    chart.Show(stock);
    const TZtoIndDrawer* d = chart.macd->Drawer(0);
    const TASBarWindow w = chart.macd->mPass().win;
    int pos = -1, neg = -1;
    // Look for one visible bar with a clearly positive histogram value and one with a clearly
    // negative one.
    for (int i = w.first; i <= w.Last(); ++i) {
        float v = 0;
        if (!d->mRowValue(2, i, &v)) continue;
        // The 0.005 margin skips values that would print as 0.00, whose colour choice is not what
        // this test checks.
        if (v > 0.005f) pos = i;
        if (v < -0.005f) neg = i;
    }
    ASSERT_GE(pos, 0);
    ASSERT_GE(neg, 0);
    for (int bar : {pos, neg}) {
        chart.owner.showLines = true;
        // barIndex counts from the window's first visible bar, so the cursor is set to bar minus
        // first.
        chart.owner.barIndex = bar - w.first;
        chart.macd->mRefreshTitle();
        float v = 0;
        d->mRowValue(2, bar, &v);
        const QColor colour =
            v > 0 ? klinecolor::kStickUp : IndColour(d->mpIndicator()->maValColor[2]);
        EXPECT_TRUE(TitleShows(*chart.macd, u"MACD"_s, QString::number(v, 'f', 2), colour)) << v;
    }
}

TEST_F(AnalysisGraphicsTest, VolumeBarsTakeTheirCandlesColourFromZero) {
    chart.Show(stock);
    TAnalysisGraphics* v = chart.vol.get();
    const TZtoIndDrawer* d = v->Drawer(0);
    // The volume scale is pinned to zero, so stick heights are proportional to volume.
    EXPECT_FLOAT_EQ(d->msMin, 0);  // volume sticks start from zero
    const int bottom = v->mCenterRect().bottom();
    // Half the body width puts the sample on the stick's left edge; sampling 3 px above the
    // centre's bottom keeps it clear of the frame line.
    const int half = v->mPass().geo.BodyPx() / 2;
    const int up = XOf(v, TKLineMarket::kRisingBar);
    // A rising stick is an outline: its edge has the rising colour and its middle stays black.
    EXPECT_EQ(QColor(Img(v).pixel(up - half, bottom - 3)), klinecolor::kRising);
    EXPECT_EQ(QColor(Img(v).pixel(up, bottom - 3)), QColor(Qt::black));
    const int down = XOf(v, TKLineMarket::kFallingBar);
    // A falling stick is filled, so even its middle has the falling colour.
    EXPECT_EQ(QColor(Img(v).pixel(down, bottom - 3)), klinecolor::kFalling);
}

TEST_F(AnalysisGraphicsTest, ExRightsTagMarksItsBarAndNotesTheEvent) {
    chart.Show(stock);
    TAnalysisGraphics* m = chart.main.get();
    // The single tag points at the first ex-rights record of the security.
    ASSERT_EQ(m->CQPoints().size(), 1u);
    EXPECT_EQ(m->CQPoints()[0].mpPower, &stock->mpCommPower.mpPower[0]);
    const int x = XOf(m, TKLineMarket::kEventBar);
    const TRect& r = m->CQPoints()[0].mRect;
    EXPECT_LE(r.Left, x);
    EXPECT_GE(r.Right, x);
    // Tag pixels in a 9 px box around the bar show the mark is drawn there.
    EXPECT_GT(CountColour(Img(m), QRect(x - 4, m->CQTagRect().top(), 9, 11), klinecolor::kCQTag),
              10);
    // All tag pixels in the strip fall within 11 px of the bar, so nothing else is drawn in it.
    EXPECT_EQ(CountColour(Img(m), m->CQTagRect(), klinecolor::kCQTag),
              CountColour(Img(m), QRect(x - 5, m->CQTagRect().top(), 11, 11), klinecolor::kCQTag));
    // Scrolled out of view: no tag.
    stock->KLineDrawedIndex[kKLineDay] = 0;
    // Moving the drawn end to bar 0 with 20 drawable bars leaves the event bar outside the window,
    // so no tag is listed.
    chart.owner.vp.miCouldDrawedBars = 20;
    chart.Refresh(false);
    EXPECT_TRUE(m->CQPoints().empty());
}

TEST_F(AnalysisGraphicsTest, ExRightsTagOfAWeeklyChartFindsItsWeekAcrossTheMonthsEnd) {
    // Tuesday 2024-07-30: its week's bar is dated Friday 2024-08-02.
    const std::vector<TKLineInfo>& daily = stock->mpKLineArys[kKLineDay];
    // A Tuesday date matches no weekly bar exactly; the tag has to land on the bar of the week
    // that contains it.
    stock->mpCommPower.mpPower[0].mDate = EncodeDate(2024, 7, 30);
    stock->mSetKLineAry(kKLineWeek, BuildWeekBars(daily));
    chart.owner.kType = kKLineWeek;
    chart.Show(stock);
    TAnalysisGraphics* m = chart.main.get();
    ASSERT_EQ(m->CQPoints().size(), 1u);
    const std::vector<TKLineInfo>& weeks = stock->mpKLineArys[kKLineWeek];
    // The week bar is looked up by its Friday date, and the tag's rectangle must span that bar's
    // x.
    const auto it = std::find_if(weeks.begin(), weeks.end(), [](const TKLineInfo& b) {
        return b.mTime == EncodeDate(2024, 8, 2);
    });
    ASSERT_NE(it, weeks.end());
    const int x = XOf(m, static_cast<int>(it - weeks.begin()));
    EXPECT_LE(m->CQPoints()[0].mRect.Left, x);
    EXPECT_GE(m->CQPoints()[0].mRect.Right, x);
}

TEST_F(AnalysisGraphicsTest, InformationTagsMarkDailyBarsOfTheirDays) {
    const TDateTime day = stock->mpKLineArys[kKLineDay][110].mTime;
    TInfoMines one;
    one.mDate = day;
    one.mMines.resize(1);
    TInfoMines old;  // before the bars drawn
    old.mDate = stock->mpKLineArys[kKLineDay][2].mTime;
    old.mMines.resize(3);
    // old's date is bar 2, which is before the drawn bars, so only one and the current entry can
    // be marked.
    stock->mHistoryMines = {old, one};
    stock->mCurrentMines.mDate = stock->mpKLineArys[kKLineDay].back().mTime;
    stock->mCurrentMines.mMines.resize(2);
    chart.Show(stock);
    TAnalysisGraphics* m = chart.main.get();
    ASSERT_EQ(m->MinePoints().size(), 2u);
    // mIndex is the entry's position in mHistoryMines: one is at 1, and old at 0 is skipped.
    EXPECT_EQ(m->MinePoints()[0].mIndex, 1);
    // -1 marks the current day's entry rather than a history one.
    EXPECT_EQ(m->MinePoints()[1].mIndex, -1);
    EXPECT_GT(
        CountColour(Img(m), QRect(XOf(m, 110) - 5, m->MineRect().top(), 11, 10), klinecolor::kTag),
        0);
    // Only daily charts carry them.
    stock->mSetKLineAry(kKLineWeek, BuildWeekBars(stock->mpKLineArys[kKLineDay]));
    chart.owner.kType = kKLineWeek;
    chart.Show(stock);
    // After switching to weekly bars no tags are listed or drawn, even though the same history is
    // still attached.
    EXPECT_TRUE(m->MinePoints().empty());
    EXPECT_EQ(CountColour(Img(m), m->MineRect(), klinecolor::kTag), 0);
}

TEST_F(AnalysisGraphicsTest, MissingIndicatorSaysSoInsteadOfABlankWindow) {
    chart.Show(stock);
    chart.macd->mChangeIndGph(ditComm, "NOPE");
    chart.macd->mRefresh(true);
    const TZtoIndDrawer* d = chart.macd->Drawer(0);
    // An unknown name leaves the drawer in the missing-indicator state, with no value range and no
    // scale ticks.
    EXPECT_EQ(d->maIndValidState(), indNoIndError);
    EXPECT_FALSE(d->mbHasRange);
    EXPECT_EQ(d->mTeeth.count, 0);
    // The centre holds the message alone, centred, over the window's bottom line.
    const QRect c = chart.macd->mCenterRect();
    // The expected centre is built by hand: black, the frame line on its last row, and the message
    // centred in the invalid colour; an exact image match means nothing else is drawn there.
    QImage want(c.size(), QImage::Format_RGB32);
    want.fill(Qt::black);
    {
        QPainter p(&want);
        p.setPen(chartcolor::kFrame);
        p.drawLine(0, c.height() - 1, c.width() - 1, c.height() - 1);
        p.setFont(ChartFont(TChartFace::Figure, TChartSize::Pt10));
        p.setPen(klinecolor::kInvalid);
        DrawTextBox(p, QRect(QPoint(0, 0), c.size()), Qt::AlignCenter, u"NOPE指标已不存在(1)"_s);
    }
    EXPECT_EQ(Img(chart.macd.get()).copy(c), want);
    // The title still names the missing indicator.
    EXPECT_FALSE(FindText(Img(chart.macd.get()), chart.macd->TitleRect(), TitleFont(), u"NOPE"_s,
                          klinecolor::kWhite)
                     .isNull());
}

TEST_F(AnalysisGraphicsTest, FeiLongZaiTianAsksForItsMarketIndexAndAlignsWithIt) {
    TCommodity* index = market.Index();
    chart.Show(stock);
    chart.macd->mChangeIndGph(ditComm, "飞龙在天");
    chart.macd->mRefresh(true);
    // Computing this indicator makes the window ask its owner for the market index by code.
    EXPECT_EQ(chart.owner.indexAsked, "SH000001");
    // The test plays the owner's part: it puts the index and its daily bars into the overlay slot,
    // then recalculates.
    chart.owner.overlays[kIndexOverlaySlot] = index;
    chart.owner.overlayBars[kIndexOverlaySlot] = index->mpKLineArys[kKLineDay];
    chart.macd->mRefresh(true);
    const int last = TKLineMarket::kBars - 1;
    const TZtoIndDrawer* d = chart.macd->Drawer(0);
    // Rows with no value at the last bar are skipped; every other row must equal the engine's
    // figure worked out with the index bars.
    for (int row = 0; row < d->Values().mRowCount(); ++row) {
        float shown = 0;
        if (!d->mRowValue(row, last, &shown)) continue;
        EXPECT_EQ(shown, EngineValue("飞龙在天", row, chart.owner, stock, last,
                                     index->mpKLineArys[kKLineDay]))
            << row;
    }
}

TEST_F(AnalysisGraphicsTest, EveryTitleReadsTheSameBarAfterScrollingAndUnderTheCursor) {
    chart.Show(stock);
    // Moving the drawn end back 10 bars makes the last visible bar kBars - 11.
    stock->KLineDrawedIndex[kKLineDay] -= 10;
    chart.Refresh(false);
    const int last = chart.main->mPass().win.Last();
    EXPECT_EQ(last, TKLineMarket::kBars - 11);
    // Without the cursor, each window reads its title from the last visible bar.
    for (TAnalysisGraphics* w : chart.Windows()) EXPECT_EQ(w->mReferenceBar(), last);
    EXPECT_TRUE(TitleShows(*chart.vol, u"VOLUME"_s,
                           QString::number(static_cast<double>(Bar(last).mi64Volume), 'f', 2),
                           klinecolor::kWhite));
    chart.owner.showLines = true;
    // With the cursor lines on, every window follows the cursor: bar first + 3.
    chart.owner.barIndex = 3;
    for (TAnalysisGraphics* w : chart.Windows())
        EXPECT_EQ(w->mReferenceBar(), chart.main->mPass().win.first + 3);
}

TEST_F(AnalysisGraphicsTest, LargeVolumesAreLabelledInHundreds) {
    // Forty closes near 10 with a 7-bar ripple, each bar traded with 25,000,000.
    std::vector<float> closes(40, 10.0f);
    for (size_t i = 0; i < closes.size(); ++i) closes[i] += 0.05f * static_cast<float>(i % 7);
    TCommodity* c = market.With("601398", "工商银行", DailyBars(closes, 25000000));
    chart.Show(c);
    const TZtoIndDrawer* d = chart.vol->Drawer(0);
    ASSERT_GT(d->mTeeth.count, 1);
    const double top = d->mTeeth.value[0];
    // The top tick lies between 2.5e7 and 1e8, large enough for the scale to switch to hundreds.
    EXPECT_GE(top, 2.5e7);
    EXPECT_LT(top, 1e8);
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt9);
    const QImage& img = Img(chart.vol.get());
    EXPECT_FALSE(
        FindText(img, chart.vol->LeftScaleRect(), font, u"x100"_s, klinecolor::kRising).isNull());
    // The scale prints "x100" and shows the top tick divided by 100 with no decimals, in the
    // rising colour.
    EXPECT_FALSE(FindText(img, chart.vol->LeftScaleRect(), font, PriceText(top / 100, 0),
                          klinecolor::kRising)
                     .isNull());
}

TEST_F(AnalysisGraphicsTest, AssistantLinesAndOverlaysCanBeSelected) {
    chart.Show(stock);
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = w->Drawer(0);
    const int k = 20;
    // k counts from the first visible bar, while i is the absolute bar index that mRowValue
    // expects.
    const int i = w->mPass().win.first + k;
    float dif = 0;
    ASSERT_TRUE(d->mRowValue(0, i, &dif));
    // The point on the DIF line is the bar's x and the centre top plus the drawer's y for the
    // value, rounded.
    const QPoint on(X(w, k),
                    w->mCenterRect().top() + static_cast<int>(std::lrint(d->mLPtoDP(dif))));
    // mSelectInd2 is the hover test: it reports the hit slot but leaves the selection as it is.
    const TASHit hover = w->mSelectInd2(on);
    EXPECT_EQ(hover.slot, 0);
    EXPECT_FALSE(d->mbSelected);  // hovering selects nothing
    QSignalSpy changed(w, &TAnalysisGraphics::selectionChanged);
    EXPECT_TRUE(w->mSelectInd(on));
    EXPECT_TRUE(d->mbSelected);
    EXPECT_EQ(d->miSelectLine, 0);
    EXPECT_EQ(changed.count(), 1);
    std::string name;
    // Removing the selected indicator returns its slot and names it.
    EXPECT_EQ(w->mRmvIndBySelected(&name), 0);
    EXPECT_EQ(name, "MACD");
    // Far from every line: nothing.
    chart.main->mAddIndInGph(ditComm, "BOLL");
    // A point 1 px above the bottom of the price window, at bar 5, is far from the candles, MA and
    // BOLL, so nothing is selected.
    EXPECT_FALSE(chart.main->mSelectInd(
        QPoint(X(chart.main.get(), 5), chart.main->mCenterRect().bottom() - 1)));
}

TEST_F(AnalysisGraphicsTest, RangeRectangleFollowsTheDragAndEndsInOneEvent) {
    chart.Show(stock);
    TAnalysisGraphics* m = chart.main.get();
    QSignalSpy ranges(m, &TAnalysisGraphics::rangeSelected);
    const QPoint a = m->mCenterRect().topLeft() + QPoint(100, 50);
    const QPoint b = a + QPoint(200, 80);
    m->mMouseDown(Qt::LeftButton, a);
    m->mMouseMove(b);
    // Moving with the button held shows the dashed rectangle.
    EXPECT_TRUE(m->NeedDrawDashBlock());
    m->mMouseUp(Qt::LeftButton, b);
    ASSERT_EQ(ranges.count(), 1);
    // Both corners of the range come in the centre's coordinates, relative to its top-left: (100,
    // 50) and (300, 130).
    EXPECT_EQ(ranges[0][1].toPoint(), QPoint(100, 50));
    EXPECT_EQ(ranges[0][2].toPoint(), QPoint(300, 130));
    EXPECT_TRUE(m->NeedDrawDashBlock());  // stays until the frame clears it
    // Leaving the bars cancels the selection.
    m->mMouseDown(Qt::RightButton, a);
    // (5, 5) lies left of and above the centre, so the drag is cancelled, no range is emitted and
    // the rectangle goes away.
    m->mMouseMove(QPoint(5, 5));
    EXPECT_FALSE(m->NeedDrawDashBlock());
    m->mMouseUp(Qt::RightButton, QPoint(5, 5));
    EXPECT_EQ(ranges.count(), 1);
}

TEST_F(AnalysisGraphicsTest, CoordinatesMapBarsTimesAndPricesBothWays) {
    chart.Show(stock);
    TAnalysisGraphics* m = chart.main.get();
    const TASBarWindow w = m->mPass().win;
    int idx = 0;
    // An x 2 px right of a bar's own x still maps to that bar.
    EXPECT_TRUE(m->mX2Idx(&idx, m->mIdx2X(7) + 2));
    EXPECT_EQ(idx, w.first + 7);
    // An x left of the bars clamps to the first visible bar and still returns true.
    EXPECT_TRUE(m->mX2Idx(&idx, -30));
    EXPECT_EQ(idx, w.first);
    // Beyond the last bar the call returns false but still sets idx to the last visible bar.
    EXPECT_FALSE(m->mX2Idx(&idx, m->mBoundX() + 3 * m->mGetBarSpacing()));
    EXPECT_EQ(idx, w.Last());
    int x = 0, y = 0;
    ASSERT_TRUE(m->mLPtoDP(&x, &y, Bar(w.first + 9).mTime, 10.25f));
    EXPECT_EQ(x, m->mIdx2X(9));
    TDateTime t = 0;
    float price = 0;
    // Mapping back recovers the bar's own time and the price to within 0.01.
    ASSERT_TRUE(m->mDPtoLP(&t, &price, x, y));
    EXPECT_EQ(t, Bar(w.first + 9).mTime);
    EXPECT_NEAR(price, 10.25f, 0.01f);
    // Bar 0 is not in the visible window, so it has no screen point.
    EXPECT_FALSE(m->mLPtoDP(&x, &y, Bar(0).mTime, 10));  // not drawn
    TDateTime start = 0, end = 0;
    ASSERT_TRUE(m->mGetBoundLP(&start, &end));
    EXPECT_EQ(start, Bar(w.first).mTime);
    EXPECT_EQ(end, Bar(w.Last()).mTime);
}

TEST_F(AnalysisGraphicsTest, RegressionChannelFitsTheClosesAndBoundsHighsAndLows) {
    std::vector<float> closes(40);
    // Closes rise 0.05 a bar, so they lie exactly on a line.
    for (size_t i = 0; i < closes.size(); ++i) closes[i] = 10 + 0.05f * static_cast<float>(i);
    TCommodity* c = market.With("600030", "中信证券", DailyBars(closes));
    chart.Show(c);
    TAnalysisGraphics* m = chart.main.get();
    const TASBarWindow w = m->mPass().win;
    TASRegression r;
    // The later time is passed first; the pair is reordered so the fit starts at bar first + 5.
    ASSERT_TRUE(m->mLineCoefficient(&r, Bar(w.first + 15).mTime, Bar(w.first + 5).mTime));
    EXPECT_EQ(r.StartIndex, w.first + 5);
    // EndIndex carries the number of bars fitted: bars 5 to 15 are 11.
    EXPECT_EQ(r.EndIndex, 11);
    // BoundIndex is the distance from the fit's start to the last visible bar.
    EXPECT_EQ(r.BoundIndex, w.Last() - (w.first + 5));
    const TZtoKLineDrawer* k = m->mMainKLineDrawer();
    const float h = m->mPass().height;
    // The closes lie on a straight line: the fit goes through them.
    const float y0 = h - k->mLPtoDP(Bar(w.first + 5).msClose);
    const float y10 = h - k->mLPtoDP(Bar(w.first + 15).msClose);
    EXPECT_NEAR(r.B, y0, 0.05f);
    // A is the slope per bar, so the 10-bar rise is divided by 10.
    EXPECT_NEAR(r.A, (y10 - y0) / 10, 0.01f);
    // Highs and lows 0.1 beyond open and close: the channel lies beyond the line.
    EXPECT_GT(r.B1, r.B);
    EXPECT_LT(r.B2, r.B);
    // A date 7 days before bar 0 matches no bar.
    EXPECT_FALSE(m->mLineCoefficient(&r, Bar(0).mTime - 7, Bar(w.first).mTime));  // no such bar
}

TEST_F(AnalysisGraphicsTest, DrawingNeverReadsPastTheBarsWhenTheCopyChangesBeforeARecalculation) {
    chart.Show(stock);
    // A new bar arrives and the copy is rebuilt; the windows rescan before they recalculate.
    TKLineInfo extra = chart.owner.bars.back();
    extra.mTime += 1;
    chart.owner.bars.push_back(extra);
    stock->KLineDrawedIndex[kKLineDay] += 1;
    chart.Refresh(false);
    // Refresh(false) does not recalculate, yet the visible window already takes in the appended
    // bar.
    EXPECT_EQ(chart.vol->mPass().win.Last(), TKLineMarket::kBars);
    EXPECT_EQ(chart.vol->Drawer(0)->miCount(), TKLineMarket::kBars);
    // The copy shrinks (an adjustment rebuilt with fewer bars).
    chart.owner.bars.resize(60);
    chart.Refresh(false);
    // After shrinking to 60 bars, the window is clamped to bar 59 before any recalculation, so
    // drawing reads no index past the copy.
    EXPECT_EQ(chart.vol->mPass().win.Last(), 59);
    chart.Refresh(true);
    // Recalculating then resizes the drawer's figures to match the 60 bars.
    EXPECT_EQ(chart.vol->Drawer(0)->miCount(), 60);
}

TEST_F(AnalysisGraphicsTest, AFifthIndicatorIsIgnored) {
    TAnalysisGraphics* w = chart.macd.get();
    for (const char* name : {"KDJ", "RSI", "CCI", "OBV"}) w->mAddIndInGph(ditComm, name);
    // The window already holds one indicator, so KDJ, RSI and CCI fill it to four and OBV is
    // dropped.
    EXPECT_EQ(w->DrawerCount(), 4);
    EXPECT_EQ(w->Drawer(3)->mstrIndName(), "CCI");
    // The name matches regardless of case.
    w->mRmvInd("kdj");
    EXPECT_EQ(w->DrawerCount(), 3);
    // Changing the indicator replaces all of them with the one named.
    w->mChangeIndGph(ditComm, "OBV");
    EXPECT_EQ(w->DrawerCount(), 1);
    EXPECT_EQ(w->Drawer(0)->mstrIndName(), "OBV");
}

TEST_F(AnalysisGraphicsTest, TimeAxisNamesThePeriodAndDatesTheBars) {
    chart.Show(stock);
    const QImage& img = chart.time->Image();
    const TGridFont& font = ChartFigures(TChartFace::Figure, TChartSize::Pt9);
    int y = 0, m = 0, d = 0;
    // The first visible bar's date is printed as year/month, about 2 px right of that bar's x.
    DecodeDate(Bar(chart.main->mPass().win.first).mTime, &y, &m, &d);
    const QString first = QString::asprintf("%.4d/%.2d", y, m);
    const QRect r = FindText(img, img.rect(), font, first, chartcolor::kCaption);
    ASSERT_FALSE(r.isNull());
    EXPECT_NEAR(r.left(), XOf(chart.main.get(), chart.main->mPass().win.first) + 2, 2);
    // The period's name is written in the title font.
    EXPECT_FALSE(FindText(img, img.rect(), TitleFont(), u"日线"_s, chartcolor::kCaption).isNull());
    // Later months by their number.
    EXPECT_FALSE(
        FindText(img, img.rect(), font, QString::asprintf("%.2d", m % 12 + 1), chartcolor::kCaption)
            .isNull());
}

namespace {

// A drawing layer that records what the window asks of it; one object covers the left
// quarter of the bars.
struct TFakeLayer : TASDrawingLayer {
    bool selected = false;
    int painted = 0, dragged = 0, ended = 0;
    QPoint last;
    void mPaint(QPainter&, const TASCoordMap&) override { ++painted; }
    bool mSelectAt(QPoint pt, const TASCoordMap& map) override {
        // Anything in the left quarter of the centre counts as an object: for an 831 px centre,
        // that is x below 207.
        selected = pt.x() < map.mCenterRect().width() / 4;
        return selected;
    }
    bool mHasSelection() const override { return selected; }
    // Records each drag step and the last point it received.
    void mDragTo(QPoint pt, const TASCoordMap&) override { ++dragged, last = pt; }
    void mEndDrag() override { ++ended; }
    bool mHitSelected(QPoint pt, const TASCoordMap& map) const override {
        return selected && pt.x() < map.mCenterRect().width() / 4;
    }
};

}  // namespace

TEST_F(AnalysisGraphicsTest, DrawingObjectsTakeTheDragInsteadOfTheRangeRectangle) {
    chart.Show(stock);
    TAnalysisGraphics* m = chart.main.get();
    TFakeLayer layer;
    m->SetDrawingLayer(&layer);
    QSignalSpy ranges(m, &TAnalysisGraphics::rangeSelected);
    // (30, 40) inside the centre is in the left quarter, so the mouse press selects the object.
    const QPoint on = m->mCenterRect().topLeft() + QPoint(30, 40);
    m->mMouseDown(Qt::LeftButton, on);
    EXPECT_TRUE(layer.selected);
    m->mMouseMove(on + QPoint(25, 10));
    EXPECT_EQ(layer.dragged, 1);
    // The move by (25, 10) reaches the layer as (55, 50), relative to the centre's top-left.
    EXPECT_EQ(layer.last, QPoint(55, 50));  // in the centre's coordinates
    // A drag taken by the layer shows no dashed rectangle and emits no range.
    EXPECT_FALSE(m->NeedDrawDashBlock());
    m->mMouseUp(Qt::LeftButton, on + QPoint(25, 10));
    EXPECT_EQ(layer.ended, 1);
    EXPECT_EQ(ranges.count(), 0);
    bool hit = false;
    EXPECT_EQ(m->mHitTest(on, &hit), Qt::PointingHandCursor);
    EXPECT_TRUE(hit);
    // 630 px is beyond the quarter, so there is no hit and the cursor stays an arrow.
    EXPECT_EQ(m->mHitTest(on + QPoint(600, 0), &hit), Qt::ArrowCursor);
    // The objects are painted over the image, not into it.
    QImage shot(m->size(), QImage::Format_RGB32);
    // Rendering calls mPaint once, yet the window's image is unchanged, so objects are drawn over
    // the image at paint time.
    m->render(&shot);
    EXPECT_EQ(layer.painted, 1);
    EXPECT_EQ(shot, m->Image());
    // Away from every object a drag selects a range again.
    m->mMouseDown(Qt::LeftButton, on + QPoint(600, 0));
    m->mMouseMove(on + QPoint(700, 50));
    m->mMouseUp(Qt::LeftButton, on + QPoint(700, 50));
    EXPECT_EQ(ranges.count(), 1);
    // The layer is cleared before the local object goes out of scope.
    m->SetDrawingLayer(nullptr);
}
