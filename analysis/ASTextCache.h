// TASTextCache: texts a chart strip draws again and again (a security's name, an
// indicator's name and parameters, the captions of its values), shaped and rendered once on
// black and then copied, which is several times cheaper than shaping them at every frame.
// Only for strips with a black background: the copy is opaque.
//
// One font per cache: a shaped font, or a glyph table for figures (drawn crisp, as every
// figure of the charts). A cache that outgrows its bound starts again. Looking a text up
// allocates nothing. Main thread only.
#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QString>
#include <vector>

class QPainter;
class TGridFont;

class TASTextCache {
  public:
    explicit TASTextCache(const QFont& font);
    explicit TASTextCache(const TGridFont& figures);

    const QFont& Font() const { return font_; }
    const QFontMetrics& Metrics() const { return metrics_; }
    // Draws `text` with the top of its line at `top` and its left at `x`, cut at `limit`;
    // answers its width.
    int Draw(QPainter& p, int x, int top, int limit, QStringView text, const QColor& colour);
    int Draw(QPainter& p, int x, int top, int limit, QLatin1StringView text, const QColor& colour);
    // Width of `text` as drawn.
    int Width(QLatin1StringView text, const QColor& colour);

  private:
    struct TEntry {
        QString text;
        QRgb colour;
        QImage image;
    };
    template <typename TText>
    const TEntry& Get(TText text, const QColor& colour);
    int Blit(QPainter& p, int x, int top, int limit, const TEntry& e);

    const TGridFont* figures_ = nullptr;
    QFont font_;
    QFontMetrics metrics_;
    std::vector<TEntry> entries_;
};
