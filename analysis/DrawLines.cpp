// Straight-line kinds: the trend line, the segment, Fibonacci arcs and fans, speed lines and
// Gann angles.
#include <QPainter>
#include <array>
#include <cstdlib>

#include "DrawGeometry.h"
#include "DrawPaint.h"
#include "DrawingKinds.h"

using drawgeo::Dist;
using drawgeo::ToLine;
using drawgeo::ToSegment;

namespace {

// Pick distance in pixels from a line, a ray or a circle.
constexpr double kLineReach = 5;
constexpr double kVerticalReach = 6;
constexpr int kBoxGrowX = 6, kBoxGrowY = 5;

// Whether p lies within `reach` of the segment a-b, inside its box grown by 6 x 5 pixels
// (a vertical segment: within 6 pixels horizontally).
bool NearSegment(QPoint p, QPoint a, QPoint b) {
    const int left = std::min(a.x(), b.x()) - kBoxGrowX, right = std::max(a.x(), b.x()) + kBoxGrowX;
    const int top = std::min(a.y(), b.y()) - kBoxGrowY, bottom = std::max(a.y(), b.y()) + kBoxGrowY;
    if (p.x() < left || p.x() > right || p.y() < top || p.y() > bottom) return false;
    // A vertical segment is judged by horizontal distance alone, since the box test already bounds
    // its length.
    if (a.x() == b.x()) return std::abs(p.x() - a.x()) <= kVerticalReach;
    return ToLine(p, a, b) <= kLineReach;
}

// The circles' ratios and labels of the Fibonacci arc.
struct TArcLevel {
    double ratio;
    const char* label;
};
// Circle radii as fractions of the P1-P2 distance, so the 100% circle passes through P2.
constexpr std::array<TArcLevel, 5> kArcLevels = {
    {{1, "100%"}, {0.236, "23.6%"}, {0.382, "38.2%"}, {0.5, "50.0%"}, {0.618, "61.8%"}}};
// Circles wider than this cannot show any part of themselves in a window.
constexpr double kMaxRadius = 1e5;

}  // namespace

// ---- TLine ----

bool TLine::mVerifyValid(const TASCoordMap& m) const {
    QPoint p1, p2;
    // Anchors on one x would give a vertical line, which this kind refuses: picking and drawing
    // return early for it as well.
    return mAnchors(m, &p1, &p2) && p1.x() != p2.x();
}

bool TLine::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2) || p1.x() == p2.x()) return false;
    return ToLine(pt, p1, p2) <= kLineReach;
}

void TLine::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2) || p1.x() == p2.x()) return;
    const QSize b = Bounds(m);
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    drawpaint::TDrawXor x(p, b, mColor, mLineStyle, mLineWeight);
    // Steep lines run from top to bottom, flat ones from left to right, so the ends stay
    // within a window's width or height of the figure.
    if (std::fabs(dy) > std::fabs(dx)) {
        const double x0 = p1.x() + (0 - p1.y()) * dx / dy;
        const double x1 = p1.x() + (b.height() - p1.y()) * dx / dy;
        x.Line(QPointF(x0, 0), QPointF(x1, b.height()));
    } else {
        const double y0 = p1.y() + (0 - p1.x()) * dy / dx;
        const double y1 = p1.y() + (b.width() - p1.x()) * dy / dx;
        x.Line(QPointF(0, y0), QPointF(b.width(), y1));
    }
}

// ---- TEndLine ----

bool TEndLine::mVerifyValid(const TASCoordMap& m) const {
    return TDrawingObj::mVerifyValid(m);
}

bool TEndLine::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    return mAnchors(m, &p1, &p2) && NearSegment(pt, p1, p2);
}

void TEndLine::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    x.Line(p1, p2);
}

// ---- TFiboArc ----

bool TFiboArc::mVerifyValid(const TASCoordMap& m) const {
    return TDrawingObj::mVerifyValid(m);
}

void TFiboArc::mLBtnUp() {}

