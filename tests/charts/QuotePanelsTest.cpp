// The quote panels' contents for crafted securities: the detail grid's cells of a trading and
// of a halted stock, the order book over the exchange's depth (one level, five, none), the
// tick rows that fit, and the index panel's member shares with no members counted.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "charts/InterStatisticsFrm.h"
#include "charts/ZtoCQInfoGraphics.h"
#include "charts/ZtoDynGraphics.h"
#include "charts/ZtoFunInOutGraphics.h"
#include "charts/ZtoFunStraddleGraphics.h"
#include "charts/ZtoIndexDynGraphics.h"
#include "charts/ZtoMMPGraphics.h"
#include "charts/ZtoStkASInfoGraphics.h"
#include "charts/ZtoTickGraphics.h"
#include "core/Commodity.h"

namespace {

using namespace Qt::StringLiterals;

struct QuotePanelTest : ::testing::Test {
    TExcInfo exc;
    TCommodity c;
    void SetUp() override {
        exc.mwMarketAttr = 0x1;
        // Five levels of depth, which OrderBookFollowsTheExchangesDepth lowers to 1 and then 0.
        exc.mbyDynaBSNum = 5;
        c.mExcInfo = &exc;
        c.SetmstrCode("600000");
        c.SetmeCommType(ctSTOCK);
        c.SetmbyPrec(2);
        c.SetmwVolUnit(100);
        c.SetmsLastClose(10.00f);
        c.SetmsAdvStop(11.00f);
        c.SetmsDecStop(9.00f);
        c.Setmi64TotalIssued(1000000);
        c.Setmi64FloatIssued(500000);
    }
    // Buys run 10.19, 10.18, … with volumes 100+i, and sells run 10.20, 10.21, … with volumes
    // 200+i.
    void Trade() {
        c.SetmsOpen(10.10f);
        c.SetmsHigh(10.50f);
        c.SetmsLow(9.80f);
        c.SetmsNew(10.20f);
        c.Setmi64Volume(123456);
        c.Setmi64Amount(1258000000);
        c.Setmi64InnerVol(60000);
        c.SetmsVolRate(1.5f);
        c.SetmsBuySellRate(-12.5f);
        for (int i = 0; i < 5; ++i) {
            c.mSetBuyPrice(i, 10.19f - 0.01f * i);
            c.mSetBuyVol(i, 100 + i);
            c.mSetSellPrice(i, 10.20f + 0.01f * i);
            c.mSetSellVol(i, 200 + i);
        }
    }
    QString Cell(const char16_t* label) { return DynCellOf(c, QString::fromUtf16(label)).text; }
};

// Worked values: change 10.20 − 10.00 = 0.20, which is 2.00 %. Swing is (10.50 − 9.80) / 10.00 =
// 7.00 %. Outer volume is 123,456 − 60,000 = 63,456, shown as 6.35万. Turnover is 123,456 over the
// float of 500,000, giving 24.69 %.
TEST_F(QuotePanelTest, DetailGridOfATradingStock) {
    Trade();
    const struct {
        const char16_t* label;
        const char* text;
    } cases[] = {
        {u"现价", "10.20"},   {u"涨跌", "0.20"},   {u"涨幅", "2.00%"},  {u"今开", "10.10"},
        {u"最高", "10.50"},   {u"最低", "9.80"},   {u"振幅", "7.00%"},  {u"量比", "1.50"},
        {u"总手", "12.35万"}, {u"外盘", "6.35万"}, {u"内盘", "6.00万"}, {u"总额", "12.58亿"},
        {u"换手", "24.69%"},  {u"涨停", "11.00"},  {u"跌停", "9.00"},   {u"股本", "1.00亿"},
        {u"昨收", "10.00"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Cell(k.label), QString::fromUtf8(k.text))
            << QString::fromUtf16(k.label).toStdString();
    }
    // The price above the last close and the outer volume take the up colour; the inner volume
    // takes the down colour.
    EXPECT_EQ(DynCellOf(c, u"现价"_s).color, chartcolor::kUp);
    EXPECT_EQ(DynCellOf(c, u"外盘"_s).color, chartcolor::kUp);
    EXPECT_EQ(DynCellOf(c, u"内盘"_s).color, chartcolor::kDown);
}

// The fixture never calls Trade, so every cell of all four stock columns, the ratio and the
// difference show "--".
TEST_F(QuotePanelTest, HaltedStockShowsDashesEverywhere) {
    // No trade today: last price 0 with a previous close.
    const TDynLayout& l = DynLayoutOf(dmtStock);
    for (const auto* column : {&l.left, &l.right, &l.left2, &l.right2}) {
        for (const QString& label : *column) {
            EXPECT_EQ(DynCellOf(c, label).text, u"--"_s) << label.toStdString();
        }
    }
    const TMMPBook book = MMPBookOf(c);
    EXPECT_EQ(book.ratio.text, u"--"_s);
    EXPECT_EQ(book.diff.text, u"--"_s);
}

// With depth 5 the book has ten rows, from sell five down to sell one and then buy one to buy
// five. Sell one sits at index 4 and buy one at index 5. The -12.5 buy/sell rate prints as
// -12.50%.
TEST_F(QuotePanelTest, OrderBookFollowsTheExchangesDepth) {
    Trade();
    TMMPBook book = MMPBookOf(c);
    ASSERT_EQ(book.rows.size(), 10u);
    EXPECT_EQ(book.rows.front().label, u"卖五"_s);
    EXPECT_EQ(book.rows[4].label, u"卖一"_s);
    EXPECT_EQ(book.rows[4].price, u"10.20"_s);
    EXPECT_EQ(book.rows[5].label, u"买一"_s);
    EXPECT_EQ(book.rows[5].volume, u"100"_s);
    EXPECT_EQ(book.ratio.text, u"-12.50%"_s);
    EXPECT_EQ(book.diff.text, QString::number(c.mnBuySellDiff()));

    // Depth 1 leaves only sell one and buy one.
    exc.mbyDynaBSNum = 1;
    book = MMPBookOf(c);
    ASSERT_EQ(book.rows.size(), 2u);
    EXPECT_EQ(book.rows[0].label, u"卖一"_s);
    EXPECT_EQ(book.rows[1].label, u"买一"_s);

    // No published depth: the header alone, and painting divides by nothing.
    exc.mbyDynaBSNum = 0;
    // This part passes if drawing finishes; nothing on the image is checked.
    EXPECT_TRUE(MMPBookOf(c).rows.empty());
    QImage img(200, 100, QImage::Format_RGB32);
    QPainter p(&img);
    TZtoMMPGraphic g;
    g.SetRect(img.rect());
    g.SetGraphics(&p);
    g.SetCommodity(&c);
    g.Draw();
}

// Buy one's +30 takes the up colour and sell one's −7 the down colour; buy two, with no change,
// gets empty text.
TEST_F(QuotePanelTest, LevelVolumeChangesCarryTheirSign) {
    Trade();
    c.mnBuyVolDiff[0] = 30;
    c.mnSellVolDiff[0] = -7;
    const TMMPBook book = MMPBookOf(c);
    EXPECT_EQ(book.rows[5].change, u"+30"_s);
    EXPECT_EQ(book.rows[5].changeColor, chartcolor::kUp);
    EXPECT_EQ(book.rows[4].change, u"-7"_s);
    EXPECT_EQ(book.rows[4].changeColor, chartcolor::kDown);
    EXPECT_TRUE(book.rows[6].change.isEmpty());
}

// The boundary between 10 and 11 rows lies between heights 209 and 211. A count of 3 caps the rows
// at 3, and a height of 0 gives none. Trade tags outside 1..8 print a single space. Tick times
// without seconds print a leading space and hours:minutes.
TEST(QuotePanels, TickRowsAndTradeNatures) {
    EXPECT_EQ(TZtoTickGraphic::RowsFor(200, 3), 3);
    EXPECT_EQ(TZtoTickGraphic::RowsFor(209, 100), 10);
    EXPECT_EQ(TZtoTickGraphic::RowsFor(211, 100), 11);
    EXPECT_EQ(TZtoTickGraphic::RowsFor(0, 5), 0);
    EXPECT_EQ(TradeTagText(1), u"多开"_s);
    EXPECT_EQ(TradeTagText(8), u"空换"_s);
    EXPECT_EQ(TradeTagText(9), u" "_s);
    EXPECT_EQ(TradeTagText(-1), u" "_s);
    EXPECT_EQ(TickTimeText(46000.0 + (9 * 3600 + 31 * 60 + 5) / 86400.0, false), u" 09:31"_s);
    EXPECT_EQ(TickTimeText(46000.0 + (9 * 3600 + 31 * 60 + 5) / 86400.0, true), u"09:31:05"_s);
}

// Passing true gives 16 rows and false gives 14. The change 30 / 3,000 prints as 1.00 %. With no
// members counted the share reads 0.00 %; after 3 up, 1 flat and 4 down, out of 8, it reads 37.50,
// 12.50 and 50.00 %.
TEST(QuotePanels, IndexPanelSharesWithoutMembersDoNotDivideByZero) {
    TCommodity idx;
    idx.SetmstrCode("000001");
    idx.SetmeCommType(ctINDEX);
    idx.SetmbyPrec(2);
    idx.SetmsLastClose(3000);
    idx.SetmsNew(3030);
    std::vector<TPanelCell> rows = IndexDynRows(idx, true);
    ASSERT_EQ(rows.size(), 16u);
    EXPECT_EQ(rows[0].label, u" 最新指数"_s);
    EXPECT_EQ(rows[0].text, u"3030.00"_s);
    EXPECT_EQ(rows[2].text, u"1.00%"_s);
    EXPECT_EQ(rows[9].text, u"0  0.00%"_s);
    idx.mSetUp(0, 3);
    idx.mSetPlane(0, 1);
    idx.mSetDown(0, 4);
    rows = IndexDynRows(idx, false);
    ASSERT_EQ(rows.size(), 14u);
    EXPECT_EQ(rows[9].text, u"3  37.50%"_s);
    EXPECT_EQ(rows[10].text, u"1  12.50%"_s);
    EXPECT_EQ(rows[11].text, u"4  50.00%"_s);
}

}  // namespace

