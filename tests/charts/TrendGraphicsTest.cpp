// The intraday chart rendered off screen at 1280 x 720 for crafted securities: what shows
// (lines over the minutes elapsed, volume bars, the axes' labels, breadth bars, dated days,
// overlays, the call auction), its layout, and its cursor and hit tests.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>

#include "ChartPixels.h"
#include "TrendFixture.h"
#include "charts/ChartStyle.h"
#include "charts/TrendGraphics.h"
#include "core/Commodity.h"
#include "shell/ViewKinds.h"

using namespace Qt::StringLiterals;

namespace {

using R = TTrendRegion;

const TGridFont& Axis() {
    return ChartFigures(TChartFace::Figure, TChartSize::Pt10, true);
}
const TGridFont& Time() {
    return ChartFigures(TChartFace::Figure, TChartSize::Pt10);
}

class TrendGraphicsTest : public ::testing::Test {
  protected:
    TTrendMarket market;
    TFakeTrendOwner owner;
    std::unique_ptr<TTrendGraphics> chart;

    void Make(QSize size = {1280, 720}, TFrameStyle style = fsNormal) {
        chart = std::make_unique<TTrendGraphics>(nullptr, &owner, style);
        chart->resize(size);
        chart->mCalcAllRects();
    }
    void Show(TCommodity* c, int days = 1) {
        if (!chart) Make();
        chart->SetDaysCount(days);
        chart->SetCommodity(c);
        chart->mRefreshTrend();
    }
    const QImage& Img() const { return chart->Image(); }
    QRect Rect(R r) const { return chart->State().Rect(r); }
    // Chart x of slot j of the span shown.
    int X(int j) const {
        return Rect(R::Trend).left() + static_cast<int>(std::lround(chart->State().MinuteX(j)));
    }
    // Whether a column of the price area near slot j holds `colour`.
    bool TrendColumnHas(int j, const QColor& colour, R region = R::Trend) const {
        const QRect r = Rect(region);
        for (int dx = -1; dx <= 1; ++dx)
            if (ColumnHas(Img(), X(j) + dx, r.top(), r.bottom(), colour)) return true;
        return false;
    }
    // Rows of the price (or ratio) axis beside the price area that hold label text.
    std::vector<std::pair<int, int>> LabelRows(R axis) const {
        QRect r = Rect(axis);
        r.setBottom(Rect(R::Trend).bottom());
        return TextRows(Img(), r, {chartcolor::kFrame});
    }
};

TEST_F(TrendGraphicsTest, GridLinesAndRegionsFollowTheSize) {
    const struct {
        int height;
        TFrameStyle style;
        int grid;
    } cases[] = {{200, fsNormal, 3},  {300, fsNormal, 5},  {301, fsNormal, 7}, {400, fsNormal, 7},
                 {401, fsNormal, 11}, {720, fsNormal, 11}, {720, fsSmall, 3},  {720, fsHistory, 3}};
    for (const auto& c : cases) {
        Make({1280, c.height}, c.style);
        EXPECT_EQ(chart->State().gridLines, c.grid) << c.height << " " << c.style;
    }
    Make();
    EXPECT_EQ(Rect(R::Title), QRect(0, 0, 1280, 18));
    EXPECT_EQ(Rect(R::Time), QRect(0, 702, 1280, 18));
    EXPECT_EQ(Rect(R::Price), QRect(0, 18, 68, 684));
    EXPECT_EQ(Rect(R::Ratio), QRect(1222, 18, 58, 684));
    EXPECT_EQ(Rect(R::Trend), QRect(68, 18, 1153, 456));  // two thirds of the height
    EXPECT_EQ(Rect(R::VolTitle), QRect(68, 475, 1153, 18));
    EXPECT_EQ(Rect(R::Vol), QRect(68, 493, 1153, 209));
    // A hidden axis gives its width to the price area.
    chart->SetPriceVisible(false);
    EXPECT_TRUE(Rect(R::Price).isEmpty());
    EXPECT_EQ(Rect(R::Trend), QRect(0, 18, 1221, 456));
}

TEST_F(TrendGraphicsTest, MarketWithoutVolumeGivesThePriceAreaTheWholeHeight) {
    TCommodity* c = market.Stock();
    market.sh.mwMarketAttr = 0;
    FillMinutes(*c, 1, 31);
    Show(c);
    EXPECT_TRUE(Rect(R::Vol).isEmpty());
    EXPECT_TRUE(Rect(R::VolTitle).isEmpty());
    EXPECT_EQ(Rect(R::Trend), QRect(68, 18, 1153, 683));
    EXPECT_GT(CountColour(Img(), Rect(R::Trend), chartcolor::kText), 0);
}

TEST_F(TrendGraphicsTest, StockAtTenShowsItsLinesOverTheMinutesElapsed) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 31);  // 09:30 to 10:00
    Show(c);
    for (int j = 0; j <= 30; ++j) {
        EXPECT_TRUE(TrendColumnHas(j, chartcolor::kText)) << "price line at minute " << j;
        // The average line, where the price line drawn over it does not hide it.
        const QPoint avg = Rect(R::Trend).topLeft() + chart->State().avgPoints[j].toPoint();
        const QRect near(avg - QPoint(1, 1), QSize(3, 3));
        EXPECT_GT(CountColour(Img(), near, chartcolor::kAverage) +
                      CountColour(Img(), near, chartcolor::kText),
                  0)
            << "average line at minute " << j;
        const QRect vol = Rect(R::Vol);
        const QRect bar(X(j) - 1, vol.bottom() - 3, 3, 2);
        EXPECT_GT(CountColour(Img(), bar, chartcolor::kUp) +
                      CountColour(Img(), bar, chartcolor::kVolumeDown) +
                      CountColour(Img(), bar, chartcolor::kText),
                  0)
            << "volume bar at minute " << j;
    }
    EXPECT_GT(CountColour(Img(), Rect(R::Trend), chartcolor::kAverage), 60);
    // Nothing drawn for the minutes to come.
    QRect later = Rect(R::Trend);
    later.setLeft(X(32));
    EXPECT_EQ(CountColour(Img(), later, chartcolor::kText), 0);
    EXPECT_EQ(CountColour(Img(), later, chartcolor::kAverage), 0);
    QRect laterVol = Rect(R::Vol);
    laterVol.setLeft(X(32));
    EXPECT_EQ(CountColour(Img(), laterVol, chartcolor::kUp), 0);

    // 13 price labels, the previous close in the middle on the middle line, rises above in
    // red and falls below in green; the percentage axis alike around 0.00 %.
    for (R axis : {R::Price, R::Ratio}) {
        const auto rows = LabelRows(axis);
        ASSERT_EQ(rows.size(), 13u) << static_cast<int>(axis);
        for (size_t i = 0; i < rows.size(); ++i) {
            QRect band = Rect(axis);
            band.setTop(rows[i].first);
            band.setBottom(rows[i].second);
            const QColor want = i < 6    ? chartcolor::kUp
                                : i == 6 ? chartcolor::kUnchanged
                                         : chartcolor::kDown;
            EXPECT_EQ(MainColour(Img(), band), want) << static_cast<int>(axis) << " row " << i;
        }
    }
    const int middle = Rect(R::Trend).top() + Rect(R::Trend).height() / 2;
    const QRect close = FindText(Img(), Rect(R::Price), Axis(), u"10.00"_s, chartcolor::kUnchanged);
    ASSERT_FALSE(close.isNull());
    EXPECT_NEAR(close.center().y(), middle, 3);
    const QRect zero = FindText(Img(), Rect(R::Ratio), Axis(), u"0.00%"_s, chartcolor::kUnchanged);
    ASSERT_FALSE(zero.isNull());
    EXPECT_NEAR(zero.center().y(), middle, 3);

    // The day's date and first minute open the time axis; the read-out shows the latest
    // minute; the title names the security.
    EXPECT_FALSE(FindText(Img(), Rect(R::Time), Time(), u"05/06(一) 09:30"_s, chartcolor::kCaption)
                     .isNull());
    EXPECT_FALSE(FindText(Img(), Rect(R::Time), Time(), u"15:00"_s, chartcolor::kCaption).isNull());
    EXPECT_FALSE(
        FindText(Img(), Rect(R::VolTitle), Axis(), u"10:00"_s, chartcolor::kText).isNull());
    const QFont title = ChartFont(TChartFace::Text, TChartSize::Pt10);
    EXPECT_FALSE(FindText(Img(), Rect(R::Title), title, u"浦发银行"_s, chartcolor::kText).isNull());
    EXPECT_FALSE(
        FindText(Img(), Rect(R::Title), title, u"行业：银行"_s, chartcolor::kText).isNull());
    EXPECT_FALSE(FindText(Img(), Rect(R::Title), title, u"均线"_s, chartcolor::kAverage).isNull());
}

