#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/FieldFormat.h"

namespace {

// Fixed figures read as printf's "%.*f" does, halves rounded on the exact binary value, and
// a negative figure that shows as zero loses its sign; a buffer too small keeps what fits.
TEST(FieldFormatTest, FixedTextMatchesPrintf) {
    const double values[] = {
        0,           -0.0,  2.675,      0.125, -0.004,    -0.005,
        1.005,       9.995, 123456.785, 1e15,  -1e-300,   99.999999,
        -17.5,       0.5,   1.5,        2.5,   1234.5678, std::numeric_limits<double>::infinity(),
        std::nan("")};
    for (const double v : values) {
        for (int decimals = 0; decimals <= 4; ++decimals) {
            char expected[512];
            std::snprintf(expected, sizeof expected, "%.*f", decimals, v);
            std::string want = expected;
            if (want[0] == '-' && want.find_first_not_of("-0.") == std::string::npos) {
                want.erase(0, 1);
            }
            EXPECT_EQ(FixedText(v, decimals), want) << v << " " << decimals;
        }
    }
    char small[6];
    EXPECT_EQ(FormatFixed(small, sizeof small, 123456.75, 2), 5u);
    EXPECT_STREQ(small, "12345");
}

}  // namespace
