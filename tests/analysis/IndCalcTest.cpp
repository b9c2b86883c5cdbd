#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "IndFixture.h"
#include "analysis/BuiltinInds.h"

namespace {

// The market index beside a series: the same days, less every seventh, plus a day the
// security did not trade.
std::vector<TKLineInfo> IndexFor(const std::vector<TKLineInfo>& bars) {
    std::vector<TKLineInfo> index;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (i % 7 == 3) continue;
        TKLineInfo b = bars[i];
        const float k = 300.0f + static_cast<float>(i % 11);
        b.msOpen *= k, b.msHigh *= k, b.msLow *= k, b.msClose *= k;
        index.push_back(b);
        if (i == 20) {
            b.mTime += 0.5;
            index.push_back(b);
        }
    }
    return index;
}

struct TFixture {
    const char* name;
    std::vector<TKLineInfo> bars;
};

const std::vector<TFixture>& Fixtures() {
    static const std::vector<TFixture> f = {
        {"small fixture", SmallFixture()},
        {"800 bars", RandomWalk(800, 7, 10.0)},
        {"index-sized, 2600 bars", RandomWalk(2600, 3, 3200.0, 0.02)},
    };
    return f;
}

class IndCalcTest : public ::testing::TestWithParam<int> {};

// Every built-in over every fixture against the independent model, with the shipped
// parameters.
TEST_P(IndCalcTest, MatchesIndependentModel) {
    const TBuiltinSpec& spec = BuiltinSpec(static_cast<TIndCalc>(GetParam()));
    TZBInterface& zb = ShippedCatalog();
    for (const TFixture& f : Fixtures()) {
        const std::vector<TKLineInfo> index = IndexFor(f.bars);
        TIndValues got;
        Compute(zb, spec.name, f.bars, &got, 7, index);
        const auto want =
            RefIndicator(spec.name, f.bars, Params(zb.mGetPIndByName(spec.name)), 7, index);
        ExpectRowsMatch(got, want, std::string(spec.name) + " on " + f.name);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryIndicator, IndCalcTest, ::testing::Range(0, kBuiltinIndCount),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "Ind" + std::to_string(p.param);
                         });

// A catalogue of the standard indicators with the parameters a test chooses.
TZBInterface& Custom(const std::string& name, const std::vector<int>& defs) {
    static TZBInterface zb;
    const TBuiltinSpec* spec = FindBuiltin(name);
    std::string s = "<indicators><inds><ind name=\"" + name + "\"><indVals valCnt=\"" +
                    std::to_string(spec->rows) + "\">";
    for (int k = 0; k < spec->rows; ++k) {
        s += "<v name=\"r\" type=\"" + std::to_string(spec->RowType(k)) +
             "\" drawStyle=\"0\" lineStyle=\"0\" lineWeight=\"1\" color=\"0\"/>";
    }
    s += "</indVals><indVars varCnt=\"" + std::to_string(defs.size()) + "\">";
    for (int d : defs)
        s += "<p name=\"p\" min=\"0\" max=\"9999\" def=\"" + std::to_string(d) + "\"/>";
    s += "</indVars><coordVals coordCnt=\"1\"><c "
         "value=\"0\"/></coordVals></ind></inds></indicators>";
    EXPECT_TRUE(zb.mInitialFromText(s).ok());
    return zb;
}

TEST(IndCalcEdgeTest, SingleBar) {
    const std::vector<TKLineInfo> one = {DayBar(2024, 3, 1, 10, 10, 10, 10, 500)};
    TIndValues v;
    Compute(Custom("MA", {1, 2, 3, 5, 10, 20}), "MA", one, &v);
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(v.mValues(k)[0], 10.0f);
        EXPECT_EQ(v.mValid(k)[0], k == 0);
    }
    Compute(ShippedCatalog(), "KDJ", one, &v);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v.mValues(k)[0], 0.0f);
        EXPECT_FALSE(v.mValid(k)[0]);
    }
    Compute(ShippedCatalog(), "RSI", one, &v);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(v.mValues(k)[0], 0.0f);
        EXPECT_FALSE(v.mValid(k)[0]);
    }
}

