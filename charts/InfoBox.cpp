/*
 * Paints one graphic into the box's own image on Redraw and copies that image in paintEvent. A
 * left-button drag moves the box inside its parent.
 */
#include "InfoBox.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ZtoBaseGraphics.h"

TInfoBox::TInfoBox(QWidget* parent, TZtoBaseGraphic& g) : QWidget(parent), g_(g) {
    setCursor(Qt::SizeAllCursor);
}

void TInfoBox::Redraw() {
    if (bitmap_.size() != size()) bitmap_ = QImage(size(), QImage::Format_RGB32);
    bitmap_.fill(Qt::black);
    QPainter p(&bitmap_);
    g_.SetRect(rect());
    g_.SetGraphics(&p);
    g_.Draw();
    p.end();
    update();
}

void TInfoBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, bitmap_);
}

void TInfoBox::mousePressEvent(QMouseEvent* e) {
    // The press point inside the box is kept so the box holds that offset under the cursor while
    // dragged.
    if (e->button() == Qt::LeftButton) grab_ = e->position().toPoint();
}

void TInfoBox::mouseMoveEvent(QMouseEvent* e) {
    if (!(e->buttons() & Qt::LeftButton) || parentWidget() == nullptr) return;
    QPoint to = mapToParent(e->position().toPoint() - grab_);
    const QRect area = parentWidget()->rect();
    // The box is kept inside the parent. std::max(0, …) pins a box wider or taller than its parent
    // at 0.
    to.setX(std::clamp(to.x(), 0, std::max(0, area.width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, area.height() - height())));
    move(to);
}
