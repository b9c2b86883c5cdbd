// The login window's flows against a real zentaro-server: guest entry, registration, good
// and bad accounts, the start account, time-outs, a lost connection with its countdown, and
// what the window stores.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "ModalCatcher.h"
#include "ShellTestEnv.h"
#include "core/AccountAuth.h"
#include "core/DataService.h"
#include "core/KBWizard.h"
#include "shell/CredentialStore.h"
#include "shell/ImageButton.h"
#include "shell/Main.h"
#include "shell/NewLoginFrm.h"
#include "shell/NewRegFrm.h"
#include "shell/ProgramFolder.h"
#include "shell/QtServiceHost.h"
#include "shell/RegSuccessFrm.h"

namespace {

using namespace Qt::StringLiterals;

// The suite's one password, used for registration, log-in and the digest.
constexpr char kPassword[] = "abc123xyz";

// One server is shared by the whole suite. `registered_` records whether the suite's account was
// registered, so each test that needs it asserts it first.
class LoginFlowTest : public ::testing::Test {
  protected:
    // Returns early, leaving `registered_` false, when the server is missing or will not start.
    // `SetUp` then skips or fails each test.
    static void SetUpTestSuite() {
        server_ = new TTestServer;
        if (!server_->Available() || !server_->Start()) return;
        // One account for the suite, registered through the registration window.
        TTerminal t(server_->Port());
        // The login window must be shown because `Register` drives the registration window that
        // the login window opens.
        t.ShowLogin();
        registered_ = Register(t, u"trader01"_s, QString::fromLatin1(kPassword));
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        // A missing server binary skips the test. A server that exists but did not start (port 0)
        // fails it with its own message.
        if (!server_->Available()) GTEST_SKIP() << "zentaro-server is not built";
        ASSERT_TRUE(server_->Port() != 0) << "zentaro-server did not start";
    }

    // Fills and submits the registration window the login window opens; true when the
    // server accepted the account and the login window holds it.
    static bool Register(TTerminal& t, const QString& name, const QString& password,
                         QString* accountError = nullptr) {
        // Confirms any hint dialog that comes up while registering, so it cannot stall the modal
        // loop.
        TModalCatcher catcher;
        bool submitted = false;
        // Clicking the register image only returns when the window closes. All filling and
        // submitting must therefore come from this timer, polling every 20 ms inside that modal
        // loop.
        QTimer driver;
        driver.setInterval(20);
        QObject::connect(&driver, &QTimer::timeout, &driver, [&] {
            // The success dialog is confirmed and the tick ends, so the form is not filled again.
            if (auto* ok = qobject_cast<TRegSuccessForm*>(QApplication::activeModalWidget())) {
                ok->accept();
                return;
            }
            TNewRegForm* reg = t.Login()->RegForm();
            // The form is filled and submitted only once; later ticks only watch for the success
            // dialog.
            if (reg == nullptr || submitted) return;
            reg->Edit(TNewRegForm::fAccount)->setText(name);
            reg->Edit(TNewRegForm::fPassword)->setText(password);
            reg->Edit(TNewRegForm::fConfirm)->setText(password);
            reg->mRegister();
            submitted = true;
            // A refused account name closes nothing; give the answer time, then give up.
            QTimer::singleShot(3000, reg, [reg, accountError] {
                if (accountError) *accountError = reg->ErrorLabel(TNewRegForm::fAccount)->text();
                reg->reject();
            });
        });
        driver.start();
        emit t.Login()->img5M()->clicked();  // returns when the window closed
        // Success is judged by the login window's account field holding the new name.
        return t.Login()->edtID()->text() == name;
    }