// All prices equal: no range, no spread, no change. Nothing may come out as NaN or as a
// rounding residue passed off as a value.
TEST(IndCalcEdgeTest, FlatSeries) {
    std::vector<TKLineInfo> flat;
    TDateTime t = EncodeDate(2024, 1, 2) + EncodeTime(8, 0, 0);
    for (int i = 0; i < 60; ++i, t = NextWeekday(t)) {
        TKLineInfo b = DayBar(2024, 1, 2, 3333.33, 3333.33, 3333.33, 3333.33, 1000);
        b.mTime = t;
        flat.push_back(b);
    }
    TIndValues v;
    for (const char* name : {"KDJ", "KD", "W&R", "CCI"}) {
        Compute(ShippedCatalog(), name, flat, &v);
        for (int i = 0; i < v.mBars(); ++i) EXPECT_FALSE(v.mValid(0)[i]) << name << " " << i;
    }
    for (const char* name : {"牛股侦探", "飞龙在天"}) {
        Compute(ShippedCatalog(), name, flat, &v, 7, flat);
        for (int i = 0; i < v.mBars(); ++i) EXPECT_FALSE(v.mValid(0)[i]) << name << " " << i;
    }
    Compute(ShippedCatalog(), "BOLL", flat, &v);
    for (int i = 0; i < v.mBars(); ++i) {
        EXPECT_EQ(v.mValues(1)[i], 3333.33f);
        EXPECT_EQ(v.mValues(2)[i], 3333.33f);
    }
    Compute(ShippedCatalog(), "MACD", flat, &v);
    for (int i = 0; i < v.mBars(); ++i) EXPECT_EQ(v.mValues(0)[i], 0.0f);
}

TEST(IndCalcEdgeTest, CrShiftsItsAveragesAndBrarLooksBackItsWindow) {
    const std::vector<TKLineInfo> bars = RandomWalk(60, 5, 20.0);
    TIndValues v;
    Compute(Custom("CR", {3, 10, 5, 20, 2}), "CR", bars, &v);
    // MA of CR over 10 bars, drawn floor(10 / 2.5 + 1) = 5 bars to the right.
    std::vector<double> cr(v.mValues(0), v.mValues(0) + v.mBars());
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(v.mValues(1)[i], v.mValues(1)[0]) << i;
    for (int i = 14; i < 60; ++i) {
        double ma = 0;
        for (int j = i - 5 - 9; j <= i - 5; ++j) ma += cr[static_cast<size_t>(j)];
        EXPECT_NEAR(v.mValues(1)[i], ma / 10, 1e-3) << i;
    }
    EXPECT_FLOAT_EQ(v.mValues(1)[5], v.mValues(0)[0]);

    // BR with P1 = 26 measures against the close 26 bars back.
    Compute(Custom("BRAR", {26}), "BRAR", bars, &v);
    const int i = 59;  // the whole window has a close 26 bars back
    double up = 0, down = 0;
    for (int j = i - 25; j <= i; ++j) {
        const double rc = bars[static_cast<size_t>(j - 26)].msClose;
        up += std::max(bars[static_cast<size_t>(j)].msHigh - rc, 0.0);
        down += std::max(rc - bars[static_cast<size_t>(j)].msLow, 0.0);
    }
    EXPECT_NEAR(v.mValues(1)[i], up / down * 100, 1e-3);
}

TEST(IndCalcEdgeTest, VolumeMarkersAtExactRatios) {
    std::vector<TKLineInfo> bars;
    const int64_t vols[] = {1000, 1900, 1000, 1050, 950, 1000, 1899};
    TDateTime t = EncodeDate(2024, 5, 6) + EncodeTime(8, 0, 0);
    for (int64_t vol : vols) {
        TKLineInfo b = DayBar(2024, 5, 6, 10, 10.5, 9.5, 10.2, vol);
        b.mTime = t;
        t = NextWeekday(t);
        bars.push_back(b);
    }
    TIndValues v;
    Compute(ShippedCatalog(), "先锋量能", bars, &v);
    EXPECT_TRUE(v.mValid(1)[1]);   // exactly 1.9 times the previous volume
    EXPECT_FALSE(v.mValid(1)[6]);  // just short of it
    EXPECT_TRUE(v.mValid(4)[3]);   // exactly 5 % above the previous volume
    EXPECT_FALSE(v.mValid(4)[4]);  // 9.5 % below
    EXPECT_FALSE(v.mValid(4)[5]);  // 5.3 % above (50 / 950)
    EXPECT_EQ(v.mMarks(1)[1].msTop, 1900.0f);
    EXPECT_EQ(v.mMarks(1)[1].msBottom, 0.0f);
}

