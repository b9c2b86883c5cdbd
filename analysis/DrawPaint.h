// How the drawing objects paint: exclusive-or on the window's raster image, so that a
// figure painted twice leaves the pixels as they were. Lines and fills go through the
// painter's exclusive-or raster operation without antialiasing; labels and texts are
// rendered once into small images (cached) and copied by exclusive-or, so they erase
// themselves the same way. Colours are Windows colours (red in the low byte).
//
// Main thread only (the label cache is shared).
#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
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
// Exclusive-or with the object's pen (style as stored, width clamped to 1..10), no brush.
void Pen(QPainter& p, uint32_t colour, uint8_t style, int32_t width);
// Exclusive-or fill in the colour, no outline.
void Fill(QPainter& p, uint32_t colour);
// A label in "Arial" 16 pixels high, its box's top-left at `topLeft`.
void Label(QPainter& p, QPoint topLeft, const QString& text, uint32_t colour);
QSize LabelSize(const QString& text, uint32_t colour);
// A text object's font: the stored name and size (clamped), character set ignored.
QFont TextFont(const QString& name, int32_t points);
// `text` in `font`, its box's top-left at `topLeft`, the text 2 pixels down; the box is
// the text's extent plus 3 pixels in height.
void Text(QPainter& p, QPoint topLeft, const QString& text, const QFont& font, uint32_t colour);
QSize TextBox(const QString& text, const QFont& font, uint32_t colour);
// A focus handle: a hollow 8 x 8 square about `c`.
void Handle(QPainter& p, QPoint c, uint32_t colour);
// Frees the cached renderings (tests and the end of the run).
void ClearCache();

}  // namespace drawpaint
