// TMainFrm: the one main window ("Zentaro"). A borderless window with its own title bar and
// buttons, the tool bar, the tab panel where views live, and a status line with the index
// bar, the keyboard-wizard field and the ticker. It receives every network event, hands
// answers to the data service, drives start-up (login window, first requests, periodic
// timers), relays the data service's notifications to the view on screen, and owns the
// tray icon and the orderly shutdown. It opens every view (mGoTo, mCmdExec) in the view
// tabs, keeps the navigation history, builds the navigation bar from "config.xml", and
// runs the keyboard wizard and the global keys from its input hooks.
//
// The implementation is split by concern:
//   Main.cpp          building the window, title bar, status line, tray, window buttons
//   MainStartup.cpp   start-up, network events, timers, account actions
//   MainNotify.cpp    the data service's notifications
//   MainNav.cpp       views, tabs, history, mGoTo and the command words
//   MainKeys.cpp      the input hooks, the keyboard wizard and the global keys
//
// Main thread. Created by the entry after the data service, the command list and the view
// factory, which it uses and which outlive it; owns the login window and every view.
#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <string>

#include "ViewHost.h"
#include "VirtualTabControl.h"
#include "core/DataNotify.h"
#include "core/KBWizard.h"
#include "core/Listeners.h"

class QLabel;
class QLineEdit;
class QMenu;
class TCredentialStore;
class TDataService;
class TImageButton;
class TIndexBar;
class TNewLoginForm;
class TQtServiceHost;
class TKBWizPanel;
class TKeyboardHook;
class TLeftTabControl;
class TMouseHook;
class TNavHistory;
class TNavigateBar;
class TViewFactory;
class TZtoBaseFrame;
struct TKBWizEntry;
struct TNetEvent;