// Weekly bars are matched with the index's by year and week: the first week of one year
// does not take the index's bar of the first week of another.
TEST(IndCalcEdgeTest, WeeklyIndexAlignmentComparesTheYear) {
    std::vector<TKLineInfo> mine, index;
    // Security: weeks 1 of 2023 and 2024 only; index: week 1 of 2024 only.
    mine.push_back(DayBar(2023, 1, 6, 10, 11, 9, 10, 100));
    mine.push_back(DayBar(2024, 1, 5, 10, 11, 9, 10, 100));
    index.push_back(DayBar(2024, 1, 5, 3000, 3100, 2900, 3050, 100));
    TIndValues v;
    Compute(ShippedCatalog(), "飞龙在天", mine, &v, 8, index);
    const auto want = RefIndicator("飞龙在天", mine, {}, 8, index);
    ExpectRowsMatch(v, want, "weekly");
    // The 2023 bar keeps index values 0; the 2024 bar takes the index's close.
    EXPECT_EQ(v.mValues(1)[0], 0.0f);
    EXPECT_GT(v.mValues(1)[1], 0.0f);
    // Monthly: December 2023 is not December 2024.
    mine = {DayBar(2023, 12, 29, 10, 11, 9, 10, 100), DayBar(2024, 12, 31, 10, 11, 9, 10, 100)};
    index = {DayBar(2024, 12, 31, 3000, 3100, 2900, 3050, 100)};
    Compute(ShippedCatalog(), "飞龙在天", mine, &v, 9, index);
    ExpectRowsMatch(v, RefIndicator("飞龙在天", mine, {}, 9, index), "monthly");
}

// Days the index has no bar for get index values 0, and the index row is not valid there
// (nor for 34 bars after, while the zero low is in the window).
TEST(IndCalcEdgeTest, DaysWithoutAnIndexBar) {
    const std::vector<TKLineInfo> bars = RandomWalk(120, 11, 10.0);
    std::vector<TKLineInfo> index = bars;
    index.erase(index.begin() + 50);
    TIndValues v;
    Compute(ShippedCatalog(), "飞龙在天", bars, &v, 7, index);
    EXPECT_TRUE(v.mValid(1)[49]);
    for (int i = 50; i < 50 + 34; ++i) EXPECT_FALSE(v.mValid(1)[i]) << i;
    EXPECT_TRUE(v.mValid(1)[84]);
    EXPECT_TRUE(v.mValid(0)[50]);
    // Without any index series the row is never valid.
    Compute(ShippedCatalog(), "飞龙在天", bars, &v, 7, {});
    for (int i = 0; i < v.mBars(); ++i) ASSERT_FALSE(v.mValid(1)[i]);
}

// Series longer than 16384 bars are computed in full.
TEST(IndCalcEdgeTest, LongSeriesComputedInFull) {
    const std::vector<TKLineInfo> bars = RandomWalk(20000, 17, 50.0, 0.01);
    TIndValues v;
    Compute(ShippedCatalog(), "MA", bars, &v);
    double sum = 0;
    for (size_t i = bars.size() - 120; i < bars.size(); ++i) sum += bars[i].msClose;
    EXPECT_NEAR(v.mValues(5)[19999], sum / 120, 1e-3);
    Compute(ShippedCatalog(), "BOLL", bars, &v);
    for (int i = 0; i < v.mBars(); ++i) {
        ASSERT_TRUE(std::isfinite(v.mValues(1)[i]) && v.mValues(1)[i] >= v.mValues(0)[i]) << i;
    }
}

