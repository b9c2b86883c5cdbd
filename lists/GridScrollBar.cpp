/*
 * Draws a flat scroll bar whose thumb length follows page over total and whose thumb position
 * follows value between min and max. It reports track clicks and drags as signals and never
 * changes its own value; SetState is the way a new state comes in. A press on the thumb records
 * the grab offset, moves turn the thumb offset back into a value, and a left-button release resets
 * the offset to -1.
 */
#include "GridScrollBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

const QColor kTrack(0x14, 0x14, 0x14);
const QColor kBorder(0x2D, 0x2D, 0x2D);
const QColor kThumb(0x4A, 0x4A, 0x4A);
const QColor kThumbDrag(0x66, 0x66, 0x66);
constexpr int kMinThumb = 24;
constexpr int kTrackMargin = 6;

}  // namespace

TGridScrollBar::TGridScrollBar(QWidget* parent, Qt::Orientation orientation)
    : QWidget(parent), orientation_(orientation) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (orientation_ == Qt::Vertical) {
        setFixedWidth(kThickness);
    } else {
        setFixedHeight(kThickness);
    }
}

void TGridScrollBar::SetState(int value, int minimum, int maximum, int page, int total) {
    // A maximum below the minimum is raised to it. The page is at least 1 and the total at least
    // the page, so ThumbLength never divides by zero after SetState.
    const int max = std::max(minimum, maximum);
    const int v = std::clamp(value, minimum, max);
    const int pg = std::max(1, page);
    const int tot = std::max(pg, total);
    // An unchanged state skips the repaint.
    if (v == value_ && minimum == min_ && max == max_ && pg == page_ && tot == total_) return;
    value_ = v;
    min_ = minimum;
    max_ = max;
    page_ = pg;
    total_ = tot;
    update();
}

int TGridScrollBar::Length() const {
    return orientation_ == Qt::Vertical ? height() : width();
}

int TGridScrollBar::ThumbLength() const {
    const int room = Length() - kTrackMargin;
    if (room <= 0) return 0;
    // 64-bit math keeps room * page from overflowing. Example: room 194, page 20 and total 200
    // give 19, which the clamp raises to 24.
    const int proportional = static_cast<int>(static_cast<int64_t>(room) * page_ / total_);
    // The lower bound never exceeds room, so a very short bar still gets a valid clamp range.
    return std::clamp(proportional, std::min(kMinThumb, room), room);
}

int TGridScrollBar::Track() const {
    return std::max(0, Length() - ThumbLength() - kTrackMargin);
}

int TGridScrollBar::TrackStart() const {
    return orientation_ == Qt::Vertical ? 1 : 3;
}

int TGridScrollBar::ThumbStart() const {
    // With no range to scroll, the thumb sits at the track start.
    if (max_ <= min_) return TrackStart();
    const double f = static_cast<double>(value_ - min_) / (max_ - min_);
    // Example: value 50 in 0..100 on a 100 px track puts the thumb 50 px past the track start.
    return static_cast<int>(std::floor(f * Track())) + TrackStart();
}

int TGridScrollBar::Along(const QPoint& p) const {
    return orientation_ == Qt::Vertical ? p.y() : p.x();
}

void TGridScrollBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kTrack);
    p.setPen(kBorder);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (max_ <= min_) return;  // everything fits: no thumb
    const int start = ThumbStart();
    const int len = ThumbLength();
    const QRect thumb = orientation_ == Qt::Vertical ? QRect(2, start, width() - 4, len)
                                                     : QRect(start, 2, len, height() - 4);
    p.fillRect(thumb, Dragging() ? kThumbDrag : kThumb);
}

void TGridScrollBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || max_ <= min_) return;
    const int at = Along(event->position().toPoint());
    const int start = ThumbStart();
    // A click before the thumb reports -1 and one after it reports +1; the receiver decides how
    // far to move.
    if (at < start) {
        emit trackClicked(-1);
    } else if (at >= start + ThumbLength()) {
        emit trackClicked(1);
    } else {
        dragOffset_ = at - start;
        update();
    }
}

void TGridScrollBar::mouseMoveEvent(QMouseEvent* event) {
    if (!Dragging() || Track() <= 0) return;
    const int offset =
        std::clamp(Along(event->position().toPoint()) - dragOffset_ - TrackStart(), 0, Track());
    const double f = static_cast<double>(offset) / Track();
    emit dragged(static_cast<int>(std::floor(f * (max_ - min_))) + min_);
}

void TGridScrollBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Dragging()) return;
    // -1 ends the drag, and the repaint restores the normal thumb colour.
    dragOffset_ = -1;
    update();
}