    static TTestServer* server_;
    static bool registered_;
};
// The static members start as no server and no account until `SetUpTestSuite` runs.
TTestServer* LoginFlowTest::server_ = nullptr;
bool LoginFlowTest::registered_ = false;

TEST_F(LoginFlowTest, GuestEntersWithoutLoginMessage) {
    TTerminal t(server_->Port());
    ASSERT_TRUE(t.status().ok()) << t.status().ToString();
    t.ShowLogin();
    TModalCatcher catcher;
    emit t.Login()->imgGuest()->clicked();
    // The button switches to its disconnect caption as soon as the guest entry starts.
    EXPECT_EQ(t.Login()->btnLogin()->Text(), u"断开连接"_s);
    // The connection stands and the start-up begins (its first step moves the progress)
    // without a login: the login timer never runs.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Login()->Progress() >= 5; }));
    EXPECT_FALSE(t.Login()->LoginTimer.isActive());
    EXPECT_TRUE(t.DS().miStatus() & dsbit::kConnected);
    EXPECT_FALSE(t.DS().miStatus() & dsbit::kLoggedIn);
    // No account is written for a guest.
    EXPECT_EQ(t.Folder().Read(u"Auth.dat"_s), QByteArray("\r\n\r\n"));
    EXPECT_TRUE(catcher.Messages().isEmpty()) << catcher.Last().toStdString();
}

TEST_F(LoginFlowTest, RegisteredAccountLogsIn) {
    ASSERT_TRUE(registered_);
    TTerminal t(server_->Port());
    t.ShowLogin();
    TModalCatcher catcher;
    // The spaces around the name check that it is trimmed before use.
    t.Login()->edtID()->setText(u" trader01 "_s);
    t.Login()->edtPassword()->setText(QString::fromLatin1(kPassword));
    t.Login()->btnLogin()->Click();
    EXPECT_EQ(t.Login()->edtID()->text(), u"trader01"_s);  // trimmed and written back
    // On a time-out, the last dialog text is printed to explain the failure.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.DS().miStatus() & dsbit::kLoggedIn; }))
        << catcher.Last().toStdString();
    EXPECT_GE(t.Login()->Progress(), 10);
    EXPECT_EQ(t.DS().mUserInfo().strUserName, "trader01");
    EXPECT_TRUE(t.Main()->lblLogin()->isHidden());
    EXPECT_FALSE(t.Main()->lblLogout()->isHidden());
    EXPECT_EQ(t.Main()->lblUserCenter()->text(), u"trader01"_s);
    const QByteArray auth = t.Folder().Read(u"Auth.dat"_s);
    // The stored file must equal `AuthFileText` of the name and the password field the service
    // kept, not the typed password.
    EXPECT_EQ(auth,
              QByteArray::fromStdString(AuthFileText("trader01", t.DS().mUserInfo().strUserPass)));
    EXPECT_TRUE(catcher.Messages().isEmpty()) << catcher.Last().toStdString();
}

TEST_F(LoginFlowTest, TakenNameIsReportedByTheRegistrationWindow) {
    ASSERT_TRUE(registered_);
    TTerminal t(server_->Port());
    t.ShowLogin();
    QString error;
    // Reusing the suite's name must fail; the 3 s fallback in `Register` fills `error`.
    EXPECT_FALSE(Register(t, u"trader01"_s, u"other123"_s, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(LoginFlowTest, WrongPasswordIsRefused) {
    ASSERT_TRUE(registered_);
    TTerminal t(server_->Port());
    t.ShowLogin();
    TModalCatcher catcher;
    t.Login()->edtID()->setText(u"trader01"_s);
    t.Login()->edtPassword()->setText(u"wrong999"_s);
    t.Login()->btnLogin()->Click();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !catcher.Messages().isEmpty(); }));
    EXPECT_EQ(catcher.Last(), u"用户名或密码不正确。"_s);
    // After the refusal the terminal returns to idle with the button back to its login caption.
    EXPECT_TRUE(t.Idle());
    EXPECT_EQ(t.Login()->btnLogin()->Text(), u"登录"_s);
    EXPECT_EQ(t.DS().mUserInfo().strUserName, "");
    EXPECT_EQ(t.Folder().Read(u"Auth.dat"_s), QByteArray("\r\n\r\n"));
    EXPECT_TRUE(t.Main()->lblLogout()->isHidden());
}

TEST_F(LoginFlowTest, StartAccountLogsInAtOnceWithItsDigest) {
    ASSERT_TRUE(registered_);
    std::string digest;
    {
        // A short-lived terminal computes the digest and is destroyed before the real one starts.
        TTerminal probe(server_->Port());
        ASSERT_TRUE(probe.DS().mPasswordDigest(kPassword, &digest).ok());
    }
    // The second argument is a start string of the form `account:name:digest`.
    TTerminal t(server_->Port(), u"account:trader01:"_s + QString::fromStdString(digest));
    TModalCatcher catcher;
    t.ShowLogin();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.DS().miStatus() & dsbit::kLoggedIn; }))
        << catcher.Last().toStdString();
    // The password field stays empty because the log-in went through the digest.
    EXPECT_TRUE(t.Login()->edtPassword()->text().isEmpty());
}

