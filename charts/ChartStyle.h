// How every chart and quote panel draws: the palette on the black background, the up/down
// colour rule, the two font faces in the four sizes, and the number formats ("--" for what
// is missing, prices to the security's precision, percentages, the 万/亿 large-number rule).
//
// Main thread (fonts are GUI objects). Pixel sizes are fixed so that a chart lays out the
// same on every screen.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <cstdint>

class QPainter;
class TGridFont;

namespace chartcolor {
inline const QColor kBackground = QColor::fromRgba(0xFF000000);
inline const QColor kFrame = QColor::fromRgba(0xFF414141);      // frame and axis lines
inline const QColor kGrid = QColor::fromRgba(0xFF262626);       // grid of the price area
inline const QColor kCaption = QColor::fromRgba(0xFF5B5B5B);    // secondary text, ticks
inline const QColor kText = QColor::fromRgba(0xFFC5C5C5);       // text and the price line
inline const QColor kPanelText = QColor::fromRgba(0xFFC4C4C4);  // some panel captions
inline const QColor kUp = QColor::fromRgba(0xFFFF5555);
inline const QColor kDown = QColor::fromRgba(0xFF38E364);
inline const QColor kUnchanged = QColor::fromRgba(0xFFC5C5C5);
inline const QColor kAverage = QColor::fromRgba(0xFFC0C000);     // average or leading line
inline const QColor kVolumeDown = QColor::fromRgba(0xFF53FFFF);  // bar of a falling minute
inline const QColor kAuction = QColor::fromRgba(0x32C4C4C4);     // call-auction shading
// Overlaid securities 1 to 3.
inline const QColor kOverlay[3] = {QColor::fromRgba(0xFFFFE4B5), QColor::fromRgba(0xFF87CEEB),
                                   QColor::fromRgba(0xFFADFF2F)};
}  // namespace chartcolor

// Tolerance of every price comparison.
constexpr double kPriceEpsilon = 0.000001;

// Rising colour when `value` - `reference` > 0.000001, falling when < -0.000001, else
// unchanged.
QColor UpDownColor(double reference, double value);
// A signed quantity (change, percentage, net amount) against 0.
inline QColor SignColor(double value) {
    return UpDownColor(0, value);
}

// ---- Fonts ----

enum class TChartFace : uint8_t {
    Text,    // "宋体": captions and names
    Figure,  // "System": numbers
};
// The four sizes a graphic may use.
enum class TChartSize : uint8_t { Pt12, Pt11, Pt10, Pt9 };

QFont ChartFont(TChartFace face, TChartSize size, bool bold = false);
// The glyph-table font for figures of that face and size; made on first use and kept until
// ReleaseChartFigures.
const TGridFont& ChartFigures(TChartFace face, TChartSize size, bool bold = false);
// Frees the glyph-table fonts. The hosts call it when the last of them goes, while the
// font database the fonts hold on to still exists (it is gone by the time the application
// object's own clean-up runs).
void ReleaseChartFigures();

// ---- Number formats ----

// What a missing value shows.
QString MissingText();
// A price to `prec` decimals ("%.2f" for precision 2); never "-0.00".
QString PriceText(double v, int prec);
// A price with its sign ("+0.12", "-0.12", "0.00").
QString SignedPriceText(double v, int prec);
// "%.2f%%".
QString PercentText(double v);
// "+1.23%", "-1.23%" or "0.00%".
QString SignedPercentText(double v);
// Below 10000 "%d", below 100000000 "%.2f万" of v / 10000, else "%.2f亿" of v / 100000000;
// negative values the same with a minus sign.
QString BigNumberText(int64_t v);

// ---- Text placement ----

// Draws `text` into `box` with the painter's font and pen, aligned as `align` says (one
// horizontal and one vertical flag), cut with an ellipsis when it does not fit.
void DrawTextBox(QPainter& p, const QRect& box, Qt::Alignment align, const QString& text);
// The same for figures drawn from a glyph table (crisp, unshaped); the painter's font is set
// to the table's font.
void DrawFiguresBox(QPainter& p, const TGridFont& font, const QRect& box, Qt::Alignment align,
                    const QString& text);
