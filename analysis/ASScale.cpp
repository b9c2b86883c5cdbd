/*
 * Implements the value maps and tick choosers. TASValueMap keeps the value (or its log2) at y 0
 * and the pixels per unit, so Y and Value invert each other through top and scale. The tick
 * functions fill a TASTeeth top first. PercentTeeth and SemiTeeth take an already built map, so
 * their ticks fall on the same rows as the drawn values.
 */
#include "ASScale.h"

#include <algorithm>
#include <cmath>

namespace {

// Below this width a range counts as flat.
constexpr double kEps = 0.000001;

}  // namespace

TASValueMap TASValueMap::Linear(double max, double min, float height) {
    TASValueMap m;
    m.top = max;
    m.height = height;
    const double w = max - min;
    // Example: max 12, min 10, height 200 gives scale 100, so 11 lies at y 100.
    m.scale = w > kEps ? height / w : 1.0;
    return m;
}

TASValueMap TASValueMap::Semi(double max, double min, float height) {
    TASValueMap m;
    m.log = true;
    m.top = std::log2(max);
    m.height = height;
    const double w = m.top - std::log2(min);
    // Example: max 16, min 4, height 100 gives top 4 and scale 50, so 8 lies at y 50.
    m.scale = w > 0 ? height / w : 1.0;
    return m;
}

float TASValueMap::Y(double v) const {
    if (!log) return static_cast<float>((top - v) * scale);
    // The negated test also sends NaN to the bottom, where log2 would be undefined.
    if (!(v > 0)) return height;
    return static_cast<float>((top - std::log2(v)) * scale);
}

double TASValueMap::Value(float y) const {
    // A zero or NaN scale would divide by zero here.
    if (!(scale > 0)) return 0;
    const double u = top - y / scale;
    return log ? std::exp2(u) : u;
}

void TASTeeth::Add(double v, float at) {
    if (count >= kMax) return;
    value[static_cast<size_t>(count)] = v;
    y[static_cast<size_t>(count)] = at;
    ++count;
}

double NiceFloor(double x) {
    // Example: x 37 gives p 10; 50 is too big and 25 fits, so the answer is 25. Non-positive or
    // non-finite input gives 1.
    if (!(x > 0) || !std::isfinite(x)) return 1;
    const double p = std::pow(10.0, std::floor(std::log10(x)));
    for (double f : {5.0, 2.5, 2.0}) {
        if (f * p <= x) return f * p;
    }
    return p;
}

void AutoTeeth(TASTeeth* t, double max, double min, float height, int n) {
    t->Clear();
    if (!(max - min >= kEps) || !(height > 0) || n < 2) return;
    n = std::min(n, TASTeeth::kMax);
    for (int i = 0; i < n; ++i) {
        // Tick i sits at i/(n-1) of the height. Example: max 10, min 0, height 100, n 3 gives 10
        // at 0, 5 at 50 and 0 at 100.
        t->Add(max - i * (max - min) / (n - 1), static_cast<float>(i * height / (n - 1)));
    }
}

void PercentTeeth(TASTeeth* t, const TASValueMap& m, double max, double min, double first) {
    t->Clear();
    const float h = m.height;
    if (std::fabs(first) < kEps || !(h > 0) || !(max - min >= kEps)) return;
    t->percent = true;
    const double step = h / 7.0;
    // dv is the change per step as a fraction of the first close.
    const double dv = (max - min) / 7.0 / first;
    const double y0 = m.Y(first);
    // The lowest tick at or above the bottom, counted in steps from the close.
    const double k = std::floor((h - y0) / step);
    double vals[TASTeeth::kMax];
    float ys[TASTeeth::kMax];
    int n = 0;
    for (double j = k; n < TASTeeth::kMax; j -= 1) {
        const double y = y0 + j * step;
        if (y < kEps) break;
        vals[n] = -j * dv;
        ys[n] = static_cast<float>(y);
        ++n;
    }
    // Ticks are gathered bottom up, so they are added in reverse to put the top one first.
    for (int i = n - 1; i >= 0; --i) t->Add(vals[i], ys[i]);
}

void SemiTeeth(TASTeeth* t, const TASValueMap& m, int prec) {
    t->Clear();
    const float h = m.height;
    if (!m.log || !(h > 0) || !(m.scale > 0)) return;
    constexpr int kWanted = 6;
    const double unit = std::pow(10.0, -std::clamp(prec, 0, 6));
    float lastY = -1;
    for (int i = 0; i < kWanted; ++i) {
        const auto y = static_cast<float>(i * h / (kWanted - 1));
        const double v = m.Value(y);
        // Round to a step well below the distance to the neighbouring tick, so that rounding
        // never moves a tick past its neighbour.
        const int j = i + 1 < kWanted ? i + 1 : i - 1;
        const double gap = std::fabs(v - m.Value(static_cast<float>(j * h / (kWanted - 1))));
        // A step is never finer than one unit of the last shown decimal (prec 2 gives 0.01).
        // Example: a gap of 3.7 gives NiceFloor(1.85) = 1, so the tick rounds to a whole price.
        const double g = std::max(NiceFloor(gap / 2), unit);
        double r = std::nearbyint(v / g) * g;
        float ry = m.Y(r);
        // A tick rounded out of the area moves back in by one step.
        if (ry < 0) r -= g;
        if (ry > h) r += g;
        // A price rounded to zero or below has no row on a log scale.
        if (!(r > 0)) continue;
        ry = m.Y(r);
        // A tick still outside the area, or within one pixel of the one above it, is dropped, so
        // fewer than six ticks may remain.
        if (ry < 0 || ry > h || ry <= lastY + 1) continue;
        t->Add(r, ry);
        lastY = ry;
    }
}