namespace {

// Ratios are cumulative from the largest order class, in tenths of a percent, so 600 means 60 %.
std::unique_ptr<TSTKDayStat> Stat(int64_t amount, std::array<uint16_t, 3> buy,
                                  std::array<uint16_t, 3> sell) {
    auto s = std::make_unique<TSTKDayStat>();
    s->mi64TotalAmt = amount;
    for (int i = 0; i < 3; ++i) {
        s->mBuyOrderRatios[i] = buy[static_cast<size_t>(i)];
        s->mSellOrderRatios[i] = sell[static_cast<size_t>(i)];
    }
    return s;
}

// Amount 100,000,000 is 10,000 units. Super large is 10 − 5 = 5 %, giving 500. Large is (40 − 10)
// − (30 − 5) = 5 %, giving 500. Medium is 20 − 20 = 0. Small is (100 − 60) − (100 − 50) = −10 %,
// giving −1,000.
TEST_F(QuotePanelTest, FundFlowFromCumulativeOrderRatios) {
    // Today 100 million: buys 60/40/10 %, sells 50/30/5 % (cumulative from the largest).
    c.mSetDayStat(0, Stat(100000000, {600, 400, 100}, {500, 300, 50}));
    TFunFlow f = FunFlowOf(c, 0);
    ASSERT_TRUE(f.valid);
    EXPECT_DOUBLE_EQ(f.mainIn, 4000);  // 40 % of 10000 (10000 yuan units)
    EXPECT_DOUBLE_EQ(f.mainOut, 3000);
    EXPECT_DOUBLE_EQ(f.net, 1000);
    EXPECT_DOUBLE_EQ(f.superLarge, 500);
    EXPECT_DOUBLE_EQ(f.large, 500);
    EXPECT_DOUBLE_EQ(f.medium, 0);
    EXPECT_DOUBLE_EQ(f.small, -1000);
    const TFunShares s = FunSharesOf(c, 0);
    EXPECT_EQ(s.buy, (std::array<int, 4>{10, 30, 20, 40}));
    EXPECT_EQ(s.sell, (std::array<int, 4>{5, 25, 20, 50}));

    // "30日" adds the span of the 29 days before today, entry 3.
    ASSERT_EQ(DayStatEntryOf(u"30日"_s), 3);
    EXPECT_EQ(DayStatEntryOf(u"当日"_s), 0);
    // Entry 3 adds 100 % of 30,000 to the main inflow, but its equal buys and sells leave the net
    // at 1,000.
    c.mSetDayStat(3, Stat(300000000, {1000, 1000, 1000}, {1000, 1000, 1000}));
    f = FunFlowOf(c, DayStatEntryOf(u"30日"_s));
    EXPECT_DOUBLE_EQ(f.mainIn, 4000 + 30000);
    EXPECT_DOUBLE_EQ(f.net, 1000);
    EXPECT_DOUBLE_EQ(FunFlowOf(c, 2).mainIn, 4000);  // entry 2 not held

    // All shares 1000/1000: every net flow is zero.
    c.mSetDayStat(0, Stat(100000000, {1000, 1000, 1000}, {1000, 1000, 1000}));
    // Every class takes 100 % on both sides, so each difference cancels.
    f = FunFlowOf(c, 0);
    EXPECT_EQ(f.superLarge, 0);
    EXPECT_EQ(f.large, 0);
    EXPECT_EQ(f.medium, 0);
    EXPECT_EQ(f.small, 0);
}

// With no statistics, or with zero turnover, the flow is invalid. Drawing both panels must then
// leave the pie area black.
TEST_F(QuotePanelTest, FundPanelsWithoutStatisticsDrawEmpty) {
    EXPECT_FALSE(FunFlowOf(c, 3).valid);
    EXPECT_EQ(FunSharesOf(c, 0).buy, (std::array<int, 4>{}));
    c.mSetDayStat(0, Stat(0, {600, 400, 100}, {500, 300, 50}));  // no turnover
    EXPECT_FALSE(FunFlowOf(c, 0).valid);
    QImage img(420, 150, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    TZtoFunInOutGraphic in;
    in.SetRect(QRect(0, 0, 420, 75));
    in.SetGraphics(&p);
    in.SetCommodity(&c);
    in.Draw();
    TZtoFunStraddleGraphic pie;
    pie.SetRect(QRect(0, 0, 420, 150));
    pie.SetGraphics(&p);
    pie.SetCommodity(&c);
    pie.Draw();
    p.end();
    // No slice: the pie's area stays black.
    EXPECT_EQ(img.pixelColor(TZtoFunStraddleGraphic::kLegendWidth + 85, 75), QColor(Qt::black));
}

// Per-share values print per ten shares: a give of 0.3 prints as 送3股 and a profit of 0.125 as
// 红利1.25元. Allotment and its price go before the dividend, and each item ends with a space.
TEST(QuotePanels, RightsNoteLines) {
    TPower p;
    p.mDate = 46366;  // 2026-12-10
    p.msGive = 0.3f;
    p.msProfit = 0.125f;
    EXPECT_EQ(CQDateLine(p), u"除权日期: 2026-12-10"_s);
    EXPECT_EQ(CQItemsLine(p), u"每十股: 送3股 红利1.25元 "_s);
    p.msPei = 0.15f;
    p.msPeiPrice = 8.5f;
    EXPECT_EQ(CQItemsLine(p), u"每十股: 送3股 配1.5股 配股价8.5元 红利1.25元 "_s);
}

TEST_F(QuotePanelTest, KLineInfoBoxOfABarAndOfNone) {
    TKLineInfo bar;
    bar.mTime = 46366;
    bar.msOpen = 10.1f;
    bar.msHigh = 10.6f;
    bar.msLow = 9.9f;
    bar.msClose = 9.8f;
    bar.mi64Volume = 25000;
    bar.mi64Amount = 25000000;
    const std::vector<TPanelCell> rows = KLineInfoRows(c, &bar, 10.0f, dmtStock, false);
    ASSERT_EQ(rows.size(), 11u);
    const char* expect[11] = {"2026-12-10", "10.10",  "10.60",     "9.90",  "9.80", "-0.20",
                              "-2.00%",     "2.50万", "2500.00万", "7.00%", "5.00%"};
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].text, QString::fromUtf8(expect[i])) << rows[i].label.toStdString();
    }
    EXPECT_EQ(rows[4].color, chartcolor::kDown);
    for (const TPanelCell& cell : KLineInfoRows(c, nullptr, 10.0f, dmtStock, false)) {
        if (cell.label != u"时间"_s) {
            EXPECT_EQ(cell.text, u"--"_s) << cell.label.toStdString();
        }
    }
    EXPECT_EQ(KLineInfoRows(c, nullptr, 0, dmtFurtrue, true)[0].text, u"--:--"_s);

    TZtoStkASInfoGraphic2 tip;
    tip.SetCommodity(&c);
    tip.mKLine = &bar;
    tip.msYesClose = 10.0f;
    EXPECT_EQ(tip.Lines().front(), u"时间：2026-12-10"_s);
    TZtoStkASInfoGraphicMA ma;
    ma.SetCommodity(&c);
    ma.mKLine = &bar;
    const std::vector<float> ma5 = {10.0f, 10.25f};
    ma.maIndicator[0] = {u"MA5"_s, &ma5};
    ma.miBar = 1;
    EXPECT_EQ(ma.Lines(), (QStringList{u"2026-12-10"_s, u"MA5：10.25"_s}));
    ma.miBar = 5;
    EXPECT_EQ(ma.Lines().last(), u"MA5：--"_s);
}

}  // namespace

