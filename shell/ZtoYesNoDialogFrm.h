// TZtoYesNoDialogForm: a question with OK and Cancel on the dialog base. Enter answers OK;
// Escape closes the dialog with Cancel and goes no further.
//
// Main thread.
#pragma once

#include "ZtoBaseDialogFrm.h"

class QPushButton;

class TZtoYesNoDialogForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    TZtoYesNoDialogForm(QWidget* owner, const QString& text, const QString& caption);

    QLabel* lblHint() const { return lblHint_; }
    QPushButton* btnOK() const { return btnOK_; }
    QPushButton* btnCancle() const { return btnCancle_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* lblHint_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancle_ = nullptr;
};