TEST_F(TrendGraphicsTest, TheClosingMinuteLiesInsideTheFrame) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 241);
    Show(c);
    // The right frame line is the area's last column; 15:00 stands just left of it, where
    // its bar is not hidden under the frame.
    EXPECT_EQ(X(240), Rect(R::Trend).right() - 1);
    EXPECT_TRUE(
        ColumnHas(Img(), X(240), Rect(R::Trend).top(), Rect(R::Trend).bottom(), chartcolor::kText));
    const QRect vol = Rect(R::Vol);
    const QColor bar = MainColour(Img(), QRect(X(240), vol.bottom() - 5, 1, 4));
    EXPECT_TRUE(bar == chartcolor::kUp || bar == chartcolor::kVolumeDown ||
                bar == chartcolor::kText);
    // The picture of the docs: ZT_TREND_SCREENSHOT=docs/trend-chart.png.
    if (const QByteArray shot = qgetenv("ZT_TREND_SCREENSHOT"); !shot.isEmpty())
        Img().save(QString::fromLocal8Bit(shot));
}

TEST_F(TrendGraphicsTest, PaintingCopiesTheImage) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 120);
    Show(c);
    const QImage shown = chart->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, Img());
}

TEST_F(TrendGraphicsTest, WithoutSecurityTheImageIsBlack) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 241);
    Show(c);
    ASSERT_GT(CountColour(Img(), Img().rect(), chartcolor::kText), 0);
    chart->SetCommodity(nullptr);
    chart->mDraw();
    EXPECT_EQ(CountColour(Img(), Img().rect(), QColor(Qt::black)), 1280 * 720);
}

