#include "CellFaceCache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QtMath>

#include "shell/GridFont.h"

namespace {

// Room left and right of the text for glyphs that reach past their advance.
constexpr int kMargin = 2;
// A board in use meets a few hundred faces per column; past this many the column starts over
// rather than grow without end as prices wander.
constexpr qsizetype kMaxFaces = 2048;

}  // namespace

void TCellFaceCache::Draw(QPainter& p, const QRect& cell, int right, int baseline,
                          const QString& text, const QColor& pen, const QColor& back) {
    const qreal dpr = p.device() != nullptr ? p.device()->devicePixelRatioF() : 1.0;
    if (dpr != dpr_ || faces_.size() >= kMaxFaces) {
        faces_.clear();
        dpr_ = dpr;
    }
    const TKey key{text, pen.rgba(), back.rgba(), cell.height(), baseline};
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        const int width = font_.Width(text) + 2 * kMargin;
        TFace face;
        face.left = width - kMargin;
        face.image = QImage(qCeil(width * dpr), qCeil(cell.height() * dpr), QImage::Format_RGB32);
        face.image.setDevicePixelRatio(dpr);
        face.image.fill(back);
        QPainter ip(&face.image);
        ip.setFont(font_.Font());
        ip.setPen(pen);
        font_.DrawRightAligned(ip, width - kMargin, baseline, text);
        ip.end();
        it = faces_.insert(key, std::move(face));
    }
    p.drawImage(QPoint(right - it->left, cell.top()), it->image);
}