TEST(LoginSettingsTest, EmptyFieldsAreReported) {
    TTerminal t(UnusedPort());
    t.ShowLogin();
    TModalCatcher catcher;
    // A whitespace-only account counts as empty.
    t.Login()->edtID()->setText(u"  "_s);
    t.Login()->btnLogin()->Click();
    // Waiting for the count to reach 1, then 2, separates the two dialogs.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return catcher.Messages().size() == 1; }));
    EXPECT_EQ(catcher.Last(), u"账号不能为空。"_s);
    t.Login()->edtID()->setText(u"trader01"_s);
    t.Login()->btnLogin()->Click();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return catcher.Messages().size() == 2; }));
    EXPECT_EQ(catcher.Last(), u"密码不能为空。"_s);
    EXPECT_TRUE(t.Idle());
}

TEST_F(LoginFlowTest, LostConnectionCountsDownToANewAttempt) {
    // The test's own server, so stopping it leaves the suite's server alone.
    TTestServer own;
    ASSERT_TRUE(own.Start());
    // The port is kept so the server can come back on the same one.
    const quint16 port = own.Port();
    TTerminal t(port);
    t.ShowLogin();
    TModalCatcher catcher;
    emit t.Login()->imgGuest()->clicked();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.DS().miStatus() & dsbit::kConnected; }));

    own.Stop();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Login()->ReConnectTimer.isActive(); }));
    EXPECT_EQ(t.Login()->btnLogin()->Text(), u"立即登录"_s);
    EXPECT_FALSE(t.Login()->lblHint()->isHidden());
    EXPECT_TRUE(t.Login()->lblHint()->text().startsWith(u"连接中断，"_s));
    EXPECT_FALSE(t.DS().miStatus() & dsbit::kConnected);

    // The countdown (2 s here) ends in a new attempt that finds the server back.
    ASSERT_TRUE(own.Start(port));
    // The countdown ends in a new attempt, which connects to the restarted server.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.DS().miStatus() & dsbit::kConnected; }));
    EXPECT_TRUE(t.Login()->lblHint()->isHidden());
    EXPECT_TRUE(catcher.Messages().isEmpty()) << catcher.Last().toStdString();
}

TEST_F(LoginFlowTest, RefusedConnectionIsReportedAtOnceAndRetried) {
    const quint16 port = UnusedPort();
    TTerminal t(port);
    t.Login()->SetLimits({30000, 30000, 30, 1});
    t.ShowLogin();
    TModalCatcher catcher;
    t.Login()->edtID()->setText(u"trader01"_s);
    t.Login()->edtPassword()->setText(u"abc123"_s);
    t.Login()->btnLogin()->Click();
    // Nothing listens: the refusal is known long before the 30 s connect limit.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Login()->ReConnectTimer.isActive(); }, 5000));
    EXPECT_TRUE(t.Login()->lblHint()->text().startsWith(u"无法连接到服务器，"_s))
        << t.Login()->lblHint()->text().toStdString();
    EXPECT_EQ(t.Login()->btnLogin()->Text(), u"立即登录"_s);
    // The refusal appears only in the hint, never as a dialog.
    EXPECT_TRUE(catcher.Messages().isEmpty()) << catcher.Last().toStdString();
    EXPECT_EQ(t.Folder().Read(u"Auth.dat"_s), QByteArray("\r\n\r\n"));

    // The server comes up: a background attempt with the same account reaches it.
    TTestServer own;
    ASSERT_TRUE(own.Start(port));
    ASSERT_TRUE(
        TModalCatcher::WaitFor([&] { return t.DS().miStatus() & dsbit::kConnected; }, 20000));
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !catcher.Messages().isEmpty(); }));
    EXPECT_EQ(catcher.Last(), u"用户名或密码不正确。"_s);  // trader01 is not registered there
}