TEST_F(TrendGraphicsTest, HeadlineIndexShowsBreadthBarsAndItsLeadingLine) {
    TCommodity* index = market.Index();
    FillMinutes(*index, 1, 241);
    Show(index);
    const QRect trend = Rect(R::Trend);
    const int middle = trend.top() + trend.height() / 2;
    // Breadth of minute m is 80 sin(m / 17): up in the first 53 minutes, down after.
    QRect above(X(10) - 1, trend.top(), 3, middle - trend.top() - 2);
    QRect below(X(70) - 1, middle + 2, 3, trend.bottom() - middle - 2);
    EXPECT_GT(CountColour(Img(), above, chartcolor::kUp), 10);
    EXPECT_GT(CountColour(Img(), below, chartcolor::kDown), 10);
    const QFont title = ChartFont(TChartFace::Text, TChartSize::Pt10);
    EXPECT_FALSE(FindText(Img(), Rect(R::Title), title, u"领先"_s, chartcolor::kAverage).isNull());
    const QFont label = ChartFont(TChartFace::Text, TChartSize::Pt11);
    EXPECT_FALSE(FindText(Img(), Rect(R::VolTitle), label, u"领先"_s, chartcolor::kText).isNull());

    // Another index has neither.
    TCommodity* other = market.Index();
    other->SetmstrCode("000300");
    FillMinutes(*other, 1, 241);
    Show(other);
    EXPECT_EQ(CountColour(Img(), Rect(R::Trend), chartcolor::kUp), 0);
    EXPECT_FALSE(FindText(Img(), Rect(R::Title), title, u"均线"_s, chartcolor::kAverage).isNull());
}

