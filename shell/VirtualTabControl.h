// TVirtualTabControl: the view tabs of the main window. One TVirtualTab per open view: a
// tab button (caption, the close mark at its right edge) and a separator on the tab panel,
// the view's kind and the view itself. Buttons sit 101 pixels apart; tabs that would start
// past the room left of the "more" picture are hidden and listed in its menu, and a hidden
// selected tab swaps places with the rightmost visible one. The first tab (the home page)
// is never closed, nor is the last one; at most 30 web views are open.
//
// Views are made and released by the owner (the main window), which also re-opens a tab's
// view through its navigation when the tab is clicked.
//
// Main thread; owned by the main window. The tab panel outlives the control.
#pragma once

#include <QWidget>
#include <memory>
#include <vector>

#include "ViewHost.h"
#include "core/BaseTypes.h"

class QMenu;
class TImageButton;
class TZtoBaseFrame;
class TVirtualTabControl;

// What the tab control needs from the main window.
class TVirtualTabOwner {
  public:
    virtual ~TVirtualTabOwner() = default;
    // A view of `kind` (the shared one for shared kinds), laid over the main panel and
    // hidden; nullptr when the kind has no view.
    virtual TZtoBaseFrame* mCreateTabView(TChildType kind) = 0;
    // The tab let go of its view: hide a shared view, free any other.
    virtual void mReleaseTabView(TZtoBaseFrame* view) = 0;
    // The selected tab's view (nullptr for a tab without one) is now the one on screen.
    virtual void mTabSelected(TZtoBaseFrame* view) = 0;
    virtual void mGoTo(const TGoToArgs& args) = 0;
};

// One tab button: the caption, white when selected and grey otherwise, and for closable
// tabs a close mark in the 10 pixels at its right edge.
class TVTabButton : public QWidget {
    Q_OBJECT
  public:
    TVTabButton(TVirtualTabControl& control, QWidget* parent);
    void SetCaption(const QString& caption);
    const QString& Caption() const { return caption_; }
    void SetSelected(bool selected);
    bool Selected() const { return selected_; }
    void SetClosable(bool closable);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    TVirtualTabControl& control_;
    QString caption_;
    bool selected_ = false;
    bool closable_ = false;
    bool hot_ = false;
};

struct TVirtualTab {
    TChildType FrameType = ctHomePage;
    TZtoBaseFrame* Frame = nullptr;  // nullptr: the kind has no view in this build
    bool mbSelected = false;
    TVTabButton* TabBtn = nullptr;  // children of the tab panel
    QWidget* Shape = nullptr;
    bool Visible = true;
};

class TVirtualTabControl {
  public:
    static constexpr int kTabStep = 101;   // button width 100 and its separator
    static constexpr int kCloseZone = 10;  // pixels at a button's right edge that close it
    static constexpr int kMaxWebViews = 30;

    TVirtualTabControl(QWidget* panel, TVirtualTabOwner& owner);
    ~TVirtualTabControl();
    TVirtualTabControl(const TVirtualTabControl&) = delete;
    TVirtualTabControl& operator=(const TVirtualTabControl&) = delete;

    // Appends a tab of `kind` with its view and selects it. True when refused (a 31st web
    // view); nothing changes then.
    bool mAddTab(TChildType kind);
    // Whether mAddTab would accept `kind`.
    bool mCanAdd(TChildType kind) const;
    // Shows tab `index` and its view, which becomes the main window's current view.
    void mSelectTab(int index);
    // Re-opens the tab's view through the owner's navigation with its own kind, security,
    // position, set and sort (a click on the tab).
    void mSetTab(int index);
    // Closes tab `index` (not the last tab); a selected tab first hands the selection to the
    // nearest visible tab on its left.
    void mRemoveTab(int index);
    // Turns tab `index` into a tab of `kind` (another member of its family) and selects it.
    void mRebuildTab(int index, TChildType kind);
    void mDeleteAllTabs();
    // The tab the navigation opens `kind` in: the first tab of that kind or of its family;
    // for web information pages only the tab of that address (set index), else `tabIndex`.
    // -1 when there is none.
    int mFindTab(TChildType kind, int32_t setIndex, int32_t tabIndex) const;
    // Places the buttons again for the panel's width.
    void mLayout();
    // Captions the button of the tab that shows `view` (tool tip too, for a cut caption).
    void mSetCaption(const TZtoBaseFrame& view, const QString& caption);

    int Count() const { return static_cast<int>(mTabs.size()); }
    int ItemIndex() const { return miSelected; }
    const TVirtualTab& Tab(int index) const { return *mTabs[static_cast<size_t>(index)]; }
    int IndexOf(const TVTabButton* button) const;
    int WebViewCount() const { return miChromium; }
    TImageButton* MoreImage() const { return mMore; }
    QMenu* TabMenu() const { return mMenu; }

    static QString mCaption(TChildType kind);
    static bool mIsWebKind(TChildType kind);
    // -1, or the family (a tab of one member turns into another member).
    static int mFamily(TChildType kind);

    // Clicks on a tab button (TVTabButton).
    void mButtonClicked(TVTabButton* button, int x);

  private:
    void mShowMoreMenu();
    void mReleaseFrame(TVirtualTab& tab);

    QWidget* mParent;
    TVirtualTabOwner& mOwner;
    std::vector<std::unique_ptr<TVirtualTab>> mTabs;
    int miSelected = -1;
    int miChromium = 0;
    TZtoBaseFrame* mShown = nullptr;  // the view on screen
    TImageButton* mMore = nullptr;
    QMenu* mMenu = nullptr;
};
