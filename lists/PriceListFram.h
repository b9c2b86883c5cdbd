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

// Where a security opened from the board came from, so the opened view can page through the
// same list.
struct TListContext {
    int32_t position = 0;  // list position of the row (row - 1)
    int32_t total = 0;     // rows of the list
    TFieldID sortField = fidXH;
    TSortType sortType = stNoSort;
    int32_t setIndex = -1;
    int32_t exchange = -1;
    int32_t id = -1;       // security index within the exchange
};

// What the board asks of the window around it. Unset entries do nothing, so a board also
// works on its own.
struct TListLinks {
    std::function<void(uint32_t command)> cmdExec;             // class-menu commands
    std::function<void(int32_t setIndex)> setXQSetIndex;       // a class tab was clicked
    std::function<void(const QString& caption)> setTabCaption; // the view tab's caption
    std::function<void()> focusWizard;                         // the keyboard-wizard edit
    // Opens a view (K-line chart, company page) of the security with its list context.
    std::function<void(TChildType kind, TCommodity* security, const TListContext&)> openSecurity;
    // Whether an alert names the full code.
    std::function<bool(const std::string& fullCode)> hasAlert;
};

class TPriceListFrame : public TZtoBaseFrame, protected TPriceGridSource {
    Q_OBJECT
public:
    static constexpr int kAskInterval = 5000;
    static constexpr int kHighLightInterval = 1000;
    static constexpr int kFlowAskInterval = 300000;
    static constexpr int kMaxAskRows = 180;

    TPriceListFrame(QWidget* parent, TDataService& ds, TPLType kind = pltNormal,
                    TChildType type = ctPriceList);
    ~TPriceListFrame() override;

    void SetLinks(TListLinks links) { links_ = std::move(links); }
    TPLType PLType() const { return mePLType; }
    // The view kind the shared board was opened as (ctPriceList or ctBaseCaptical).
    TChildType CurCt() const { return FCurCt; }
    void SetCurCt(TChildType type) { FCurCt = type; }

    // ---- The view state every list keeps ----
    TCommodity* Commodity() const { return mCommodity; }
    virtual void SetCommodity(TCommodity* security) { mCommodity = security; }
    int32_t SetIndex() const { return miSetIndex; }
    TFieldID SortField() const { return meSortField; }
    TSortType SortType() const { return meSortType; }
    TListFieldsType ListFieldsType() const { return meListFieldsType; }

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
    // Keys of the board; true when the key was used.
    virtual bool mFormKeyDown(int key, Qt::KeyboardModifiers shift);
    // One wheel turn (120 per notch, positive away from the user).
    virtual void mMouseWheel(int delta);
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
    // Updates the sort arrow and stores field and direction.
    void mSetSortMark(TFieldID field, TSortType type);
    // Sends the page request of the current set.
    void mSendPageAsk(uint16_t start, uint8_t count, bool push);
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

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    TDataService& ds_;
    TListLinks links_;
    const TPLType mePLType;
    TChildType FCurCt;

    TCommodity* mCommodity = nullptr;
    int32_t miSetIndex = -1;
    TSortType meSortType = stNoSort;
    TFieldID meSortField = fidXH;
    TListFieldsType meListFieldsType = lftStock;

    uint16_t mwReqID = 0xFFFF;
    int miReqTopRow = 1;
    int miSortCol = -1;
    int miTabIndex = -1;
    bool mbNeedAskFundFlow = false;
    bool FExistsBaseCapitalField = false;
    int miRightClickCol = -1;
    bool FResetLeftCol = false;  // the next answer starts a new list: show the first columns
    int FPendingTop = 0;         // top row of a list request, applied when its answer comes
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
    void mOpenCurrent(TChildType kind);
    void ScrollToCapitalColumn();
};