TEST_F(TrendGraphicsTest, FiveDaysShowFiveDatedLabels) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 5, 31);
    Show(c, 5);
    const QString dates[] = {u"05/06(一)"_s, u"05/07"_s, u"05/08"_s, u"05/09"_s, u"05/10 09:30"_s};
    int lastX = -1;
    for (const QString& d : dates) {
        const QRect at = FindText(Img(), Rect(R::Time), Time(), d, chartcolor::kCaption);
        ASSERT_FALSE(at.isNull()) << d.toStdString();
        EXPECT_GT(at.left(), lastX) << d.toStdString();
        lastX = at.left();
    }
    // Four full days and the fifth day's first 31 minutes.
    EXPECT_EQ(chart->PointCount(), 4 * 241 + 31);
    EXPECT_TRUE(TrendColumnHas(4 * 241 + 30, chartcolor::kText));
    EXPECT_FALSE(TrendColumnHas(4 * 241 + 40, chartcolor::kText));
}

TEST_F(TrendGraphicsTest, LeadingDaysWithoutDataAreSkipped) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 3, 241);
    c->MinTimes[0] = 0;  // the oldest day came back empty
    for (int m = 0; m < 241; ++m) c->MinAry[static_cast<size_t>(m)] = TMinInfo{};
    Show(c, 3);
    EXPECT_EQ(chart->PointCount(), 2 * 241);
    EXPECT_FALSE(TrendColumnHas(100, chartcolor::kText));
    EXPECT_TRUE(TrendColumnHas(241 + 100, chartcolor::kText));
}

TEST_F(TrendGraphicsTest, FewerDaysThanShownDrawTheStateWithoutMinutes) {
    TCommodity* first = market.Stock();
    FillMinutes(*first, 1, 241);
    Show(first);
    ASSERT_GT(CountColour(Img(), Rect(R::Trend), chartcolor::kText), 0);
    // The next security holds one day while three are asked: no part of the previous
    // security's picture stays, and the axes come from its limit prices.
    TCommodity* next = market.Stock("600036", "招商银行");
    FillMinutes(*next, 1, 241);
    Show(next, 3);
    EXPECT_EQ(CountColour(Img(), Rect(R::Trend), chartcolor::kText), 0);
    EXPECT_EQ(CountColour(Img(), Rect(R::Trend), chartcolor::kAverage), 0);
    EXPECT_EQ(CountColour(Img(), Rect(R::Vol), chartcolor::kUp), 0);
    EXPECT_FALSE(FindText(Img(), Rect(R::Price), Axis(), u"11.00"_s, chartcolor::kUp).isNull());
    EXPECT_FALSE(FindText(Img(), Rect(R::Title), ChartFont(TChartFace::Text, TChartSize::Pt10),
                          u"招商银行"_s, chartcolor::kText)
                     .isNull());
}

TEST_F(TrendGraphicsTest, BeforeTheFirstMinuteTheAxesSpanTheLimitsOrTheCappedDayRange) {
    const struct {
        const char* name;
        float advStop, decStop, high, low;
        const char* top;
    } cases[] = {
        {"limit prices", 11, 9, 10.5f, 9.8f, "11.00"},
        {"day range capped at +44 %", 0, 0, 15, 6, "14.40"},
        {"no range at all spans 10 %", 0, 0, 0, 0, "11.00"},
    };
    for (const auto& k : cases) {
        TCommodity* c = market.Stock();
        c->SetmsAdvStop(k.advStop);
        c->SetmsDecStop(k.decStop);
        c->SetmsHigh(k.high);
        c->SetmsLow(k.low);
        Show(c);
        const auto rows = LabelRows(R::Price);
        ASSERT_FALSE(rows.empty()) << k.name;
        QRect top = Rect(R::Price);
        top.setBottom(rows.front().second + 1);
        EXPECT_FALSE(
            FindText(Img(), top, Axis(), QString::fromLatin1(k.top), chartcolor::kUp).isNull())
            << k.name;
    }
}

