#include "CellFaceCache.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "shell/GridFont.h"

namespace {

// Room left and right of the text for glyphs that reach past their advance.
constexpr int kMargin = 2;
// A board in use meets a few hundred faces per column; past this many the column starts over
// rather than grow without end as prices wander.
constexpr qsizetype kMaxFaces = 2048;

bool Copyable(QImage::Format f) {
    return f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_RGB32;
}

}  // namespace

TFaceTarget::TFaceTarget(QPainter& p, const QRect& clip) {
    dpr_ = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
    // The pixel format the painter draws into, so that a face is copied without a conversion.
    const QPaintEngine* engine = p.paintEngine();
    const auto* image =
        engine != nullptr ? dynamic_cast<const QImage*>(engine->paintDevice()) : nullptr;
    if (image == nullptr || !Copyable(image->format())) return;
    format_ = image->format();
    const QTransform t = p.deviceTransform();
    if (dpr_ != 1 || image->devicePixelRatio() != 1 || t.type() > QTransform::TxTranslate ||
        t.dx() != std::floor(t.dx()) || t.dy() != std::floor(t.dy())) {
        return;
    }
    offset_ = QPoint(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    // What the painter itself would touch: the paint's clip, the painter's and the window
    // system's (a widget's exposed region), inside the image.
    QRegion region = QRegion(clip.translated(offset_)) & QRect(QPoint(0, 0), image->size());
    if (p.hasClipping()) region &= p.clipRegion().translated(offset_);
    const QRegion system = engine->systemClip();
    if (!system.isEmpty()) region &= system;
    clipped_ = p.hasClipping() || !system.isEmpty();
    clip_.assign(region.begin(), region.end());
    // The painter's own pixels: the image is not detached, the painter draws into these.
    bits_ = const_cast<uchar*>(image->constBits());
    stride_ = image->bytesPerLine();
}

void TFaceTarget::Copy(const QImage& image, const QRect& src, const QPoint& at) const {
    const QRect dst(at + offset_, src.size());
    for (const QRect& c : clip_) {
        const QRect r = dst & c;
        if (r.isEmpty()) continue;
        const int sx = src.x() + r.x() - dst.x();
        const int sy = src.y() + r.y() - dst.y();
        const size_t bytes = static_cast<size_t>(r.width()) * 4;
        for (int y = 0; y < r.height(); ++y) {
            std::memcpy(bits_ + (r.y() + y) * stride_ + r.x() * 4,
                        image.constScanLine(sy + y) + sx * 4, bytes);
        }
    }
}

void TFaceTarget::Fill(QPainter& p, const QRect& rect, const QColor& color) const {
    if (!Direct() || !clipped_ || color.alpha() != 255) {
        p.fillRect(rect, color);
        return;
    }
    const quint32 pixel = color.rgba();  // opaque: the same in both formats
    const QRect dst = rect.translated(offset_);
    for (const QRect& c : clip_) {
        const QRect r = dst & c;
        if (r.isEmpty()) continue;
        for (int y = r.top(); y <= r.bottom(); ++y) {
            auto* row = reinterpret_cast<quint32*>(bits_ + y * stride_) + r.x();
            std::fill_n(row, r.width(), pixel);
        }
    }
}

void TCellFaceCache::Draw(QPainter& p, const QRect& cell, int right, int baseline,
                          const QString& text, const QColor& pen, const QColor& back,
                          const TFaceTarget* target, int fit) {
    std::optional<TFaceTarget> own;
    if (target == nullptr) target = &own.emplace(p, cell);
    const qreal dpr = target->Dpr();
    const QImage::Format format = target->Format();
    if (dpr != dpr_ || format != format_ || faces_.size() >= kMaxFaces) {
        faces_.clear();
        dpr_ = dpr;
        format_ = format;
    }
    const QRgb penRgb = pen.rgba();
    const QRgb backRgb = back.rgba();
    TFace& face = faces_[qHashMulti(0, text, penRgb, backRgb, cell.height(), baseline, fit)];
    if (face.image.isNull() || face.pen != penRgb || face.back != backRgb ||
        face.height != cell.height() || face.baseline != baseline || face.fit != fit ||
        face.text != text) {
        const QString shown = fit >= 0 ? font_.Fit(text, fit) : text;
        // Only the band the glyphs can reach, inside the cell: every pixel copied is memory
        // written, and most of a cell is its background, which is filled already.
        const QFontMetrics& fm = font_.Metrics();
        const int top = std::max(0, baseline - fm.ascent() - kMargin);
        const int bottom = std::min(cell.height(), baseline + fm.descent() + kMargin);
        const int width = font_.Width(shown) + 2 * kMargin;
        face.text = text;
        face.fit = fit;
        face.pen = penRgb;
        face.back = backRgb;
        face.height = cell.height();
        face.baseline = baseline;
        face.left = width - kMargin;
        face.top = top;
        face.image = QImage(qCeil(width * dpr), qCeil((bottom - top) * dpr), format);
        face.image.setDevicePixelRatio(dpr);
        face.image.fill(back);
        QPainter ip(&face.image);
        ip.setFont(font_.Font());
        ip.setPen(pen);
        font_.DrawRightAligned(ip, width - kMargin, baseline - top, shown);
        ip.end();
    }
    // The face is opaque: copied, not blended, and cut at the cell's edges.
    const QPoint at(right - face.left, cell.top() + face.top);
    const QRect whole(at, face.image.deviceIndependentSize().toSize());
    const QRect shown = whole & cell;
    if (shown.isEmpty()) return;
    if (target->Direct()) {
        target->Copy(face.image, QRect(shown.topLeft() - at, shown.size()), shown.topLeft());
        return;
    }
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const QPointF from = QPointF(shown.topLeft() - at) * dpr;
    p.drawImage(QRectF(shown), face.image, QRectF(from, QSizeF(shown.size()) * dpr));
    p.setCompositionMode(mode);
}