TEST(LoginTimeoutTest, NoAnswerWithinTheLimit) {
    TSilentServer silent;
    TTerminal t(silent.Port());
    t.ShowLogin();
    TModalCatcher catcher;
    t.Login()->edtID()->setText(u"trader01"_s);
    t.Login()->edtPassword()->setText(u"abc123"_s);
    t.Login()->btnLogin()->Click();
    // The login timer running shows the attempt is waiting for an answer.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Login()->LoginTimer.isActive(); }));
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !catcher.Messages().isEmpty(); }));
    EXPECT_EQ(catcher.Last(), u"对不起，暂时无法登录，请稍后再试。"_s);
    EXPECT_TRUE(t.Idle());
}

TEST(LoginTimeoutTest, PressingTheButtonDuringAnAttemptCancelsIt) {
    TSilentServer silent;
    TTerminal t(silent.Port());
    t.Login()->SetLimits({30000, 30000, 30});
    t.ShowLogin();
    t.Login()->edtID()->setText(u"trader01"_s);
    t.Login()->edtPassword()->setText(u"abc123"_s);
    t.Login()->btnLogin()->Click();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Login()->LoginTimer.isActive(); }));
    // A second click while the login timer runs must cancel the attempt. Idle is checked straight
    // away, without waiting.
    t.Login()->btnLogin()->Click();
    EXPECT_TRUE(t.Idle());
    EXPECT_EQ(t.Login()->btnLogin()->Text(), u"登录"_s);
}

TEST(LoginSettingsTest, RememberAndAutoLoginAreStoredWithoutThePassword) {
    TTerminal t(UnusedPort());
    t.Login()->SetLimits({100, 100, 2});
    t.ShowLogin();
    TModalCatcher catcher;
    // Ticking auto-login ticks remember; unticking remember unticks both.
    emit t.Login()->imgAutoLogin()->clicked();
    EXPECT_TRUE(t.Login()->mbRemember());
    EXPECT_TRUE(t.Login()->mbAutoLogin());
    // Tests run without a secret store: the window says only the name is kept.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Login()->NamesOnly(); }));
    EXPECT_FALSE(t.Login()->lblHint()->isHidden());
    EXPECT_EQ(t.Login()->lblHint()->text(), u"本机没有密钥环，不能记住密码，只记住账号"_s);
    t.Login()->edtID()->setText(u"trader01"_s);
    t.Login()->edtPassword()->setText(u"secret42"_s);
    // The settings file is read right after the click, so the click must have saved it before
    // returning.
    t.Login()->btnLogin()->Click();
    QByteArray custom = t.Folder().Read(u"custom.xml"_s);
    EXPECT_TRUE(custom.contains("ID=\"trader01\"")) << custom.toStdString();
    EXPECT_TRUE(custom.contains("IsAutoLogin=\"true\""));
    EXPECT_FALSE(custom.contains("secret42"));
    // Waits for the attempt against the unused port to end before the next step.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Idle(); }));

    // Unticking remember clears both options, and the no-secret-store hint goes away.
    emit t.Login()->imgRemember()->clicked();
    EXPECT_FALSE(t.Login()->mbRemember());
    EXPECT_FALSE(t.Login()->mbAutoLogin());
    EXPECT_NE(t.Login()->lblHint()->text(), u"本机没有密钥环，不能记住密码，只记住账号"_s);
    t.Login()->btnLogin()->Click();
    custom = t.Folder().Read(u"custom.xml"_s);
    // Clearing remember empties both the stored name and `WD`, and stores the flag under its
    // attribute name `IsRemeber`.
    EXPECT_TRUE(custom.contains("ID=\"\"")) << custom.toStdString();
    EXPECT_TRUE(custom.contains("WD=\"\""));
    EXPECT_TRUE(custom.contains("IsRemeber=\"false\""));
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return t.Idle(); }));
}

}  // namespace