TEST_F(TrendGraphicsTest, LimitAndOccupancyModesFallBackWithoutTheirPrices) {
    TCommodity* noLimit = market.Stock();
    noLimit->SetmsAdvStop(0);
    FillMinutes(*noLimit, 1, 241);
    TCommodity* flat = market.Stock();
    FillMinutes(*flat, 1, 241, [](int, int) { return 10.0f; });
    const struct {
        TCommodity* c;
        TZSGraphCoord mode;
    } cases[] = {{noLimit, TZSGraphCoord::cordLimit}, {flat, TZSGraphCoord::cordOcc}};
    for (const auto& k : cases) {
        Make();
        chart->SetCoordProperty(k.mode);
        Show(k.c);
        EXPECT_EQ(chart->State().scale.coord, TZSGraphCoord::cordPrice);
        // The price line runs through the area, not along an edge.
        const QRect trend = Rect(R::Trend);
        QRect inner = trend.adjusted(0, 4, 0, -4);
        EXPECT_GT(CountColour(Img(), inner, chartcolor::kText), 100);
    }
}

TEST_F(TrendGraphicsTest, OverlaySlotsWithoutMinutesAreSkipped) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 241);
    TCommodity* empty = market.Stock("600016", "民生银行");
    // Twice the main price level, up to 8 % above its close: beyond the main range.
    TCommodity* high = market.Stock("601398", "工商银行");
    high->SetmsLastClose(20);
    FillMinutes(*high, 1, 241, [](int, int m) { return 20.0f * (1 + 0.08f * m / 240); });
    owner.overlying = true;
    owner.overlays[0] = empty;
    owner.overlays[1] = high;
    Show(c);
    EXPECT_NEAR(chart->State().range.high, 10.8, 0.01);
    EXPECT_GT(CountColour(Img(), Rect(R::Trend), chartcolor::kOverlay[1]), 200);
    EXPECT_EQ(CountColour(Img(), Rect(R::Trend), chartcolor::kOverlay[0]), 0);
    // Both are named in the title, each in its slot's colour.
    const QFont title = ChartFont(TChartFace::Text, TChartSize::Pt10);
    EXPECT_FALSE(
        FindText(Img(), Rect(R::Title), title, u"①民生银行"_s, chartcolor::kOverlay[0]).isNull());
    EXPECT_FALSE(
        FindText(Img(), Rect(R::Title), title, u"②工商银行"_s, chartcolor::kOverlay[1]).isNull());
}

TEST_F(TrendGraphicsTest, EightDaysOfAWholeDayMarketFitTheirPoints) {
    TCommodity* c = market.AllDay();
    FillMinutes(*c, 8, 1441);
    Show(c, 8);
    ASSERT_EQ(chart->PointCount(), 8 * 1441);
    const float lastX = chart->State().pricePoints.back().x();
    EXPECT_NEAR(lastX, Rect(R::Trend).width() - 2, 0.5);
    EXPECT_TRUE(TrendColumnHas(8 * 1441 - 1, chartcolor::kText));
}

TEST_F(TrendGraphicsTest, NightSessionFutureShowsItsSessionsAndOpenInterest) {
    TCommodity* f = market.Future();
    FillMinutes(*f, 1, 556);
    Show(f);
    EXPECT_GT(CountColour(Img(), Rect(R::Vol), chartcolor::kAverage), 100);
    for (const QString& t : {u"05/06(一) 21:00"_s, u"02:30"_s, u"10:15"_s, u"15:00"_s})
        EXPECT_FALSE(FindText(Img(), Rect(R::Time), Time(), t, chartcolor::kCaption).isNull())
            << t.toStdString();
    const QFont label = ChartFont(TChartFace::Text, TChartSize::Pt11);
    EXPECT_FALSE(
        FindText(Img(), Rect(R::VolTitle), label, u"持仓量"_s, chartcolor::kAverage).isNull());
}

