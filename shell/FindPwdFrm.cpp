/*
 * Builds the reset dialog by hand at fixed coordinates and runs a two-step exchange with the data
 * service. mGetCode checks the mobile number or address, records the bind type (1 mobile, 2 mail)
 * and that text, then asks for a code; mDispGetCode shows the sent-hint only on result 0. mSubmit
 * checks code and passwords locally, digests the password and asks for the reset.
 * mDispResetPassByKey closes the dialog only on result 0.
 */
#include "FindPwdFrm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "RegRules.h"
#include "ZtTheme.h"
#include "ZtoHintDialogFrm.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int kLeft = 150;
constexpr int kEditWidth = 300;
}  // namespace

TFindPwdForm::TFindPwdForm(QWidget* owner, TDataService& ds)
    : TZtoBaseDialogForm(owner, u"找回密码"_s), ds_(ds), token_(ds.mAddListener(*this)) {
    setFixedSize(600, 410);
    edtMobileMail_ = AddEdit(u"输入手机或邮箱"_s, 36, 40);
    // The contact edit is 110 narrower so the 100-wide code button fits to its right with a
    // 10-pixel gap: the edit spans x 150 to 340 and the button 350 to 450.
    edtMobileMail_->setGeometry(kLeft, 40, kEditWidth - 110, 36);
    btnGetCode_ = MakeDialogButton(u"获取验证码"_s, pnlCenter());
    btnGetCode_->setGeometry(kLeft + kEditWidth - 100, 40, 100, 36);
    lblCodeHint_ = new QLabel(pnlCenter());
    lblCodeHint_->setFont(TZtTheme::UiFont(TZtTheme::FontSize(3)));
    QPalette pal = lblCodeHint_->palette();
    pal.setColor(QPalette::WindowText, zttheme::kDown);
    lblCodeHint_->setPalette(pal);
    lblCodeHint_->setGeometry(kLeft, 78, kEditWidth, 18);
    // The hint's text is set in mGetCode, but it stays hidden until the service confirms with
    // result 0.
    lblCodeHint_->hide();
    edtCode_ = AddEdit(u"输入验证码"_s, 36, 100);
    edtPassWord_ = AddEdit(u"输入新密码"_s, 16, 160);
    edtRePassWD_ = AddEdit(u"再次输入新密码"_s, 16, 220);
    for (QLineEdit* e : {edtPassWord_, edtRePassWD_}) {
        e->setEchoMode(QLineEdit::Password);
        // This appends to the style sheet AddEdit set rather than replacing it, so the base look
        // is kept.
        e->setStyleSheet(e->styleSheet() + u"QLineEdit{lineedit-password-character:9679}"_s);
    }
    btnSubmit_ = MakeDialogButton(u"提交"_s, pnlCenter());
    btnSubmit_->setGeometry(kLeft, 290, kEditWidth, 38);
    connect(btnGetCode_, &QPushButton::clicked, this, &TFindPwdForm::mGetCode);
    connect(btnSubmit_, &QPushButton::clicked, this, &TFindPwdForm::mSubmit);
}

QLineEdit* TFindPwdForm::AddEdit(const QString& placeholder, int maxLength, int y) {
    auto* e = new QLineEdit(pnlCenter());
    e->setPlaceholderText(placeholder);
    e->setMaxLength(maxLength);
    e->setGeometry(kLeft, y, kEditWidth, 36);
    e->setFont(TZtTheme::UiFont(TZtTheme::FontSize(1)));
    e->setStyleSheet(
        u"QLineEdit{background:#161616;color:#E6E6E6;border:1px solid #505050;padding:0 8px}"
        "QLineEdit:focus{border-color:#E84B3C}"_s);
    return e;
}

