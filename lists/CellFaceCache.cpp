#include "CellFaceCache.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QtMath>
#include <algorithm>

#include "shell/GridFont.h"

namespace {

// Room left and right of the text for glyphs that reach past their advance.
constexpr int kMargin = 2;
// A board in use meets a few hundred faces per column; past this many the column starts over
// rather than grow without end as prices wander.
constexpr qsizetype kMaxFaces = 2048;

// The pixel format the painter draws into, so that a face is copied without a conversion.
QImage::Format TargetFormat(QPainter& p) {
    const QPaintEngine* engine = p.paintEngine();
    const auto* target =
        engine != nullptr ? dynamic_cast<const QImage*>(engine->paintDevice()) : nullptr;
    if (target != nullptr && (target->format() == QImage::Format_ARGB32_Premultiplied ||
                              target->format() == QImage::Format_RGB32)) {
        return target->format();
    }
    return QImage::Format_RGB32;
}

}  // namespace

void TCellFaceCache::Draw(QPainter& p, const QRect& cell, int right, int baseline,
                          const QString& text, const QColor& pen, const QColor& back) {
    const qreal dpr = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
    const QImage::Format format = TargetFormat(p);
    if (dpr != dpr_ || format != format_ || faces_.size() >= kMaxFaces) {
        faces_.clear();
        dpr_ = dpr;
        format_ = format;
    }
    const TKey key{text, pen.rgba(), back.rgba(), cell.height(), baseline};
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        // Only the band the glyphs can reach, inside the cell: every pixel copied is memory
        // written, and most of a cell is its background, which is filled already.
        const QFontMetrics& fm = font_.Metrics();
        const int top = std::max(0, baseline - fm.ascent() - kMargin);
        const int bottom = std::min(cell.height(), baseline + fm.descent() + kMargin);
        const int width = font_.Width(text) + 2 * kMargin;
        TFace face;
        face.left = width - kMargin;
        face.top = top;
        face.image = QImage(qCeil(width * dpr), qCeil((bottom - top) * dpr), format);
        face.image.setDevicePixelRatio(dpr);
        face.image.fill(back);
        QPainter ip(&face.image);
        ip.setFont(font_.Font());
        ip.setPen(pen);
        font_.DrawRightAligned(ip, width - kMargin, baseline - top, text);
        ip.end();
        it = faces_.insert(key, std::move(face));
    }
    // The face is opaque: copied, not blended.
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QPoint(right - it->left, cell.top() + it->top), it->image);
    p.setCompositionMode(mode);
}