TEST_F(TrendGraphicsTest, CallAuctionTakesOneWidthForPointsAndPositions) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 241);
    // The security's auction runs 09:15-09:25 while the owner's setting says 09:15-09:30.
    c->miAuctionInterval = 10;
    c->mbAuctionFinished = true;
    c->AuctionAry.resize(11);
    for (int i = 0; i < 11; ++i) c->AuctionAry[static_cast<size_t>(i)].msPrice = 10.0f + i * 0.01f;
    owner.auction = true;
    owner.auctionFrag = {915, 930};
    Show(c);
    const TTrendState& st = chart->State();
    ASSERT_TRUE(st.auctionShown);
    EXPECT_EQ(st.auctionMins, 10);
    // The day's last minute ends just inside the area, and the first follows the band.
    EXPECT_NEAR(st.pricePoints.back().x(), Rect(R::Trend).width() - 2, 0.5);
    EXPECT_NEAR(st.pricePoints.front().x(), 1 + 11 * st.minWidth, 0.01);
    // The auction's dots lie in the band, left of the first trading minute.
    const QRect trend = Rect(R::Trend);
    const int bandRight = trend.left() + static_cast<int>(st.pricePoints.front().x()) - 2;
    EXPECT_GT(CountColour(
                  Img(), QRect(trend.left(), trend.top(), bandRight - trend.left(), trend.height()),
                  chartcolor::kText),
              11 * 9);
    // The cursor finds the first trading minute; left of it lies no minute.
    EXPECT_EQ(chart->mLocate(QPoint(X(0), trend.center().y())).minIndex, 0);
    EXPECT_EQ(chart->mLocate(QPoint(X(0) - static_cast<int>(3 * st.minWidth), trend.center().y()))
                  .minIndex,
              -1);

    // Two days never show the auction.
    Show(c, 2);
    EXPECT_FALSE(chart->State().auctionShown);
}

TEST_F(TrendGraphicsTest, DayCountIsLimitedToOneToEight) {
    Make();
    const int cases[][2] = {{0, 1}, {-3, 1}, {1, 1}, {8, 8}, {9, 8}, {100, 8}};
    for (const auto& c : cases) {
        chart->SetDaysCount(c[0]);
        EXPECT_EQ(chart->DaysCount(), c[1]) << c[0];
    }
}

TEST_F(TrendGraphicsTest, CursorKeysWalkAndWrapOverTheMinutesShown) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 2, 31);
    Show(c, 2);
    owner.showLines = true;
    const int first = 0, last = 241 + 30;
    const struct {
        int key;
        int want;
    } steps[] = {
        {Qt::Key_Left, last},    // no cursor yet: the last minute
        {Qt::Key_Right, first},  // past the last: the first
        {Qt::Key_Left, last},    // before the first: the last
        {Qt::Key_Left, last - 1},   {Qt::Key_Home, first},
        {Qt::Key_Right, first + 1}, {Qt::Key_End, last},
        {Qt::Key_Escape, -1},       {Qt::Key_Right, first},  // no cursor: the first
    };
    for (const auto& s : steps) {
        EXPECT_TRUE(chart->mCursorKey(s.key));
        EXPECT_EQ(chart->MinIndex(), s.want) << s.key;
    }
    EXPECT_FALSE(chart->mCursorKey(Qt::Key_A));

    // The keyboard cursor stands on the minute's price.
    chart->mCursorKey(Qt::Key_Home);
    const TTrendCursor k = chart->mKeyCursor();
    EXPECT_EQ(k.bottom, u"09:30"_s);
    EXPECT_EQ(k.left, PriceText(c->MinAry[0].msPrice, 2));
    EXPECT_EQ(k.pos.x(), X(0));
}

TEST_F(TrendGraphicsTest, CursorKeysDoNothingWithoutPricesOrMinutes) {
    TCommodity* noMinutes = market.Stock();
    TCommodity* unpriced = market.Stock();
    FillMinutes(*unpriced, 1, 31);
    unpriced->SetmsNew(0);
    unpriced->SetmsLastClose(0);
    for (TCommodity* c : {noMinutes, unpriced}) {
        Show(c);
        EXPECT_FALSE(chart->mCursorKey(Qt::Key_Left));
        EXPECT_FALSE(chart->mCursorKey(Qt::Key_Right));
        EXPECT_EQ(chart->MinIndex(), -1);
    }
}

