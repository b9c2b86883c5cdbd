// The password-reset window's checks, before anything is sent.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "ModalCatcher.h"
#include "ShellTestEnv.h"
#include "shell/FindPwdFrm.h"

namespace {

using namespace Qt::StringLiterals;

// Invalid input must raise the listed message. Valid input must raise no message and set the bind
// type: 1 for a mobile number, 2 for a mail address.
TEST(FindPwdFrmTest, GetCodeChecksTheAddress) {
    TTerminal t(UnusedPort());
    TFindPwdForm form(t.Login(), t.DS());
    TModalCatcher catcher;
    const struct {
        QString text, message;
        int kind;
    } cases[] = {
        {u"  "_s, u"请输入手机号码或邮箱地址。"_s, 0},
        {u"12800000000"_s, u"您输入的手机号码或邮箱地址格式不正确。"_s, 0},
        {u"a b@c.cn"_s, u"您输入的手机号码或邮箱地址格式不正确。"_s, 0},
        {u"13800000000"_s, QString(), 1},
        {u"a@b.cn"_s, QString(), 2},
    };
    for (const auto& c : cases) {
        // Comparing the count before and after tells a new message apart from one an earlier case
        // left behind.
        const qsizetype before = catcher.Messages().size();
        form.edtMobileMail()->setText(c.text);
        form.mGetCode();
        if (c.message.isEmpty()) {
            EXPECT_EQ(catcher.Messages().size(), before) << c.text.toStdString();
            EXPECT_EQ(form.mbyBindType(), c.kind);
        } else {
            EXPECT_EQ(catcher.Last(), c.message) << c.text.toStdString();
        }
    }
}

// The cases run in order on one form and each fails at the first rule it breaks. For example,
// "12a456" passes the password checks and only then fails on the code's format, so the code's
// format is checked after the passwords.
TEST(FindPwdFrmTest, SubmitChecksInOrder) {
    TTerminal t(UnusedPort());
    TFindPwdForm form(t.Login(), t.DS());
    TModalCatcher catcher;
    const struct {
        QString code, password, again, message;
    } cases[] = {
        {u""_s, u"abc123"_s, u"abc123"_s, u"验证码不能为空。"_s},
        {u"123456"_s, u"abc12"_s, u"abc12"_s, u"密码长度限制在6-16之间。"_s},
        {u"123456"_s, u"abc 123"_s, u"abc 123"_s, u"密码只能包括数字和字母，区分大小写。"_s},
        {u"123456"_s, u"abc123"_s, u""_s, u"请再次输入密码。"_s},
        {u"123456"_s, u"abc123"_s, u"abc124"_s, u"两次输入的密码不同。"_s},
        {u"12a456"_s, u"abc123"_s, u"abc123"_s, u"验证码格式错误。"_s},
        // Every field right but no code was asked for in this window.
        {u"123456"_s, u"abc123"_s, u"abc123"_s, u"请输入手机号码或邮箱地址。"_s},
    };
    for (const auto& c : cases) {
        form.edtCode()->setText(c.code);
        form.edtPassWord()->setText(c.password);
        form.edtRePassWD()->setText(c.again);
        form.mSubmit();
        EXPECT_EQ(catcher.Last(), c.message) << c.message.toStdString();
    }
}

// Result codes are fed in directly: 6 and 1 give the two failure messages, and 0 reports success
// with the account name and accepts the dialog.
TEST(FindPwdFrmTest, Answers) {
    TTerminal t(UnusedPort());
    TFindPwdForm form(t.Login(), t.DS());
    TModalCatcher catcher;
    form.mDispResetPassByKey(6, u"trader01"_s);
    EXPECT_EQ(catcher.Last(), u"验证码错误，请重新获取验证码。"_s);
    form.mDispResetPassByKey(1, u"trader01"_s);
    EXPECT_EQ(catcher.Last(), u"修改密码失败，请重新获取验证码。"_s);
    form.mDispResetPassByKey(0, u"trader01"_s);
    EXPECT_EQ(catcher.Last(), u"您的名称为trader01的账号密码修改成功！"_s);
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

}  // namespace
