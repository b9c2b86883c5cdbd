#include "ChipCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Whole number nearest to x, halves to even (the rounding mode in force).
double Nearest(double x) {
    return std::nearbyint(x);
}

// Below this the running decay factor is folded into the stored levels, so that it cannot
// underflow over long histories of heavy turnover.
constexpr double kRenormaliseBelow = 1e-30;
// Level values below this share of the largest are rounding noise of the prefix sums.
constexpr long double kNoise = 1e-10L;

std::string Format(const char* format, double a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a);
    return buf;
}

}  // namespace

void TChipCalc::mCalc(std::span<const TKLineInfo> bars, int end, int64_t floatIssued,
                      TYDCM* layer) {
    layer->mpaCB.clear();
    layer->msNowHSNum = 0;
    layer->maPO.fill(-1);
    maVals.fill(0);
    cumulative_.clear();
    miNum = 0;
    msDP = 0;
    msHigh = msLow = 0;

    end = std::clamp(end, 0, static_cast<int>(bars.size()));
    const int cur = std::clamp(layer->miCurIdx, 0, end);
    msLT = static_cast<float>(floatIssued / 100);
    if (msLT < 1 || end == 0) return;

    const int start = cur < kWindow ? 0 : cur - kWindow;
    float high = -1, low = 2147483648.0f;
    for (int i = start; i < end; ++i) {
        high = std::max(high, bars[i].msHigh);
        low = std::min(low, bars[i].msLow);
    }
    msHigh = high;
    msLow = low;
    const double hi = double{msHigh} * 100, lo = double{msLow} * 100;
    if (hi - lo < 0.000001) return;
    miNum = kLevels;
    lo_ = lo;
    scale_ = kLevels / (hi - lo);
    msDP = static_cast<float>((hi - lo) / kLevels / 100);

    // Each bar spreads its volume as a triangle peaking at its average price: two linear
    // pieces, added as differences of slope and intercept and summed once at the end, so a
    // bar costs the same whatever its span. Extended precision keeps the sums' rounding far
    // below the smallest level that matters.
    std::vector<long double> slope(kLevels + 1, 0), icpt(kLevels + 1, 0);
    const auto add_piece = [&](int from, int to, long double s, long double c) {
        slope[from] += s;
        slope[to + 1] -= s;
        icpt[from] += c;
        icpt[to + 1] -= c;
    };
    double total = 0;
    double f = 1;  // product of (1 - turnover) so far; new bars are stored divided by it
    for (int j = start; j < cur; ++j) {
        const TKLineInfo& b = bars[j];
        f *= 1 - static_cast<double>(b.mi64Volume) / msLT / 100;
        if (f <= 0) {
            // The whole float changed hands on this bar: every older chip is gone and the
            // distribution starts again from the bar itself.
            std::fill(slope.begin(), slope.end(), 0);
            std::fill(icpt.begin(), icpt.end(), 0);
            total = 0;
            f = 1;
        } else if (f < kRenormaliseBelow) {
            for (long double& v : slope) v *= f;
            for (long double& v : icpt) v *= f;
            total *= f;
            f = 1;
        }
        if (!std::isfinite(b.msHigh) || !std::isfinite(b.msLow) || !std::isfinite(b.msAvg)) {
            continue;
        }
        // Both ends are clamped before they become integers; a bar off the axis spans nothing.
        const int h = static_cast<int>(std::clamp(
            Nearest((Nearest(double{b.msHigh} * 100) - lo) * scale_), -1.0, double{kLevels - 1}));
        const int k = static_cast<int>(std::clamp(
            Nearest((Nearest(double{b.msLow} * 100) - lo) * scale_), 0.0, double{kLevels}));
        const int m = h - k + 1;
        const double avg = Nearest((double{b.msAvg} * 100 - lo) * scale_);
        if (m <= 0 || b.msAvg <= 0 || avg < k || avg > h) continue;
        const int a = static_cast<int>(avg);
        const double v = static_cast<double>(b.mi64Volume);
        // The two ramps hold exactly the bar's volume, except when the peak sits on the low
        // level, where they would hold (m + 1) / m of it: scaled back so that profit ratios
        // never pass 100 %.
        const long double w = static_cast<long double>(v) / f * (a == k ? m / (m + 1.0) : 1.0);
        if (k < a) {
            const long double c1 = 2 * w / m / (a - k);  // level l gets (l - k) * c1
            add_piece(k, a - 1, c1, -c1 * k);
        }
        const long double c2 = 2 * w / m / (h - a + 1);  // level l gets (h - l + 1) * c2
        add_piece(a, h, -c2, c2 * (h + 1));
        total += v / f;
    }

    std::vector<long double> levels(kLevels);
    long double s = 0, c = 0, peak = 0;
    for (int l = 0; l < kLevels; ++l) {
        s += slope[l];
        c += icpt[l];
        levels[l] = s * l + c;
        peak = std::max(peak, levels[l]);
    }
    layer->mpaCB.resize(kLevels);
    cumulative_.resize(kLevels);
    double run = 0;
    for (int l = 0; l < kLevels; ++l) {
        const long double v = levels[l] > peak * kNoise ? levels[l] : 0;
        layer->mpaCB[l] = static_cast<double>(v);
        run += layer->mpaCB[l];
        cumulative_[l] = run;
    }
    layer->msNowHSNum = total;
    mFindCostPoints(layer);
}

