/*
 * Shows a pop-up of checkable choices laid out column by column, kPerColumn items to a column, and
 * reports the id of the item clicked. SetItems measures the widest text to fix one column width
 * shared by all columns and sizes the widget to fit. ItemRect turns an index into its cell, and
 * painting and hit testing both rely on it. hover_ holds the item under the mouse for the
 * highlight and goes back to -1 when the items change or the mouse leaves.
 */
#include "ColumnMenu.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

namespace {

const QColor kBack(231, 231, 231);
const QColor kText(0, 0, 0);
const QColor kHot(0, 155, 212);
const QColor kFrame(0xA0, 0xA0, 0xA0);
constexpr int kPad = 10;
constexpr int kCheck = 16;

}  // namespace

TColumnMenu::TColumnMenu(QWidget* parent) : QWidget(parent, Qt::Popup) {
    setMouseTracking(true);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(13);
    setFont(f);
}

void TColumnMenu::SetItems(std::vector<TItem> items) {
    items_ = std::move(items);
    // Starting at 40 pixels keeps a usable column even when every text is short or empty.
    int widest = 40;
    for (const TItem& i : items_)
        widest = std::max(widest, fontMetrics().horizontalAdvance(i.text));
    // Example: widest text 60 px gives a column of 60 + 16 + 2 * 10 = 96 px.
    columnWidth_ = widest + kCheck + 2 * kPad;
    const int rows = std::min<int>(kPerColumn, static_cast<int>(items_.size()));
    // Width adds a one-pixel frame on each side. Height uses at most kPerColumn rows, and one row
    // when there are no items, so the popup never has zero size. Example: 45 items give 3 columns
    // and a height of 20 * 22 + 2 = 442.
    resize(Columns() * columnWidth_ + 2, std::max(1, rows) * kItemHeight + 2);
    hover_ = -1;
}

int TColumnMenu::Columns() const {
    // Ceiling division: 20 items give 1 column and 21 give 2. No items still count as one column.
    return std::max(1, (static_cast<int>(items_.size()) + kPerColumn - 1) / kPerColumn);
}

QRect TColumnMenu::ItemRect(int index) const {
    // Items fill each column top to bottom before moving right. Index 23 lands in column 1, row 3;
    // the +1 skips the frame.
    return QRect(1 + index / kPerColumn * columnWidth_, 1 + index % kPerColumn * kItemHeight,
                 columnWidth_, kItemHeight);
}

int TColumnMenu::ItemAt(const QPoint& p) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        if (ItemRect(i).contains(p)) return i;
    }
    return -1;
}

void TColumnMenu::mPopup(const QPoint& bottomLeft) {
    // The point is the bottom-left corner, so the menu opens upward from it.
    QPoint at(bottomLeft.x(), bottomLeft.y() - height());
    if (const QScreen* s = QGuiApplication::screenAt(bottomLeft)) {
        const QRect area = s->availableGeometry();
        // The upper bound is never below area.left(). A menu wider than the screen area therefore
        // cannot give std::clamp a lower bound above its upper bound.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height())));
    }
    move(at);
    show();
}

void TColumnMenu::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBack);
    p.setPen(kFrame);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const QRect r = ItemRect(i);
        if (i == hover_) {
            p.setPen(kHot);
            p.drawRect(r.adjusted(1, 1, -2, -2));
        }
        p.setPen(kText);
        if (items_[static_cast<size_t>(i)].checked) {
            p.drawText(QRect(r.left() + 4, r.top(), kCheck, r.height()), Qt::AlignCenter,
                       QStringLiteral("✓"));
        }
        p.drawText(r.adjusted(kPad + kCheck - 4, 0, -kPad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   items_[static_cast<size_t>(i)].text);
    }
}

void TColumnMenu::mouseMoveEvent(QMouseEvent* event) {
    const int at = ItemAt(event->position().toPoint());
    if (at != hover_) {
        hover_ = at;
        update();
    }
}

void TColumnMenu::mouseReleaseEvent(QMouseEvent* event) {
    const int at = ItemAt(event->position().toPoint());
    // A release that is off every item, or made with another button, leaves the menu open.
    if (event->button() != Qt::LeftButton || at < 0) return;
    close();
    emit triggered(items_[static_cast<size_t>(at)].id);
}

void TColumnMenu::leaveEvent(QEvent*) {
    hover_ = -1;
    update();
}
