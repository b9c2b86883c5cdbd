// Regression channels: the least-squares line of the closes between two bars and the lines
// through the highest high and the lowest low parallel to it, as the window computes them.
#include <QPainter>
#include <cmath>

#include "DrawPaint.h"
#include "DrawingKinds.h"

namespace {

// Vertical distance in pixels within which a point still counts as lying on one of the three
// channel lines.
constexpr double kReach = 5;

}  // namespace

// Shared by the pick test, drawing and handles. It fails when the anchors can't be placed, when
// both stand on one x, or when the fit fails or covers fewer than two bars. Left is the anchor
// with the smaller x. Bars is the last bar offset from it: EndIndex - 1, or BoundIndex when
// extended and larger.
bool TLinearLines::mChannel(const TASCoordMap& m, TASRegression* r, QPoint* left, int* bars) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2) || p1.x() == p2.x()) return false;
    if (!m.mLineCoefficient(r, mmDateLeft, mDateRight) || r->EndIndex < 1) return false;
    *left = p1.x() < p2.x() ? p1 : p2;
    *bars = mExtended() ? std::max(r->BoundIndex, r->EndIndex - 1) : r->EndIndex - 1;
    return true;
}

bool TLinearLines::mPickTest(const TASCoordMap& m, QPoint pt) const {
    TASRegression r;
    QPoint left;
    int bars = 0;
    if (!mChannel(m, &r, &left, &bars)) return false;
    const double step = m.mGetBarSpacings();
    // k is the fractional bar offset from the left anchor; for example, 45 pixels at a spacing of
    // 9 gives 5.
    const double k = (pt.x() - left.x()) / step;
    const auto bar = std::llround(k);
    if (bar < 0 || bar > bars) return false;
    const double h = Bounds(m).height();
    // Each offset B, B1 and B2 gives a line A*k + b, measured up from the bottom, so h minus it is
    // the screen y.
    for (float b : {r.B, r.B1, r.B2})
        if (std::fabs(pt.y() - (h - (r.A * k + b))) <= kReach) return true;
    return false;
}

void TLinearLines::mDraw(QPainter& p, const TASCoordMap& m) const {
    TASRegression r;
    QPoint left;
    int bars = 0;
    const int h = Bounds(m).height();
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    // While it is shaped or dragged, guides mark both anchors' bars.
    QPoint p1, p2;
    if (mbForming && mAnchors(m, &p1, &p2) && p1.x() != p2.x()) {
        x.Line(p1.x(), 0, p1.x(), h);
        x.Line(p2.x(), 0, p2.x(), h);
    }
    if (!mChannel(m, &r, &left, &bars)) return;
    // The right end lies bars spacings past the left anchor, so each line runs from offset 0 to
    // offset bars.
    const double x1 = left.x() + bars * static_cast<double>(m.mGetBarSpacings());
    for (float b : {r.B, r.B1, r.B2})
        x.Line(QPointF(left.x(), h - b), QPointF(x1, h - (r.A * bars + b)));
}

int TLinearLines::mHandles(const TASCoordMap& m, THandle* out) const {
    TASRegression r;
    QPoint left, p1, p2;
    int bars = 0;
    if (!mChannel(m, &r, &left, &bars) || !mAnchors(m, &p1, &p2)) return 0;
    const double step = m.mGetBarSpacings();
    const int h = Bounds(m).height();
    // Handles sit on the middle line B at each anchor's own x, not at the anchor's stored y.
    auto middle = [&](QPoint a) {
        const double k = (a.x() - left.x()) / step;
        return QPoint(a.x(), static_cast<int>(std::lround(h - (r.A * k + r.B))));
    };
    out[0] = {HdlL, middle(p1)};
    out[1] = {HdlR, middle(p2)};
    return 2;
}
