// Reading a rendered chart: which pixels hold a colour, where a label stands, and how many
// separate lines of text a column holds.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <utility>
#include <vector>

class TGridFont;

// Pixels of `r` whose colour is exactly `colour`.
int CountColour(const QImage& img, const QRect& r, const QColor& colour);
// Whether column `x` holds `colour` between rows `top` and `bottom`.
bool ColumnHas(const QImage& img, int x, int top, int bottom, const QColor& colour);
// The first place in `r` where `text`, drawn with `font` in `colour` on black, appears pixel
// for pixel (the rectangle of its glyphs); a null rectangle when nowhere.
QRect FindText(const QImage& img, const QRect& r, const TGridFont& font, const QString& text,
               const QColor& colour);
// The same for text drawn with a shaped font (captions, names).
QRect FindText(const QImage& img, const QRect& r, const QFont& font, const QString& text,
               const QColor& colour);
// Runs of consecutive rows of `r` that hold any pixel other than black and `ignore`, as
// (first row, last row).
std::vector<std::pair<int, int>> TextRows(const QImage& img, const QRect& r,
                                          const std::vector<QColor>& ignore);
// The colour that most non-black pixels of `r` have.
QColor MainColour(const QImage& img, const QRect& r);
