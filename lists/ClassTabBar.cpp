/*
 * Draws the class tabs and places the grid's horizontal scroll bar in the space the tabs leave.
 * TabRect and TriangleRect work out the geometry from the width and tab count, and painting and
 * hit testing both use them. Clicks become signals for the owner.
 */
#include "ClassTabBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "GridScrollBar.h"

namespace {

const QColor kStrip(0x12, 0x12, 0x12);
const QColor kTab(33, 33, 33);
const QColor kTabText(254, 254, 254);
const QColor kTabSelected(64, 64, 64);
const QColor kTabSelectedText(237, 180, 47);
constexpr int kPerTab = 100;
constexpr int kMinTrack = 200;

}  // namespace

TClassTabBar::TClassTabBar(QWidget* parent, const QPixmap& triangle,
                           const QPixmap& triangleSelected)
    : QWidget(parent), triangle_(triangle), triangleSelected_(triangleSelected) {
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    setFont(f);
    hscroll_ = new TGridScrollBar(this, Qt::Horizontal);
}

void TClassTabBar::SetTabs(std::vector<TClassTab> tabs) {
    tabs_ = std::move(tabs);
    selected_ = -1;
    // The track width depends on the tab count, so the scroll bar is placed again as on a resize.
    resizeEvent(nullptr);
    update();
}

void TClassTabBar::SetSelected(int index) {
    // An index out of range clears the selection rather than failing.
    selected_ = index >= 0 && index < TabCount() ? index : -1;
    update();
}

void TClassTabBar::RefreshTab(int index) {
    update(TabRect(index));
}

// The scroll track takes what the tabs leave, at least 200 pixels, at the right.
int TClassTabBar::TrackWidth() const {
    // With a width of 1000 and 3 tabs the track is 700; with 10 tabs it is held at 200. A bar
    // narrower than 200 pixels gives it the whole width.
    return std::min(width(), std::max(kMinTrack, width() - kPerTab * TabCount()));
}

QRect TClassTabBar::TabRect(int index) const {
    if (index < 0 || index >= TabCount()) return {};
    // At a width of 1000 with 3 tabs, each tab gets 300 / 3 = 100 pixels, drawn 99 wide to leave a
    // one-pixel gap.
    const int each = (width() - TrackWidth()) / TabCount();
    return QRect(index * each, 0, std::max(0, each - 1), height());
}

QRect TClassTabBar::TriangleRect(int index) const {
    if (index < 0 || index >= TabCount() || !Tab(index).hasMenu) return {};
    const QRect tab = TabRect(index);
    // Without a pixmap the triangle still takes a 12 by 12 box, so the caption area stays the
    // same.
    const QSize s = triangle_.isNull() ? QSize(12, 12) : triangle_.size();
    return QRect(tab.right() - s.width() - 3, tab.center().y() - s.height() / 2 + 1, s.width(),
                 s.height());
}

void TClassTabBar::resizeEvent(QResizeEvent*) {
    const int track = TrackWidth();
    hscroll_->setGeometry(width() - track, (height() - TGridScrollBar::kThickness) / 2, track,
                          TGridScrollBar::kThickness);
}

void TClassTabBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kStrip);
    for (int i = 0; i < TabCount(); ++i) {
        const bool sel = i == selected_;
        const QRect r = TabRect(i);
        p.fillRect(r, sel ? kTabSelected : kTab);
        const QRect tri = TriangleRect(i);
        // A tab with a triangle loses the triangle's width plus 5 pixels on the right, and the
        // caption is elided to what remains.
        const QRect textArea = r.adjusted(2, 0, tri.isEmpty() ? -2 : -(tri.width() + 5), 0);
        p.setPen(sel ? kTabSelectedText : kTabText);
        p.drawText(textArea, Qt::AlignCenter,
                   fontMetrics().elidedText(Tab(i).caption, Qt::ElideRight, textArea.width()));
        if (!tri.isEmpty()) p.drawPixmap(tri.topLeft(), sel ? triangleSelected_ : triangle_);
    }
}

void TClassTabBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    for (int i = 0; i < TabCount(); ++i) {
        if (!TabRect(i).contains(pos)) continue;
        // The triangle's hit area is widened by 3 pixels to each side and 6 above and below. A hit
        // there asks for the menu at the tab's top-left on screen; anywhere else in the tab is a
        // plain click.
        if (TriangleRect(i).adjusted(-3, -6, 3, 6).contains(pos)) {
            emit tabMenuClicked(i, mapToGlobal(TabRect(i).topLeft()));
        } else {
            emit tabClicked(i);
        }
        // Tabs do not overlap, so the first hit ends the search. The selection is left for the
        // owner to set.
        return;
    }
}
