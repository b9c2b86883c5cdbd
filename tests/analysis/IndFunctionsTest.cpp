/*
 * Tests the float window functions and the signal helper by running each over short hand-made
 * inputs or long random walks and comparing against worked values or a two-pass double
 * computation. Each case fills an output buffer and goes through ExpectSeries, so one tolerance
 * rule applies throughout. One group of tests checks warm-up bars and validity flags. Another
 * checks exact zeros and exact flat averages after the window has held moving prices. A last group
 * checks that STD stays finite, non-negative and accurate over twenty thousand index-sized bars.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "IndFixture.h"
#include "analysis/IndFunctions.h"

namespace {

using Vec = std::vector<float>;

// Sizes are compared with ASSERT first so the loop never indexes past the shorter vector. The
// tolerance is 1e-5 absolute for expected values below 1 and relative above, e.g. an expected
// 3456.78 allows about 0.035.
void ExpectSeries(const Vec& got, const std::vector<double>& want, const std::string& label) {
    ASSERT_EQ(got.size(), want.size()) << label;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-5 * std::max(1.0, std::fabs(want[i])))
            << label << " bar " << i;
    }
}

// One table row: a label, a lambda that binds the window parameters so every function fits the
// same (input, length, output) call, the input series and the expected output.
struct TWindowCase {
    const char* name;
    std::function<void(const float*, int, float*)> fn;
    Vec x;
    std::vector<double> want;
};

// Hand-worked values of every window function, warm-up included.
TEST(IndFunctionsTest, WindowFunctionsByHand) {
    // Worked values: SMA 3,1 at bar 1 is (1*20 + 2*10)/3 = 40/3, seeded with the first value. EMA
    // 3 weights the new value by 2/4, so 10, then 10 + (20-10)/2 = 15, then 15 + (30-15)/2 = 22.5.
    // COUNT 2 at bar 4 sees {0, 0} and gives 0.
    const TWindowCase cases[] = {
        {"MA 3",
         [](const float* x, int n, float* o) { mFnMA(x, n, 3, o); },
         {1, 2, 3, 4, 5},
         {1, 1.5, 2, 3, 4}},
        {"MA longer than the series",
         [](const float* x, int n, float* o) { mFnMA(x, n, 10, o); },
         {1, 2, 3},
         {1, 1.5, 2}},
        {"SMA 3,1",
         [](const float* x, int n, float* o) { mFnSMA(x, n, 3, 1, o); },
         {10, 20, 30},
         {10, 40.0 / 3, (30 + 2 * 40.0 / 3) / 3}},
        {"EMA 3",
         [](const float* x, int n, float* o) { mFnEMA(x, n, 3, o); },
         {10, 20, 30},
         {10, 15, 22.5}},
        {"SUM 2",
         [](const float* x, int n, float* o) { mFnSUM(x, n, 2, o); },
         {1, 2, 3, 4},
         {1, 3, 5, 7}},
        {"SUM from the first bar",
         [](const float* x, int n, float* o) { mFnSUM(x, n, 0, o); },
         {1, 2, 3, 4},
         {1, 3, 6, 10}},
        {"COUNT 2",
         [](const float* x, int n, float* o) { mFnCOUNT(x, n, 2, o); },
         {1, 0, 2, 0, 0},
         {1, 1, 1, 1, 0}},
        {"REF 2",
         [](const float* x, int n, float* o) { mFnREF(x, n, 2, o); },
         {1, 2, 3, 4},
         {1, 1, 1, 2}},
        {"REF past the series",
         [](const float* x, int n, float* o) { mFnREF(x, n, 9, o); },
         {7, 8},
         {7, 7}},
        // The extreme leaves the window at bars 6 and 7 and is found again by a rescan.
        {"LLV 3",
         [](const float* x, int n, float* o) { mFnLLV(x, n, 3, o); },
         {5, 3, 4, 3, 6, 7, 8, 2},
         {5, 3, 3, 3, 3, 3, 6, 2}},
        {"HHV 3",
         [](const float* x, int n, float* o) { mFnHHV(x, n, 3, o); },
         {5, 3, 4, 3, 6, 7, 8, 2},
         {5, 5, 5, 4, 6, 7, 8, 8}},
        {"HHV of a falling series",
         [](const float* x, int n, float* o) { mFnHHV(x, n, 2, o); },
         {9, 8, 7, 6, 5},
         {9, 9, 8, 7, 6}},
        {"STD 8",
         [](const float* x, int n, float* o) { mFnSTD(x, n, 8, o); },
         {2, 4, 4, 4, 5, 5, 7, 9},
         // Sample deviations of the first 1..8 values.
         {0, 1.4142135623730951, 1.1547005383792515, 1.0, 1.0954451150103321, 1.0954451150103321,
          1.511857892036909, 2.138089935299395}},
    };
    for (const TWindowCase& c : cases) {
        // Prefilling with -1 makes any bar the function leaves unwritten fail the comparison
        // instead of passing by chance as 0.
        Vec out(c.x.size(), -1);
        c.fn(c.x.data(), static_cast<int>(c.x.size()), out.data());
        ExpectSeries(out, c.want, c.name);
    }
}

// A window longer than the series still yields values (see "MA longer than the series") but marks
// every bar invalid. For AVEDEV at bar 1, the MA is 1.5 and |1-1.5| + |2-1.5| = 1, divided by 2
// gives 0.5. Bar 0 has no full window, so it reads 0 and invalid.
TEST(IndFunctionsTest, ValidityOfRows) {
    const Vec x = {1, 2, 3, 4, 5};
    Vec out(5);
    bool ok[5];
    mFnMA(x.data(), 5, 3, out.data(), ok);
    EXPECT_EQ(std::vector<bool>(ok, ok + 5), (std::vector<bool>{false, false, true, true, true}));
    mFnMA(x.data(), 5, 9, out.data(), ok);
    EXPECT_EQ(std::vector<bool>(ok, ok + 5), std::vector<bool>(5, false));

    // AVEDEV of {1, 2, 3, 4} over 2 bars: 0.5 everywhere the window is full.
    const Vec y = {1, 2, 3, 4};
    Vec ma(4), dev(4);
    mFnMA(y.data(), 4, 2, ma.data());
    mFnAVEDEV(y.data(), ma.data(), 4, 2, dev.data(), ok);
    ExpectSeries(dev, {0, 0.5, 0.5, 0.5}, "AVEDEV");
    EXPECT_EQ(std::vector<bool>(ok, ok + 4), (std::vector<bool>{false, true, true, true}));
}

// Trace: bar 0 has only b, giving 2. Bar 1 has a, giving 1. Bar 2 repeats a and is suppressed to
// 0. Bar 3 gives 2 and bar 4 repeats it, giving 0. Bar 5 gives 1. At bar 6 both are set, and a
// takes precedence, but it repeats the last signal, so the result is 0.
TEST(IndFunctionsTest, SignalAlternates) {
    const Vec a = {0, 1, 1, 0, 0, 1, 1};
    const Vec b = {1, 0, 0, 1, 1, 0, 1};
    Vec out(a.size());
    mFnSignal(a.data(), b.data(), static_cast<int>(a.size()), out.data());
    ExpectSeries(out, {2, 1, 0, 2, 0, 1, 0}, "Signal");
}

// A window that holds only zeros sums to exactly 0 after prices have passed through it
// (a running float sum keeps 0.1 + 0.2 + 0.7 - 0.1 - 0.2 - 0.7 as a residue), so "sum != 0"
// guards see the values. Likewise for the averages of a flat stretch after moves.
TEST(IndFunctionsTest, WindowsOfEqualValuesAreExact) {
    // The checked bars are 5, 6 and 7, where the window has just emptied of 0.1, 0.2 and 0.7. Bar
    // 11 is the last zero before the prices. Bar 61 ends the trailing zeros after forty prices
    // near 3000 have passed through.
    Vec x = {0.1f, 0.2f, 0.7f, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 40; ++i) x.push_back(static_cast<float>(3000 + 17.31 * i));
    for (int i = 0; i < 10; ++i) x.push_back(0);
    Vec out(x.size());
    mFnSUM(x.data(), static_cast<int>(x.size()), 3, out.data());
    for (size_t i : {5u, 6u, 7u, 11u, 61u}) EXPECT_EQ(out[i], 0.0f) << i;

    Vec y;
    // The flat run starts at bar 30, so from bar 34 the 5-bar window holds only 3456.78f and the
    // average must equal it bit for bit.
    for (int i = 0; i < 30; ++i) y.push_back(static_cast<float>(2987.65 + 3.3 * (i % 7)));
    for (int i = 0; i < 30; ++i) y.push_back(3456.78f);
    Vec ma(y.size());
    mFnMA(y.data(), static_cast<int>(y.size()), 5, ma.data());
    for (size_t i = 34; i < y.size(); ++i) EXPECT_EQ(ma[i], 3456.78f) << i;
}

// Index-sized prices over a long history: the running sums of squares must neither go
// negative nor lose the variance to cancellation. Checked against a two-pass computation.
TEST(IndFunctionsTest, StdOfIndexPricesOverLongHistories) {
    // Every 997th bar is checked against a double two-pass sample deviation, with divisor 19 for a
    // 20-bar window, to an absolute 1e-3. The test runs at two price levels because cancellation
    // worsens as level grows relative to spread.
    for (const double level : {3456.78, 12345.67}) {
        const std::vector<TKLineInfo> bars = RandomWalk(20000, 99, level, 0.004);
        Vec x;
        for (const TKLineInfo& b : bars) x.push_back(b.msClose);
        const int n = static_cast<int>(x.size());
        Vec sd(x.size());
        mFnSTD(x.data(), n, 20, sd.data());
        for (int i = 19; i < n; i += 997) {
            double mean = 0, ss = 0;
            for (int j = i - 19; j <= i; ++j) mean += x[static_cast<size_t>(j)];
            mean /= 20;
            for (int j = i - 19; j <= i; ++j)
                ss += (x[static_cast<size_t>(j)] - mean) * (x[static_cast<size_t>(j)] - mean);
            EXPECT_NEAR(sd[static_cast<size_t>(i)], std::sqrt(ss / 19), 1e-3)
                << level << " bar " << i;
        }
        // A running variance that went slightly negative would give NaN from the square root, so
        // every bar is checked, warm-up included.
        for (float v : sd) ASSERT_TRUE(std::isfinite(v) && v >= 0);

        // A flat stretch has no spread at all, not a rounding residue.
        const Vec flat(17000, static_cast<float>(level));
        Vec out(flat.size(), -1);
        mFnSTD(flat.data(), static_cast<int>(flat.size()), 20, out.data());
        for (float v : out) ASSERT_EQ(v, 0.0f);
    }
}

}  // namespace