bool TFiboArc::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    // A hit is any circle whose radius is within 5 pixels of the pointer's distance from P1. With
    // d = 200 and the pointer 78 away, the 38.2% circle (76.4) is 1.6 off, so it hits.
    const double d = Dist(p1, p2), r = Dist(pt, p1);
    for (const TArcLevel& l : kArcLevels)
        if (std::fabs(r - l.ratio * d) <= kLineReach) return true;
    return false;
}

void TFiboArc::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    const double d = Dist(p1, p2);
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    x.Line(p1, p2);
    for (const TArcLevel& l : kArcLevels) {
        const double r = l.ratio * d;
        // Larger circles are skipped entirely, both here and in the labels.
        if (r > kMaxRadius) continue;
        x.Ellipse(QPointF(p1), r, r);
    }
    // Labels are drawn only when P1 and P2 lie more than 40 pixels apart.
    if (d <= 40) return;
    for (const TArcLevel& l : kArcLevels) {
        const double r = l.ratio * d;
        if (r > kMaxRadius) continue;
        const QString text = QString::fromLatin1(l.label);
        const QSize s = drawpaint::LabelSize(text, mColor);
        // Each label ends at P1's x and sits just above the top of its circle.
        x.Label(QPoint(p1.x() - s.width(), p1.y() - static_cast<int>(r) - s.height()), text);
    }
}

// ---- TFiboFan and its kin ----

bool TFiboFan::mVerifyValid(const TASCoordMap& m) const {
    return TDrawingObj::mVerifyValid(m);
}

void TFiboFan::mLBtnUp() {}

int TFiboFan::mRays(QPoint p1, QPoint p2, QPointF* dirs) const {
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    int n = 0;
    // Each ray keeps the full dx and a fraction of dy. With dx 100 and dy -50 this gives
    // (100,-19.1), (100,-25) and (100,-30.9).
    for (double r : {0.382, 0.5, 0.618}) dirs[n++] = QPointF(dx, r * dy);
    return n;
}

int TSpeedFan::mRays(QPoint p1, QPoint p2, QPointF* dirs) const {
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    int n = 0;
    for (double r : {1.0 / 3, 2.0 / 3}) dirs[n++] = QPointF(dx, r * dy);
    return n;
}

int TGan::mRays(QPoint p1, QPoint p2, QPointF* dirs) const {
    const double dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    static constexpr int kAngles[6][2] = {{1, 2}, {1, 3}, {1, 4}, {2, 1}, {3, 1}, {4, 1}};
    int n = 0;
    // Direction (a·dx/4, b·dy/4): {1,2} gives (dx/4, dy/2). None of the six pairs equals the base
    // line's own direction.
    for (const auto& ab : kAngles) dirs[n++] = QPointF(ab[0] * dx / 4, ab[1] * dy / 4);
    return n;
}

bool TFiboFan::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    // Only the half of the plane the fan opens into.
    if (static_cast<int64_t>(pt.y() - p1.y()) * (p2.y() - p1.y()) < 0) return false;
    return mNearFan(p1, p2, pt);
}

bool TFiboFan::mNearFan(QPoint p1, QPoint p2, QPoint pt) const {
    // A hit is the base segment P1-P2 or any ray within 5 pixels.
    if (NearSegment(pt, p1, p2)) return true;
    QPointF dirs[6];
    const int n = mRays(p1, p2, dirs);
    for (int i = 0; i < n; ++i)
        if (drawgeo::ToRay(pt, p1, dirs[i]) <= kLineReach) return true;
    return false;
}

bool TGan::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    return mAnchors(m, &p1, &p2) && mNearFan(p1, p2, pt);
}

void TFiboFan::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    x.Line(p1, p2);
    // Room for six directions, the most mRays yields (TGan).
    QPointF dirs[6];
    const int n = mRays(p1, p2, dirs);
    const QSize b = Bounds(m);
    for (int i = 0; i < n; ++i) {
        QPointF end;
        // The rays leave P1 out: the base line has it already.
        if (drawgeo::RayEnd(p1, dirs[i], b, &end)) x.Line(p1, end, true);
    }
}
