/*
 * Shows one of two pictures in a label and turns a left press followed by a left release inside it
 * into clicked(). Shown() picks the picture from the enabled and hover state, and builds the
 * dimmed copy anew on each call. SetPictures, the enter and leave handlers and an enabled change
 * each push the chosen picture with setPixmap.
 */
#include "ImageButton.h"

#include <QMouseEvent>
#include <QPainter>

TImageButton::TImageButton(const QPixmap& normal, const QPixmap& hot, QWidget* parent)
    : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    SetPictures(normal, hot);
}

void TImageButton::SetPictures(const QPixmap& normal, const QPixmap& hot) {
    normal_ = normal;
    // With no hot picture, hovering keeps showing the normal one.
    hot_ = hot.isNull() ? normal : hot;
    setPixmap(Shown());
    // The size follows the picture in device-independent pixels, so a 40x40 picture at ratio 2
    // gives a 20x20 button.
    if (!normal_.isNull()) setFixedSize(normal_.deviceIndependentSize().toSize());
}

QPixmap TImageButton::Shown() const {
    if (isEnabled()) return underMouse() ? hot_ : normal_;
    if (normal_.isNull()) return normal_;
    // Disabled: the normal picture at a third of its strength.
    QPixmap dim(normal_.size());
    dim.setDevicePixelRatio(normal_.devicePixelRatio());
    dim.fill(Qt::transparent);
    QPainter p(&dim);
    p.setOpacity(0.35);
    p.drawPixmap(0, 0, normal_);
    return dim;
}

void TImageButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) setPixmap(Shown());
    QLabel::changeEvent(event);
}

void TImageButton::enterEvent(QEnterEvent* event) {
    setPixmap(isEnabled() ? hot_ : Shown());
    QLabel::enterEvent(event);
}

void TImageButton::leaveEvent(QEvent* event) {
    setPixmap(isEnabled() ? normal_ : Shown());
    QLabel::leaveEvent(event);
}

void TImageButton::mousePressEvent(QMouseEvent* event) {
    // A press with any other button clears the flag, so a later left release does not click.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TImageButton::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the button, after dragging off it, cancels the click.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    event->accept();
    if (click) emit clicked();
}
