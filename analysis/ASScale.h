// Value scales of the K-line windows: mapping a value to a pixel row and back (linear or
// semi-logarithmic) and choosing the ticks of the left axis (evenly spaced, aligned with
// the first visible close in percentage mode, or on round prices in semi-log mode).
// Plain arithmetic, shared by the drawers; y counts from the top of the drawing area.
#pragma once

#include <array>
#include <cstdint>

// Value <-> y over a drawing area `height` pixels tall.
struct TASValueMap {
    bool log = false;  // semi-logarithmic: log2 of the value is linear in y
    double top = 0;    // value (log: its log2) at y 0
    double scale = 0;  // pixels per value unit (log: per log2 unit); 0 maps all to y 0
    float height = 0;

    // max at y 0, min at `height`; a range narrower than 0.000001 gets scale 1.
    static TASValueMap Linear(double max, double min, float height);
    // REQUIRES: 0 < min < max.
    static TASValueMap Semi(double max, double min, float height);

    // Value to y. In semi-log a value at or below 0 lies at the bottom.
    float Y(double v) const;
    // y to value; 0 without a scale.
    double Value(float y) const;
};

// Ticks of a scale, top first: at most 8.
struct TASTeeth {
    static constexpr int kMax = 8;
    int count = 0;
    std::array<double, kMax> value{};
    std::array<float, kMax> y{};
    // Values are fractions of the first visible close (percentage axis), not prices.
    bool percent = false;

    void Clear() {
        count = 0;
        percent = false;
    }
    void Add(double v, float at);
};

// `n` ticks evenly spaced from max at y 0 to min at the bottom. None for a range narrower
// than 0.000001 (a flat series is widened before it is scaled), for max below min or
// without height.
void AutoTeeth(TASTeeth* t, double max, double min, float height, int n);
// Ticks every seventh of the height, one of them exactly at the first visible close, each
// valued as its distance from that close (a fraction). None when the close is 0.
void PercentTeeth(TASTeeth* t, const TASValueMap& m, double max, double min, double first);
// About six ticks evenly spaced on a semi-log scale, each moved to a round price (at most
// `prec` decimals) so the axis reads in whole steps whatever the price level, also below 1.
void SemiTeeth(TASTeeth* t, const TASValueMap& m, int prec);
// The largest of 1, 2, 2.5 and 5 times a power of ten that is at most x (x > 0).
double NiceFloor(double x);
