/*
 * Implements the shared bar layout that every window uses. From turns a viewport's zoom state into
 * pixel widths, and IndexAt inverts CenterX. VisibleBars clamps a requested window to the bars
 * held, BarKey buckets times per period, and the two rising tests colour candles.
 */
#include "KLineGeometry.h"

#include <algorithm>

#include "core/Commodity.h"

TASBarGeometry TASBarGeometry::From(const TASViewport& v) {
    TASBarGeometry g;
    const float zoom = v.msZoomScale;
    // A body factor of exactly 1 is the frame's line mode: bars without bodies.
    if (v.msBarSpace != 1.0f) {
        g.body = v.msBarSpace * zoom;
        g.half = g.body / 2;
        // Example: space 5, offset 2, zoom 1 gives body 5, half 2.5 and step 7.
        g.step = v.msBarOffset * zoom + g.body;
    } else {
        g.step = v.msBarOffset * zoom;
    }
    // The negated test also catches NaN, so IndexAt never divides by zero, a negative step or NaN.
    if (!(g.step > 0)) g.step = 1;
    g.start = v.msBarStart * zoom;
    return g;
}

int TASBarGeometry::BodyPx() const {
    int w = static_cast<int>(std::lrint(body));
    // An even width loses a pixel: 6 becomes 5, and 0 becomes -1, which the max then holds at 1.
    if (w % 2 == 0) --w;
    return std::max(w, 1);
}

int TASBarGeometry::IndexAt(float x) const {
    const float u = x - start - half;
    if (!(u > 0)) return 0;
    const float k = std::nearbyint(u / step);
    // Huge quotients are capped before the int cast, which would overflow past INT_MAX.
    return k > 1e9f ? 1000000000 : static_cast<int>(k);
}

TASBarWindow VisibleBars(int total, int drawedIndex, int couldDrawed) {
    TASBarWindow w;
    w.total = std::max(total, 0);
    if (w.total == 0) return w;
    w.first = std::clamp(drawedIndex, 0, w.total - 1);
    w.count = std::clamp(couldDrawed, 0, w.total - w.first);
    return w;
}

int64_t BarKey(uint8_t kType, TDateTime t) {
    if (!std::isfinite(t)) return INT64_MIN;
    const auto day = static_cast<int64_t>(std::floor(t));
    // Minute periods key on whole minutes, since t counts days: 1440 keys a day.
    if (kType < kKLineDay) return std::llround(t * 1440.0);
    if (kType == kKLineWeek) {
        const int64_t d = day - 2;  // 1900-01-01, a Monday, is day 2
        // Floor division for days before that Monday: d = -1 gives -((1 + 6) / 7) = -1, not 0, and
        // d = -8 gives -2.
        return d >= 0 ? d / 7 : -((-d + 6) / 7);
    }
    if (kType == kKLineMonth) {
        int y = 0, m = 0, dd = 0;
        DecodeDate(t, &y, &m, &dd);
        return int64_t{y} * 12 + m - 1;
    }
    return day;
}

bool CandleRising(const TKLineInfo* bars, int i) {
    // An unchanged bar falls through to bar i - 1, so the walk goes back until some bar decides.
    for (; i >= 0; --i) {
        const TKLineInfo& b = bars[i];
        if (b.msClose > b.msOpen) return true;
        if (b.msClose < b.msOpen) return false;
        // The first bar has nothing to compare with and rises.
        if (i == 0) return true;
        const float prev = bars[i - 1].msClose;
        if (b.msClose > prev) return true;
        if (b.msClose < prev) return false;
    }
    return true;
}

bool NextRising(bool prevRising, const TKLineInfo* bars, int i) {
    const TKLineInfo& b = bars[i];
    if (b.msClose > b.msOpen) return true;
    if (b.msClose < b.msOpen) return false;
    if (i == 0) return true;
    if (b.msClose > bars[i - 1].msClose) return true;
    if (b.msClose < bars[i - 1].msClose) return false;
    return prevRising;
}
