// Price levels: the horizontal line, Fibonacci retracements, equal divisions, parallel lines
// and the Fibonacci extension. Their figures span the window's width; their anchors only
// matter for the prices (and for being on drawn bars, which makes them shown).
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "DrawPaint.h"
#include "DrawingKinds.h"

namespace {

constexpr int kLineReach = 5;
constexpr int kOuterReach = 4;
constexpr int kLabelHeight = 16;

// Interpolates the height between from and to by ratio, rounded to the nearest pixel: from.y 100,
// to.y 200 and ratio 0.382 give 100 + lround(38.2) = 138. Ratio 0 gives from, 1 gives to, and a
// negative ratio lies beyond from, away from to.
int LevelY(QPoint from, QPoint to, double ratio) {
    return from.y() + static_cast<int>(std::lround((to.y() - from.y()) * ratio));
}

}  // namespace

// ---- THoriLn ----

namespace {

// The line's ends: the centres of the first and last drawn bars, at the anchors' price.
bool HorizontalEnds(const TASCoordMap& m, float price, QPoint* a, QPoint* b) {
    // Fails when the bounds or either conversion fails. The second conversion writes the same y
    // again, since both use one price.
    TDateTime first = 0, last = 0;
    int x0 = 0, x1 = 0, y = 0;
    if (!m.mGetBoundLP(&first, &last) || !m.mLPtoDP(&x0, &y, first, price) ||
        !m.mLPtoDP(&x1, &y, last, price))
        return false;
    *a = QPoint(x0, y);
    *b = QPoint(x1, y);
    return true;
}

}  // namespace

bool THoriLn::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2, a, b;
    // The anchors are converted only to require that they are shown. A hit is within 5 pixels of
    // the height and between the ends, both included.
    if (!mAnchors(m, &p1, &p2) || !HorizontalEnds(m, msVertRight, &a, &b)) return false;
    return std::abs(pt.y() - a.y()) <= kLineReach && pt.x() >= a.x() && pt.x() <= b.x();
}

void THoriLn::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2, a, b;
    if (!mAnchors(m, &p1, &p2) || !HorizontalEnds(m, msVertRight, &a, &b)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    x.Line(a, b);
}

int THoriLn::mHandles(const TASCoordMap& m, THandle* out) const {
    QPoint p1, p2, a, b;
    if (!mAnchors(m, &p1, &p2) || !HorizontalEnds(m, msVertRight, &a, &b)) return 0;
    // The single handle sits at the middle of the drawn line, rounded down by the integer
    // division.
    out[0] = {HdlL, QPoint((a.x() + b.x()) / 2, a.y())};
    return 1;
}

// Any grab moves the whole line: no handle is selected.
void THoriLn::mHitTest(const TASCoordMap&, QPoint) {
    mHdlSlcted = HdlNone;
    mObjOnMove = true;
}

void THoriLn::mMove(const TASCoordMap& m, QPoint pt) {
    // Up or down only: the price under the pointer less the grab offset; the times stay.
    int x = 0, y = 0;
    // The right anchor's time gives only an x for the reverse conversion. The price comes from the
    // pointer's height less the grab offset, and both prices take it, so the line stays flat.
    if (!m.mLPtoDP(&x, &y, mDateRight, msVertRight)) return;
    TDateTime t = 0;
    float v = 0;
    if (!m.mDPtoLP(&t, &v, x, pt.y() - mDisLy)) return;
    msVertLeft = msVertRight = v;
}

void THoriLn::mMoveUp() {
    // The right price copies the left, so both anchors share one price afterwards even if they
    // differed.
    msVertLeft += 1;
    msVertRight = msVertLeft;
}

// ---- TFiboRange and its kin ----

bool TFiboRange::mPriceAt(const TASCoordMap& m, QPoint p1, int y, float* v) const {
    // The price at height y, read at the first anchor's x; the time found is dropped.
    TDateTime t = 0;
    return m.mDPtoLP(&t, v, p1.x(), y);
}

void TFiboRange::mShapeForming(const TASCoordMap& m, QPoint pt) {
    QPoint p1, p2;
    float v = 0;
    if (!mAnchors(m, &p1, &p2) || !mPriceAt(m, p1, pt.y(), &v)) return;
    // Both anchors stay on the first one's bar: only the second price follows.
    mDateRight = mmDateLeft;
    msVertRight = v;
}

// Ratios of the inner levels, which are drawn along with the two anchor lines: six lines here,
// five for TEqRange, and for TParalLineRange only the two anchors.
int TFiboRange::mLevels(const double** ratios) const {
    static constexpr double kFibo[] = {0.236, 0.382, 0.5, 0.618};
    *ratios = kFibo;
    return 4;
}

int TEqRange::mLevels(const double** ratios) const {
    static constexpr double kEq[] = {0.25, 0.5, 0.75};
    *ratios = kEq;
    return 3;
}

int TParalLineRange::mLevels(const double** ratios) const {
    *ratios = nullptr;
    return 0;
}

