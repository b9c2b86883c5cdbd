// TGridFont: one column font of the quote grid and a fast way to draw its cells. Numbers,
// most of what the grid shows, are drawn crisp from a table of glyphs looked up once per
// font, so a cell costs no text shaping; other text (names, industries) is shaped and
// smoothed as usual.
//
// Main thread (fonts and raw fonts are GUI objects).
#pragma once

#include <QFont>
#include <QFontMetrics>
#include <QRawFont>
#include <QString>
#include <array>

class QPainter;

class TGridFont {
  public:
    explicit TGridFont(const QFont& font);

    const QFont& Font() const { return font_; }
    const QFontMetrics& Metrics() const { return metrics_; }
    // Draws `text` with its right end at x `right` on the baseline `y`, in the painter's pen
    // colour; the painter's font must be Font().
    void DrawRightAligned(QPainter& p, int right, int y, const QString& text) const;
    // Advance width of `text`.
    int Width(const QString& text) const;
    // `text` when it fits in `width`, else its beginning and an ellipsis that fit.
    QString Fit(const QString& text, int width) const;

  private:
    // Whether every character of `text` has a glyph in the table.
    bool Tabled(const QString& text) const;

    QFont font_;
    QFontMetrics metrics_;
    QRawFont raw_;
    bool tabled_ = false;  // the table is usable for this font
    std::array<quint32, 128> glyph_{};
    std::array<qreal, 128> advance_{};
};
