// The chip (holding-cost) distribution of a security at one K-line bar: how its float shares
// spread over purchase prices, estimated from each bar's price range, average price and
// volume, with older holdings decaying by each later bar's turnover. It feeds the chip panel
// (TZtoCMGraphic) and is plain C++ with no Qt, so it is tested and measured on its own.
//
// Any thread; one object per computation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/BaseTypes.h"

// One layer of the distribution: the chips at each price level of the bars it takes.
struct TYDCM {
    std::vector<double> mpaCB;  // chips per price level (empty until computed)
    int miInDays = 0;           // layer of the last N bars; 0 for all chips
    int miCurIdx = 0;           // bars before this index are taken
    uint32_t mclUp = 0x0000FF;  // RGB above the last close
    uint32_t mclDown = 0xFF0000;
    bool mbRgn = false;  // drawn as a region outline
    bool mbVisible = true;
    std::array<int, 5> maPO{-1, -1, -1, -1, -1};  // levels of the 5, 15, 50, 85, 95 % points
    double msNowHSNum = 0;                        // total of the layer, in mpaCB's units
};

class TChipCalc {
  public:
    static constexpr int kLevels = 4000;  // price levels between the lowest low and highest high
    static constexpr int kWindow = 1500;  // bars taken before the end bar

    // Computes `layer` over the bars before layer->miCurIdx (at most kWindow of them), on a
    // price axis from the lowest low to the highest high of those bars up to `end`. `end` is
    // bounded by the bars held. Without float shares, or with a flat price range, the layer
    // stays empty. Then finds the cost points.
    void mCalc(std::span<const TKLineInfo> bars, int end, int64_t floatIssued, TYDCM* layer);

    // Price level of `price` on the computed axis, within 0 … miNum - 1.
    int mLevelOf(double price) const;
    // Share of the layer's chips bought at or below `price`, in per cent (0 … 100); nothing
    // without chips.
    std::optional<double> mProfitRatio(const TYDCM& layer, double price) const;
    // The largest level value between two prices (the bars' length scale); -1 when the range
    // holds no level.
    double mMaxInRange(const TYDCM& layer, double myMin, double myMax) const;

    float msLT = 0;  // float shares div 100
    float msHigh = 0, msLow = 0;
    float msDP = 0;  // price step of one level, yuan
    int miNum = 0;
    std::array<float, 12> maVals{};  // [0] … [4]: the 5, 15, 50, 85, 95 % cost prices

  private:
    void mFindCostPoints(TYDCM* layer);

    double lo_ = 0, scale_ = 0;       // lowest low in cents, levels per cent
    std::vector<double> cumulative_;  // running sum of the layer's levels, for profit ratios
};

// The eight rows of the statistics block, their captions and how their values read.
inline constexpr std::array<const char*, 8> kChipStatCaptions = {
    "日期", "平均成本", "收盘获利", "光标获利盘", "90%成本", "集中度", "70%成本", "集中度"};

// Values of the eight rows for the layer ending at bar `end` - 1, with `cursor` the price of
// the cursor profit ratio. Row 0 is the bar's date ("MM/DD HH:NN" for minute periods, else
// "YYYY/MM/DD"); rows 1 to 7 are empty without chips and "----" when no bar added any.
std::array<std::string, 8> ChipStatValues(const TChipCalc& calc, const TYDCM& layer,
                                          std::span<const TKLineInfo> bars, int end, double cursor,
                                          bool minutePeriod);

// "%.2f%%", 100.00% at most.
std::string ChipRatioText(double percent);
// "%.3f-%.3f元".
std::string ChipRangeText(double low, double high);
// (high - low) * factor / (high + low) as "%.2f%%", or "----" when high + low is not positive.
std::string ChipConcentrationText(double low, double high, double factor);
