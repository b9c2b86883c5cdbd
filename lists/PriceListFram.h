// TPriceListFrame: the quote board. A dark grid of securities of one commodity set, sorted
// and paged by the server around the rows on screen, kept live by pushed pages, with the
// changed-price highlight, the class tabs of the set groups, the header menu that edits the
// user's column sets and the row menu of class lists and watchlists.
//
// The view kind (TPLType) is fixed at construction and selects the column set and the parts
// shown; the watchlist, sector, member and selection-result lists derive from this class and
// override the virtual steps (what a header click sorts, which rows a page fills, what the
// row menu holds) instead of copying them.
//
// Owns its grid, scroll bars, tab strip, menus, pictures and timers. The securities in its
// rows and its current security belong to the data service, which must outlive the frame.
// Main thread.
#pragma once

#include <QPixmap>
#include <QTimer>
#include <array>
#include <functional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CellFormat.h"
#include "HighLights.h"
#include "PriceGrid.h"
#include "shell/ZtoBaseFrame.h"

class QMenu;
class TClassTabBar;
class TColumnMenu;
class TDataService;
class TGridScrollBar;

class TPriceListFrame : public TZtoBaseFrame, protected TPriceGridSource {
    Q_OBJECT
  public:
    static constexpr int kAskInterval = 5000;
    static constexpr int kHighLightInterval = 1000;
    static constexpr int kFlowAskInterval = 300000;
    static constexpr int kMaxAskRows = 180;

    TPriceListFrame(QWidget* parent, TViewHost& host, TPLType kind = pltNormal,
                    TChildType type = ctPriceList);
    ~TPriceListFrame() override;

    // Tells whether an alert names a full code (the bell of the alert column); none by
    // default.
    void SetAlertLookup(std::function<bool(const std::string&)> lookup) {
        FAlertLookup = std::move(lookup);
    }
    TPLType PLType() const { return mePLType; }
    // The view kind the shared board was opened as (ctPriceList or ctBaseCaptical).
    TChildType CurCt() const { return FCurCt; }
    void SetCurCt(TChildType type) { FCurCt = type; }

    // ---- Navigation ----
    // A navigation to the board: the list, sort and position it names, opened at its
    // security when it names one, then the first scrolled column (ctPriceList) or the
    // capital columns (ctBaseCaptical).
    void mOpen(const TGoToArgs& args) override;
    // The history records the top row.
    int32_t mListPos() const override { return Grid_->TopRow() - 1; }

