/*
 * Implements TASRaster. The constructor asks DirectImage whether the painter paints on a 32-bit
 * image moved only by a whole-pixel translation. If so it keeps the image's bits, row stride and
 * offset and narrows the clip to the image, and every shape then stores QRgb words straight into
 * rows. With no bits each shape falls back to painter fillRect or drawLine. HLine, VLine and Frame
 * reduce to Fill, so sorting and clipping happen in one place.
 */
#include "ASRaster.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

// Only these three formats hold one QRgb word per pixel, which the row casts below take for
// granted; any other device or format gives nullptr.
QImage* DirectImage(QPainter& p, QPoint* offset) {
    QPaintDevice* dev = p.device();
    if (dev == nullptr || dev->devType() != QInternal::Image) return nullptr;
    auto* img = static_cast<QImage*>(dev);
    if (img->format() != QImage::Format_RGB32 && img->format() != QImage::Format_ARGB32 &&
        img->format() != QImage::Format_ARGB32_Premultiplied)
        return nullptr;
    // A scale, a rotation or a fractional translation (dx 10.5, say) gives nullptr, because a
    // store per pixel could not land where the painter would draw.
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::trunc(t.dx()) ||
        t.dy() != std::trunc(t.dy()))
        return nullptr;
    *offset = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    return img;
}

// Without a direct image bits_ stays null and the clip stays as given, which sends every shape
// down the painter path.
TASRaster::TASRaster(QPainter& p, const QRect& clip) : p_(p), clip_(clip) {
    QImage* img = DirectImage(p, &off_);
    if (img == nullptr) return;
    // Never outside the image, whatever the clip says.
    clip_ = clip.intersected(img->rect().translated(-off_));
    bits_ = img->bits();
    bpl_ = img->bytesPerLine();
}

void TASRaster::Pixel(int x, int y, QRgb c) {
    if (!clip_.contains(x, y)) return;
    if (bits_ == nullptr) {
        p_.fillRect(QRect(x, y, 1, 1), QColor::fromRgb(c));
        return;
    }
    // The row starts at bits_ plus (y + offset) times bytes per line, and x indexes QRgb words in
    // it. Example: offset (10, 20), bpl 4000, point (3, 5) gives row 25 at byte 100000 and word
    // 13.
    reinterpret_cast<QRgb*>(bits_ + (y + off_.y()) * bpl_)[x + off_.x()] = c;
}

// Corners are sorted, then clamped to the clip's inclusive edges (QRect right() and bottom() are
// inclusive); an empty intersection draws nothing.
void TASRaster::Fill(int x0, int y0, int x1, int y1, QRgb c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    x0 = std::max(x0, clip_.left());
    x1 = std::min(x1, clip_.right());
    y0 = std::max(y0, clip_.top());
    y1 = std::min(y1, clip_.bottom());
    if (x0 > x1 || y0 > y1) return;
    if (bits_ == nullptr) {
        p_.fillRect(QRect(QPoint(x0, y0), QPoint(x1, y1)), QColor::fromRgb(c));
        return;
    }
    for (int y = y0; y <= y1; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(bits_ + (y + off_.y()) * bpl_) + off_.x();
        // The end pointer is x1 + 1 because x1 is inclusive.
        std::fill(row + x0, row + x1 + 1, c);
    }
}

void TASRaster::HLine(int x0, int x1, int y, QRgb c) {
    Fill(x0, y, x1, y, c);
}

void TASRaster::VLine(int x, int y0, int y1, QRgb c) {
    Fill(x, y0, x, y1, c);
}

void TASRaster::DottedHLine(int x0, int x1, int y, QRgb c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y < clip_.top() || y > clip_.bottom()) return;
    // The walk starts at x0 and skips clipped dots instead of starting at the clip edge, so the
    // dot phase depends only on x0.
    for (int x = x0; x <= x1; x += 3) {
        if (x < clip_.left() || x > clip_.right()) continue;
        if (bits_ == nullptr) {
            p_.fillRect(QRect(x, y, 1, 1), QColor::fromRgb(c));
        } else {
            reinterpret_cast<QRgb*>(bits_ + (y + off_.y()) * bpl_)[x + off_.x()] = c;
        }
    }
}

void TASRaster::Frame(int x0, int y0, int x1, int y1, QRgb c) {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
    // A one-row box is drawn once. The verticals leave out the corner rows the horizontals already
    // drew, and a one-column box gets a single vertical.
    HLine(x0, x1, y0, c);
    if (y1 == y0) return;
    HLine(x0, x1, y1, c);
    VLine(x0, y0 + 1, y1 - 1, c);
    if (x1 != x0) VLine(x1, y0 + 1, y1 - 1, c);
}

void TASRaster::Line(int x0, int y0, int x1, int y1, QRgb c) {
    // Horizontal and vertical lines go through Fill, which handles either order and clipping.
    if (x0 == x1 || y0 == y1) {
        Fill(x0, y0, x1, y1, c);
        return;
    }
    if (bits_ == nullptr) {
        // save and restore leave the caller's clip and pen unchanged, since the painter may be
        // used between shapes.
        p_.save();
        p_.setClipRect(clip_, Qt::IntersectClip);
        p_.setPen(QColor::fromRgb(c));
        p_.drawLine(x0, y0, x1, y1);
        p_.restore();
        return;
    }
    // Bresenham over the longer axis; the clip is tested per pixel, lines are short.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // dy is negative. A step moves x when 2*err >= dy and moves y when 2*err <= dx. Example (0,0)
    // to (2,1): dx 2, dy -1, err 1; e2 2 moves both, to (1,1) with err 2; e2 4 moves only x, to
    // (2,1), where the loop ends.
    int err = dx + dy;
    const int l = clip_.left(), r = clip_.right(), t = clip_.top(), b = clip_.bottom();
    for (;;) {
        // Clipped pixels are skipped but the walk goes on, so the visible part keeps the same
        // pixels the whole line would have.
        if (x0 >= l && x0 <= r && y0 >= t && y0 <= b)
            reinterpret_cast<QRgb*>(bits_ + (y0 + off_.y()) * bpl_)[x0 + off_.x()] = c;
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx;
        if (e2 <= dx) err += dx, y0 += sy;
    }
}