bool TFiboRange::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    // Any x across the window counts, edges included. The anchor lines have a reach of 4 pixels
    // and the inner levels 5. The levels are measured from p2 towards p1.
    if (!mAnchors(m, &p1, &p2) || pt.x() < 0 || pt.x() > Bounds(m).width()) return false;
    if (std::abs(pt.y() - p1.y()) <= kOuterReach || std::abs(pt.y() - p2.y()) <= kOuterReach)
        return true;
    const double* ratios = nullptr;
    const int n = mLevels(&ratios);
    for (int i = 0; i < n; ++i)
        if (std::abs(pt.y() - LevelY(p2, p1, ratios[i])) <= kLineReach) return true;
    return false;
}

void TFiboRange::mDrawLevel(QPainter& p, const TASCoordMap& m, QPoint p1, int y) const {
    float v = 0;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    // The label is the price at that height, at the window's left edge just above the line. It is
    // left out when the conversion fails, but the line is still drawn.
    if (mPriceAt(m, p1, y, &v)) x.Label(QPoint(0, y - kLabelHeight), m.mPriceLabel(v));
    x.Line(0, y, Bounds(m).width(), y);
}

// Parallel lines carry no price labels.
void TParalLineRange::mDrawLevel(QPainter& p, const TASCoordMap& m, QPoint, int y) const {
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    x.Line(0, y, Bounds(m).width(), y);
}

void TFiboRange::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    const double* ratios = nullptr;
    const int n = mLevels(&ratios);
    // Holds the two anchors plus at most six levels; the count check keeps more from overflowing
    // it.
    int ys[8];
    int count = 0;
    ys[count++] = p2.y();
    ys[count++] = p1.y();
    for (int i = 0; i < n && count < 8; ++i) ys[count++] = LevelY(p2, p1, ratios[i]);
    for (int i = 0; i < count; ++i) {
        // Two levels on one height would cancel each other out.
        bool twice = false;
        // With both anchors on one price, every level lands on that height, so only a single line
        // is drawn.
        for (int j = 0; j < i; ++j) twice = twice || ys[j] == ys[i];
        if (!twice) mDrawLevel(p, m, p1, ys[i]);
    }
}

int TFiboRange::mHandles(const TASCoordMap& m, THandle* out) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return 0;
    // Both handles sit at the window's horizontal middle: HdlL on p1's height, HdlR on p2's.
    const int mid = Bounds(m).width() / 2;
    out[0] = {HdlL, QPoint(mid, p1.y())};
    out[1] = {HdlR, QPoint(mid, p2.y())};
    return 2;
}

void TFiboRange::mMove(const TASCoordMap& m, QPoint pt) {
    QPoint p1, p2;
    float v1 = 0, v2 = 0;
    // Each anchor keeps its offset from the grab point: the left price is taken at the pointer
    // less mDisLy and the right at the pointer plus mDisRy. Nothing changes if any conversion
    // fails.
    if (!mAnchors(m, &p1, &p2) || !mPriceAt(m, p1, pt.y() - mDisLy, &v1) ||
        !mPriceAt(m, p1, pt.y() + mDisRy, &v2))
        return;
    msVertLeft = v1;
    msVertRight = v2;
}

void TFiboRange::mSize(const TASCoordMap& m, QPoint pt) {
    QPoint p1, p2;
    float v = 0;
    if (!mAnchors(m, &p1, &p2) || !mPriceAt(m, p1, pt.y(), &v)) return;
    // Only the selected handle's price follows the pointer; with no handle selected nothing
    // changes.
    if (mHdlSlcted == HdlL) msVertLeft = v;
    if (mHdlSlcted == HdlR) msVertRight = v;
}

// ---- TFiboUp ----

namespace {

// 0 and 1 are P1 and P2; the negative ratios extend beyond P1, away from P2. With p1.y 200 and
// p2.y 100, -0.618 gives 200 + lround(-100 × -0.618) = 262.
constexpr double kUpRatios[] = {0, 1, -0.382, -0.618, -1};

}  // namespace

bool TFiboUp::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2) || pt.x() < 0 || pt.x() > Bounds(m).width()) return false;
    for (double r : kUpRatios) {
        // The anchor lines (0 and 1) have the narrower 4-pixel reach.
        const int reach = r == 0 || r == 1 ? kOuterReach : kLineReach;
        if (std::abs(pt.y() - LevelY(p1, p2, r)) <= reach) return true;
    }
    return false;
}

void TFiboUp::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    const int right = Bounds(m).width();
    // The percentages read upwards when P2 lies above P1.
    const double sign = p2.y() < p1.y() ? 1 : -1;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    // One slot per ratio, so five heights at most.
    int drawn[5];
    int n = 0;
    for (double r : kUpRatios) {
        const int y = LevelY(p1, p2, r);
        bool twice = false;
        for (int i = 0; i < n; ++i) twice = twice || drawn[i] == y;
        if (twice) continue;
        drawn[n++] = y;
        const double pct = r * 100 * sign;
        // When sign is -1, ratio 0 gives -0.0, which would print as "-0.00%". The comparison is
        // true for -0.0, so 0.0 is printed instead.
        const QString text = QString::number(pct == 0 ? 0.0 : pct, 'f', 2) + u'%';
        const QSize s = drawpaint::LabelSize(text, mColor);
        // The label is right-aligned at the window's right edge, its top 16 pixels above the line.
        x.Label(QPoint(right - s.width(), y - kLabelHeight), text);
        x.Line(0, y, right, y);
    }
}
