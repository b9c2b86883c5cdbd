// TMainFrm: the one main window ("Zentaro"). A borderless window with its own title bar and
// buttons, the tool bar, the tab panel where views live, and a status line with the index
// bar, the keyboard-wizard field and the ticker. It receives every network event, hands
// answers to the data service, drives start-up (login window, first requests, periodic
// timers), relays the data service's notifications to the view on screen, and owns the
// tray icon and the orderly shutdown.
//
// Main thread. Created by the entry after the data service, which it uses and which
// outlives it; owns the login window and every view.
#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include "core/DataNotify.h"

class QLabel;
class QLineEdit;
class QMenu;
class TCredentialStore;
class TDataService;
class TImageButton;
class TIndexBar;
class TNewLoginForm;
class TQtServiceHost;
class TZtoBaseFrame;
struct TNetEvent;

class TMainFrm : public QWidget, public TDataNotify {
    Q_OBJECT
public:
    TMainFrm(TDataService& ds, TQtServiceHost& host, TCredentialStore& credentials,
             const QString& startAccount);
    ~TMainFrm() override;

    // One event of the network library, on the main thread.
    void mHandleNetEvent(const TNetEvent& event);
    // A message of another start of the program: bring this window to the front.
    void mActivateFromOtherInstance();
    // Identifier 1128: open the intraday chart of the security `text` names.
    void mCopyData(int identifier, const QString& text);
    // Closes the window without asking (desktop session end, SIGTERM, SIGINT).
    void mCloseNow();

    // ---- TDataNotify: the relay ----
    void mDispTypeXML() override;
    void mDispMarketInfo() override;
    void mDispCodeTable() override;
    void mDispRoll() override;
    void mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) override;
    void mMarketCloseNotify(const std::vector<int32_t>& exchanges) override;
    void mAfterInit() override;
    void mRestartLogin(std::string_view hint) override;
    void mDispStkPlank(TCommodity* security) override;
    void mDispDynaInfo(TCommodity* security) override;
    void mDispDynaInfo(TCommodity* security, const TSavedCmdtRecord& before) override;
    void mDispPrimIndex() override;
    void mDispPriceList(const std::vector<TCommodity*>& list, uint16_t reqID, uint16_t total,
                        uint16_t pos, uint8_t count, int32_t setIndex, int32_t tabIndex) override;
    void mDispPlankZDFB(TCommodity* board) override;
    void mDispZXList(int32_t zxIndex) override;
    void mDispZSListInfo() override;
    void mDispZSOffer() override;
    void mDispStkPlankList(TCommodity* stock) override;
    void mDispConSelList() override;
    void mDispFundInfo(TCommodity* security) override;
    void mDispMktDyna() override;
    void mDispMarketUpDownInfo(uint16_t reqID, const std::vector<TCommodity*>& list) override;
    void mDispMarketUpDownInfo2(uint16_t reqID, const std::vector<TCommodity*>& list) override;
    void mDispTrendInfo(TCommodity* security) override;
    void mDispKLineInfo(TCommodity* security, TKLineReqTpye kind) override;
    void mDispCJMX(TCommodity* security) override;
    void mDispLogin(int32_t result) override;
    void mDispRegister(int32_t result) override;
    void mDispAccUsed(int32_t kind, int32_t result) override;
    void mDispGetCode(int32_t result) override;
    void mDispResetPassByKey(int32_t result, std::string_view userName) override;
    void mShowHint(std::string_view text) override;

    // The view on screen (none until the views of the tabs exist).
    TZtoBaseFrame* mCurrChild() const { return mCurrChild_; }
    void mSetCurrChild(TZtoBaseFrame* view) { mCurrChild_ = view; }

    // For the entry and tests.
    TNewLoginForm* LoginForm() const { return loginForm_; }
    TIndexBar* IndexBar() const { return indexBar_; }
    bool mbIniting() const { return mbIniting_; }
    QLabel* lblLogin() const { return lblLogin_; }
    QLabel* lblLogout() const { return lblLogout_; }
    QLabel* lblRegister() const { return lblRegister_; }
    QLabel* lblUserCenter() const { return lblUserCenter_; }
    QSystemTrayIcon* TrayIconZt() const { return tray_; }
    // Runs the title bar's "登录", "退出" and "注册" (fromRegister) action.
    void mAccountAction(bool fromRegister);

    QTimer InitTimer, PMDTimer, PrimeIndexTimer, InfoAskTimer, PreAlertTimer;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Main.cpp: building the window.
    QWidget* BuildTitleBar();
    QWidget* BuildStatusLine();
    void BuildTray();
    void ShowAccountLabels(bool loggedIn);
    void MinimizeToTray();
    void RestoreFromTray();
    void ToggleMaximized();
    // MainStartup.cpp: start-up and timers.
    void OnInitTimer();
    void OnInfoAskTimer();
    void ShowLoginModal();
    void ApplyUpgrade();

    TDataService& ds_;
    TQtServiceHost& host_;
    TCredentialStore& credentials_;
    bool mbIniting_ = true;
    int tag_ = 0;  // 1 after the first resize while initialising
    bool closeConfirmed_ = false;
    int mInfoAskCnt = 0;
    Qt::WindowStates PreState;
    TZtoBaseFrame* mCurrChild_ = nullptr;
    TNewLoginForm* loginForm_ = nullptr;

    QWidget* titleBar_ = nullptr;
    QWidget* pnlToolBar_ = nullptr;
    QWidget* TabPanel_ = nullptr;
    QWidget* mainPanel_ = nullptr;
    TIndexBar* indexBar_ = nullptr;
    QWidget* KBWizPanel_ = nullptr;
    QLineEdit* KBWizEdit_ = nullptr;
    QWidget* PMDPanel_ = nullptr;
    QLabel* lblCaption_ = nullptr;
    QLabel* lblLogin_ = nullptr;
    QLabel* lblLogout_ = nullptr;
    QLabel* lblRegister_ = nullptr;
    QLabel* lblUserCenter_ = nullptr;
    TImageButton* btnMax_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
};
