#include "DrawPaint.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "ASRaster.h"

namespace drawpaint {

namespace {

// Renderings kept; a cache that outgrows this starts again.
constexpr qsizetype kCacheLimit = 2048;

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

const QImage& LabelImage(const QString& text, uint32_t colour) {
    static const QString key = QStringLiteral("label");
    return Rendering(key, text, LabelFont, colour, 0, 0);
}

}  // namespace

QColor Colour(uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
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

QSize TextBox(const QString& text, const QFont& font, uint32_t colour) {
    return Rendering(
               font.key(), text, [&] { return font; }, colour, 2, 3)
        .size();
}

void ClearCache() {
    Cache().clear();
}

// ---- TDrawXor ----

namespace {

constexpr uint8_t kDashFirst = 1, kClear = 5;  // stored styles 1-4 are dashes, 5 no pen

// Clips the segment a-b to the box (Liang-Barsky); false when nothing of it is inside.
// `cutStart` / `cutEnd` tell whether an end was moved.
bool ClipSegment(QPointF* a, QPointF* b, const QRect& box, bool* cutStart, bool* cutEnd) {
    const double x0 = a->x(), y0 = a->y(), dx = b->x() - x0, dy = b->y() - y0;
    double t0 = 0, t1 = 1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x0 - box.left(), box.right() - x0, y0 - box.top(), box.bottom() - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
    *cutStart = t0 > 0;
    *cutEnd = t1 < 1;
    *b = QPointF(x0 + t1 * dx, y0 + t1 * dy);
    *a = QPointF(x0 + t0 * dx, y0 + t0 * dy);
    return true;
}

// Points on an ellipse for a polyline whose segments stay a few pixels long (at most 2048
// for the whole turn).
int TurnSteps(double rx, double ry) {
    const double around = 2 * std::numbers::pi * std::max(rx, ry);
    return static_cast<int>(std::clamp(std::ceil(around / 6), 16.0, 2048.0));
}

// n + 1 points of the ellipse from angle `from` over `sweep` (counter-clockwise, y up),
// stepped by a rotation rather than a sine and cosine each. The buffer is reused.
QPointF* ArcPoints(QPointF c, double rx, double ry, double from, double sweep, int n) {
    static std::vector<QPointF> pts;
    pts.resize(static_cast<size_t>(n) + 1);
    const double cs = std::cos(sweep / n), sn = std::sin(sweep / n);
    double u = std::cos(from), v = std::sin(from);
    for (int i = 0; i <= n; ++i) {
        pts[static_cast<size_t>(i)] = QPointF(c.x() + rx * u, c.y() - ry * v);
        const double nu = u * cs - v * sn;
        v = u * sn + v * cs;
        u = nu;
    }
    return pts.data();
}

}  // namespace

TDrawXor::TDrawXor(QPainter& p, QSize bounds, uint32_t colour, uint8_t style, int32_t width)
    : p_(p),
      clip_(QPoint(0, 0), bounds),
      colour_(colour),
      rgb_(Colour(colour).rgb() & 0xFFFFFF),
      style_(style),
      width_(std::clamp(width, 1, kMaxPenWidth)) {
    if (p.hasClipping()) clip_ &= p.clipBoundingRect().toAlignedRect();
    directLines_ = width_ == 1 && (style_ < kDashFirst || style_ > kClear);
    QImage* img = DirectImage(p, &off_);
    if (img == nullptr) return;
    QRect device = img->rect();
    // A painter limited to a region of the device (a paint event's) is obeyed as well.
    if (const QPaintEngine* e = p.paintEngine(); e != nullptr && !e->systemClip().isEmpty()) {
        if (e->systemClip().rectCount() != 1) return;
        device &= e->systemClip().boundingRect();
    }
    clip_ &= device.translated(-off_);
    bits_ = img->bits();
    bpl_ = img->bytesPerLine();
}

void TDrawXor::PainterPen() {
    Qt::PenStyle s = Qt::SolidLine;
    switch (style_) {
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
    QPen pen(Colour(colour_), width_, s);
    pen.setCapStyle(Qt::FlatCap);
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p_.setPen(pen);
    p_.setBrush(Qt::NoBrush);
}

void TDrawXor::PainterFill() {
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p_.setPen(Qt::NoPen);
    p_.setBrush(Colour(colour_));
}

void TDrawXor::Segment(QPointF a, QPointF b, bool skipFirst, bool skipLast) {
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) ||
        !std::isfinite(b.y()) || clip_.isEmpty())
        return;
    bool cutStart = false, cutEnd = false;
    if (!ClipSegment(&a, &b, clip_, &cutStart, &cutEnd)) return;
    // An end moved to the edge is no longer shared with a neighbouring segment.
    skipFirst = skipFirst && !cutStart;
    skipLast = skipLast && !cutEnd;
    int x0 = static_cast<int>(std::lround(a.x())), y0 = static_cast<int>(std::lround(a.y()));
    const int x1 = static_cast<int>(std::lround(b.x())), y1 = static_cast<int>(std::lround(b.y()));
    if (x0 == x1 && y0 == y1) {
        if (!skipFirst && !skipLast) XorPixel(x0, y0);
        return;
    }
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    QRgb* px = reinterpret_cast<QRgb*>(bits_ + (y0 + off_.y()) * bpl_) + x0 + off_.x();
    const qsizetype row = (sy > 0 ? bpl_ : -bpl_) / static_cast<qsizetype>(sizeof(QRgb));
    // Pixels from the first to the last, less the ends left out.
    int count = std::max(dx, -dy) + 1;
    if (skipFirst) {
        --count;
        if (dy == 0)
            px += sx;
        else if (dx == 0)
            px += row;
    }
    if (skipLast) --count;
    // Rows and columns, the lines most figures are made of, without the general stepping.
    if (dy == 0) {
        QRgb* p = sx > 0 ? px : px - (count - 1);
        for (int i = 0; i < count; ++i) p[i] ^= rgb_;
        return;
    }
    if (dx == 0) {
        for (int i = 0; i < count; ++i, px += row) *px ^= rgb_;
        return;
    }
    int err = dx + dy;
    bool first = true;
    for (;;) {
        const bool last = x0 == x1 && y0 == y1;
        if (!(first && skipFirst) && !(last && skipLast)) *px ^= rgb_;
        if (last) break;
        first = false;
        const int e2 = 2 * err;
        if (e2 >= dy) err += dy, x0 += sx, px += sx;
        if (e2 <= dx) err += dx, y0 += sy, px += row;
    }
}

void TDrawXor::Line(QPointF a, QPointF b, bool skipFirst) {
    if (style_ == kClear) return;
    if (bits_ == nullptr || !directLines_) {
        PainterPen();
        p_.drawLine(QLineF(a, b));
        return;
    }
    Segment(a, b, skipFirst, false);
}

void TDrawXor::Polyline(const QPointF* pts, int n, bool closed) {
    for (int i = 0; i + 1 < n; ++i) Segment(pts[i], pts[i + 1], i > 0, closed && i + 2 == n);
}

void TDrawXor::Frame(QPoint a, QPoint b) {
    if (style_ == kClear) return;
    const int l = std::min(a.x(), b.x()), r = std::max(a.x(), b.x());
    const int t = std::min(a.y(), b.y()), btm = std::max(a.y(), b.y());
    if (bits_ == nullptr || !directLines_) {
        PainterPen();
        p_.drawRect(QRectF(QPointF(l, t), QPointF(r, btm)));
        return;
    }
    // Each pixel of the outline once: the rows whole, the columns between them.
    Segment(QPointF(l, t), QPointF(r, t), false, false);
    if (btm == t) return;
    Segment(QPointF(l, btm), QPointF(r, btm), false, false);
    if (btm - t < 2) return;
    Segment(QPointF(l, t + 1), QPointF(l, btm - 1), false, false);
    if (r != l) Segment(QPointF(r, t + 1), QPointF(r, btm - 1), false, false);
}

void TDrawXor::Ellipse(QPointF c, double rx, double ry) {
    if (style_ == kClear || !(rx >= 0) || !(ry >= 0)) return;
    if (bits_ == nullptr || !directLines_) {
        PainterPen();
        p_.drawEllipse(c, rx, ry);
        return;
    }
    if (rx == 0 || ry == 0) {
        Segment(QPointF(c.x() - rx, c.y() - ry), QPointF(c.x() + rx, c.y() + ry), false, false);
        return;
    }
    // Nothing to draw when the ellipse misses the clip or the clip lies wholly inside it.
    const QRectF box(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    if (!box.intersects(QRectF(clip_).adjusted(-1, -1, 1, 1))) return;
    auto inside = [&](double x, double y) {
        const double u = (x - c.x()) / rx, v = (y - c.y()) / ry;
        return u * u + v * v < 0.98;
    };
    if (inside(clip_.left() - 1, clip_.top() - 1) && inside(clip_.right() + 1, clip_.top() - 1) &&
        inside(clip_.left() - 1, clip_.bottom() + 1) &&
        inside(clip_.right() + 1, clip_.bottom() + 1))
        return;
    const int n = TurnSteps(rx, ry);
    QPointF* pts = ArcPoints(c, rx, ry, 0, 2 * std::numbers::pi, n);
    pts[n] = pts[0];  // closed on the very pixel it started from
    Polyline(pts, n + 1, true);
}

void TDrawXor::Quarter(QPointF c, double rx, double ry, int startDeg) {
    if (style_ == kClear || !(rx > 0) || !(ry > 0)) return;
    if (bits_ == nullptr || !directLines_) {
        PainterPen();
        p_.drawArc(QRectF(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry), startDeg * 16, 90 * 16);
        return;
    }
    const QRectF box(c.x() - rx, c.y() - ry, 2 * rx, 2 * ry);
    if (!box.intersects(QRectF(clip_).adjusted(-1, -1, 1, 1))) return;
    const int n = std::max(TurnSteps(rx, ry) / 4, 4);
    Polyline(ArcPoints(c, rx, ry, startDeg * std::numbers::pi / 180, std::numbers::pi / 2, n),
             n + 1, false);
}

void TDrawXor::FillPolygon(const QPointF* pts, int n) {
    if (n < 3) return;
    if (bits_ == nullptr) {
        PainterFill();
        p_.drawPolygon(pts, n);
        return;
    }
    double top = pts[0].y(), bottom = pts[0].y();
    for (int i = 1; i < n; ++i)
        top = std::min(top, pts[i].y()), bottom = std::max(bottom, pts[i].y());
    if (!std::isfinite(top) || !std::isfinite(bottom)) return;
    // Rows whose pixel centres lie inside, and in each the spans between edge crossings.
    const int y0 = std::max(clip_.top(), static_cast<int>(std::ceil(top - 0.5)));
    const int y1 = std::min(clip_.bottom(), static_cast<int>(std::ceil(bottom - 0.5)) - 1);
    double xs[32];
    for (int y = y0; y <= y1; ++y) {
        const double yc = y + 0.5;
        int k = 0;
        for (int i = 0; i < n && k < 32; ++i) {
            const QPointF a = pts[i], b = pts[(i + 1) % n];
            if ((a.y() <= yc) == (b.y() <= yc)) continue;
            xs[k++] = a.x() + (yc - a.y()) * (b.x() - a.x()) / (b.y() - a.y());
        }
        std::sort(xs, xs + k);
        for (int j = 0; j + 1 < k; j += 2) {
            const int xa = std::max(clip_.left(), static_cast<int>(std::ceil(xs[j] - 0.5)));
            const int xb =
                std::min(clip_.right(), static_cast<int>(std::ceil(xs[j + 1] - 0.5)) - 1);
            for (int x = xa; x <= xb; ++x) XorPixel(x, y);
        }
    }
}

void TDrawXor::Blit(QPoint topLeft, const QImage& img) {
    if (bits_ == nullptr) {
        p_.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p_.drawImage(topLeft, img);
        return;
    }
    const QRect r = QRect(topLeft, img.size()) & clip_;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(img.constScanLine(y - topLeft.y()));
        auto* dst = reinterpret_cast<QRgb*>(bits_ + (y + off_.y()) * bpl_) + off_.x();
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb s = src[x - topLeft.x()];
            if (qAlpha(s) != 0) dst[x] ^= s & 0xFFFFFF;
        }
    }
}

void TDrawXor::Label(QPoint topLeft, const QString& text) {
    Blit(topLeft, LabelImage(text, colour_));
}

void TDrawXor::Text(QPoint topLeft, const QString& text, const QFont& font) {
    Blit(topLeft, Rendering(
                      font.key(), text, [&] { return font; }, colour_, 2, 3));
}

void TDrawXor::Handle(QPoint c) {
    const uint8_t style = style_;
    const int width = width_;
    const bool direct = directLines_;
    style_ = 0, width_ = 1, directLines_ = true;
    Frame(c - QPoint(4, 4), c + QPoint(4, 4));
    style_ = style, width_ = width, directLines_ = direct;
}

}  // namespace drawpaint