    // ---- Opening a list and its answers ----
    // Opens set `iSetIdx` sorted by `eSortField`/`eSortType` from list position `wStartPos`
    // (-1: 0), or, with `iExc` and `wID` both set, at the page holding that security.
    // Without `bPush` the page is asked again every five seconds.
    virtual void mSetList(int32_t iSetIdx, TFieldID eSortField, TSortType eSortType,
                          int32_t wStartPos, int32_t iExc, int32_t wID, bool bPush);
    void mSetList2(int32_t iSetIdx, TFieldID eSortField, TSortType eSortType, int32_t wStartPos,
                   int32_t iExc, int32_t wID, bool bPush) {
        mSetList(iSetIdx, eSortField, eSortType, wStartPos, iExc, wID, bPush);
    }
    void mDispPriceList(const std::vector<TCommodity*>& list, uint16_t reqID, uint16_t total,
                        uint16_t pos, uint8_t count, int32_t setIndex, int32_t tabIndex) override;
    void mDispFundInfo(TCommodity* security) override;
    void mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) override;
    void mStopData() override;
    // Asks the page again when the view moved a screen away from the last request.
    virtual void mRefresh();
    // Rebuilds the columns from the active column set.
    virtual void mSetGridCols();
    // Fills the grid from a complete local list (watchlists and other local lists).
    void mDispCommList(const std::vector<TCommodity*>& list);

    // ---- Input ----
    // Keys of the board; `key` becomes 0 when the board used it.
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    // A wheel turn (120 per notch, positive away from the user) over the board.
    void mMouseWheel(int delta, const QPoint& pos, Qt::KeyboardModifiers shift) override;
    // One step of the changed-price highlight (the highlight timer's tick).
    void mFadeHighlights();
    // Underlines the caption of header cell (col, 0).
    void UnderlineCol(int col, int row);

    // ---- Watchlists ----
    // Adds the security to watchlist `listIndex` (an index into the data service's ZXGs).
    void mAddToZXG(int32_t listIndex, const std::string& fullCode);
    // Removes the security from every watchlist that holds it.
    virtual void mDelFromZXGs(const std::string& fullCode);

    // ---- Menus (built when needed; for the tests as much as for the mouse) ----
    QMenu* HeaderMenu() const { return mHeaderMenu; }
    // Remembers the column and shows the header menu under its header cell.
    void mPopupHeaderMenu(int col, const QPoint& globalPos);
    int RightClickCol() const { return miRightClickCol; }
    // The context menu of data row `row` (selected first); the caller shows it.
    QMenu* mBuildRowMenu(int row);
    TColumnMenu* SetMenu() const { return mSetMenu; }
    // Opens the set menu of class tab `tab`.
    void mPopupSetMenu(int tab, const QPoint& globalPos);

    // ---- Parts and state, for the main window and tests ----
    TPriceGrid* Grid() const { return Grid_; }
    TGridScrollBar* VScroll() const { return VScroll_; }
    TClassTabBar* TabBar() const { return TabBar_; }
    uint16_t ReqID() const { return mwReqID; }
    int ReqTopRow() const { return miReqTopRow; }
    int GridRowCapa() const { return Grid_->VisibleRows(); }
    int TabIndex() const { return miTabIndex; }
    int SortCol() const { return miSortCol; }
    bool NeedAskFundFlow() const { return mbNeedAskFundFlow; }
    bool ExistsBaseCapitalField() const { return FExistsBaseCapitalField; }
    THighLights::TLevel LightLevel(int col, int row) const { return mLights.mLevel(col, row); }
    // The background a data cell has now.
    QColor CellBackground(int col, int row) const;
    QTimer AskTimer, HighLightTimer, FlowAskTimer;

  protected:
    // ---- Steps the list kinds override ----
    // Local lists hold their whole list and never page with the server.
    virtual bool mIsLocalList() const;
    // The next page around the top row, pushed as it changes.
    virtual void mAskPage();
    // A header click on column `col` (the underline is done).
    virtual void mHeaderSort(int col);
    // Extra entries of the row menu, added after the common ones.
    virtual void mFillRowMenu(QMenu* /*menu*/, int /*row*/) {}
    // The "板块组合" entry for command-7 lists is ticked when this list is shown.
    virtual bool mShowsWatchlist(int32_t /*listIndex*/) const { return false; }

    // Makes `set` the current set: column kind, class tab and its look.
    void mSwitchSet(int32_t set, int32_t tab);
    // Rebuilds the columns after a header-menu edit.
    void mColumnsEdited();
    // First and last data row of the screen and one screen on either side: the rows the
    // page requests keep filled.
    std::pair<int, int> mRowsAround() const;
    // Asks the day statistics of the rows around the screen and restarts the refresh timer.
    void mAskShownFundFlow();
    // The view tab shows the name of the set on screen.
    void mCaptionViewTab(int32_t set);
    // Updates the sort arrow and stores field and direction.
    void mSetSortMark(TFieldID field, TSortType type);
    // Sends the page request of the current set.
    void mSendPageAsk(uint16_t start, uint8_t count, bool push);
    // Asks the page of `set` (-1: the security's own) that holds `target`; its answer names
    // the set and tab to show.
    void mAskSecurityPage(int32_t set, TCommodity* target);
    // The server's code of the sort field.
    uint8_t NetField() const;
    // Fills one answered row; returns whether its security changed.
    bool mFillRow(int row, TCommodity* c, bool askFund);
    // After a fill: highlight bookkeeping, current security, repaint.
    void mFinishFill(bool askedFund);
    void mSelectRow(int row);
    void mUpdateScrollBars();
    void mRebuildWatchCodes();
    bool mNeedsFundFlow() const;
    // The market was reloaded since the rows were filled: their securities are gone.
    void mDropStaleRows();

    // TPriceGridSource
    void mCellFace(int col, int row, const TCommodity& c, TCellFace* face,
                   QColor* back) const override;
    const QPixmap* mIconPixmap(const TCellFace& face) const override;
    QColor mCellBackground(int col, int row) const override { return CellBackground(col, row); }
    uint64_t mRowContext(int row, const TCommodity& c) const override;
    void mBeforePaint() override { mDropStaleRows(); }

    void resizeEvent(QResizeEvent* event) override;
    // Scrolls by wheel notches; parts of a notch add up.
    void mScrollByWheel(int delta);
    // Opens a view of the current security with the list it came from, when this build
    // has that view.
    void mOpenCurrent(TChildType kind);

    TDataService& ds_;
    const TPLType mePLType;
    TChildType FCurCt;
    std::function<bool(const std::string&)> FAlertLookup;

    uint16_t mwReqID = 0xFFFF;
    int miReqTopRow = 1;
    int miSortCol = -1;
    int miTabIndex = -1;
    bool mbNeedAskFundFlow = false;
    bool FExistsBaseCapitalField = false;
    int miRightClickCol = -1;
    bool FResetLeftCol = false;    // the next answer starts a new list: show the first columns
    int FPendingTop = 0;           // top row of a list request, applied when its answer comes
    bool FSecurityAsked = false;   // a security's page is awaited: paging would replace it
    bool FInternalScroll = false;  // the frame scrolls the grid itself: no paging
    int FLastCapa = 0;
    int FWheelRest = 0;  // wheel turns short of a notch
    uint64_t FMarketGen = 0;
    THighLights mLights;
    std::unordered_set<const TCommodity*> FWatchComms;  // members of any watchlist

    QPixmap mArrowDown, mArrowUp, mStar, mDoubleArrow, mBell, mPen, mXq, mCheckBox,
        mCheckBoxChecked;
    std::array<QPixmap, 9> mNumber;

    TPriceGrid* Grid_ = nullptr;
    TGridScrollBar* VScroll_ = nullptr;
    TClassTabBar* TabBar_ = nullptr;
    QMenu* mHeaderMenu = nullptr;
    QMenu* mRowMenu = nullptr;
    TColumnMenu* mSetMenu = nullptr;

  private:
    // PriceListFram.cpp
    void LoadImages();
    void Layout();
    // PriceListMenus.cpp
    void BuildHeaderMenu();
    void BuildClassTabs();
    void OnTabClicked(int tab);
    void OnSetChosen(int32_t set);
    // PriceListInput.cpp
    void ConnectGrid();
    void OnTopLeftChanged();
    void OnHeaderClicked(int col);
    void OnCellClicked(int col, int row);
    void OnRowDoubleClicked(int row);
    void OnVTrackClicked(int direction);
    void OnHTrackClicked(int direction);
    void OnColumnResized(int col, int width);
    void ScrollToCapitalColumn();
};
