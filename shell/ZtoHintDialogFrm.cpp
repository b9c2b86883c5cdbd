/*
 * Builds the one-button message dialog on the dialog base, and the modal helper that shows it.
 * mShowMessage creates the dialog on the stack, overrides the label alignment, runs it with exec
 * and frees it on return. MakeDialogButton gives every dialog button the same fixed size, font and
 * red style.
 */
#include "ZtoHintDialogFrm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ZtTheme.h"

using namespace Qt::StringLiterals;

QPushButton* MakeDialogButton(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(86, 28);
    b->setFont(TZtTheme::UiFont(TZtTheme::FontSize(2)));
    // The style sheet replaces the palette look. Hover lightens the button, and focus draws a
    // light border instead of the outline.
    b->setStyleSheet(
        u"QPushButton{background:#C9372C;color:white;border:none;border-radius:2px}"
        "QPushButton:hover{background:#E84B3C}"
        "QPushButton:focus{outline:none;border:1px solid #F08070}"_s);
    return b;
}

TZtoHintDialogForm::TZtoHintDialogForm(QWidget* owner, const QString& text, const QString& caption)
    : TZtoBaseDialogForm(owner, caption) {
    auto* body = new QVBoxLayout(pnlCenter());
    body->setContentsMargins(20, 18, 20, 16);
    body->setSpacing(14);
    lblHint_ = new QLabel(text, pnlCenter());
    lblHint_->setObjectName(u"lblHint"_s);
    lblHint_->setWordWrap(true);
    lblHint_->setAlignment(Qt::AlignCenter);
    lblHint_->setFont(TZtTheme::UiFont(TZtTheme::FontSize(1)));
    lblHint_->setMinimumHeight(48);
    body->addWidget(lblHint_, 1);
    auto* row = new QHBoxLayout;
    lblConfirm_ = MakeDialogButton(u"确定"_s, pnlCenter());
    lblConfirm_->setObjectName(u"lblConfirm"_s);
    // As the default button it is clicked by Enter. The frame's close button rejects instead.
    lblConfirm_->setDefault(true);
    row->addStretch(1);
    row->addWidget(lblConfirm_);
    row->addStretch(1);
    body->addLayout(row);
    // The size is fixed, so long text wraps inside the label rather than growing the dialog.
    setFixedSize(340, 170);
    connect(lblConfirm_, &QPushButton::clicked, this, &QDialog::accept);
}

int mShowMessage(QWidget* owner, const QString& text, const QString& caption,
                 Qt::Alignment alignment) {
    TZtoHintDialogForm dialog(owner, text, caption);
    // AlignVCenter is always added, so the caller chooses only the horizontal side: Qt::AlignLeft
    // gives left-aligned, vertically centred text.
    dialog.lblHint()->setAlignment(alignment | Qt::AlignVCenter);
    // Returns QDialog::Accepted for the confirm button and QDialog::Rejected for the close button
    // or Escape.
    return dialog.exec();
}

int mShowHint(QWidget* owner, const QString& text) {
    return mShowMessage(owner, text, u"提示"_s);
}
