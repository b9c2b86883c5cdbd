// TStartupController: start-up and the connection. Once the main window first reaches full
// size it runs the start-up (pending upgrade, the first navigation button, the home page,
// the login window shown modally while connecting, logging in and the data service's
// start-up chain run); it handles the network library's events (answers to the data
// service, connected, lost: the login window counts down to a new attempt); at the end of
// start-up (mAfterInit) it closes the login window, starts the periodic timers and opens
// the first quote board; it runs the title bar's log-in, log-out and register actions.
//
// Main thread. Made by the main window, which outlives it; owns the login window.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string_view>

#include "core/DataNotify.h"
#include "core/Listeners.h"

class QWidget;
class TCredentialStore;
class TDataService;
class TNavigateBar;
class TNavigator;
class TNewLoginForm;
class TQtServiceHost;
struct TNetEvent;

// What start-up needs of the window around it.
struct TStartupWindow {
    QWidget* window = nullptr;  // the main window: owner of the login window
    TNavigator* navigator = nullptr;
    TNavigateBar* navigateBar = nullptr;
    std::function<void(bool loggedIn)> showAccount;  // the title bar's account labels
    std::function<void()> closeNow;  // leaving the first login window ends the program
};

class TStartupController : public QObject, public TDataNotify {
    Q_OBJECT
  public:
    TStartupController(TDataService& ds, TQtServiceHost& host, TCredentialStore& credentials,
                       const QString& startAccount, TStartupWindow window);
    ~TStartupController() override;

    // The main window was resized; the first time it spans the screen start-up begins
    // (InitTimer).
    void mWindowResized(int width, int screenWidth);
    // One event of the network library, on the main thread.
    void mHandleNetEvent(const TNetEvent& event);
    // Runs the title bar's "登录", "退出" and "注册" (fromRegister) action.
    void mAccountAction(bool fromRegister);
    // From creation until start-up completed.
    bool mbIniting() const { return mbIniting_; }
    // Start-up waits for the window's first full-size resize.
    bool mAwaitingFullSize() const { return mbIniting_ && !sized_; }
    TNewLoginForm* LoginForm() const { return loginForm_; }

    // ---- TDataNotify ----
    void mAfterInit() override;
    void mRestartLogin(std::string_view hint) override;

    QTimer InitTimer, PMDTimer, PrimeIndexTimer, InfoAskTimer, PreAlertTimer;

  private:
    void OnInitTimer();
    void OnInfoAskTimer();
    void ShowLoginModal();
    void ApplyUpgrade();

    TDataService& ds_;
    TQtServiceHost& host_;
    TStartupWindow window_;
    TNewLoginForm* loginForm_ = nullptr;
    bool mbIniting_ = true;
    bool sized_ = false;  // the first full-size resize was seen
    int mInfoAskCnt = 0;
    TListenerToken token_;
};
