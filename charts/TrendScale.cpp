/*
 * Turns the price range of the minutes shown into a price step per grid interval and maps prices
 * to pixel heights. CalcTrendScale() tries the unpriced, occupancy and limit cases in turn, then
 * falls back to PriceScale(). PriceHeight() reads the mode, reference and percent that come back,
 * and ClampHeight() keeps the result on the area.
 */
#include "TrendScale.h"

#include <algorithm>
#include <cmath>

#include "shell/ViewKinds.h"

namespace {

constexpr double kEps = 0.000001;

// The price mode: the previous close on the middle line and the farther extreme on an edge;
// a unit of a tick or less becomes a whole number of ticks, so that a very quiet security
// is not drawn as a mountain range of rounding.
TTrendScale PriceScale(const TTrendScaleInput& in, double high, double low) {
    TTrendScale s;
    s.coord = TZSGraphCoord::cordPrice;
    const double tick = std::pow(10.0, -std::clamp(in.prec, 0, 8));
    double yc = in.lastClose;
    double d = 0;
    if (yc > 0) {
        d = std::max(std::fabs(high - yc), std::fabs(low - yc));
    } else {
        yc = (high + low) / 2;
        d = std::fabs(high - yc);
    }
    // A flat range puts each edge 10 % of the reference away from it.
    if (d < kEps) d = yc * 0.1;
    const int half = std::max(1, in.half);
    double unit = d / half;
    // Take close 10, high 10.02, low 9.99 and half 6. Then d = 0.02 gives a unit of 0.0033, under
    // one 0.01 tick, so d becomes 0.06 and the unit 0.01. The ceil step keeps half * unit at or
    // above the original d.
    if (unit - tick < kEps) {
        const double d0 = d;
        if (half * tick > d) d = half * tick;
        unit = tick * std::round(d / half / tick);
        if (half * unit < d0) unit = tick * std::ceil(d / half / tick);
    }
    s.yesClose = static_cast<float>(yc);
    s.unit = static_cast<float>(unit);
    s.scale = yc > kEps ? static_cast<float>(unit / yc * 100) : 0.0f;
    return s;
}

}  // namespace

TTrendScale CalcTrendScale(const TTrendScaleInput& in) {
    if (in.unpriced) {
        TTrendScale s;
        s.yesClose = in.lastClose;
        s.unit = 0.1f;
        s.scale = 0;
        return s;
    }
    double high = in.range.high;
    double low = in.range.low;
    // Nothing priced in range: the previous close alone, which spans +-10 %.
    if (in.range.Empty()) high = low = in.lastClose;
    const int half = std::max(1, in.half);

    if (in.wanted == TZSGraphCoord::cordOcc && high - low > kEps && high + low > kEps) {
        TTrendScale s;
        s.coord = TZSGraphCoord::cordOcc;
        s.yesClose = in.lastClose;
        s.middle = static_cast<float>((high + low) / 2);
        // High 12, low 10 and half 6 give a middle of 11 and a unit of 1 / 6.
        s.unit = static_cast<float>((high - s.middle) / half);
        s.scale = s.unit * 100 / s.middle;
        return s;
    }
    if (in.wanted == TZSGraphCoord::cordLimit && in.advStop > kEps &&
        in.advStop - in.lastClose > kEps && in.lastClose > kEps) {
        TTrendScale s;
        s.coord = TZSGraphCoord::cordLimit;
        s.yesClose = in.lastClose;
        // Limit-up 11 on close 10 with half 6 gives a unit of 1 / 6 and a scale of 1.67 %.
        s.unit = (in.advStop - in.lastClose) / half;
        s.scale = s.unit * 100 / s.yesClose;
        return s;
    }
    return PriceScale(in, high, low);
}

float PriceHeight(const TTrendScale& s, float price, float overlyScale, float intervalHeight) {
    if (price == 0 || !std::isfinite(price)) return 0;
    const double p = overlyScale > 0 ? price / overlyScale : price;
    double h = 0;
    if (s.coord == TZSGraphCoord::cordOcc) {
        if (s.scale == 0) return 10 * intervalHeight;
        h = (p - s.middle) * 100 / (s.scale * s.middle) * intervalHeight;
    } else {
        const double denom = double{s.yesClose} * s.scale;
        if (denom <= 0) return 0;
        // The percent move divided by the percent per interval gives intervals. With close 10 and
        // scale 0.1, price 10.02 gives 0.02 * 100 / 1 = 2 intervals.
        h = (p - s.yesClose) * 100 / denom * intervalHeight;
    }
    return std::isfinite(h) ? static_cast<float>(h) : 0.0f;
}

float ClampHeight(float height, float halfHeight, float price, float yesClose) {
    if (std::fabs(height) <= halfHeight) return height;
    // Off-area prices at or above the reference go to the top edge and all others to the bottom,
    // whatever the sign of height.
    if (height > 0 && !(price - yesClose < -kEps)) return halfHeight;
    return -halfHeight;
}