class TMainFrm : public QWidget,
                 public TDataNotify,
                 public TViewHost,
                 private TVirtualTabOwner {
    Q_OBJECT
public:
    TMainFrm(TDataService& ds, TQtServiceHost& host, TCredentialStore& credentials,
             TCommandManager& commands, const TViewFactory& views, const QString& startAccount);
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

    // ---- TViewHost: what views ask of the window ----
    TDataService& DataService() override { return ds_; }
    void mGoTo(const TGoToArgs& args) override;
    void mCmdExec(uint32_t command) override;
    bool mHasView(TChildType kind) const override;
    int32_t FXQSetIndex() const override { return FXQSetIndex_; }
    void SetFXQSetIndex(int32_t setIndex) override { FXQSetIndex_ = setIndex; }
    void mFocusKBWizEdit() override;
    void mActiveKeyHook(bool on) override;
    void mActiveMouseHook(bool on) override;
    void mSetViewCaption(const TZtoBaseFrame& view, const QString& caption) override;

    // ---- Navigation (MainNav.cpp) ----
    // The view on screen (nullptr on the home page while it has no view).
    TZtoBaseFrame* mCurrChild() const { return mCurrChild_; }
    void mSetCurrChild(TZtoBaseFrame* view);
    // The intraday chart of that security, keeping the current set, sort and position;
    // nothing when the code names no security.
    void mGotoTrend(const std::string& fullCode);
    // Closes every tab but the first.
    void mDeleteAllChildren();
    // The home page tab, once: the first tab of the run, recorded in the history.
    void mOpenHomePage();
    // Runs an entry chosen in the keyboard wizard.
    void mKBWizExec(const TKBWizEntry& entry);
    // The shared view of a shared kind (ctPriceList, ctTrend, ctKLine), made on first use;
    // nullptr when this build has none.
    TZtoBaseFrame* mSharedView(TChildType kind);

    TVirtualTabControl* VTabControl() const { return mVTabControl.get(); }
    TNavHistory* NavHistory() const { return mNavHistory.get(); }
    TLeftTabControl* LTabControl() const { return mLTabControl; }
    TNavigateBar* NavigateBar() const { return mNavigateBar; }
    TKBWizPanel* KBWizPanel() const { return KBWizPanel_; }
    QLineEdit* KBWizEdit() const { return KBWizEdit_; }
    TKeyboardHook* KeyHook() const { return mKeyHook; }
    TMouseHook* MouseHook() const { return mMouseHook; }
    QWidget* MainPanel() const { return mainPanel_; }

    // For the entry and tests.
    TNewLoginForm* LoginForm() const { return loginForm_; }
    TIndexBar* IndexBar() const { return indexBar_; }
    bool mbIniting() const { return mbIniting_; }
    QLabel* lblLogin() const { return lblLogin_; }
    QLabel* lblLogout() const { return lblLogout_; }
    QLabel* lblMarketClock() const { return lblMarketClock_; }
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
    void wheelEvent(QWheelEvent* event) override;

private:
    // TVirtualTabOwner (MainNav.cpp).
    TZtoBaseFrame* mCreateTabView(TChildType kind) override;
    void mReleaseTabView(TZtoBaseFrame* view) override;
    void mTabSelected(TZtoBaseFrame* view) override;
    // MainNav.cpp: the chart of a security, or until the charts exist the quote board at it.
    void mOpenChart(TChildType kind, const TCommodity* security, int32_t period);
    TCommodity* mCurrentSecurity() const;  // of the view on screen, else "SH600000"
    bool mCmdAvailable(uint32_t command) const;
    void mNavAction(int actionIndex, qint64 tag);
    void UpdateNavButtons();
    void LayoutViews();
    // MainKeys.cpp: hooks and the keyboard wizard.
    bool OnKeyHook(QWindow* window, QEvent* event);
    bool OnMouseHook(QWindow* window, QEvent* event);
    bool mGlobalKey(int key, Qt::KeyboardModifiers shift, bool inputFocused);
    void mShowKBWiz();
    void mResetKBWiz();
    void mOnKBWizEdit(const QString& text);
    void mRunKBWizSelection();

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
    TCommandManager& commands_;
    const TViewFactory& views_;
    TZtoBaseFrame* mCurrChild_ = nullptr;
    TNewLoginForm* loginForm_ = nullptr;
    int32_t FXQSetIndex_ = -1;
    uint32_t FCurCmd = 0;
    QPoint mbMousePoint;
    std::unique_ptr<TVirtualTabControl> mVTabControl;
    std::unique_ptr<TNavHistory> mNavHistory;
    TLeftTabControl* mLTabControl = nullptr;
    TNavigateBar* mNavigateBar = nullptr;
    TKeyboardHook* mKeyHook = nullptr;
    TMouseHook* mMouseHook = nullptr;
    // The shared quote board, intraday and analysis views, by slot.
    std::array<TZtoBaseFrame*, 3> mShared{};

    QWidget* titleBar_ = nullptr;
    QWidget* pnlToolBar_ = nullptr;
    QWidget* TabPanel_ = nullptr;
    QWidget* mainPanel_ = nullptr;
    TIndexBar* indexBar_ = nullptr;
    QWidget* KBWizArea_ = nullptr;
    TKBWizPanel* KBWizPanel_ = nullptr;
    QLineEdit* KBWizEdit_ = nullptr;
    QWidget* statusLine_ = nullptr;
    QLabel* lblMarketClock_ = nullptr;
    QWidget* navButtonRow_ = nullptr;
    TImageButton* btnHome_ = nullptr;
    TImageButton* btnLeft_ = nullptr;
    TImageButton* btnRight_ = nullptr;
    QWidget* PMDPanel_ = nullptr;
    QLabel* lblCaption_ = nullptr;
    QLabel* lblLogin_ = nullptr;
    QLabel* lblLogout_ = nullptr;
    QLabel* lblRegister_ = nullptr;
    QLabel* lblUserCenter_ = nullptr;
    TImageButton* btnMax_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    TListenerToken notifyToken_;  // the window hears the data service
};