void TFindPwdForm::mGetCode() {
    lblCodeHint_->hide();
    const QString text = edtMobileMail_->text().trimmed();
    if (text.isEmpty()) {
        ::mShowHint(this, u"请输入手机号码或邮箱地址。"_s);
        edtMobileMail_->setFocus();
        return;
    }
    const std::string utf8 = text.toStdString();
    // Any '@' sends the text to the mail check; anything else must pass as a mobile number.
    const bool mail = text.contains(u'@');
    if (mail ? !regrules::IsValidResetEmail(utf8) : !regrules::IsValidMobile(utf8)) {
        ::mShowHint(this, u"您输入的手机号码或邮箱地址格式不正确。"_s);
        edtMobileMail_->setFocus();
        return;
    }
    // Bind type and address are stored only after validation. mSubmit sends these stored values,
    // so editing the field later without asking again does not change the reset target.
    mbyBindType_ = mail ? 2 : 1;
    mstrMobileMail_ = text;
    lblCodeHint_->setText(mail ? u"验证码已发送到您的邮箱"_s : u"验证码已发送到您的手机"_s);
    ds_.mAskGetCode(mbyBindType_, utf8);
}

void TFindPwdForm::mDispGetCode(int32_t result) {
    // A nonzero result leaves the hint hidden and shows no message.
    if (result != 0) return;
    lblCodeHint_->show();
    edtCode_->setFocus();
}

void TFindPwdForm::mSubmit() {
    // Shows the message and focuses the edit at fault; each `return fail(...)` ends mSubmit at the
    // first failed check.
    const auto fail = [this](const QString& text, QLineEdit* focus) {
        ::mShowHint(this, text);
        focus->setFocus();
    };
    const QString code = edtCode_->text().trimmed();
    const QString password = edtPassWord_->text();
    const QString again = edtRePassWD_->text();
    // Checks run in a fixed order: code present, password rules, repeat present and equal, code
    // format, then a prior code request. An empty code is therefore reported before a bad
    // password, but a malformed code only once the passwords pass.
    if (code.isEmpty()) return fail(u"验证码不能为空。"_s, edtCode_);
    switch (regrules::CheckPassword(password.toStdString())) {
        case regrules::TPasswordCheck::BadLength:
            return fail(u"密码长度限制在6-16之间。"_s, edtPassWord_);
        case regrules::TPasswordCheck::BadCharacters:
            return fail(u"密码只能包括数字和字母，区分大小写。"_s, edtPassWord_);
        case regrules::TPasswordCheck::Ok:
            break;
    }
    if (again.isEmpty()) return fail(u"请再次输入密码。"_s, edtRePassWD_);
    if (again != password) return fail(u"两次输入的密码不同。"_s, edtRePassWD_);
    const auto number = regrules::ParseVerificationCode(code.toStdString());
    if (!number) return fail(u"验证码格式错误。"_s, edtCode_);
    // Without a code request in this window there is no address to reset.
    if (mbyBindType_ == 0) return fail(u"请输入手机号码或邮箱地址。"_s, edtMobileMail_);
    std::string digest;
    // The new password is digested locally and only the digest is sent; if digesting fails, no
    // request goes out.
    if (!ds_.mPasswordDigest(password.toStdString(), &digest).ok()) {
        return fail(u"配置文件损坏，请重新安装Zentaro！"_s, edtPassWord_);
    }
    ds_.mAskResetPassByKey(mbyBindType_, mstrMobileMail_.toStdString(), *number, digest);
}

void TFindPwdForm::mDispResetPassByKey(int32_t result, std::string_view userName) {
    // Turns the service's UTF-8 name into a QString and hands it to the overload that does the
    // display.
    mDispResetPassByKey(
        result, QString::fromUtf8(userName.data(), static_cast<qsizetype>(userName.size())));
}

void TFindPwdForm::mDispResetPassByKey(int result, const QString& userName) {
    // On 0 the message names the account and accept closes the dialog. Any other result keeps it
    // open, with result 6 getting its own message, and focus returns to the contact field for a
    // new code request.
    if (result == 0) {
        ::mShowHint(this, u"您的名称为"_s + userName + u"的账号密码修改成功！"_s);
        accept();
        return;
    }
    ::mShowHint(this, result == 6 ? u"验证码错误，请重新获取验证码。"_s
                                  : u"修改密码失败，请重新获取验证码。"_s);
    edtMobileMail_->setFocus();
}
