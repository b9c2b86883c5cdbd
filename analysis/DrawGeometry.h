// Plane geometry of the drawing objects' pick tests and figures, in doubles: anchors may lie
// far outside the window (a price scrolled out of view), where pixel products overflow ints.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QSize>
#include <algorithm>
#include <cmath>
#include <limits>

namespace drawgeo {

inline double Dist(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

// Perpendicular distance from p to the line through a and b (to a when they coincide).
inline double ToLine(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len = std::hypot(dx, dy);
    if (len == 0) return Dist(p, a);
    return std::fabs((p.x() - a.x()) * dy - (p.y() - a.y()) * dx) / len;
}

// Distance from p to the segment a-b.
inline double ToSegment(QPointF p, QPointF a, QPointF b) {
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    if (len2 == 0) return Dist(p, a);
    const double t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
    return Dist(p, QPointF(a.x() + t * dx, a.y() + t * dy));
}

// Where the ray from `from` along `dir` leaves the rectangle (0, 0)-(w, h): the first of
// the far edges it reaches. The figure is clipped to the window, so the end only has to lie
// at or beyond the edge; false for a null direction.
inline bool RayEnd(QPointF from, QPointF dir, QSize bounds, QPointF* end) {
    if (dir.x() == 0 && dir.y() == 0) return false;
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double w = bounds.width(), h = bounds.height();
    const double tx = dir.x() > 0   ? (w - from.x()) / dir.x()
                      : dir.x() < 0 ? -from.x() / dir.x()
                                    : inf;
    const double ty = dir.y() > 0   ? (h - from.y()) / dir.y()
                      : dir.y() < 0 ? -from.y() / dir.y()
                                    : inf;
    const double t = std::max(std::min(tx, ty), 0.0);
    *end = QPointF(from.x() + t * dir.x(), from.y() + t * dir.y());
    return true;
}

// Distance from p to the ray from `from` along `dir`.
inline double ToRay(QPointF p, QPointF from, QPointF dir) {
    const double len2 = dir.x() * dir.x() + dir.y() * dir.y();
    if (len2 == 0) return Dist(p, from);
    const double t =
        std::max(((p.x() - from.x()) * dir.x() + (p.y() - from.y()) * dir.y()) / len2, 0.0);
    return Dist(p, QPointF(from.x() + t * dir.x(), from.y() + t * dir.y()));
}

// Whether p lies inside the ellipse about c with half-axes a and b (a point when both are 0).
inline bool InEllipse(QPointF p, QPointF c, double a, double b) {
    if (a <= 0 || b <= 0) return false;
    const double u = (p.x() - c.x()) / a, v = (p.y() - c.y()) / b;
    return u * u + v * v <= 1;
}

// Whether p lies on the ring between the ellipse grown by (gx, gy) and the one shrunk by
// them.
inline bool OnEllipseRing(QPointF p, QPointF c, double a, double b, double gx, double gy) {
    return InEllipse(p, c, a + gx, b + gy) && !InEllipse(p, c, a - gx, b - gy);
}

}  // namespace drawgeo