TEST_F(TrendGraphicsTest, ReadOutFollowsTheCursorWhileItShows) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 31);
    Show(c);
    int changes = 0;
    QObject::connect(chart.get(), &TTrendGraphics::minIndexChanged, chart.get(),
                     [&changes](int) { ++changes; });
    owner.showLines = true;
    chart->SetMinIndex(5);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(
        FindText(Img(), Rect(R::VolTitle), Axis(), u"09:35"_s, chartcolor::kText).isNull());
    // Escape puts the latest minute back.
    chart->mCursorKey(Qt::Key_Escape);
    EXPECT_FALSE(
        FindText(Img(), Rect(R::VolTitle), Axis(), u"10:00"_s, chartcolor::kText).isNull());
}

TEST_F(TrendGraphicsTest, MousePositionGivesTheMinuteAndTheReadOuts) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 31);
    Show(c);
    const QRect trend = Rect(R::Trend);
    const int middle = trend.top() + trend.height() / 2;
    TTrendCursor cur = chart->mLocate(QPoint(X(10) + 1, middle));
    EXPECT_EQ(cur.minIndex, 10);
    EXPECT_EQ(cur.pos.x(), X(10));
    EXPECT_EQ(cur.bottom, u"09:40"_s);
    EXPECT_EQ(cur.left, u"10.00"_s);
    EXPECT_EQ(cur.right, u"0.00%"_s);
    EXPECT_EQ(chart->MinIndex(), 10);
    // Past the last minute: the last one; left of the first: the first.
    EXPECT_EQ(chart->mLocate(QPoint(X(200), middle)).minIndex, 30);
    EXPECT_EQ(chart->mLocate(QPoint(trend.left(), middle)).minIndex, 0);
    // Over the volume area the left read-out is the volume there; the right is empty.
    const QRect vol = Rect(R::Vol);
    cur = chart->mLocate(QPoint(X(3), vol.bottom()));
    EXPECT_EQ(cur.left, u"0.00"_s);
    EXPECT_TRUE(cur.right.isEmpty());
    // Elsewhere neither.
    cur = chart->mLocate(QPoint(X(3), Rect(R::Time).center().y()));
    EXPECT_TRUE(cur.left.isEmpty() && cur.right.isEmpty());
}

TEST_F(TrendGraphicsTest, HitTestsFindTheLinesAndBars) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 31);
    Show(c);
    const QRect trend = Rect(R::Trend);
    const TTrendState& st = chart->State();
    const QPoint onPrice = trend.topLeft() + st.pricePoints[10].toPoint();
    const QPoint onAvg = trend.topLeft() + st.avgPoints[10].toPoint();
    EXPECT_TRUE(chart->InPriceLine(onPrice));
    EXPECT_FALSE(chart->InPriceLine(onPrice + QPoint(0, 40)));
    EXPECT_TRUE(chart->InAvgPriceLine(onAvg));
    EXPECT_FALSE(chart->InAvgPriceLine(onAvg - QPoint(0, 40)));
    // Past the last minute there is no line.
    EXPECT_FALSE(chart->InPriceLine(QPoint(X(100), onPrice.y())));
    const QRect vol = Rect(R::Vol);
    EXPECT_TRUE(chart->InVolume(QPoint(X(10), vol.center().y())));
    EXPECT_FALSE(chart->InVolume(QPoint(X(100), vol.center().y())));
    EXPECT_FALSE(chart->InVolume(QPoint(X(10), trend.center().y())));
}

TEST_F(TrendGraphicsTest, QuoteRedrawShowsTheNewMinuteAndKeepsTheTimeAxis) {
    TCommodity* c = market.Stock();
    FillMinutes(*c, 1, 31);
    Show(c);
    const QImage timeBefore = Img().copy(Rect(R::Time));
    // The live merge appends 10:01.
    TMinInfo& next = c->MinAry[31];
    next.msPrice = 10.25f;
    next.mcNewVol = 3000;
    c->miMinNum = 32;
    chart->mRefreshQuote();
    EXPECT_TRUE(TrendColumnHas(31, chartcolor::kText));
    EXPECT_FALSE(
        FindText(Img(), Rect(R::VolTitle), Axis(), u"10:01"_s, chartcolor::kText).isNull());
    EXPECT_EQ(Img().copy(Rect(R::Time)), timeBefore);
}

}  // namespace
