// TUserAgreementForm: the user agreement, the page "Web/license.htm" of the program folder,
// in a dialog of the program's look.
//
// Main thread; created and shown modally by the registration window.
#pragma once

#include "ZtoBaseDialogFrm.h"

class QTextBrowser;

class TUserAgreementForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    explicit TUserAgreementForm(QWidget* owner);

    QTextBrowser* Browser() const { return browser_; }

  private:
    QTextBrowser* browser_ = nullptr;
};
