#include "DrawPaint.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace drawpaint {

namespace {

// Renderings kept; a cache that outgrows this starts again.
constexpr qsizetype kCacheLimit = 512;

QHash<QString, QImage>& Cache() {
    static QHash<QString, QImage> cache;
    return cache;
}

QFont LabelFont() {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(16);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

// The text rendered crisp on a transparent image of its box: exclusive-or with a
// transparent pixel changes nothing, so only the glyphs show. Keyed by the font's key, the
// colour and the text; fonts are made only on a miss (none is kept past the run's end).
template <typename TMakeFont>
const QImage& Rendering(const QString& fontKey, const QString& text, TMakeFont makeFont,
                        uint32_t colour, int down, int extraHeight) {
    QString key = fontKey;
    key += QChar(u'\x1f');
    key += QString::number(colour, 16);
    key += QChar(u'\x1f');
    key += text;
    QHash<QString, QImage>& cache = Cache();
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    if (cache.size() >= kCacheLimit) cache.clear();
    const QFont font = makeFont();
    const QFontMetrics fm(font);
    const QSize size(std::max(fm.horizontalAdvance(text), 1), fm.height() + extraHeight);
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter g(&img);
        g.setFont(font);
        g.setPen(Colour(colour));
        g.setRenderHint(QPainter::TextAntialiasing, false);
        g.drawText(QPoint(0, down + fm.ascent()), text);
    }
    return *cache.insert(key, std::move(img));
}

void XorImage(QPainter& p, QPoint topLeft, const QImage& img) {
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.drawImage(topLeft, img);
}

const QImage& LabelImage(const QString& text, uint32_t colour) {
    static const QString key = QStringLiteral("label");
    return Rendering(key, text, LabelFont, colour, 0, 0);
}

}  // namespace

QColor Colour(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

void Pen(QPainter& p, uint32_t colour, uint8_t style, int32_t width) {
    Qt::PenStyle s = Qt::SolidLine;
    switch (style) {
        case 1:
            s = Qt::DashLine;
            break;
        case 2:
            s = Qt::DotLine;
            break;
        case 3:
            s = Qt::DashDotLine;
            break;
        case 4:
            s = Qt::DashDotDotLine;
            break;
        case 5:
            s = Qt::NoPen;
            break;
        default:
            break;
    }
    QPen pen(Colour(colour), std::clamp(width, 1, kMaxPenWidth), s);
    pen.setCapStyle(Qt::FlatCap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
}

void Fill(QPainter& p, uint32_t colour) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setPen(Qt::NoPen);
    p.setBrush(Colour(colour));
}

void Label(QPainter& p, QPoint topLeft, const QString& text, uint32_t colour) {
    XorImage(p, topLeft, LabelImage(text, colour));
}

QSize LabelSize(const QString& text, uint32_t colour) {
    return LabelImage(text, colour).size();
}

QFont TextFont(const QString& name, int32_t points) {
    QFont f(name.isEmpty() ? QStringLiteral("Arial") : name);
    const int pt = std::clamp(points, kMinFontSize, kMaxFontSize);
    // Points at 96 pixels per inch, whatever the screen: the box sizes in the file are
    // pixels of that size.
    f.setPixelSize(static_cast<int>(std::lround(pt * 96.0 / 72.0)));
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}

void Text(QPainter& p, QPoint topLeft, const QString& text, const QFont& font, uint32_t colour) {
    XorImage(p, topLeft,
             Rendering(
                 font.key(), text, [&] { return font; }, colour, 2, 3));
}

QSize TextBox(const QString& text, const QFont& font, uint32_t colour) {
    return Rendering(
               font.key(), text, [&] { return font; }, colour, 2, 3)
        .size();
}

void Handle(QPainter& p, QPoint c, uint32_t colour) {
    Pen(p, colour, 0, 1);
    p.drawRect(QRect(c.x() - 4, c.y() - 4, 8, 8));
}

void ClearCache() {
    Cache().clear();
}

}  // namespace drawpaint
