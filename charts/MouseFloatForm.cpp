/*
 * Keeps the one floating hint window in a guarded pointer at file scope. mFill creates it on
 * demand and sets its text and fixed size, mShowAt places and shows it, and mClose closes it. The
 * widget deletes itself on close, so the pointer goes null by itself and every static call checks
 * it first. paintEvent draws a rounded bubble with a tail, then the title and lines in the same
 * fonts mLayout measured, so the text fits the height set there.
 */
#include "MouseFloatForm.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>

namespace {

// QPointer clears itself when the widget is deleted, so a window that has been closed reads as
// none.
QPointer<TMouseFloatFrm> gHint;

constexpr int kTail = 6;  // the bubble's pointer under the text
constexpr int kPadding = 6;

QFont TitleFont() {
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(13);
    f.setBold(true);
    return f;
}

QFont LineFont() {
    QFont f(QStringLiteral("微软雅黑"));
    f.setPixelSize(13);
    return f;
}

}  // namespace

TMouseFloatFrm::TMouseFloatFrm()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose);
    // 220 of 255 gives the window about 86% opacity.
    setWindowOpacity(220.0 / 255.0);
    setFocusPolicy(Qt::NoFocus);
}

void TMouseFloatFrm::mLayout() {
    const int line = QFontMetrics(LineFont()).height();
    const int title = QFontMetrics(TitleFont()).height();
    // Height is two paddings, one title line, one line per entry and the tail below the body. If
    // both fonts were 17 px high, three lines would give 12 + 17 + 51 + 6 = 86 px.
    setFixedSize(kWidth, kPadding * 2 + title + line * static_cast<int>(mContent.size()) + kTail);
}

void TMouseFloatFrm::mFill(const QString& title, const QStringList& lines) {
    if (!gHint) gHint = new TMouseFloatFrm;
    gHint->mTitle = title;
    gHint->mContent = lines;
    gHint->mLayout();
    gHint->update();
}

void TMouseFloatFrm::mShowAt(QPoint globalMouse) {
    if (!gHint) return;
    // The window's bottom row sits on the mouse's row. The top is clamped at 0 when the bubble is
    // taller than the distance to the top.
    const int top = std::max(0, globalMouse.y() - gHint->height() + 1);
    // Shifting left by 95 puts the tail tip, drawn at x = 95 in paintEvent, over the mouse.
    gHint->move(globalMouse.x() - 95, top);
    gHint->show();
    gHint->raise();
}

void TMouseFloatFrm::mClose() {
    if (gHint) gHint->close();  // deletes itself
    gHint = nullptr;
}

TMouseFloatFrm* TMouseFloatFrm::Instance() {
    return gHint.data();
}

void TMouseFloatFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A light bubble whose pointer sits near the left, over the mouse (x + 95).
    const QRectF body(0.5, 0.5, width() - 1.0, height() - 1.0 - kTail);
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    QPainterPath tail;
    const qreal tx = 95;
    tail.moveTo(tx - kTail, body.bottom());
    tail.lineTo(tx, body.bottom() + kTail);
    tail.lineTo(tx + kTail, body.bottom());
    tail.closeSubpath();
    // Uniting the two paths gives one outline, so no border line is drawn between the body and the
    // tail.
    path = path.united(tail);
    p.fillPath(path, QColor(250, 250, 250));
    p.setPen(QColor(160, 160, 160));
    p.drawPath(path);

    // Antialiasing is on only for the outline; the text is drawn without it.
    p.setRenderHint(QPainter::Antialiasing, false);
    int y = kPadding;
    p.setFont(TitleFont());
    p.setPen(QColor(46, 44, 44));
    const int titleH = QFontMetrics(TitleFont()).height();
    p.drawText(QRect(kPadding, y, width() - 2 * kPadding, titleH), Qt::AlignLeft | Qt::AlignVCenter,
               mTitle);
    y += titleH;
    p.setFont(LineFont());
    const int lineH = QFontMetrics(LineFont()).height();
    p.setPen(QColor(70, 70, 70));
    for (const QString& s : mContent) {
        p.drawText(QRect(kPadding, y, width() - 2 * kPadding, lineH),
                   Qt::AlignLeft | Qt::AlignVCenter, s);
        y += lineH;
    }
}
