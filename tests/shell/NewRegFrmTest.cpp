// The registration window's meter and the order of its checks, before anything is sent.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "ShellTestEnv.h"
#include "shell/NewRegFrm.h"

namespace {

using namespace Qt::StringLiterals;

// Each row sets the password edit and reads the meter at once, so the label has to follow the
// edit's text change rather than a register press. The rows match the scores in RegRulesTest:
// "12345678" scores 1, "123456789" and "abc123" score 2, "abc123xyz" scores 3. An empty password
// hides the label and leaves it empty.
TEST(NewRegFrmTest, StrengthMeterFollowsThePassword) {
    TTerminal t(UnusedPort());
    TNewRegForm form(t.Login(), t.DS());
    const struct {
        QString password, label;
    } cases[] = {{u"12345678"_s, u"弱"_s},
                 {u"123456789"_s, u"中"_s},
                 {u"abc123"_s, u"中"_s},
                 {u"abc123xyz"_s, u"强"_s},
                 {u""_s, u""_s}};
    for (const auto& c : cases) {
        form.Edit(TNewRegForm::fPassword)->setText(c.password);
        EXPECT_EQ(form.lblState()->text(), c.label) << c.password.toStdString();
        EXPECT_EQ(form.lblState()->isHidden(), c.label.isEmpty());
    }
}

// mRegister checks account, password, confirmation and mobile in that order and stops at the first
// field that fails. Fields before it are marked accepted, and the error labels after it stay
// empty.
TEST(NewRegFrmTest, RegisterStopsAtTheFirstFieldThatFails) {
    TTerminal t(UnusedPort());
    TNewRegForm form(t.Login(), t.DS());
    const auto error = [&](TNewRegForm::TField f) { return form.ErrorLabel(f)->text(); };

    form.Edit(TNewRegForm::fAccount)->setText(u"abcde"_s);  // five letters: too short
    form.mRegister();
    EXPECT_TRUE(error(TNewRegForm::fAccount).startsWith(u"由字母或汉字开头"_s));
    EXPECT_FALSE(form.Accepted(TNewRegForm::fAccount));
    EXPECT_TRUE(error(TNewRegForm::fPassword).isEmpty());  // never reached

    form.Edit(TNewRegForm::fAccount)->setText(u"张三"_s);
    form.Edit(TNewRegForm::fPassword)->setText(u"abc123"_s);
    form.Edit(TNewRegForm::fConfirm)->setText(u"abc124"_s);
    form.mRegister();
    EXPECT_TRUE(form.Accepted(TNewRegForm::fAccount));
    EXPECT_TRUE(form.Accepted(TNewRegForm::fPassword));
    EXPECT_EQ(error(TNewRegForm::fConfirm), u"两次输入的密码不同"_s);

    form.Edit(TNewRegForm::fConfirm)->setText(u"abc123"_s);
    // Ten digits, one short of the eleven that IsValidMobile requires.
    form.Edit(TNewRegForm::fMobile)->setText(u"1380000000"_s);
    form.mRegister();
    EXPECT_TRUE(form.Accepted(TNewRegForm::fConfirm));
    EXPECT_EQ(error(TNewRegForm::fMobile), u"手机号码格式填写有误"_s);

    // The availability answers mark or refuse the fields.
    form.mDispAccUsed(0, 1);
    // As these calls show, the first argument picks the field (0 the account, 2 the email). For
    // the second argument, 0 accepts the field, 1 reports it as taken, and any other code, such as
    // 7, gives the generic error.
    EXPECT_EQ(error(TNewRegForm::fAccount), u"该账号已被使用"_s);
    form.mDispAccUsed(2, 7);
    EXPECT_EQ(error(TNewRegForm::fEmail), u"未知错误"_s);
    form.mDispAccUsed(0, 0);
    EXPECT_TRUE(form.Accepted(TNewRegForm::fAccount));
}

}  // namespace