// Bad bars cannot poison the running sums: a NaN or infinite price counts as 0 for that bar
// only. Zero prices make BIAS and TRIX not valid rather than infinite.
TEST(IndCalcEdgeTest, NonFiniteAndZeroPrices) {
    std::vector<TKLineInfo> bars = RandomWalk(80, 23, 10.0);
    bars[30].msClose = std::nanf("");
    bars[31].msHigh = INFINITY;
    TIndValues v;
    Compute(ShippedCatalog(), "MA", bars, &v);
    EXPECT_TRUE(std::isfinite(v.mValues(0)[79]));
    std::vector<TKLineInfo> clean = bars;
    clean[30].msClose = 0;
    clean[31].msHigh = 0;
    TIndValues w;
    Compute(ShippedCatalog(), "MA", clean, &w);
    EXPECT_EQ(v.mValues(0)[79], w.mValues(0)[79]);

    std::vector<TKLineInfo> zeros(30, DayBar(2024, 1, 2, 0, 0, 0, 0, 0));
    for (size_t i = 1; i < zeros.size(); ++i) zeros[i].mTime = NextWeekday(zeros[i - 1].mTime);
    for (const char* name : {"BIAS", "TRIX"}) {
        Compute(ShippedCatalog(), name, zeros, &v);
        for (int i = 0; i < v.mBars(); ++i) {
            EXPECT_FALSE(v.mValid(0)[i]) << name;
            EXPECT_EQ(v.mValues(0)[i], 0.0f) << name;
        }
    }
}

// Marker rows are held by value: computing again into the same rows replaces every
// marker, so a bar that no longer qualifies has none.
TEST(IndCalcEdgeTest, MarkersReplacedOnRecalculation) {
    const std::vector<TKLineInfo> a = RandomWalk(300, 31, 10.0, 0.08);
    const std::vector<TKLineInfo> b = RandomWalk(300, 32, 10.0, 0.08);
    TIndValues reused, fresh;
    Compute(ShippedCatalog(), "牛股侦探", a, &reused);
    const uint16_t i = ShippedCatalog().mGetIndIndex("牛股侦探");
    ShippedCatalog().mGetIndValsEx(nullptr, 7, i, b.data(), 300, reused.mRows(), indRight, nullptr,
                                   0);
    Compute(ShippedCatalog(), "牛股侦探", b, &fresh);
    int markers = 0;
    for (int k : {4, 5}) {
        for (int bar = 0; bar < 300; ++bar) {
            EXPECT_EQ(reused.mMarks(k)[bar].present(), fresh.mMarks(k)[bar].present())
                << k << " " << bar;
            markers += fresh.mMarks(k)[bar].present();
        }
    }
    EXPECT_GT(markers, 0);
}

// Rows the caller does not keep, or keeps as the wrong kind, are left alone; the others
// are computed as usual. Rows with too little room get nothing.
TEST(IndCalcEdgeTest, PartialAndShortRows) {
    const std::vector<TKLineInfo> bars = SmallFixture();
    const int n = static_cast<int>(bars.size());
    TIndValues full;
    Compute(ShippedCatalog(), "MACD", bars, &full);
    std::vector<float> dea(bars.size(), -7), wrong(bars.size(), -7);
    std::unique_ptr<bool[]> ok(new bool[bars.size()]());
    TIndRows rows;
    rows.miRoom = n;
    rows.maRetType[1] = ARR_OF_FLOAT;
    rows.maRetVal[1] = dea.data();
    rows.maRetBool[1] = ok.get();
    rows.maRetType[2] = DWSTICK;  // MACD's row 2 holds floats
    rows.maRetVal[2] = wrong.data();
    const uint16_t i = ShippedCatalog().mGetIndIndex("MACD");
    ShippedCatalog().mGetIndValsEx(nullptr, 7, i, bars.data(), n, rows, indRight, nullptr, 0);
    for (int b = 0; b < n; ++b) {
        EXPECT_EQ(dea[static_cast<size_t>(b)], full.mValues(1)[b]);
        EXPECT_EQ(wrong[static_cast<size_t>(b)], -7);
    }
    std::fill(dea.begin(), dea.end(), -7);
    rows.miRoom = n - 1;
    ShippedCatalog().mGetIndValsEx(nullptr, 7, i, bars.data(), n, rows, indRight, nullptr, 0);
    EXPECT_EQ(dea[0], -7);
    ShippedCatalog().mGetIndValsEx(nullptr, 7, kNoIndIndex, bars.data(), n, rows, indRight, nullptr,
                                   0);
}

}  // namespace
