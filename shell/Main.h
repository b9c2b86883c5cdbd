// TMainFrm: the one main window ("Zentaro"): its chrome. A borderless window with its own
// title bar and buttons, the tool bar, the tab panel and the view panel, and a status line
// with the index bar, the keyboard-wizard field and the market clock; the tray icon and the
// orderly shutdown. The views and the way between them belong to its navigator
// (Navigator.h); start-up, the connection and the login window to its start-up controller
// (StartupController.h). The window hears the data service only for what it shows itself:
// the headline indexes, the login answer (the title bar's account labels) and hints.
//
// The implementation is split by concern:
//   Main.cpp          building the window, title bar, status line, tray, window buttons
//   MainKeys.cpp      the input hooks, the keyboard wizard and the global keys
//
// Main thread. Created by the entry after the data service, the command list and the view
// factory, which it uses and which outlive it; owns the navigator, the controller and, through
// them, every view and the login window.
#pragma once

#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>
#include <string>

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
class TKBWizPanel;
class TKeyboardHook;
class TLeftTabControl;
class TMouseHook;
class TNavigateBar;
class TNavigator;
class TNewLoginForm;
class TQtServiceHost;
class TStartupController;
class TViewFactory;
class TZtoBaseFrame;
struct TKBWizEntry;

class TMainFrm : public QWidget, public TDataNotify {
    Q_OBJECT
  public:
    TMainFrm(TDataService& ds, TQtServiceHost& host, TCredentialStore& credentials,
             TCommandManager& commands, const TViewFactory& views, const QString& startAccount);
    ~TMainFrm() override;

    // A message of another start of the program: bring this window to the front.
    void mActivateFromOtherInstance();
    // Identifier 1128: open the intraday chart of the security `text` names.
    void mCopyData(int identifier, const QString& text);
    // Closes the window without asking (desktop session end, SIGTERM, SIGINT).
    void mCloseNow();

    // ---- TDataNotify: what the window shows itself ----
    void mDispPrimIndex() override;
    void mDispLogin(int32_t result) override;
    void mShowHint(std::string_view text) override;
    void mAfterInit() override;

    TNavigator& Nav() const { return *navigator_; }
    TStartupController& Startup() const { return *startup_; }

    TLeftTabControl* LTabControl() const { return mLTabControl; }
    TNavigateBar* NavigateBar() const { return mNavigateBar; }
    TKBWizPanel* KBWizPanel() const { return KBWizPanel_; }
    QLineEdit* KBWizEdit() const { return KBWizEdit_; }
    TKeyboardHook* KeyHook() const { return mKeyHook; }
    TMouseHook* MouseHook() const { return mMouseHook; }
    QWidget* MainPanel() const { return mainPanel_; }
    TIndexBar* IndexBar() const { return indexBar_; }
    QLabel* lblLogin() const { return lblLogin_; }
    QLabel* lblLogout() const { return lblLogout_; }
    QLabel* lblMarketClock() const { return lblMarketClock_; }
    QLabel* lblRegister() const { return lblRegister_; }
    QLabel* lblUserCenter() const { return lblUserCenter_; }
    QSystemTrayIcon* TrayIconZt() const { return tray_; }

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    // MainKeys.cpp: hooks and the keyboard wizard.
    bool OnKeyHook(QWindow* window, QEvent* event);
    bool OnMouseHook(QWindow* window, QEvent* event);
    bool mGlobalKey(int key, Qt::KeyboardModifiers shift, bool inputFocused);
    void mShowKBWiz();
    void mResetKBWiz();
    void mOnKBWizEdit(const QString& text);
    void mRunKBWizSelection();
    void mActiveKeyHook(bool on);
    void mActiveMouseHook(bool on);
    void mFocusKBWizEdit();
    TZtoBaseFrame* mCurrChild() const;

    // Main.cpp: building the window.
    QWidget* BuildTitleBar();
    QWidget* BuildStatusLine();
    void BuildTray();
    void ShowAccountLabels(bool loggedIn);
    void UpdateNavButtons();
    void MinimizeToTray();
    void RestoreFromTray();
    void ToggleMaximized();

    TDataService& ds_;
    TCommandManager& commands_;
    bool closeConfirmed_ = false;
    Qt::WindowStates PreState;
    QPoint mbMousePoint;
    TLeftTabControl* mLTabControl = nullptr;
    TNavigateBar* mNavigateBar = nullptr;
    TKeyboardHook* mKeyHook = nullptr;
    TMouseHook* mMouseHook = nullptr;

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

    std::unique_ptr<TNavigator> navigator_;
    std::unique_ptr<TStartupController> startup_;
    TListenerToken token_;  // the window hears the data service
};
