/*
 * Pixel helpers for chart tests: they count an exact colour in a rectangle, test one column,
 * locate rendered text, list inked row bands and find the commonest non-black colour. Every scan
 * first clips its rectangle to the image, so a rectangle partly off the image just scans less.
 * Text is found by drawing it in the wanted colour on a black canvas with the charts' own drawing
 * calls, trimming it to its inked box and searching the image for an exact pixel match. Black is
 * taken as background throughout.
 */
#include "ChartPixels.h"

#include <QPainter>
#include <algorithm>
#include <map>

#include "charts/ChartStyle.h"
#include "shell/GridFont.h"

int CountColour(const QImage& img, const QRect& r, const QColor& colour) {
    const QRgb want = colour.rgb();
    int n = 0;
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            if (img.pixel(x, y) == want) ++n;
    return n;
}

bool ColumnHas(const QImage& img, int x, int top, int bottom, const QColor& colour) {
    // A QRect built from two points includes both, so top and bottom are inclusive.
    return CountColour(img, QRect(QPoint(x, top), QPoint(x, bottom)), colour) > 0;
}

namespace {

// Where the glyphs of `t` (black elsewhere) appear in `r` of `img`.
QRect Find(const QImage& img, const QRect& r, const QImage& t) {
    const int w = t.width(), h = t.height();
    QRect box;
    // Grows box to cover every non-black pixel of the rendered text.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (t.pixel(x, y) != qRgb(0, 0, 0)) box |= QRect(x, y, 1, 1);
    // Text that draws no ink gives a null rect, which callers read as not found.
    if (box.isEmpty()) return {};
    const QImage glyphs = t.copy(box);
    const QRect c = r.intersected(img.rect());
    // Only positions where the whole glyph box fits in the clipped area are tried; the first exact
    // match in row order is returned.
    for (int y = c.top(); y + glyphs.height() - 1 <= c.bottom(); ++y) {
        for (int x = c.left(); x + glyphs.width() - 1 <= c.right(); ++x) {
            bool same = true;
            for (int gy = 0; gy < glyphs.height() && same; ++gy)
                for (int gx = 0; gx < glyphs.width() && same; ++gx)
                    same = img.pixel(x + gx, y + gy) == glyphs.pixel(gx, gy);
            if (same) return QRect(QPoint(x, y), glyphs.size());
        }
    }
    return {};
}

QImage Canvas(int w, int h) {
    QImage t(w, h, QImage::Format_RGB32);
    t.fill(Qt::black);
    return t;
}

}  // namespace

QRect FindText(const QImage& img, const QRect& r, const TGridFont& font, const QString& text,
               const QColor& colour) {
    // A 4-pixel margin on each side keeps glyphs that overhang the measured width on the canvas;
    // Find trims the margin away.
    const int w = font.Width(text) + 8;
    const int h = font.Metrics().height() + 8;
    QImage t = Canvas(w, h);
    {
        QPainter p(&t);
        p.setPen(colour);
        DrawFiguresBox(p, font, QRect(4, 4, w - 8, h - 8), Qt::AlignLeft | Qt::AlignTop, text);
    }
    return Find(img, r, t);
}

QRect FindText(const QImage& img, const QRect& r, const QFont& font, const QString& text,
               const QColor& colour) {
    const QFontMetrics fm(font);
    const int w = fm.horizontalAdvance(text) + 8;
    const int h = fm.height() + 8;
    QImage t = Canvas(w, h);
    {
        QPainter p(&t);
        p.setFont(font);
        p.setPen(colour);
        DrawTextBox(p, QRect(4, 4, w - 8, h - 8), Qt::AlignLeft | Qt::AlignTop, text);
    }
    return Find(img, r, t);
}

std::vector<std::pair<int, int>> TextRows(const QImage& img, const QRect& r,
                                          const std::vector<QColor>& ignore) {
    std::vector<std::pair<int, int>> rows;
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y) {
        bool ink = false;
        for (int x = c.left(); x <= c.right() && !ink; ++x) {
            const QRgb px = img.pixel(x, y);
            ink = px != qRgb(0, 0, 0) &&
                  std::none_of(ignore.begin(), ignore.end(),
                               [px](const QColor& q) { return q.rgb() == px; });
        }
        if (!ink) continue;
        // A row joins the last band only if it follows it directly; a gap starts a new band. Inked
        // rows 3, 4, 5 and 9 give (3, 5) and (9, 9).
        if (!rows.empty() && rows.back().second == y - 1) {
            rows.back().second = y;
        } else {
            rows.emplace_back(y, y);
        }
    }
    return rows;
}

QColor MainColour(const QImage& img, const QRect& r) {
    std::map<QRgb, int> n;
    const QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            if (img.pixel(x, y) != qRgb(0, 0, 0)) ++n[img.pixel(x, y)];
    if (n.empty()) return QColor(Qt::black);
    return QColor::fromRgb(std::max_element(n.begin(), n.end(), [](auto& a, auto& b) {
                               return a.second < b.second;
                           })->first);
}
