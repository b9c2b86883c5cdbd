/*
 * Helpers for the K-line tests. EngineValue runs the shipped engine over a frame's bars and
 * returns one value. TitleShows and FindInk look for drawn text in a window's image by matching
 * pixels. FindInk draws the text alone into a scratch image, keeps the pixels that came out
 * exactly in `colour`, and slides that mask over the search rectangle. TitleShows finds the
 * caption with FindText, then searches a strip just right of it for the figures.
 */
#include "KLineChecks.h"

#include <QPainter>
#include <algorithm>
#include <vector>

#include "charts/ChartStyle.h"
#include "shell/GridFont.h"
#include "tests/charts/ChartPixels.h"

using namespace Qt::StringLiterals;

float EngineValue(const char* name, int row, const TFakeASOwner& o, const TCommodity* c, int bar,
                  std::span<const TKLineInfo> index) {
    TZBInterface& e = ShippedEngine();
    TIndValues v;
    // The value set gets one slot per bar, sized before mGetIndValsEx fills it. `bar` must be
    // below bars.size() for the lookup at the end.
    v.mSetCount(e.mGetPIndByName(name), static_cast<int>(o.bars.size()));
    // An empty `index` span is passed as nullptr with a count of zero.
    e.mGetIndValsEx(c, o.kType, e.mGetIndIndex(name), o.bars.data(),
                    static_cast<int>(o.bars.size()), v.mRows(), indRight,
                    index.empty() ? nullptr : index.data(), static_cast<int>(index.size()));
    return v.mValues(row)[bar];
}

QFont TitleFont() {
    return ChartFont(TChartFace::Text, TChartSize::Pt10);
}

bool TitleShows(const TAnalysisGraphics& w, const QString& caption, const QString& value,
                const QColor& colour) {
    const QRect title = w.TitleRect();
    const QRect c = FindText(w.Image(), title, TitleFont(), caption + u':', colour);
    if (c.isNull()) return false;
    // The strip starts one pixel past the caption and is 6 pixels plus 12 per character wide. For
    // "10.80" that is 6 + 60 = 66 pixels, over the full title height.
    const QRect after(c.right() + 1, title.top(), 6 + value.size() * 12, title.height());
    return !FindText(w.Image(), after, ChartFigures(TChartFace::Figure, TChartSize::Pt10), value,
                     colour)
                .isNull();
}

QRect FindInk(const QImage& img, const QRect& r, const TGridFont& font, const QString& text,
              const QColor& colour) {
    // A 4-pixel margin on every side keeps strokes from being clipped. Every mask offset below
    // includes that margin.
    const int w = font.Width(text) + 8, h = font.Metrics().height() + 8;
    QImage t(w, h, QImage::Format_RGB32);
    t.fill(Qt::black);
    {
        QPainter p(&t);
        p.setPen(colour);
        DrawFiguresBox(p, font, QRect(4, 4, w - 8, h - 8), Qt::AlignLeft | Qt::AlignTop, text);
    }
    std::vector<QPoint> ink;
    // Only pixels exactly equal to `colour` join the mask, so blended edge pixels are not required
    // to match.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (t.pixel(x, y) == colour.rgb()) ink.emplace_back(x, y);
    // If nothing was drawn in exactly `colour`, there is nothing to search for.
    if (ink.empty()) return {};
    const QRect c = r.intersected(img.rect());
    // The scan starts 4 pixels left of and above `c`, so the glyph box (the margin removed) can
    // sit on the clipped edge. The loop bounds keep its right and bottom inside `c`. With c.left()
    // = 100, x starts at 96 and the box's left is 100.
    for (int y = c.top() - 4; y + h - 4 <= c.bottom(); ++y) {
        for (int x = c.left() - 4; x + w - 4 <= c.right(); ++x) {
            const bool all = std::all_of(ink.begin(), ink.end(), [&](const QPoint& q) {
                const QPoint at(x + q.x(), y + q.y());
                // Mask points that fall outside the image count as a mismatch.
                return img.rect().contains(at) && img.pixel(at) == colour.rgb();
            });
            // Rows are scanned top down and left to right, so the first full match is returned, as
            // the glyph box without the margins.
            if (all) return QRect(x + 4, y + 4, w - 8, h - 8);
        }
    }
    return {};
}
