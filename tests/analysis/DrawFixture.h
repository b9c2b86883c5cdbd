// A price window for the drawing objects' tests, without a window: bars a day apart at
// x = half + k * step, prices at y = (100 - price) * 10, closes rising half a unit a bar
// with highs and lows one unit either side. Anchors at bar 5 and price 95 fall on (110, 50),
// bar 10 and price 85 on (210, 150).
#pragma once

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <cmath>
#include <memory>
#include <vector>

#include "analysis/ASDrawingSeam.h"
#include "analysis/DrawingKinds.h"

// The centre is 400 by 300 at (69, 29); bars first to first + count - 1 of 60 are visible, and bar
// k is dated day0 + k.
struct TFakeCoordMap : TASCoordMap {
    int width = 400, height = 300;
    int first = 0, count = 20, total = 60;
    float step = 20, half = 10;
    double day0 = 45000;

    double Time(int bar) const { return day0 + bar; }
    float Close(int bar) const { return 80 + 0.5f * static_cast<float>(bar); }
    // Bar 5 with first 0 falls at 10 + 5 * 20 = 110.
    int X(int bar) const { return static_cast<int>(std::lround(half + (bar - first) * step)); }
    // Price 95 gives (100 - 95) * 10 = 50; price 85 gives 150.
    static int Y(float price) { return static_cast<int>(std::lround((100 - price) * 10)); }

    QRect mCenterRect() const override { return QRect(69, 29, width, height); }
    TASBarWindow mVisibleBars() const override { return {first, count, total}; }
    float mGetBarSpacings() const override { return step; }
    bool mLPtoDP(int* x, int* y, TDateTime time, float price) const override {
        // floor drops the time of day, so any time within a day maps to that day's bar.
        const double i = std::floor(time) - day0;
        if (!std::isfinite(price) || i < first || i >= first + count) return false;
        *x = X(static_cast<int>(i));
        *y = static_cast<int>(std::lround(std::clamp((100 - price) * 10.0, -1e6, 1e6)));
        return true;
    }
    bool mDPtoLP(TDateTime* time, float* price, int x, int y) const override {
        // An x at or left of half maps to bar 0; any other x rounds to the nearest bar: x = 115
        // gives 105 / 20 = 5.25, which is bar 5.
        const long k = x <= half ? 0 : std::lround((x - half) / step);
        // Only x past the last visible bar fails; y is never checked.
        if (k > count - 1) return false;
        *time = Time(first + static_cast<int>(k));
        *price = 100 - static_cast<float>(y) / 10;
        return true;
    }
    bool mGetBoundLP(TDateTime* start, TDateTime* end) const override {
        *start = Time(first);
        *end = Time(first + count - 1);
        // Both times are written even when count is 0, and only the return value tells it.
        return count > 0;
    }
    bool mLineCoefficient(TASRegression* r, TDateTime a, TDateTime b) const override {
        // Dates become bar indices the same way as in mLPtoDP; the pair is swapped, so the order
        // of a and b does not matter.
        int i0 = static_cast<int>(std::floor(a) - day0),
            i1 = static_cast<int>(std::floor(b) - day0);
        if (i0 > i1) std::swap(i0, i1);
        if (i0 < first || i1 >= first + count) return false;
        const int n = i1 - i0 + 1;
        // up turns a price into y measured upward from the centre's bottom: close 82.5 at bar 5 is
        // 175 down, so 125 up.
        auto up = [&](float price) { return height - (100 - price) * 10.0; };
        double sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (int j = 0; j < n; ++j) {
            const double y = up(Close(i0 + j));
            sx += j, sy += y, sxx += double(j) * j, sxy += j * y;
        }
        const double den = n * sxx - sx * sx;
        // A least-squares line over j = 0 to n - 1 gives A per bar and B at j = 0; a single bar
        // has den 0, so A is 0 and B is its own y.
        const double A = den != 0 ? (n * sxy - sx * sy) / den : 0, B = (sy - A * sx) / n;
        double above = -1e30, below = 1e30;
        for (int j = 0; j < n; ++j) {
            // Highs and lows are the close plus or minus one unit (10 px); since the closes lie on
            // the line, above comes to +10 and below to -10.
            above = std::max(above, up(Close(i0 + j) + 1) - (A * j + B));
            below = std::min(below, up(Close(i0 + j) - 1) - (A * j + B));
        }
        *r = {static_cast<float>(A),
              static_cast<float>(B),
              static_cast<float>(B + above),
              static_cast<float>(B + below),
              i0,
              0,
              n,
              first + count - 1 - i0};
        return true;
    }
    QString mPriceLabel(float price) const override { return QString::number(price, 'f', 2); }
};

// An object of `kind` anchored at (bar1, price1) and (bar2, price2).
inline std::unique_ptr<TDrawingObj> Anchored(TDOType kind, const TFakeCoordMap& m, int bar1,
                                             float price1, int bar2, float price2) {
    std::unique_ptr<TDrawingObj> o = mNewDO(kind);
    // The left anchor takes bar1's date and price1, the right one bar2's date and price2.
    o->mmDateLeft = m.Time(bar1);
    o->msVertLeft = price1;
    o->mDateRight = m.Time(bar2);
    o->msVertRight = price2;
    // A text box also needs its text and font, which are set through mSetText against the same
    // map.
    if (kind == tdtText) {
        TDrawText t;
        t.text = QStringLiteral("ABC 123");
        t.fontName = QStringLiteral("Arial");
        t.fontSize = 10;
        static_cast<TTextBox*>(o.get())->mSetText(m, t);
    }
    return o;
}

// Every kind with an object.
inline std::vector<TDOType> AllKinds() {
    std::vector<TDOType> kinds;
    // Kinds 0 to 30 are probed; a kind counts when mNewDO returns an object, which is then
    // discarded.
    for (int k = 0; k <= 30; ++k)
        if (mNewDO(k) != nullptr) kinds.push_back(static_cast<TDOType>(k));
    return kinds;
}

// A centre-sized picture with a pattern in every pixel, so that any change shows.
inline QImage Noise(const TFakeCoordMap& m, QImage::Format format = QImage::Format_RGB32) {
    QImage img(m.width, m.height, format);
    // The fixed seed gives the same pattern on every run; the top byte is forced to 0xFF so each
    // pixel is opaque.
    QRandomGenerator gen(7);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) line[x] = 0xFF000000u | (gen.generate() & 0xFFFFFF);
    }
    return img;
}

// The picture with `o` painted (and its focus when `focus`).
inline QImage Painted(const QImage& base, const TDrawingObj& o, const TASCoordMap& m,
                      bool focus = false) {
    // The painter works on a copy, so base stays unchanged for comparison.
    QImage img = base;
    QPainter p(&img);
    o.mDraw(p, m);
    if (focus) o.mDrawFocus(p, m);
    return img;
}
