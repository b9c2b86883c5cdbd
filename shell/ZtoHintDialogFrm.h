// TZtoHintDialogForm: a message and one confirm button on the dialog base. Every "提示"
// message of the program goes through mShowMessage.
//
// Main thread.
#pragma once

#include "ZtoBaseDialogFrm.h"

class QPushButton;

class TZtoHintDialogForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    TZtoHintDialogForm(QWidget* owner, const QString& text, const QString& caption);

    QLabel* lblHint() const { return lblHint_; }
    QPushButton* lblConfirm() const { return lblConfirm_; }

  private:
    QLabel* lblHint_ = nullptr;
    QPushButton* lblConfirm_ = nullptr;
};

// Shows `text` modally under `caption` with the text aligned as asked, then frees the
// dialog. Returns the dialog's result (QDialog::Accepted for the confirm button).
int mShowMessage(QWidget* owner, const QString& text, const QString& caption,
                 Qt::Alignment alignment = Qt::AlignCenter);
// The usual case: caption "提示", centred text.
int mShowHint(QWidget* owner, const QString& text);

// A button in the dialogs' style: accent background, white text, no frame.
QPushButton* MakeDialogButton(const QString& text, QWidget* parent);
