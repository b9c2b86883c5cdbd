// Coordinate maps of the analysis chart window: bars and x, prices and y, bar times, and
// the regression channel the drawing objects use. x and y are relative to the centre.
#include <algorithm>
#include <cmath>

#include "AnalysisGraphics.h"
#include "ZtoKLineDrawer.h"
#include "charts/ChartStyle.h"
#include "core/Commodity.h"

bool TAnalysisGraphics::mX2Idx(int* idx, int x) const {
    const TASPass& p = mPass_;
    if (p.win.Empty()) {
        *idx = p.win.first;
        return false;
    }
    const int k = p.geo.IndexAt(static_cast<float>(x));
    if (k > p.win.count - 1) {
        *idx = p.win.Last();
        return false;
    }
    *idx = p.win.first + k;
    return true;
}

int TAnalysisGraphics::mIdx2X(int offset) const {
    return mPass_.geo.CenterPx(offset);
}

int TAnalysisGraphics::mBoundX() const {
    return mIdx2X(std::max(mPass_.win.count - 1, 0));
}

int TAnalysisGraphics::mGetBarSpacing() const {
    return static_cast<int>(std::lrint(mPass_.geo.step));
}

float TAnalysisGraphics::mGetBarSpacings() const {
    return mPass_.geo.step;
}

namespace {

// About the first moment of a bar key's period (minutes, days and weeks); NaN for months,
// whose length varies. Only a guess: the caller checks what it finds.
double KeyStart(uint8_t kType, int64_t key) {
    if (kType < kKLineDay) return (static_cast<double>(key) - 0.5) / 1440.0;
    if (kType == kKLineWeek) return static_cast<double>(key * 7 + 2);
    if (kType == kKLineMonth) return std::nan("");
    return static_cast<double>(key);
}

}  // namespace

int TAnalysisGraphics::mDrawnBarAt(TDateTime time) const {
    const TASPass& p = mPass_;
    if (p.bars == nullptr || p.win.Empty()) return -1;
    // Bars are oldest first, so their keys ascend: the first drawn bar of the time's key.
    const int64_t key = BarKey(p.kType, time);
    const TKLineInfo* first = p.bars + p.win.first;
    const TKLineInfo* end = first + p.win.count;
    auto keyOf = [&](const TKLineInfo& b) { return BarKey(p.kType, b.mTime); };
    // Every drawing object asks this for both anchors on every paint and press: search the
    // times first and check the bar found and its neighbour, which takes two keys instead of
    // one per step of the search by key.
    const double from = KeyStart(p.kType, key);
    if (std::isfinite(from)) {
        // A lower bound without branches on the comparisons, which a search among a few
        // hundred bars would mostly mispredict.
        const TKLineInfo* c = first;
        for (size_t n = static_cast<size_t>(p.win.count); n > 1;) {
            const size_t half = n / 2;
            c = c[half - 1].mTime < from ? c + half : c;
            n -= half;
        }
        if (c->mTime < from) ++c;
        if (c != end && keyOf(*c) == key && (c == first || keyOf(c[-1]) != key))
            return p.win.first + static_cast<int>(c - first);
    }
    const TKLineInfo* it = std::lower_bound(
        first, end, key, [&](const TKLineInfo& b, int64_t k) { return keyOf(b) < k; });
    if (it == end || keyOf(*it) != key) return -1;
    return p.win.first + static_cast<int>(it - first);
}

bool TAnalysisGraphics::mLPtoDP(int* x, int* y, TDateTime time, float price) const {
    const TZtoIndDrawer* d = Drawer(0);
    if (d == nullptr || !std::isfinite(price)) return false;
    const int i = mDrawnBarAt(time);
    if (i < 0) return false;
    const float fy = d->mLPtoDP(price);
    if (!std::isfinite(fy)) return false;
    // Far off-screen prices keep their side and stay within int arithmetic.
    constexpr float kFar = 1e6f;
    *x = mIdx2X(i - mPass_.win.first);
    *y = static_cast<int>(std::lrint(std::clamp(fy, -kFar, kFar)));
    return true;
}

bool TAnalysisGraphics::mDPtoLP(TDateTime* time, float* price, int x, int y) const {
    const TASPass& p = mPass_;
    const TZtoIndDrawer* d = Drawer(0);
    int idx = 0;
    if (p.bars == nullptr || d == nullptr || !mX2Idx(&idx, x)) return false;
    *time = p.bars[idx].mTime;
    // A price, in every mode (the percentage read-out is the candles' own).
    *price = static_cast<float>(d->mMap.Value(static_cast<float>(y)));
    return true;
}

