// TZtoBaseFrame: the base of every view shown in a tab of the main window.
//
// A view keeps what the navigation needs to re-open it: its kind, security, set, sort and
// list position. The navigator (TNavigator)
//   - creates it through a TViewFactory maker (or attaches the shared one) and lays it over
//     the whole view panel; the tab control shows and hides it;
//   - hands each navigation's arguments to mOpen (the view maps them onto its own
//     operation, e.g. the quote board's mSetList);
//   - calls mStopData when the view is left, mUnSelect on the view left and mSelect on the
//     view shown;
//   - lets the view on screen, and only it, hear the data service: a view is a listener
//     (TDataNotify) and overrides the notifications it uses;
// The main window
//   - passes keys to mFormKeyDown from its keyboard hook: every key pressed while the main
//     window is active and no text input has the focus, except the wizard's letters and
//     digits and the global keys. Page Up, Page Down, Left and Right are swallowed after
//     mFormKeyDown, so views handle keys there and not in keyPressEvent. A view that must
//     keep a global key for itself (Esc, Backspace, typing into a page) says so through
//     mClaimsKey;
//   - passes wheel turns that no control used to mMouseWheel, and, while its mouse hook is
//     on, every press, release, double click and move to the chart, tick and selection
//     views (screen positions).
// Every operation does nothing unless a view overrides it, except mStopData, which ends the
// pushes of the quote board, the quote subscription and board member pages, and the login
// answer, which reloads a view that shows the account (mReload).
//
// Main thread. Shared views (quote board, intraday and K-line pages) belong to the main
// window for the whole run; others to their tab. Securities belong to the data service: a
// view holds its pointer only while shown and must not keep it across a market reload.
#pragma once

#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "ViewHost.h"
#include "core/BaseTypes.h"
#include "core/DataNotify.h"
#include "core/Listeners.h"

class TCommodity;
class TDataService;

class TZtoBaseFrame : public QWidget, public TDataNotify {
    Q_OBJECT
  public:
    TZtoBaseFrame(QWidget* parent, TChildType type, TViewHost& host);
    ~TZtoBaseFrame() override;
    TZtoBaseFrame(const TZtoBaseFrame&) = delete;
    TZtoBaseFrame& operator=(const TZtoBaseFrame&) = delete;

    TViewHost& Host() const { return mHost; }
    TDataService& DS() const { return mHost.DataService(); }

    // ---- Properties ----
    int64_t miID() const { return miID_; }  // process-wide, one per frame created
    const QString& mstrName() const { return mstrName_; }
    void SetmstrName(const QString& name) { mstrName_ = name; }
    TChildType FrameType() const { return meType; }
    void SetFrameType(TChildType type) { meType = type; }
    // The tab button that shows this view (set by the tab control), or nullptr.
    QWidget* VTabButton() const { return mVTabBtn; }
    void SetVTabButton(QWidget* button) { mVTabBtn = button; }
    // Full code of the security shown ("" none).
    const std::string& Code() const { return mstrCode; }
    TCommodity* Commodity() const { return mCommodity; }
    // The security shown, looked up again by its code: what callers outside the view use,
    // since a reloaded market frees the securities a hidden view still points at.
    TCommodity* mLiveCommodity() const;
    // Views react to a new security by overriding; call the base to store it.
    virtual void SetCommodity(TCommodity* security);
    int32_t SetIndex() const { return miSetIndex; }
    void SetSetIndex(int32_t setIndex) { miSetIndex = setIndex; }
    TFieldID SortField() const { return meSortField; }
    void SetSortField(TFieldID field) { meSortField = field; }
    TSortType SortType() const { return meSortType; }
    void SetSortType(TSortType type) { meSortType = type; }
    TCommBaseType BaseType() const { return meBaseType; }
    void SetBaseType(TCommBaseType type) { meBaseType = type; }
    TListFieldsType ListFieldsType() const { return meListFieldsType; }
    void SetListFieldsType(TListFieldsType type) { meListFieldsType = type; }
    void ActiveMouseHook(bool on) { mHost.mActiveMouseHook(on); }
    void ActiveKeyHook(bool on) { mHost.mActiveKeyHook(on); }

    // ---- Navigation ----
    // A navigation to a `kind` view of `security` that keeps this view's set and sort (the
    // caller adds the list position, total or period it knows).
    TGoToArgs mSecurityArgs(TChildType kind, const TCommodity& security) const;
    // The arguments of a navigation to this view (args.commodity resolved).
    virtual void mOpen(const TGoToArgs& /*args*/) {}
    // The list position the history records for this view (quote board: top row - 1).
    virtual int32_t mListPos() const { return 0; }
    // The view keeps this key although the main window would handle it globally.
    virtual bool mClaimsKey(int /*key*/, Qt::KeyboardModifiers /*shift*/) const { return false; }
    // The K-line period slot the view shows (the analysis view), -1 none.
    virtual int32_t mPeriod() const { return -1; }
    // The analysis view shows the indicator of that name (a formula chosen in the wizard).
    virtual void mShowIndicator(const QString& /*name*/) {}

    // ---- The data service ----
    // The navigator lets the view on screen hear the service, and only it.
    void mSetListening(bool on);
    bool mListening() const { return mListen.Active(); }
    // The login answer: a view that shows the account loads it again (mReload).
    void mDispLogin(int32_t /*result*/) override { mReload(); }
    // Whether an exchange is in a list passed to mMarketInitalHandledNotify.
    static bool mIsExistInInitalExt(int32_t exchange, const std::vector<int32_t>& exchanges);

    // ---- Input from the main window's hooks (screen positions) ----
    virtual void mMouseMove(const QPoint& /*pos*/) {}
    // `delta` in eighths of a degree (120 a notch).
    virtual void mMouseWheel(int /*delta*/, const QPoint& /*pos*/,
                             Qt::KeyboardModifiers /*shift*/) {}
    virtual void mMouseDown(Qt::MouseButton /*button*/, const QPoint& /*pos*/) {}
    virtual void mMouseUp(Qt::MouseButton /*button*/, const QPoint& /*pos*/) {}
    virtual void mDoubleClick(const QPoint& /*pos*/) {}
    virtual void mFormKeyPress(const QString& /*text*/) {}
    // `key` is a Qt::Key; a view that used it may set it to 0.
    virtual void mFormKeyDown(int& /*key*/, Qt::KeyboardModifiers /*shift*/) {}
    virtual void mFormKeyUp(int& /*key*/, Qt::KeyboardModifiers /*shift*/) {}

    // ---- Life cycle ----
    // The view is left: stop asking for data and cancel its pushes.
    virtual void mStopData();
    // The view comes on screen / leaves the screen.
    virtual void mSelect() {}
    virtual void mUnSelect() {}
    // The user-centre view reloads its page after a login or logout.
    virtual void mReload() {}

  private:
    TViewHost& mHost;
    int64_t miID_;
    QString mstrName_;
    TChildType meType;
    QWidget* mVTabBtn = nullptr;
    std::string mstrCode;
    TCommodity* mCommodity = nullptr;
    TCommBaseType meBaseType = cbtStock;
    TListFieldsType meListFieldsType = lftStock;
    int32_t miSetIndex = -1;
    TSortType meSortType = stNoSort;
    TFieldID meSortField = fidXH;
    TListenerToken mListen;  // while the view is on screen
};
