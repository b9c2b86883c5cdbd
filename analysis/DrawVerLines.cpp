// Vertical-line kinds: the range, Fibonacci time zones and equal cycles. Their lines stand on
// bars counted from the first anchor's, a bar spacing apart.
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "DrawPaint.h"
#include "DrawingKinds.h"

namespace {

constexpr int kReach = 6;
constexpr int kTensBars = 10;

}  // namespace

bool TParallelVerLn::mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                                 int32_t width) {
    if (!TDrawingObj::mSetObjAttr(m, pt, colour, style, width)) return false;
    int x = 0, y = 0;
    if (!m.mLPtoDP(&x, &y, mmDateLeft, msVertLeft)) return false;
    // The second line ten bars on, or one when ten would pass the last bar.
    const float step = m.mGetBarSpacings();
    TDateTime t = 0;
    float v = 0;
    for (int bars : {kTensBars, 1}) {
        const int x2 = x + static_cast<int>(std::lround(bars * step));
        if (m.mDPtoLP(&t, &v, x2, y)) {
            mDateRight = t;
            msVertRight = msVertLeft;
            mbCreatedSucc = true;
            return true;
        }
    }
    mbCreatedSucc = false;
    return false;
}

bool TParallelVerLn::mVerifyValid(const TASCoordMap& m) const {
    QPoint p1, p2;
    return mAnchors(m, &p1, &p2) && p2.x() > p1.x();
}

int TParallelVerLn::mOffsets(int64_t r, int64_t* out) const {
    out[0] = 0;
    out[1] = r;
    return 2;
}

int TFiboLn::mOffsets(int64_t r, int64_t* out) const {
    // r x (F - 1) for F = 1, 2, 3, 5, 8, ...: 0, r, 2r, 4r, 7r, 12r, ...
    int64_t a = 1, b = 2;
    out[0] = 0;
    for (int i = 1; i < kMaxLines; ++i) {
        out[i] = r * (b - 1);
        const int64_t next = a + b;
        a = b;
        b = next;
    }
    return kMaxLines;
}

int TCycleRange::mOffsets(int64_t r, int64_t* out) const {
    for (int i = 0; i < 19; ++i) out[i] = r * i;
    return 19;
}

int TParallelVerLn::mLines(const TASCoordMap& m, QPoint p1, QPoint p2, int* xs,
                           int64_t* labels) const {
    const double step = m.mGetBarSpacings();
    const int64_t r = std::max<int64_t>(1, std::llround((p2.x() - p1.x()) / step));
    int64_t offsets[kMaxLines];
    const int n = mOffsets(r, offsets);
    const double right = Bounds(m).width();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        // The second line stands on P2's own bar; the others are counted on from P1.
        const double x = offsets[i] == r && p2.x() > p1.x() ? p2.x() : p1.x() + offsets[i] * step;
        if (x > right) break;
        xs[count] = static_cast<int>(std::lround(x));
        labels[count] = offsets[i] + 1;
        ++count;
    }
    return count;
}

bool TParallelVerLn::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    int xs[kMaxLines];
    int64_t labels[kMaxLines];
    const int n = mLines(m, p1, p2, xs, labels);
    for (int i = 0; i < n; ++i)
        if (std::abs(pt.x() - xs[i]) <= kReach) return true;
    return false;
}

void TParallelVerLn::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    int xs[kMaxLines];
    int64_t labels[kMaxLines];
    const int n = mLines(m, p1, p2, xs, labels);
    const int bottom = Bounds(m).height();
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    for (int i = 0; i < n; ++i) {
        // A line on the bar of the one before (offsets 0 and r when r is 1) is drawn once.
        if (i > 0 && xs[i] == xs[i - 1]) continue;
        x.Line(xs[i], 0, xs[i], bottom);
        if (mLabelled()) x.Label(QPoint(xs[i] + 1, 4), QString::number(labels[i]));
    }
}

int TParallelVerLn::mHandles(const TASCoordMap& m, THandle* out) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return 0;
    const int mid = Bounds(m).height() / 2;
    out[0] = {HdlL, QPoint(p1.x(), mid)};
    out[1] = {HdlR, QPoint(p2.x(), mid)};
    return 2;
}

void TParallelVerLn::mSize(const TASCoordMap& m, QPoint pt) {
    QPoint p1, p2;
    TDateTime t = 0;
    float v = 0;
    if (!mAnchors(m, &p1, &p2) || !m.mDPtoLP(&t, &v, pt.x(), pt.y())) return;
    int x = 0, y = 0;
    if (!m.mLPtoDP(&x, &y, t, msVertLeft)) return;
    // The first line stays left of the second.
    if (mHdlSlcted == HdlL && x < p2.x()) mmDateLeft = t;
    if (mHdlSlcted == HdlR && x > p1.x()) mDateRight = t;
}

bool TParallelVerLn::mKeyDown(const TASCoordMap& m, int key) {
    const bool whole = key == Qt::Key_Left || key == Qt::Key_Right;
    const bool second = key == Qt::Key_Up || key == Qt::Key_Down;
    if (!whole && !second) return false;
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return true;
    const int d = static_cast<int>(std::lround(m.mGetBarSpacings())) *
                  (key == Qt::Key_Left || key == Qt::Key_Down ? -1 : 1);
    TDateTime t1 = mmDateLeft, t2 = 0;
    float v = 0;
    if (whole && !m.mDPtoLP(&t1, &v, p1.x() + d, p1.y())) return true;
    if (!m.mDPtoLP(&t2, &v, p2.x() + d, p2.y())) return true;
    // The bar under a shifted point may be the same one at the ends of the bars.
    int x1 = 0, x2 = 0, y = 0;
    if (!m.mLPtoDP(&x1, &y, t1, msVertLeft) || !m.mLPtoDP(&x2, &y, t2, msVertRight) || x2 <= x1)
        return true;
    if (whole && x2 - p2.x() != x1 - p1.x()) return true;
    mmDateLeft = t1;
    mDateRight = t2;
    return true;
}
