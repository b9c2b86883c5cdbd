/*
 * Paints a flat button by hand and turns mouse input into a clicked signal or a menu popup. hot_
 * follows enter and leave events, down_ is set from outside, and together they choose the glow and
 * text colours in paintEvent. A left press in the arrow zone, or anywhere when a menu is set and
 * tag_ is -1, pops the menu up below the button. Any other left press arms pressed_, and a left
 * release inside the button then emits clicked.
 */
#include "GlowButton.h"

#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "ZtTheme.h"

namespace {
// Pixels kept at the right edge for the menu arrow; sizeHint, painting and hit testing all use it.
constexpr int kArrowZone = 14;
}  // namespace

TGlowButton::TGlowButton(const QString& caption, QWidget* parent)
    : QWidget(parent), caption_(caption), color_(0xC8, 0xC8, 0xC8), selectedColor_(Qt::white) {
    setCursor(Qt::PointingHandCursor);
    setFont(TZtTheme::UiFont(TZtTheme::FontSize(2)));
    setAttribute(Qt::WA_Hover);
}

void TGlowButton::SetPicture(const QPixmap& picture) {
    picture_ = picture;
    update();
}

void TGlowButton::SetColors(const QColor& normal, const QColor& selected) {
    // An invalid colour leaves that colour as it was, so either one can be changed alone.
    if (normal.isValid()) color_ = normal;
    if (selected.isValid()) selectedColor_ = selected;
    update();
}

void TGlowButton::SetDown(bool down) {
    // Repaints only when the state really changes.
    if (down_ == down) return;
    down_ = down;
    update();
}

void TGlowButton::SetDropDownMenu(QMenu* menu) {
    menu_ = menu;
    // The menu takes the pointer while it is open: the button never sees it leave, and its
    // idea of being under the mouse is stale, so ask where the pointer is now.
    if (menu_)
        connect(menu_, &QMenu::aboutToHide, this, [this] {
            hot_ = rect().contains(mapFromGlobal(QCursor::pos()));
            update();
        });
    update();
}

void TGlowButton::SetLargeFont(bool large) {
    setFont(TZtTheme::UiFont(TZtTheme::FontSize(large ? 1 : 2), large));
}

QSize TGlowButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Caption plus 20 pixels of padding, plus the picture and a 4-pixel gap, plus the arrow zone,
    // at a fixed height of 26. For example, a 40-pixel caption with a menu gives 40+20+14 = 74.
    int w = fm.horizontalAdvance(caption_) + 20;
    if (!picture_.isNull()) w += picture_.width() + 4;
    if (menu_) w += kArrowZone;
    return QSize(w, 26);
}

bool TGlowButton::InArrow(int x) const {
    // Without a command of its own, the whole button opens the menu.
    return menu_ != nullptr && (tag_ == -1 || x >= width() - kArrowZone);
}

void TGlowButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1.5, 2.5, -1.5, -2.5);
    if (down_ || hot_) {
        // The glow: a vertical gradient, stronger when the button is down.
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        const QColor top = down_ ? QColor(0xC8, 0x3A, 0x2E) : QColor(0x48, 0x48, 0x48);
        const QColor bottom = down_ ? QColor(0x8E, 0x22, 0x1A) : QColor(0x2A, 0x2A, 0x2A);
        g.setColorAt(0, top);
        g.setColorAt(1, bottom);
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(r, 3, 3);
    }
    // The caption is centred between the picture (or an 8-pixel margin) and a 6-pixel margin
    // before the arrow zone; the width is clamped at zero.
    int left = 8;
    const int right = width() - (menu_ ? kArrowZone : 0) - 6;
    if (!picture_.isNull()) {
        const QSize s = picture_.deviceIndependentSize().toSize();
        p.drawPixmap(left, (height() - s.height()) / 2, picture_);
        left += s.width() + 4;
    }
    // Down wins over hot, so a selected button keeps selectedColor_ even under the pointer.
    p.setPen(down_ ? selectedColor_ : hot_ ? Qt::white : color_);
    p.drawText(QRect(left, 0, std::max(0, right - left), height()), Qt::AlignCenter, caption_);
    if (menu_) {
        // The arrow is a small down-pointing triangle, 7 pixels wide and 4 tall, centred in the
        // arrow zone but shifted 2 pixels left and 1 below the middle.
        const QPointF c(width() - kArrowZone / 2.0 - 2, height() / 2.0 + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(hot_ ? Qt::white : color_);
        const QPointF tri[3] = {c + QPointF(-3.5, -2), c + QPointF(3.5, -2), c + QPointF(0, 2)};
        p.drawPolygon(tri, 3);
    }
}

void TGlowButton::enterEvent(QEnterEvent*) {
    hot_ = true;
    update();
}

void TGlowButton::leaveEvent(QEvent*) {
    hot_ = false;
    update();
}

void TGlowButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int x = event->position().toPoint().x();
    // A menu press leaves pressed_ unset, so the release that follows never emits clicked.
    if (InArrow(x)) {
        menu_->popup(mapToGlobal(QPoint(0, height())));
        return;
    }
    pressed_ = true;
}

void TGlowButton::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press that began on the button and a left release still inside it, so
    // dragging out before releasing cancels it. pressed_ is cleared on every release.
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    if (click) emit clicked();
}
