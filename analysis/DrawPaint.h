// How the drawing objects paint: exclusive-or on the window's raster image, so that a
// figure painted twice leaves the pixels as they were.
//
// TDrawXor paints one object. On a 32-bit image with an integral translation it writes the
// pixels itself (a thousand objects of full-window lines would take the painter's raster
// operation tens of milliseconds): one-pixel solid lines, outlines, ellipses and filled
// glyphs, each pixel of a figure once. Other pens (dashes, widths) and other devices go
// through the painter's exclusive-or raster operation without antialiasing. Labels and
// texts are rendered once into small images (cached) and copied by exclusive-or either way.
// Everything is clipped to the bounds given (the centre of the window) and the painter's
// clip. Colours are Windows colours (red in the low byte).
//
// Main thread only (the label cache is shared).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

class QPainter;

namespace drawpaint {

// Widest pen a stored object is drawn with.
constexpr int kMaxPenWidth = 10;
// Font size range (points) a stored text is drawn with.
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 72;

QColor Colour(uint32_t windowsColour);
// A label's and a text's box (the rendering's size).
QSize LabelSize(const QString& text, uint32_t colour);
// A text object's font: the stored name and size (clamped), character set ignored.
QFont TextFont(const QString& name, int32_t points);
QSize TextBox(const QString& text, const QFont& font, uint32_t colour);
// Frees the cached renderings (tests and the end of the run).
void ClearCache();

class TDrawXor {
  public:
    // `bounds`: the drawing area from the painter's origin. The pen: colour, stored style
    // and width (clamped to 1..10).
    TDrawXor(QPainter& p, QSize bounds, uint32_t colour, uint8_t style = 0, int32_t width = 1);
    TDrawXor(const TDrawXor&) = delete;
    TDrawXor& operator=(const TDrawXor&) = delete;

    // Whether pixels are written directly (tests compare both ways).
    bool Direct() const { return bits_ != nullptr; }

    // A line from a to b, both ends drawn unless `skipFirst` leaves out a (where several
    // lines meet, so that the meeting pixel does not cancel out).
    void Line(QPointF a, QPointF b, bool skipFirst = false);
    void Line(int x0, int y0, int x1, int y1) { Line(QPointF(x0, y0), QPointF(x1, y1)); }
    // The outline of the box spanned by two corners, both included.
    void Frame(QPoint a, QPoint b);
    // The ellipse about c with half-axes rx and ry, and its quarter starting at `startDeg`
    // (0 = three o'clock, counter-clockwise with y up).
    void Ellipse(QPointF c, double rx, double ry);
    void Quarter(QPointF c, double rx, double ry, int startDeg);
    // A polygon filled in the colour, without outline (pixel centres inside, even-odd).
    void FillPolygon(const QPointF* pts, int n);
    // A label in "Arial" 16 pixels high, its box's top-left at `topLeft`.
    void Label(QPoint topLeft, const QString& text);
    // `text` in `font`, its box (the extent plus 3 pixels in height) at `topLeft`, the text 2
    // pixels down.
    void Text(QPoint topLeft, const QString& text, const QFont& font);
    // A focus handle: a hollow 8 x 8 square about `c`, drawn with a one-pixel pen.
    void Handle(QPoint c);

  private:
    // Points along a closed or open curve, each pixel once: every segment but the first
    // leaves out its first pixel, and a closed curve's last segment its last.
    void Polyline(const QPointF* pts, int n, bool closed);
    void Segment(QPointF a, QPointF b, bool skipFirst, bool skipLast);
    void Blit(QPoint topLeft, const QImage& img);
    void XorPixel(int x, int y) {
        reinterpret_cast<QRgb*>(bits_ + (y + off_.y()) * bpl_)[x + off_.x()] ^= rgb_;
    }
    void PainterPen();
    void PainterFill();

    QPainter& p_;
    QRect clip_;  // painter coordinates
    uint32_t colour_;
    QRgb rgb_;
    uint8_t style_;
    int width_;
    bool directLines_ = false;  // the pen is one solid pixel
    uchar* bits_ = nullptr;
    qsizetype bpl_ = 0;
    QPoint off_;  // painter to image
};

}  // namespace drawpaint
