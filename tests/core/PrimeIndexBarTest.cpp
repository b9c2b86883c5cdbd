/*
 * Tests the headline index bar. FormatPrimeIndex turns a last price, previous close and amount
 * into display texts and a colour. PrimeIndexCells builds the first three headline cells from a
 * started service's quotes.
 */
#include <gtest/gtest.h>

#include "DataServiceFixture.h"
#include "QuoteTestUtil.h"
#include "core/PrimeIndexBar.h"

namespace {

// Worked rows: 3050.126 against 3000 gives a change of 50.126, shown as 50.13, and 1.67%; an
// amount of 3.456e11 shows in units of 1e8 as 3456.0亿. A zero close gives no percentage.
TEST(PrimeIndexBarTest, FiguresAndColours) {
    struct Case {
        double last, close, amount;
        const char *price, *change, *percent, *amount_text;
        TRgb color;
    } cases[] = {
        {3050.126, 3000, 3.456e11, "3050.13", "50.13", "1.67%", "3456.0亿", kPrimeUpColor},
        {2990, 3000, 0, "2990.00", "-10.00", "-0.33%", "0.0亿", kPrimeDownColor},
        // Within a millionth of the close counts as unchanged, and shows no minus sign.
        {3000.0000004, 3000, 5e7, "3000.00", "0.00", "0.00%", "0.5亿", kPrimeFlatColor},
        {2999.9999996, 3000, 4e7, "3000.00", "0.00", "0.00%", "0.4亿", kPrimeFlatColor},
        {12.5, 0, 1e8, "12.50", "12.50", "-", "1.0亿", kPrimeUpColor},  // no previous close
    };
    for (const Case& k : cases) {
        // Label and code are fixed, so only the figures decide the texts and the colour.
        const TPrimeIndexCell cell = FormatPrimeIndex("沪", "SH000001", k.last, k.close, k.amount);
        EXPECT_EQ(cell.price, k.price);
        EXPECT_EQ(cell.change, k.change) << k.last;
        EXPECT_EQ(cell.percent, k.percent) << k.last;
        EXPECT_EQ(cell.amount, k.amount_text) << k.last;
        EXPECT_EQ(cell.color, k.color) << k.last;
    }
}

class PrimeIndexBarServiceTest : public DataServiceFixture {};

TEST_F(PrimeIndexBarServiceTest, FirstThreeHeadlineIndexes) {
    StartAll();
    // The request is made first; Deliver then hands the service the list answer for it.
    ds_->mAskPrimeIndex();
    // SH000001 and SZ399001 are quoted; SZ399006 is not in this market.
    Deliver(msg::kDynaList, 0x03000000,
            ListBody(4, {{0, QuoteItem(3030, 100, 300'000'000'000)}, {1, QuoteItem(8900)}}));
    // 3030 against a 3000 close gives +1.00%, and 3e11 shows as 3000.0亿. The second index's 8900
    // is 100 below its close, so it shows the down colour.
    const std::vector<TPrimeIndexCell> cells = PrimeIndexCells(*ds_);
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].label, "沪");
    EXPECT_EQ(cells[0].price, "3030.00");
    EXPECT_EQ(cells[0].percent, "1.00%");
    EXPECT_EQ(cells[0].amount, "3000.0亿");
    EXPECT_EQ(cells[0].color, kPrimeUpColor);
    EXPECT_EQ(cells[1].label, "深");
    EXPECT_EQ(cells[1].change, "-100.00");
    EXPECT_EQ(cells[1].color, kPrimeDownColor);
    EXPECT_EQ(cells[2].label, "创");
    // An index with no quote still gets a cell, with -- and the flat colour.
    EXPECT_FALSE(cells[2].hasQuote);
    EXPECT_EQ(cells[2].price, "--");
    EXPECT_EQ(cells[2].color, kPrimeFlatColor);
}

}  // namespace
