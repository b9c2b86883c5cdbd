/*
 * Builds the frameless dialog frame: a 1-pixel layout margin around a fixed-height title panel and
 * an expanding content panel. paintEvent draws the border inside that margin. The dialog filters
 * left presses on the title panel, caption and content panel and turns each one into a system
 * move. The close button rejects. SetCaption and every show push caption_ to the label and the
 * window title.
 */
#include "ZtoBaseDialogFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QWindow>

#include "ImageButton.h"
#include "ProgramFolder.h"
#include "ZtTheme.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kTitleHeight = 30;
}

TZtoBaseDialogForm::TZtoBaseDialogForm(QWidget* owner, const QString& caption)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), caption_(caption) {
    // A palette-filled background rather than a style sheet gives the black area behind the
    // panels.
    setAttribute(Qt::WA_StyledBackground, false);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, zttheme::kBackground);
    setPalette(pal);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(1, 1, 1, 1);  // the border line is painted in the margin
    outer->setSpacing(0);

    pnlTop_ = new QWidget(this);
    pnlTop_->setObjectName(u"pnlTop"_s);
    pnlTop_->setFixedHeight(kTitleHeight);
    pnlTop_->setAutoFillBackground(true);
    QPalette top = pnlTop_->palette();
    top.setColor(QPalette::Window, zttheme::kTitleBar);
    pnlTop_->setPalette(top);
    auto* topRow = new QHBoxLayout(pnlTop_);
    topRow->setContentsMargins(8, 0, 6, 0);
    topRow->setSpacing(6);
    imgLogo_ = new QLabel(pnlTop_);
    const QPixmap logo = LoadPicture(u"Img/logo.png"_s);
    // A missing logo leaves the label empty. Otherwise it is scaled to 18 px to fit the 30-px
    // title panel.
    if (!logo.isNull()) imgLogo_->setPixmap(logo.scaledToHeight(18, Qt::SmoothTransformation));
    lblCaption_ = new QLabel(caption_, pnlTop_);
    lblCaption_->setFont(TZtTheme::UiFont(TZtTheme::FontSize(2), true));
    QPalette cap = lblCaption_->palette();
    cap.setColor(QPalette::WindowText, zttheme::kText);
    lblCaption_->setPalette(cap);
    btnClose_ = new TImageButton(LoadPicture(u"Img/close.png"_s),
                                 LoadPicture(u"Img/closeHigh.png"_s), pnlTop_);
    btnClose_->setObjectName(u"btnClose"_s);
    topRow->addWidget(imgLogo_);
    topRow->addWidget(lblCaption_, 1);
    topRow->addWidget(btnClose_);
    outer->addWidget(pnlTop_);

    pnlCenter_ = new QWidget(this);
    pnlCenter_->setObjectName(u"pnlCenter"_s);
    outer->addWidget(pnlCenter_, 1);

    connect(btnClose_, &TImageButton::clicked, this, &QDialog::reject);
    // The close button is not filtered, so its clicks reach it instead of starting a drag.
    for (QWidget* w : {pnlTop_, static_cast<QWidget*>(lblCaption_), pnlCenter_}) {
        w->installEventFilter(this);
    }
}

void TZtoBaseDialogForm::SetCaption(const QString& caption) {
    caption_ = caption;
    lblCaption_->setText(caption);
    setWindowTitle(caption);
}

void TZtoBaseDialogForm::showEvent(QShowEvent* event) {
    // The constructor sets only the label text; the window title first receives the caption here,
    // on every show.
    lblCaption_->setText(caption_);
    setWindowTitle(caption_);
    QDialog::showEvent(event);
}

void TZtoBaseDialogForm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter p(this);
    p.setPen(zttheme::kLine);
    // The rectangle is shrunk by one pixel so the 1-px pen stays inside the widget. It is drawn
    // after the base paint so it sits on top, in the layout margin.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

bool TZtoBaseDialogForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Returning true consumes the press so the watched widget does not also handle it.
        mMoveForm();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TZtoBaseDialogForm::mMoveForm() {
    // The window manager moves the window as if its caption were dragged.
    if (QWindow* w = windowHandle()) w->startSystemMove();
}
