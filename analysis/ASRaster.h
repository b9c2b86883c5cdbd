// TASRaster: the shapes the K-line windows draw by the hundred every frame (candle shadows
// and bodies, volume bars, colour sticks, grid lines, indicator lines) written straight into
// the chart's image. A K-line frame holds hundreds of tall one-pixel lines and outlined bars; the
// painter draws them pixel by pixel through its blending stroker, several times slower
// than a store per pixel, which decides whether a scroll fits its frame.
//
// It writes directly when the painter paints on a 32-bit image and only moves the origin;
// otherwise it asks the painter, with the same pixels. Every shape is clipped to the
// rectangle it is made with. Coordinates are the painter's, boxes inclusive of both ends.
//
// Valid for the painter's pass; the painter may be used in between.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>

class QImage;
class QPainter;

// The 32-bit image `p` paints on when it only moves the origin (then *offset is that move),
// so shapes may be stored into it directly; nullptr otherwise.
QImage* DirectImage(QPainter& p, QPoint* offset);

class TASRaster {
  public:
    TASRaster(QPainter& p, const QRect& clip);

    bool Direct() const { return bits_ != nullptr; }
    void Pixel(int x, int y, QRgb c);
    // x0..x1 on row y, and y0..y1 on column x (either order).
    void HLine(int x0, int x1, int y, QRgb c);
    void VLine(int x, int y0, int y1, QRgb c);
    // Every third pixel of x0..x1 on row y, from x0 (a dotted grid line).
    void DottedHLine(int x0, int x1, int y, QRgb c);
    // A one-pixel line from (x0, y0) to (x1, y1), both ends drawn.
    void Line(int x0, int y0, int x1, int y1, QRgb c);
    // The box x0..x1 by y0..y1 filled, or its outline.
    void Fill(int x0, int y0, int x1, int y1, QRgb c);
    void Frame(int x0, int y0, int x1, int y1, QRgb c);

  private:
    QPainter& p_;
    uchar* bits_ = nullptr;
    qsizetype bpl_ = 0;
    QPoint off_;  // painter to image
    QRect clip_;  // in painter coordinates
};
