/*
 * Checks how FormatPrimeIndex turns an index's last value, previous close and amount into texts
 * and a direction, with two decimals and amounts in units of 1e8.
 */
#include <gtest/gtest.h>

#include "shell/IndexBar.h"

namespace {

TEST(IndexBarTest, FormatsValueChangePercentAndAmount) {
    const struct {
        double last, close, amount;
        const char *price, *change, *percent, *amountText;
        int direction;
    } cases[] = {
        {3050.5, 3000, 1.234e11, "3050.50", "50.50", "1.68%", "1234.0亿", 1},
        {2990, 3000, 5e7, "2990.00", "-10.00", "-0.33%", "0.5亿", -1},
        {3000.0000005, 3000, 0, "3000.00", "0.00", "0.00%", "0.0亿", 0},
        {12.5, 0, 0, "12.50", "12.50", "-", "0.0亿", 1},  // no previous close: no percentage
    };
    // The third case lies just above the close yet expects direction 0, so a difference too small
    // to show counts as no change.
    for (const auto& c : cases) {
        const TPrimeIndexTexts t = FormatPrimeIndex(c.last, c.close, c.amount);
        EXPECT_EQ(t.price.toStdString(), c.price);
        EXPECT_EQ(t.change.toStdString(), c.change);
        EXPECT_EQ(t.percent.toStdString(), c.percent);
        EXPECT_EQ(t.amount.toStdString(), c.amountText);
        EXPECT_EQ(t.direction, c.direction) << c.last;
    }
}

}  // namespace