namespace {

// Consecutive day serials from 46300, each bar with volume 1,000 and amount 100,000.
std::vector<TKLineInfo> Bars(std::initializer_list<std::array<float, 4>> ohlc) {
    std::vector<TKLineInfo> out;
    TDateTime day = 46300;
    for (const auto& b : ohlc) {
        TKLineInfo k;
        k.mTime = day++;
        k.msOpen = b[0];
        k.msHigh = b[1];
        k.msLow = b[2];
        k.msClose = b[3];
        k.mi64Volume = 1000;
        k.mi64Amount = 100000;
        out.push_back(k);
    }
    return out;
}

// For bars 1 to 3 the start is bar 0's close, 10.5. The change is 12.6 − 10.5 = 2.1, or 20 %. The
// swing is 3 against 10, or 30. Turnover is 3,000 / 10,000 = 30 %. A float of 0 gives turnover 0.
TEST(InterStatistics, ValuesOverARange) {
    const auto bars = Bars({{10, 11, 9, 10.5f},
                            {10.5f, 12, 10, 11},
                            {11, 11.5f, 10.2f, 11.2f},
                            {11.2f, 13, 11, 12.6f}});
    // From the second bar: the first bar's close is the start price.
    TInterStatValues v = InterStatValues(bars, 1, 3, 10000);
    EXPECT_FLOAT_EQ(v.start, 10.5f);
    EXPECT_FLOAT_EQ(v.end, 12.6f);
    EXPECT_FLOAT_EQ(v.high, 13);
    EXPECT_FLOAT_EQ(v.low, 10);
    EXPECT_FLOAT_EQ(v.avg, (11 + 11.2f + 12.6f) / 3);
    EXPECT_FLOAT_EQ(v.upDown, 2.1f);
    EXPECT_NEAR(v.upDownRatio, 20, 1e-4);
    EXPECT_FLOAT_EQ(v.swing, 30);
    EXPECT_EQ(v.volume, 3000);
    EXPECT_EQ(v.amount, 300000);
    EXPECT_FLOAT_EQ(v.turnover, 30);
    // From the very first bar: its open.
    v = InterStatValues(bars, 0, 1, 0);
    EXPECT_FLOAT_EQ(v.start, 10);
    EXPECT_EQ(v.turnover, 0);
    // An empty or reversed range gives nothing.
    EXPECT_EQ(InterStatValues(bars, 3, 2, 0).volume, 0);
    EXPECT_EQ(InterStatValues({}, 0, 0, 0).volume, 0);

    // The ratio is taken by date serial; it fails when the end comes before the start or the start
    // date has no bar.
    float ratio = 0;
    ASSERT_TRUE(InterCompareRatio(bars, 46301, 46303, &ratio));
    EXPECT_NEAR(ratio, 20, 1e-4);                                 // 12.6 against the open 10.5
    EXPECT_FALSE(InterCompareRatio(bars, 46303, 46301, &ratio));  // the end before the start
    EXPECT_FALSE(InterCompareRatio(bars, 46299, 46303, &ratio));
}

// Volume tops out at 亿, while amount goes on to 万亿; values below 10,000 print plain.
TEST(InterStatistics, VolumeAndAmountTexts) {
    const struct {
        int64_t v;
        const char* volume;
        const char* amount;
    } cases[] = {
        {999, "999", "999"},
        {5000000, "500.00万", "500.00万"},
        {20000000, "0.20亿", "0.20亿"},
        {200000000000LL, "2000.00亿", "0.20万亿"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(InterVolumeText(k.v), QString::fromUtf8(k.volume));
        EXPECT_EQ(InterAmountText(k.v), QString::fromUtf8(k.amount));
    }
}

}  // namespace
