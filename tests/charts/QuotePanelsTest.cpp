// The quote panels' contents for crafted securities: the detail grid's cells of a trading and
// of a halted stock, the order book over the exchange's depth (one level, five, none), the
// tick rows that fit, and the index panel's member shares with no members counted.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "charts/ZtoDynGraphics.h"
#include "charts/ZtoIndexDynGraphics.h"
#include "charts/ZtoMMPGraphics.h"
#include "charts/ZtoTickGraphics.h"
#include "core/Commodity.h"

namespace {

using namespace Qt::StringLiterals;

struct QuotePanelTest : ::testing::Test {
    TExcInfo exc;
    TCommodity c;
    void SetUp() override {
        exc.mwMarketAttr = 0x1;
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

TEST_F(QuotePanelTest, DetailGridOfATradingStock) {
    Trade();
    const struct {
        const char16_t* label;
        const char* text;
    } cases[] = {
        {u"现价", "10.20"},      {u"涨跌", "0.20"},     {u"涨幅", "2.00%"},
        {u"今开", "10.10"},      {u"最高", "10.50"},    {u"最低", "9.80"},
        {u"振幅", "7.00%"},      {u"量比", "1.50"},     {u"总手", "12.35万"},
        {u"外盘", "6.35万"},     {u"内盘", "6.00万"},   {u"总额", "12.58亿"},
        {u"换手", "24.69%"},     {u"涨停", "11.00"},    {u"跌停", "9.00"},
        {u"股本", "1.00亿"},     {u"昨收", "10.00"},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(Cell(k.label), QString::fromUtf8(k.text)) << QString::fromUtf16(k.label).toStdString();
    }
    EXPECT_EQ(DynCellOf(c, u"现价"_s).color, chartcolor::kUp);
    EXPECT_EQ(DynCellOf(c, u"外盘"_s).color, chartcolor::kUp);
    EXPECT_EQ(DynCellOf(c, u"内盘"_s).color, chartcolor::kDown);
}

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

    exc.mbyDynaBSNum = 1;
    book = MMPBookOf(c);
    ASSERT_EQ(book.rows.size(), 2u);
    EXPECT_EQ(book.rows[0].label, u"卖一"_s);
    EXPECT_EQ(book.rows[1].label, u"买一"_s);

    // No published depth: the header alone, and painting divides by nothing.
    exc.mbyDynaBSNum = 0;
    EXPECT_TRUE(MMPBookOf(c).rows.empty());
    QImage img(200, 100, QImage::Format_RGB32);
    QPainter p(&img);
    TZtoMMPGraphic g;
    g.SetRect(img.rect());
    g.SetGraphics(&p);
    g.SetCommodity(&c);
    g.Draw();
}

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
