#include "ImageButton.h"

#include <QMouseEvent>

TImageButton::TImageButton(const QPixmap& normal, const QPixmap& hot, QWidget* parent)
    : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    SetPictures(normal, hot);
}

void TImageButton::SetPictures(const QPixmap& normal, const QPixmap& hot) {
    normal_ = normal;
    hot_ = hot.isNull() ? normal : hot;
    setPixmap(underMouse() ? hot_ : normal_);
    if (!normal_.isNull()) setFixedSize(normal_.deviceIndependentSize().toSize());
}

void TImageButton::enterEvent(QEnterEvent* event) {
    setPixmap(hot_);
    QLabel::enterEvent(event);
}

void TImageButton::leaveEvent(QEvent* event) {
    setPixmap(normal_);
    QLabel::leaveEvent(event);
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}
