// TFindPwdForm: password reset. The user asks for a verification code by mobile number or
// e-mail address, then sets a new password with that code.
//
// Main thread. Created on demand by the login window and shown modally; it hears the code
// and reset answers of the data service while it is open.
#pragma once

#include <cstdint>

#include "ZtoBaseDialogFrm.h"
#include "core/DataNotify.h"
#include "core/Listeners.h"

class QLineEdit;
class QPushButton;
class TDataService;

class TFindPwdForm : public TZtoBaseDialogForm, public TDataNotify {
    Q_OBJECT
  public:
    TFindPwdForm(QWidget* owner, TDataService& ds);

    // Answers of the data service.
    void mDispGetCode(int32_t result) override;
    void mDispResetPassByKey(int32_t result, std::string_view userName) override;
    void mDispResetPassByKey(int result, const QString& userName);

    void mGetCode();
    void mSubmit();

    QLineEdit* edtMobileMail() const { return edtMobileMail_; }
    QLineEdit* edtCode() const { return edtCode_; }
    QLineEdit* edtPassWord() const { return edtPassWord_; }
    QLineEdit* edtRePassWD() const { return edtRePassWD_; }
    QLabel* lblCodeHint() const { return lblCodeHint_; }
    uint8_t mbyBindType() const { return mbyBindType_; }

  private:
    QLineEdit* AddEdit(const QString& placeholder, int maxLength, int y);

    TDataService& ds_;
    QLineEdit* edtMobileMail_ = nullptr;
    QLineEdit* edtCode_ = nullptr;
    QLineEdit* edtPassWord_ = nullptr;
    QLineEdit* edtRePassWD_ = nullptr;
    QPushButton* btnGetCode_ = nullptr;
    QPushButton* btnSubmit_ = nullptr;
    QLabel* lblCodeHint_ = nullptr;
    uint8_t mbyBindType_ = 0;
    QString mstrMobileMail_;
    TListenerToken token_;  // while the window is open
};
