// The chip distribution: crafted bars whose distribution is known by hand (one bar 9.00 to
// 11.00 averaging 10.00, a window of 1,500 of 1,600 bars, a bar outside its own range, a
// one-price bar, a bar that turns the whole float over, 1,500 bars of heavy turnover), the
// statistics texts, and the panel drawn off screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <numeric>

#include "charts/ChipCalc.h"
#include "charts/ZtoCMGraphics.h"
#include "core/Commodity.h"

namespace {

constexpr int64_t kFloat = 100'000'000;

TKLineInfo Bar(float low, float high, float avg, int64_t volume, float close = 0, int day = 0) {
    TKLineInfo b;
    b.mTime = EncodeDate(2024, 5, 6) + day;
    b.msLow = low;
    b.msHigh = high;
    b.msOpen = avg;
    b.msAvg = avg;
    b.msClose = close > 0 ? close : avg;
    b.mi64Volume = volume;
    return b;
}

struct TComputed {
    TChipCalc calc;
    TYDCM layer;
    double LevelSum() const { return std::accumulate(layer.mpaCB.begin(), layer.mpaCB.end(), 0.0); }
};

TComputed Compute(const std::vector<TKLineInfo>& bars, int64_t floatShares = kFloat) {
    TComputed c;
    c.layer.miCurIdx = static_cast<int>(bars.size());
    c.calc.mCalc(bars, static_cast<int>(bars.size()), floatShares, &c.layer);
    return c;
}

TEST(ChipCalcTest, OneBarSpreadsItsVolumeAsATrianglePeakingAtItsAverage) {
    const TComputed c = Compute({Bar(9, 11, 10, 1'000'000, 10.5f)});
    ASSERT_EQ(c.calc.miNum, TChipCalc::kLevels);
    EXPECT_FLOAT_EQ(c.calc.msLow, 9);
    EXPECT_FLOAT_EQ(c.calc.msHigh, 11);
    EXPECT_FLOAT_EQ(c.calc.msDP, 0.0005f);
    // Chips are kept divided by the running decay, here the bar's own turnover of 1 %.
    EXPECT_NEAR(c.layer.msNowHSNum, 1'000'000 / 0.99, 1e-3);
    EXPECT_NEAR(c.LevelSum(), c.layer.msNowHSNum, 1e-3);
    // The peak at the average, the ends near nothing.
    const auto peak = std::max_element(c.layer.mpaCB.begin(), c.layer.mpaCB.end());
    EXPECT_NEAR(peak - c.layer.mpaCB.begin(), 2000, 1);
    EXPECT_LT(c.layer.mpaCB[1], *peak / 1000);
    EXPECT_NEAR(c.calc.maVals[2], 10.0, 0.001);
    EXPECT_NEAR(c.calc.maVals[0], 9.0 + std::sqrt(0.1), 0.001);  // the triangle's 5 % point
    EXPECT_NEAR(c.calc.maVals[4], 11.0 - std::sqrt(0.1), 0.001);
    EXPECT_NEAR(*c.calc.mProfitRatio(c.layer, 10), 50, 0.1);
    EXPECT_NEAR(*c.calc.mProfitRatio(c.layer, 11), 100, 1e-9);
    EXPECT_NEAR(*c.calc.mProfitRatio(c.layer, 8), 0, 1e-9);  // below the axis: its first level

    const auto rows = ChipStatValues(c.calc, c.layer, std::vector{Bar(9, 11, 10, 1'000'000, 10.5f)},
                                     1, 9.5, false);
    EXPECT_EQ(rows[0], "2024/05/06");
    EXPECT_EQ(rows[1], "10.000");
    // The levels up to and including the price's: 7/8 of a triangle lies below three
    // quarters of its base, 1/8 below a quarter.
    EXPECT_EQ(rows[2], "87.51%");
    EXPECT_EQ(rows[3], "12.51%");
}

TEST(ChipCalcTest, OnlyTheLast1500BarsBeforeTheEndCount) {
    std::vector<TKLineInfo> bars;
    for (int i = 0; i < 100; ++i) bars.push_back(Bar(49, 51, 50, 10'000));
    for (int i = 0; i < 1500; ++i) bars.push_back(Bar(9, 11, 10, 10'000));
    const TComputed c = Compute(bars);
    EXPECT_FLOAT_EQ(c.calc.msHigh, 11);
    EXPECT_FLOAT_EQ(c.calc.msLow, 9);
    EXPECT_NEAR(c.calc.maVals[4], 11.0 - std::sqrt(0.1), 0.001);

    // An end past the bars held is the last bar.
    TChipCalc calc;
    TYDCM layer;
    layer.miCurIdx = 5000;
    calc.mCalc(bars, 5000, kFloat, &layer);
    EXPECT_DOUBLE_EQ(layer.msNowHSNum, c.layer.msNowHSNum);
}

TEST(ChipCalcTest, BarsThatCannotBeSpreadAddNothing) {
    const TKLineInfo base = Bar(9, 11, 10, 1'000'000);
    const TComputed alone = Compute({base});
    // An average outside the bar's range, no average, a high below the low.
    for (const TKLineInfo& odd : {Bar(10, 10.5f, 12, 500'000), Bar(10, 10.5f, 0, 500'000),
                                  Bar(10.5f, 10, 10.2f, 500'000)}) {
        const TComputed c = Compute({base, odd});
        EXPECT_DOUBLE_EQ(c.layer.msNowHSNum, alone.layer.msNowHSNum);
        EXPECT_EQ(c.layer.mpaCB, alone.layer.mpaCB);
    }
}

TEST(ChipCalcTest, ABarPeakingAtItsLowOrAtOnePriceAddsExactlyItsVolume) {
    for (const TKLineInfo& bar : {Bar(10, 10, 10, 400'000), Bar(10, 10.5f, 10, 400'000)}) {
        const TComputed c = Compute({Bar(9, 11, 10, 0), bar});
        ASSERT_FALSE(c.layer.mpaCB.empty());
        EXPECT_NEAR(c.LevelSum(), c.layer.msNowHSNum, 1e-3);
        EXPECT_LE(*c.calc.mProfitRatio(c.layer, 11), 100 + 1e-9);
    }
}

TEST(ChipCalcTest, ABarThatTurnsTheWholeFloatOverStartsTheDistributionAgain) {
    const TKLineInfo turnover = Bar(10, 10.5f, 10.2f, kFloat * 3 / 2);
    const TComputed c = Compute({Bar(9, 11, 10, 1'000'000), turnover});
    EXPECT_NEAR(c.layer.msNowHSNum, static_cast<double>(kFloat) * 1.5, 1);  // decay starts at 1
    EXPECT_NEAR(c.LevelSum(), c.layer.msNowHSNum, 1);
    // Nothing of the first bar is left outside the second's range.
    EXPECT_EQ(c.layer.mpaCB[c.calc.mLevelOf(9.5)], 0);
    EXPECT_NEAR(c.calc.maVals[2], 10.5 - std::sqrt(0.075), 0.001);  // the triangle's median
    // Later bars add to it as usual.
    const TComputed later =
        Compute({Bar(9, 11, 10, 1'000'000), turnover, Bar(9, 11, 10, 1'000'000)});
    EXPECT_GT(later.layer.mpaCB[later.calc.mLevelOf(9.5)], 0);
}

TEST(ChipCalcTest, FifteenHundredBarsOfHalfTheFloatStillHoldChips) {
    std::vector<TKLineInfo> bars;
    for (int i = 0; i < 1500; ++i) {
        const float mid = 10 + static_cast<float>(i % 50) * 0.02f;
        bars.push_back(Bar(mid - 0.1f, mid + 0.1f, mid, kFloat / 2));
    }
    const TComputed c = Compute(bars);
    ASSERT_GT(c.layer.msNowHSNum, 0);
    for (int po : c.layer.maPO) EXPECT_GE(po, 0);
    EXPECT_NEAR(c.LevelSum(), c.layer.msNowHSNum, c.layer.msNowHSNum * 1e-6);
    // Each bar halves what came before: the last one holds about half of everything.
    EXPECT_NEAR(c.calc.maVals[2], bars.back().msAvg, 0.1);
    const double atClose = *c.calc.mProfitRatio(c.layer, bars.back().msClose);
    EXPECT_GT(atClose, 0);
    EXPECT_LE(atClose, 100);
}

TEST(ChipCalcTest, WithoutFloatSharesOrAPriceRangeOnlyTheDateIsShown) {
    const std::vector<TKLineInfo> bars = {Bar(9, 11, 10, 1'000'000)};
    const std::vector<TKLineInfo> flat = {Bar(10, 10, 10, 1'000'000)};
    for (const auto& [name, list, floatShares] :
         {std::tuple{"no float", bars, int64_t{99}}, std::tuple{"flat", flat, kFloat}}) {
        const TComputed c = Compute(list, floatShares);
        EXPECT_TRUE(c.layer.mpaCB.empty()) << name;
        const auto rows = ChipStatValues(c.calc, c.layer, list, 1, 10, false);
        EXPECT_EQ(rows[0], "2024/05/06") << name;
        for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "") << name << " row " << i;
    }
    // Levels, but no bar that added chips.
    const std::vector<TKLineInfo> outside = {Bar(9, 11, 12, 1'000'000)};
    const TComputed c = Compute(outside);
    const auto rows = ChipStatValues(c.calc, c.layer, outside, 1, 10, false);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i], "----") << i;
}

TEST(ChipCalcTest, StatisticsTexts) {
    EXPECT_EQ(ChipConcentrationText(8, 12, 100), "20.00%");
    EXPECT_EQ(ChipConcentrationText(9, 11, 50), "5.00%");
    EXPECT_EQ(ChipConcentrationText(0, 0, 100), "----");
    EXPECT_EQ(ChipRatioText(150), "100.00%");
    EXPECT_EQ(ChipRatioText(12.345), "12.35%");
    EXPECT_EQ(ChipRangeText(8, 12.5), "8.000-12.500元");

    std::vector<TKLineInfo> bars = {Bar(9, 11, 10, 1'000'000)};
    bars[0].mTime += EncodeTime(10, 30, 0);
    const TComputed c = Compute(bars);
    EXPECT_EQ(ChipStatValues(c.calc, c.layer, bars, 1, 0, true)[0], "05/06 10:30");
}

// The K-line frame as the panel sees it.
struct TFakeFrame : TCMSource {
    std::vector<TKLineInfo> bars;
    bool hasBars = true;
    int height = 300;
    double myMin = 9, myMax = 11;
    const std::vector<TKLineInfo>* mCMBars() const override { return hasBars ? &bars : nullptr; }
    int mCMMainHeight() const override { return height; }
    void mCMPriceRange(double* lo, double* hi) const override {
        *lo = myMin;
        *hi = myMax;
    }
    bool mCMMinutePeriod() const override { return false; }
};

class ChipPanelTest : public ::testing::Test {
  protected:
    ChipPanelTest() : img_(220, 520, QImage::Format_RGB32) {
        security_.Setmi64FloatIssued(kFloat);
        img_.fill(Qt::green);
        panel_.mSetRect(img_.rect());
        panel_.SetCommodity(&security_);
    }
    void Draw(int index, float cursor, bool clear = false) {
        panel_.mSetValue(&frame_, index, cursor);
        QPainter p(&img_);
        panel_.mDraw(p, clear);
    }
    // The row of price level `level`, as the panel lines levels up with the chart's axis.
    int RowOf(double price) const {
        const TChipCalc& c = panel_.Calc();
        const int e = static_cast<int>(std::ceil((frame_.myMin - c.msLow) / c.msDP));
        const double perLevel = c.msDP / (frame_.myMax - frame_.myMin) * frame_.height;
        return TZtoCMGraphic::kTop + frame_.height -
               static_cast<int>(std::nearbyint((c.mLevelOf(price) - e) * perLevel));
    }

    // Lines are drawn at most every other pixel row: the colour of the line at or next to `y`.
    bool LineNear(int x, int y, const QColor& colour) const {
        for (int r = y - 1; r <= y + 1; ++r) {
            if (img_.pixelColor(x, r) == colour) return true;
        }
        return false;
    }

    TCommodity security_;
    TFakeFrame frame_;
    TZtoCMGraphic panel_;
    QImage img_;
};

TEST_F(ChipPanelTest, HistogramRedAtOrBelowTheCloseBlueAboveAndTheMedianInWhite) {
    frame_.bars = {Bar(9, 11, 10, 1'000'000, 10.5f)};
    Draw(1, 0);
    // A single bar's cursor ratio is read at its close.
    EXPECT_FLOAT_EQ(panel_.CursorPrice(), 10.5f);
    EXPECT_EQ(panel_.StatValues()[3], panel_.StatValues()[2]);

    EXPECT_TRUE(LineNear(2, RowOf(9.8), QColor(255, 0, 0)));
    EXPECT_TRUE(LineNear(2, RowOf(10.8), QColor(0, 0, 255)));
    EXPECT_FALSE(LineNear(2, RowOf(10.8), QColor(255, 0, 0)));
    EXPECT_EQ(img_.pixelColor(2, RowOf(10.0)), QColor(255, 255, 255));
    // The longest line fills the width; a line near the top end is short.
    const int peakRow = RowOf(10.0);
    EXPECT_EQ(img_.pixelColor(img_.width() - 3, peakRow), QColor(255, 255, 255));
    EXPECT_EQ(img_.pixelColor(img_.width() / 2, RowOf(10.9)), QColor(0, 0, 0));
    // Nothing of the histogram below the main chart area.
    EXPECT_EQ(img_.pixelColor(2, TZtoCMGraphic::kTop + frame_.height + 3), QColor(0, 0, 0));
}

TEST_F(ChipPanelTest, WithoutASecurityBarsOrWhenClearedOnlyTheBackground) {
    frame_.bars = {Bar(9, 11, 10, 1'000'000, 10.5f)};
    const auto blank = [&] {
        for (int y = 1; y < img_.height(); ++y) {
            for (int x = 0; x < img_.width(); ++x) {
                if (img_.pixelColor(x, y) != QColor(0, 0, 0)) return false;
            }
        }
        return img_.pixelColor(5, 0) == QColor(30, 30, 30);
    };
    Draw(1, 0, true);
    EXPECT_TRUE(blank());
    frame_.hasBars = false;
    Draw(1, 0);
    EXPECT_TRUE(blank());
    panel_.SetCommodity(nullptr);
    frame_.hasBars = true;
    Draw(1, 0);
    EXPECT_TRUE(blank());
    // An end past the bars held reads the last bar.
    panel_.SetCommodity(&security_);
    Draw(40, 0);
    EXPECT_FLOAT_EQ(panel_.CursorPrice(), 10.5f);
    EXPECT_EQ(panel_.StatValues()[1], "10.000");
}

}  // namespace
