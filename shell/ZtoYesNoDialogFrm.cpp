/*
 * Builds the two-button question dialog with the hint dialog's body layout: OK in the red button
 * style and Cancel restyled grey. OK accepts and Cancel rejects. keyPressEvent maps Return and
 * Enter to accept, and Escape to reject, for key events that reach the dialog itself.
 */
#include "ZtoYesNoDialogFrm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ZtTheme.h"
#include "ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

TZtoYesNoDialogForm::TZtoYesNoDialogForm(QWidget* owner, const QString& text,
                                         const QString& caption)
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
    btnOK_ = MakeDialogButton(u"确定"_s, pnlCenter());
    btnOK_->setObjectName(u"btnOK"_s);
    btnCancle_ = MakeDialogButton(u"取消"_s, pnlCenter());
    btnCancle_->setObjectName(u"btnCancle"_s);
    // This sheet fully replaces the one MakeDialogButton set, so Cancel has no focus border rule.
    btnCancle_->setStyleSheet(
        u"QPushButton{background:#414141;color:white;border:none;border-radius:2px}"
        "QPushButton:hover{background:#555555}"_s);
    row->addStretch(1);
    row->addWidget(btnOK_);
    row->addSpacing(18);
    row->addWidget(btnCancle_);
    row->addStretch(1);
    body->addLayout(row);
    setFixedSize(340, 170);
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancle_, &QPushButton::clicked, this, &QDialog::reject);
}

// Return and Enter that reach the dialog accept directly instead of going through QDialog's
// default-button handling. The event is accepted so it does not propagate to the owner.
void TZtoYesNoDialogForm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->accept();
            accept();
            return;
        case Qt::Key_Escape:
            event->accept();
            reject();
            return;
        default:
            // Other keys get QDialog's usual handling.
            TZtoBaseDialogForm::keyPressEvent(event);
    }
}
