// TNewLoginForm: the login window. Every run starts here: log in with an account, register,
// reset a password, or enter as a guest; it stays on screen, showing the loading progress,
// until the data service's start-up completes. It comes back, counting down to a new
// attempt, after a lost connection or a stalled start-up.
//
// States: idle (inputs on, button "登录") -> connecting (ConnectTimer, status bit 0x0800,
// button "断开连接") -> logging in (LoginTimer) -> initialising (progress) -> accepted by the
// end of start-up. Cancel, time-outs and refusals return to idle; the countdown state
// (ReConnectTimer) leads back to connecting.
//
// Main thread. One instance, created at start-up by the start-up controller and kept; it
// uses the data service and the credential store, which outlive it, and hears the login
// answer and the start-up's progress.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QTimer>
#include <string>

#include "core/BaseTypes.h"
#include "core/DataNotify.h"
#include "core/Listeners.h"

class QLabel;
class QLineEdit;
class TCredentialStore;
class TDataService;
class TFindPwdForm;
class TImageButton;
class TLoginButton;
class TNewRegForm;

// How long an attempt may take: 30 s to connect, 30 s for the login answer, and a 30 s
// countdown before a new attempt after a lost connection.
struct TLoginLimits {
    uint32_t connectMs = 30000;
    uint32_t loginMs = 30000;
    int reconnectSeconds = 30;
    int refusedRetrySeconds = 5;  // after a connection every server refused
};

class TNewLoginForm : public QDialog, public TDataNotify {
    Q_OBJECT
  public:
    // `startAccount`: the "account:name:digest" start parameter, or empty.
    TNewLoginForm(QWidget* owner, TDataService& ds, TCredentialStore& credentials,
                  const QString& startAccount);
    ~TNewLoginForm() override;

    // Readies the window before it is shown (unless the user is logged in): inputs on,
    // progress 0, then the start account or the stored settings, which may log in at once.
    void mPrepareShow();
    // Starts a login with `account` (an empty name is a guest).
    void mDoLogin(const TUserInfo& account);
    void mCancelLogin();
    // Counts down to a new attempt with the last account (`seconds`, or the limit's
    // reconnect time when negative), showing `hint`; shows the window modally when it is
    // hidden.
    void mDoReLogin(const QString& hint, int seconds = -1);
    // No server could be reached (a refused connection is known at once): while an attempt
    // waits for its connection, say so and try again shortly, the window staying open.
    void mDispConnectFailed();
    // Opens the registration window 1 ms after the window shows (title-bar "注册").
    void mStartRegTimer() { RegTimer.start(); }

    // ---- TDataNotify: the login answer and the start-up's progress ----
    void mDispLogin(int32_t result) override;
    void mDispTypeXML() override { mAdvanceProgress(5); }
    void mDispMarketInfo() override { mAdvanceProgress(10); }
    void mDispCodeTable() override { mAdvanceProgress(2); }

    // Loading progress shown in the login button (0..100).
    void SetProgress(int value);
    int Progress() const;
    void mAdvanceProgress(int step) { SetProgress(Progress() + step); }
    // 0 until the first start-up completes, then 1: closing then only hides the window.
    int Tag() const { return tag_; }
    // The end of start-up: progress 100, tag 1, closed with OK.
    void mFinishStartup();
    void SetLoginCaption(const QString& text);
    void SetLimits(const TLoginLimits& limits) { limits_ = limits; }
    // Closes without OK (the close image, or the main window shutting down).
    void reject() override;

    // Widgets, for the main window and tests.
    QLineEdit* edtID() const { return edtID_; }
    QLineEdit* edtPassword() const { return edtPassword_; }
    TLoginButton* btnLogin() const { return btnLogin_; }
    QLabel* lblHint() const { return lblHint_; }
    // "记住密码" can keep only the account name here.
    bool NamesOnly() const { return noSecretStore_; }
    TImageButton* imgRemember() const { return imgRemember_; }
    TImageButton* imgAutoLogin() const { return imgAutoLogin_; }
    TImageButton* imgGuest() const { return imgGuest_; }
    TImageButton* img5M() const { return img5M_; }
    TImageButton* imgQQ() const { return imgQQ_; }
    QLabel* lblForget() const { return lblForget_; }
    bool mbRemember() const { return mbRemember_; }
    bool mbAutoLogin() const { return mbAutoLogin_; }
    TNewRegForm* RegForm() const { return regForm_; }
    TFindPwdForm* FindPwdForm() const { return findPwdForm_; }

    QTimer ConnectTimer, LoginTimer, ReConnectTimer, RegTimer;

  signals:
    // The close image was used (the main window switches its mouse hook back on).
    void closedByUser();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // NewLoginFrm.cpp: layout and pictures.
    void BuildWidgets();
    void SetRemember(bool on);
    void SetAutoLogin(bool on);
    // Without a secret store the password cannot be kept: says so while "记住密码" is ticked.
    void ShowRememberNote();
    void SetInputsEnabled(bool on);
    void SetBusyCursor(bool on);
    // NewLoginFlow.cpp: buttons, timers, answers.
    void OnLoginButton();
    void OnConnectTick();
    void OnLoginTick();
    void OnReConnectTick();
    void OnRegister();
    void OnForget();
    void StoreSettings(const QString& id, const QString& password);
    void LoadStoredSettings();
    void ShowMessage(const QString& text);
    bool EnsureConnected();

    TDataService& ds_;
    TCredentialStore& credentials_;
    QString startAccount_;
    int tag_ = 0;
    bool mbRemember_ = false;
    bool mbAutoLogin_ = false;
    bool noSecretStore_ = false;  // the desktop has no secret store: names only
    uint32_t mcConnectTime = 0;
    uint32_t mcLoginTime = 0;
    int reconnectSeconds_ = 0;
    QString reconnectHint_;
    TUserInfo lastAccount_;  // of the last attempt: what a reconnection logs in with
    TLoginLimits limits_;
    bool busyCursor_ = false;
    QPixmap mBackBmp;

    QLineEdit* edtID_ = nullptr;
    QLineEdit* edtPassword_ = nullptr;
    QLabel* idFrame_ = nullptr;
    QLabel* passFrame_ = nullptr;
    TImageButton* imgRemember_ = nullptr;
    TImageButton* imgAutoLogin_ = nullptr;
    QLabel* lblForget_ = nullptr;
    TLoginButton* btnLogin_ = nullptr;
    TImageButton* img5M_ = nullptr;
    TImageButton* imgQQ_ = nullptr;
    TImageButton* imgGuest_ = nullptr;
    TImageButton* imgClose_ = nullptr;
    QLabel* lblHint_ = nullptr;
    TNewRegForm* regForm_ = nullptr;       // while the registration window is open
    TFindPwdForm* findPwdForm_ = nullptr;  // while the reset window is open
    TListenerToken token_;
};

// The login button: shows a caption over the loading progress and acts as a button.
class TLoginButton : public QWidget {
    Q_OBJECT
  public:
    explicit TLoginButton(QWidget* parent);
    void SetText(const QString& text);
    const QString& Text() const { return text_; }
    void SetValue(int value);
    int Value() const { return value_; }
    void Click() { emit clicked(); }

  signals:
    void clicked();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString text_;
    int value_ = 0;
};