bool TAnalysisGraphics::mGetBoundLP(TDateTime* start, TDateTime* end) const {
    const TASPass& p = mPass_;
    if (p.bars == nullptr || p.win.Empty()) return false;
    *start = p.bars[p.win.first].mTime;
    *end = p.bars[p.win.Last()].mTime;
    return true;
}

bool TAnalysisGraphics::mLineCoefficient(TASRegression* r, TDateTime a, TDateTime b) const {
    const TASPass& p = mPass_;
    const TZtoIndDrawer* d = Drawer(0);
    if (p.bars == nullptr || p.win.Empty() || d == nullptr) return false;
    int i0 = mDrawnBarAt(a);
    int i1 = mDrawnBarAt(b);
    if (i0 < 0 || i1 < 0) return false;
    if (i0 > i1) std::swap(i0, i1);
    const float h = p.height;
    const int n = i1 - i0 + 1;
    // Heights above the centre's bottom.
    auto up = [&](float price) { return h - d->mLPtoDP(price); };
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int j = 0; j < n; ++j) {
        const double y = up(p.bars[i0 + j].msClose);
        sx += j;
        sy += y;
        sxx += static_cast<double>(j) * j;
        sxy += j * y;
    }
    const double den = n * sxx - sx * sx;
    const double A = den != 0 ? (n * sxy - sx * sy) / den : 0;
    const double B = (sy - A * sx) / n;
    double above = -1e30, below = 1e30;
    for (int j = 0; j < n; ++j) {
        const double line = A * j + B;
        above = std::max(above, up(p.bars[i0 + j].msHigh) - line);
        below = std::min(below, up(p.bars[i0 + j].msLow) - line);
    }
    r->A = static_cast<float>(A);
    r->B = static_cast<float>(B);
    r->B1 = static_cast<float>(B + above);
    r->B2 = static_cast<float>(B + below);
    r->StartIndex = i0;
    r->BeginIndex = 0;
    r->EndIndex = n;
    r->BoundIndex = p.win.Last() - i0;
    return true;
}

QString TAnalysisGraphics::mPriceLabel(float price) const {
    const TZtoIndDrawer* d = Drawer(0);
    if (mbMain_ && mCoordProperty == cordPercent && d != nullptr)
        return PercentText(d->mLPtoNewLP(price));
    return PriceText(price, mPass_.prec);
}

float TAnalysisGraphics::mLPtoDP(float v) const {
    const TZtoIndDrawer* d = Drawer(0);
    return d != nullptr ? d->mLPtoDP(v) : 0;
}

float TAnalysisGraphics::mDPtoLP(float y) const {
    const TZtoIndDrawer* d = Drawer(0);
    return d != nullptr ? d->mDPtoLP(y) : 0;
}

float TAnalysisGraphics::mDPtoOriginLP(float y) const {
    const TZtoIndDrawer* d = Drawer(0);
    return d != nullptr ? d->mDPtoOriginLP(y) : 0;
}

float TAnalysisGraphics::mDPToLp2(float y) const {
    const TZtoIndDrawer* d = Drawer(0);
    return d != nullptr ? d->mDPToLp2(y) : 0;
}

float TAnalysisGraphics::mLPtoNewLP(float v) const {
    const TZtoIndDrawer* d = Drawer(0);
    return d != nullptr ? d->mLPtoNewLP(v) : 0;
}

void TAnalysisGraphics::mXY2Nearest(int* x, int* /*y*/) const {
    int idx = 0;
    mX2Idx(&idx, *x);
}

float TAnalysisGraphics::MyMax() const {
    const TZtoIndDrawer* d = Drawer(0);
    return d != nullptr ? d->msMyMax : 0;
}

float TAnalysisGraphics::MyMin() const {
    const TZtoIndDrawer* d = Drawer(0);
    return d != nullptr ? d->msMyMin : 0;
}

int TAnalysisGraphics::mReferenceBar() const {
    const TASPass& p = mPass_;
    if (p.win.Empty()) return -1;
    // Every window reads the same bar: the cursor's, or the last drawn one.
    if (mOwner != nullptr && mOwner->mShowLines() && mOwner->mBarIndex() >= 0)
        return std::min(p.win.first + mOwner->mBarIndex(), p.win.Last());
    return p.win.Last();
}