void TChipCalc::mFindCostPoints(TYDCM* layer) {
    static constexpr double kShares[5] = {0.05, 0.15, 0.50, 0.85, 0.95};
    if (layer->mpaCB.empty() || layer->msNowHSNum <= 0) return;
    size_t point = 0;
    for (int l = 0; l < miNum && point < 5; ++l) {
        while (point < 5 && cumulative_[l] >= kShares[point] * layer->msNowHSNum) {
            layer->maPO[point] = l;
            maVals[point] = static_cast<float>(l * double{msDP} + msLow);
            ++point;
        }
    }
}

int TChipCalc::mLevelOf(double price) const {
    if (miNum == 0 || msDP <= 0) return 0;
    const double l = Nearest((price - msLow) / msDP);
    if (!std::isfinite(l)) return l > 0 ? miNum - 1 : 0;
    return static_cast<int>(std::clamp(l, 0.0, static_cast<double>(miNum - 1)));
}

std::optional<double> TChipCalc::mProfitRatio(const TYDCM& layer, double price) const {
    if (layer.mpaCB.empty() || layer.msNowHSNum <= 0 || msDP <= 0) return std::nullopt;
    return cumulative_[static_cast<size_t>(mLevelOf(price))] * 100 / layer.msNowHSNum;
}

double TChipCalc::mMaxInRange(const TYDCM& layer, double myMin, double myMax) const {
    if (layer.mpaCB.empty()) return -1;
    const double first = std::max(Nearest((Nearest(myMin * 100) - lo_) * scale_), 0.0);
    const double last =
        std::min(Nearest((Nearest(myMax * 100) - lo_) * scale_), double{kLevels - 1});
    if (first > last) return -1;
    double best = -1;
    for (int l = static_cast<int>(first); l <= static_cast<int>(last); ++l) {
        best = std::max(best, layer.mpaCB[l]);
    }
    return best;
}

std::string ChipRatioText(double percent) {
    return Format("%.2f%%", std::min(percent, 100.0));
}

std::string ChipRangeText(double low, double high) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.3f-%.3f元", low, high);
    return buf;
}

std::string ChipConcentrationText(double low, double high, double factor) {
    if (high + low <= 0.000001) return "----";
    return Format("%.2f%%", (high - low) * factor / (high + low));
}

std::array<std::string, 8> ChipStatValues(const TChipCalc& calc, const TYDCM& layer,
                                          std::span<const TKLineInfo> bars, int end, double cursor,
                                          bool minutePeriod) {
    std::array<std::string, 8> rows;
    end = std::clamp(end, 0, static_cast<int>(bars.size()));
    if (end == 0) return rows;
    const TKLineInfo& last = bars[end - 1];
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    DecodeDate(last.mTime, &y, &mo, &d);
    char date[32];
    if (minutePeriod) {
        DecodeTime(last.mTime, &h, &mi, &s);
        std::snprintf(date, sizeof date, "%02d/%02d %02d:%02d", mo, d, h, mi);
    } else {
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", y, mo, d);
    }
    rows[0] = date;
    if (layer.mpaCB.empty()) return rows;
    const std::optional<double> atClose = calc.mProfitRatio(layer, last.msClose);
    const std::optional<double> atCursor = calc.mProfitRatio(layer, cursor);
    if (!atClose || !atCursor) {
        // Levels but no bar that added chips: no cost and no ratio to speak of.
        for (size_t i = 1; i < rows.size(); ++i) rows[i] = "----";
        return rows;
    }
    const auto& v = calc.maVals;
    rows[1] = Format("%.3f", v[2]);
    rows[2] = ChipRatioText(*atClose);
    rows[3] = ChipRatioText(*atCursor);
    rows[4] = ChipRangeText(v[0], v[4]);
    rows[5] = ChipConcentrationText(v[0], v[4], 100);
    rows[6] = ChipRangeText(v[1], v[3]);
    // Half the factor of the 90 % row, as the statistics have always shown it.
    rows[7] = ChipConcentrationText(v[1], v[3], 50);
    return rows;
}
