// TNavigator: the views and the way between them. It opens every view in the view tabs
// (mGoTo), runs the command words of buttons, menus and hot keys (mCmdExec, one handler per
// TCommand), keeps the navigation history, makes views through the view factory (the
// quote board, intraday and K-line pages once, shared between tabs) and lets the view on
// screen hear the data service: the view shown is a listener of the service, and only it.
//
// It is the host of every view (TViewHost); what a view asks of the window itself (the
// keyboard wizard's edit, the input hooks) goes to the window through TNavigatorWindow.
//
// Main thread. Made by the main window after its panels, freed before them; the data
// service and the view factory outlive it.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "ViewHost.h"
#include "VirtualTabControl.h"

class QWidget;
class TLeftTabControl;
class TNavHistory;
class TViewFactory;
class TZtoBaseFrame;
struct TCommandWord;
struct TKBWizEntry;

// What the navigator needs of the window around it.
struct TNavigatorWindow {
    QWidget* tabPanel = nullptr;   // the tab buttons' panel
    QWidget* viewPanel = nullptr;  // views are laid over it
    TLeftTabControl* leftTabs = nullptr;
    std::function<void()> historyMoved;  // the back and forward buttons follow the history
    std::function<void()> focusWizard;   // the keyboard wizard's edit takes the focus
    std::function<void(bool)> keyHook;   // the global keyboard hook on or off
    std::function<void(bool)> mouseHook;
};

class TNavigator : public TViewHost, private TVirtualTabOwner {
  public:
    TNavigator(TDataService& ds, const TViewFactory& views, TNavigatorWindow window);
    ~TNavigator() override;
    TNavigator(const TNavigator&) = delete;
    TNavigator& operator=(const TNavigator&) = delete;

    // ---- TViewHost ----
    TDataService& DataService() override { return ds_; }
    void mGoTo(const TGoToArgs& args) override;
    void mCmdExec(uint32_t command) override;
    bool mHasView(TChildType kind) const override;
    int32_t FXQSetIndex() const override { return FXQSetIndex_; }
    void SetFXQSetIndex(int32_t setIndex) override { FXQSetIndex_ = setIndex; }
    void mFocusKBWizEdit() override { window_.focusWizard(); }
    void mActiveKeyHook(bool on) override { window_.keyHook(on); }
    void mActiveMouseHook(bool on) override { window_.mouseHook(on); }
    void mSetViewCaption(const TZtoBaseFrame& view, const QString& caption) override;

    // ---- Views ----
    // The view on screen (nullptr on the home page while it has no view). It, and only it,
    // hears the data service.
    TZtoBaseFrame* mCurrChild() const { return mCurrChild_; }
    void mSetCurrChild(TZtoBaseFrame* view);
    // The shared view of a shared kind (ctPriceList, ctTrend, ctKLine), made on first use;
    // nullptr when this build has none.
    TZtoBaseFrame* mSharedView(TChildType kind);
    // Lays every view over the whole view panel again (the panel was resized).
    void mLayoutViews();

    // ---- Navigation ----
    // The intraday chart of that security, keeping the current set, sort and position;
    // nothing when the code names no security.
    void mGotoTrend(const std::string& fullCode);
    // The chart of a security, or until the charts exist the quote board at it.
    void mOpenChart(TChildType kind, const TCommodity* security, int32_t period);
    // The security of the view on screen, else "SH600000".
    TCommodity* mCurrentSecurity() const;
    // Closes every tab but the first.
    void mDeleteAllChildren();
    // The home page tab, once: the first tab of the run, recorded in the history.
    void mOpenHomePage();
    // Runs an entry chosen in the keyboard wizard.
    void mKBWizExec(const TKBWizEntry& entry);
    // Whether this build can run the command word (buttons and hot keys of commands it
    // cannot run are not offered).
    bool mCmdAvailable(uint32_t command) const;
    // The navigation bar's actions: 0 a command word, 1 an information page, 2 a left tab.
    void mNavAction(int actionIndex, qint64 tag);
    // Another view of the view on screen's security (or watchlist), keeping list and sort:
    // what a left tab opens.
    void mOpenSibling(TChildType kind);

    TVirtualTabControl* VTabControl() const { return mVTabControl.get(); }
    TNavHistory* NavHistory() const { return mNavHistory.get(); }

  private:
    // A handler of the command table (NavigatorCommands.cpp).
    friend struct TCommandHandlers;

    // TVirtualTabOwner.
    TZtoBaseFrame* mCreateTabView(TChildType kind) override;
    void mReleaseTabView(TZtoBaseFrame* view) override;
    void mTabSelected(TZtoBaseFrame* view) override;

    TDataService& ds_;
    const TViewFactory& views_;
    TNavigatorWindow window_;
    TZtoBaseFrame* mCurrChild_ = nullptr;
    int32_t FXQSetIndex_ = -1;
    uint32_t FCurCmd = 0;
    std::unique_ptr<TVirtualTabControl> mVTabControl;
    std::unique_ptr<TNavHistory> mNavHistory;
    // The shared quote board, intraday and analysis views, by slot.
    std::array<TZtoBaseFrame*, 3> mShared{};
};
