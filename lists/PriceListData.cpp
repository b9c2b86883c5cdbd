// TPriceListFrame: opening a list, the page requests around the rows on screen, the page
// answers and pushes, day statistics and stopping.
#include <algorithm>
#include <cstdlib>

#include "ClassTabBar.h"
#include "PriceListFram.h"
#include "core/DataService.h"
#include "core/ListKinds.h"
#include "core/Protocol.h"

namespace {

// Scrolls the grid without the paging that a user's scroll starts.
class TInternalScroll {
  public:
    // The guard sets the flag on entry and on exit restores whatever value the flag held before,
    // not false, so guards can nest and the inner one leaves the outer scroll still marked.
    explicit TInternalScroll(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~TInternalScroll() { flag_ = was_; }
    TInternalScroll(const TInternalScroll&) = delete;
    TInternalScroll& operator=(const TInternalScroll&) = delete;

  private:
    // A reference to the frame's FInternalScroll: the guard must not outlive the bool it refers
    // to.
    bool& flag_;
    bool was_;
};

}  // namespace

// These frame types hold their whole list locally, so paging, the refresh and the market-reload
// request skip them; derived list kinds may override this.
bool TPriceListFrame::mIsLocalList() const {
    switch (FrameType()) {
        case ctZXG:
        case ctHold:
        case ctStkPlankList:
        case ctInteZXList:
        case ctConSelList:
            return true;
        default:
            return false;
    }
}

// True only when the view kind has fund flow and the grid shows the fidZLJLR column, so removing
// that column stops every day-statistics request.
bool TPriceListFrame::mNeedsFundFlow() const {
    return ListKind(mePLType).fundFlow && Grid_->mColumnOf(fidZLJLR) >= 0;
}

void TPriceListFrame::mCaptionViewTab(int32_t set) {
    const auto& sets = ds_.CommSetList();
    if (set < 0 || set >= static_cast<int32_t>(sets.size())) return;
    Host().mSetViewCaption(*this, QString::fromStdString(sets[static_cast<size_t>(set)].mstrName));
}

// SetSetIndex runs first because mSendPageAsk and mStopData read the current set. Columns are
// rebuilt only when the set's field type differs, which also clears highlights. The tab caption
// and set index are written only for an existing tab, but SetSelected and miTabIndex take the tab
// even when it is -1.
void TPriceListFrame::mSwitchSet(int32_t set, int32_t tab) {
    const auto& sets = ds_.CommSetList();
    if (set < 0 || set >= static_cast<int32_t>(sets.size())) return;
    SetSetIndex(set);
    const TListFieldsType kind = GetListFieldsType(sets[static_cast<size_t>(set)].meCommType);
    if (kind != ListFieldsType()) {
        SetListFieldsType(kind);
        mSetGridCols();
    }
    if (mePLType == pltNormal || mePLType == pltPlate) {
        if (tab >= 0 && tab < TabBar_->TabCount()) {
            TClassTab& t = TabBar_->Tab(tab);
            t.caption = QString::fromStdString(sets[static_cast<size_t>(set)].mstrName);
            t.miSetIndex = set;
        }
        TabBar_->SetSelected(tab);  // a set without a tab leaves none marked
    }
    miTabIndex = tab;
}

// miSortCol is -1 when the grid does not show the field; with stNoSort no column is underlined.
void TPriceListFrame::mSetSortMark(TFieldID field, TSortType type) {
    SetSortField(field);
    SetSortType(type);
    miSortCol = Grid_->mColumnOf(field);
    Grid_->SetSortMark(miSortCol, type, &mArrowDown, &mArrowUp);
    Grid_->SetUnderline(type == stNoSort ? -1 : miSortCol);
}

// Only ctPriceList and ctBaseCaptical change the view kind. Exchange and security are passed only
// when the navigation names a commodity, so otherwise the list opens at its position.
void TPriceListFrame::mOpen(const TGoToArgs& args) {
    if (args.kind == ctPriceList || args.kind == ctBaseCaptical) SetCurCt(args.kind);
    const bool bySecurity = args.commodity != nullptr;
    mSetList(args.setIndex, args.sortField, args.sortType, args.position,
             bySecurity ? args.exchange : -1, bySecurity ? args.security : -1, true);
    if (FCurCt == ctBaseCaptical) ScrollToCapitalColumn();
}

void TPriceListFrame::mSetList(int32_t iSetIdx, TFieldID eSortField, TSortType eSortType,
                               int32_t wStartPos, int32_t iExc, int32_t wID, bool bPush) {
    // Dropped first so that no row still holds a pointer into a reloaded market.
    mDropStaleRows();
    const auto& sets = ds_.CommSetList();
    // A security without a set opens the set the server finds it in.
    TCommodity* target = iExc >= 0 && wID >= 0 ? ds_.mGetCommByExcAndID(iExc, wID) : nullptr;
    if (iSetIdx < 0 && target != nullptr) {
        mAskSecurityPage(-1, target);
        return;
    }
    if (iSetIdx < 0 || iSetIdx >= static_cast<int32_t>(sets.size())) return;
    // The request carries a 16-bit start: -1 becomes 0 and 70000 becomes 65535.
    const int32_t start = std::clamp(wStartPos, 0, 0xFFFF);
    // The class tabs are rebuilt when their count no longer matches the data service's tab groups.
    if (mePLType == pltNormal && TabBar_->TabCount() != static_cast<int>(ds_.PLTabs().size())) {
        BuildClassTabs();
    }
    mCaptionViewTab(iSetIdx);

    int32_t tab = -1;
    if (mePLType == pltNormal || mePLType == pltPlateMember || mePLType == pltMiniPlateMem) {
        tab = ds_.mGetTabBySet(iSetIdx);
    } else if (mePLType == pltPlate) {
        // No break: when several tabs show the set, the last one wins.
        for (int i = 0; i < TabBar_->TabCount(); ++i) {
            if (TabBar_->Tab(i).miSetIndex == iSetIdx) tab = i;
        }
    }
    // A security that names nothing opens the list itself.
    if (target == nullptr && iSetIdx != SetIndex()) mSwitchSet(iSetIdx, tab);

    // With a target the set switch is left to mDispPriceList, which learns the set and tab from
    // the answer.
    mSetSortMark(eSortField, eSortType);
    if (target != nullptr) {
        mAskSecurityPage(iSetIdx, target);
        return;
    }
    // A fresh request ID makes mDispPriceList drop answers to earlier requests.
    mwReqID = ds_.PLReqID();
    FSecurityAsked = false;
    AskTimer.stop();
    Grid_->mClearRows();
    // Two screens of rows, capped: a capacity of 30 asks 60 rows, a capacity of 100 asks 180. The
    // cap keeps the count within the uint8_t it is sent as.
    const int count = std::min(2 * GridRowCapa(), kMaxAskRows);
    mSendPageAsk(static_cast<uint16_t>(start), static_cast<uint8_t>(count), bPush);
    // Grid row 0 is the header, so list position `start` is grid row start + 1; FPendingTop is
    // applied when the answer arrives.
    miReqTopRow = start + 1;
    FPendingTop = start + 1;
    // A pushed list needs no timer. Otherwise AskTimer asks the page again every kAskInterval
    // milliseconds.
    if (!bPush) AskTimer.start();
    mbNeedAskFundFlow = mNeedsFundFlow();
    FResetLeftCol = true;
    mLights.mClear();
    Grid_->update();
}

// Rows are cleared and FPendingTop is zeroed, so the answer's own position places the top row.
// FSecurityAsked keeps a resize from sending a page request that would replace this one. The
// request covers one screen, unpushed.
void TPriceListFrame::mAskSecurityPage(int32_t set, TCommodity* target) {
    SetCommodity(target);
    mwReqID = ds_.PLReqID();
    FSecurityAsked = true;
    AskTimer.stop();
    Grid_->mClearRows();
    FPendingTop = 0;
    int32_t parent = -1;
    const auto& sets = ds_.CommSetList();
    // For a ctPLANK set the parent is the first entry of the set's tab group; when the set has no
    // tab or the group is empty, it is -1.
    if (set >= 0 && sets[static_cast<size_t>(set)].meCommType == ctPLANK) {
        const int32_t tab = ds_.mGetTabBySet(set);
        if (tab >= 0 && !ds_.PLTabs()[static_cast<size_t>(tab)].empty()) {
            parent = ds_.PLTabs()[static_cast<size_t>(tab)].front();
        }
    }
    const int count = std::min(GridRowCapa(), kMaxAskRows);
    ds_.mAskCommTypeList(set, parent, target, static_cast<uint8_t>(count), NetField(), SortType(),
                         false, utPriceList, mwReqID);
    mbNeedAskFundFlow = mNeedsFundFlow();
    FResetLeftCol = true;
    mLights.mClear();
    Grid_->update();
}

uint8_t TPriceListFrame::NetField() const {
    // The catalogue holds every field, so a sort by a column the user since removed still
    // pages in the same order.
    const auto& catalogue = ds_.PLFields();
    // A sort field past the catalogue's end sends 0.
    return SortField() < catalogue.size() ? catalogue[SortField()].mbyNetField : 0;
}

void TPriceListFrame::mSendPageAsk(uint16_t start, uint8_t count, bool push) {
    const auto& sets = ds_.CommSetList();
    // Does nothing while no valid set is current, for example before the first mSwitchSet.
    if (SetIndex() < 0 || SetIndex() >= static_cast<int32_t>(sets.size())) return;
    const uint8_t net = NetField();
    if (sets[static_cast<size_t>(SetIndex())].meCommType == ctPLANK) {
        const int32_t tab = ds_.mGetTabBySet(SetIndex());
        const int32_t parent = tab >= 0 && !ds_.PLTabs()[static_cast<size_t>(tab)].empty()
                                   ? ds_.PLTabs()[static_cast<size_t>(tab)].front()
                                   : -1;
        ds_.mAskPlankMemberList(SetIndex(), parent, start, count, net, SortType(), push, mwReqID);
    } else {
        ds_.mAskTypeList(SetIndex(), start, count, net, SortType(), push, mwReqID);
    }
}

// Asks from one screen above the top row through two screens from it, always pushed. With top row
// 50 and capacity 20: start 29 and count 60 cover grid rows 30 to 89, which are exactly the rows
// mRowsAround gives. Near the list's start, the start is clamped to 0.
void TPriceListFrame::mAskPage() {
    if (SetIndex() < 0) return;
    miReqTopRow = Grid_->TopRow();
    mwReqID = ds_.PLReqID();
    FSecurityAsked = false;
    const int capa = GridRowCapa();
    const int start = std::max(0, miReqTopRow - capa - 1);
    const int count = std::min(3 * capa, kMaxAskRows);
    mSendPageAsk(static_cast<uint16_t>(std::min(start, 0xFFFF)), static_cast<uint8_t>(count), true);
    mbNeedAskFundFlow = mNeedsFundFlow();
}

// Asks only after the view moves a full screen from the last request. With capacity 20 and a
// request at row 50, top row 69 asks nothing and row 70 asks.
void TPriceListFrame::mRefresh() {
    mDropStaleRows();
    if (!mIsLocalList() && SetIndex() >= 0 &&
        std::abs(Grid_->TopRow() - miReqTopRow) >= GridRowCapa()) {
        mAskPage();
    }
    mUpdateScrollBars();
}

void TPriceListFrame::mDispPriceList(const std::vector<TCommodity*>& list, uint16_t reqID,
                                     uint16_t total, uint16_t pos, uint8_t /*count*/,
                                     int32_t setIndex, int32_t tabIndex) {
    // Answers to any request other than the latest are ignored.
    if (reqID != mwReqID) return;
    FSecurityAsked = false;
    mDropStaleRows();
    bool refresh = false;
    {
        // Scrolls made inside this block must not start paging of their own.
        TInternalScroll guard(FInternalScroll);
        // One extra row for the header.
        Grid_->SetRowCount(int{total} + 1);
        if (setIndex >= 0) {
            // The page that holds a security: its set becomes the list shown, pushed from now
            // (a set without a class tab too: no tab is marked then).
            if (setIndex != SetIndex() || tabIndex != miTabIndex) {
                mSwitchSet(setIndex, tabIndex);
                mCaptionViewTab(setIndex);
            }
            Grid_->SetTopRow(int{pos} + 1);
            // The security's page was asked unpushed; this asks the pushed page around its
            // position. SetRow(0) clears the selection, and mFillRow then selects the security's
            // row.
            mAskPage();
            Grid_->SetRow(0);
        } else if (FPendingTop > 0) {
            Grid_->SetTopRow(FPendingTop);
            // When the list is shorter than the requested top row, no row is selected.
            Grid_->SetRow(FPendingTop < Grid_->RowCount() ? FPendingTop : 0);
            FPendingTop = 0;
            refresh = true;
        }
    }
    // Read before filling, because mFinishFill clears the flag.
    const bool askFund = mbNeedAskFundFlow;
    mRebuildWatchCodes();
    for (size_t i = 0; i < list.size(); ++i) {
        const int row = int{pos} + static_cast<int>(i) + 1;
        // Rows past the total are not filled.
        if (row >= Grid_->RowCount()) break;
        mFillRow(row, list[i], askFund);
    }
    mFinishFill(askFund);
    if (FResetLeftCol) {
        FResetLeftCol = false;
        // Member lists, and normal lists outside the capital view, scroll back to the first
        // scrolled column. The capital view keeps the position that mOpen set.
        if (mePLType == pltPlateMember || (mePLType == pltNormal && FCurCt != ctBaseCaptical)) {
            TInternalScroll guard(FInternalScroll);
            Grid_->SetLeftCol(Grid_->FixedCols());
        }
    }
    // A start beyond the end of the list was pulled back to the last page: ask that one.
    if (refresh) mRefresh();
}

// SetComm reports whether the row's security changed. An empty row only reports it, and the
// current security's row becomes selected.
bool TPriceListFrame::mFillRow(int row, TCommodity* c, bool askFund) {
    const bool changed = Grid_->SetComm(row, c);
    if (c == nullptr) return changed;
    if (c == Commodity()) Grid_->SetRow(row);
    const int priceCol = Grid_->mColumnOf(fidXJ);
    if (priceCol >= 0) {
        TCellContext ctx;
        ctx.row = row;
        ctx.plType = mePLType;
        TCellFace face;
        FormatCell(Grid_->Column(priceCol).field, *c, ctx, &face);
        // Only a price text that changed on the same security lights up; a price that moved
        // below the shown precision does not.
        const QString& before = Grid_->PriceText(row);
        // Example: the same security going from 10.50 to 10.52 lights up; its first fill, with
        // empty text before, does not.
        const bool lit = !changed && !before.isEmpty() && before != face.text;
        Grid_->SetPriceText(row, face.text);
        if (lit) {
            // The price field may appear in more than one column, so each fidXJ column from the
            // price column rightwards is marked.
            for (int col = priceCol; col < Grid_->ColCount(); ++col) {
                if (Grid_->Column(col).field.meID == fidXJ) mLights.mMark(col, row);
            }
        }
    }
    // A push that moves a security into the rows (a sort order that changed) asks for its
    // statistics when none are known yet; the rest wait for the five-minute refresh.
    const bool unknown = changed && mNeedsFundFlow() && c->mGetDayStat(0) == nullptr;
    if ((askFund || unknown) && HasFundFlow(*c)) {
        ds_.mAskCommDayStat(utPriceList, c->mstrFullCode(), 1);
    }
    return changed;
}

// A row count of 1 or less means only the header: nothing is selected and there is no current
// security.
void TPriceListFrame::mFinishFill(bool askedFund) {
    if (Grid_->RowCount() <= 1) {
        Grid_->SetRow(0);
        SetCommodity(nullptr);
    } else {
        // With no row selected, the top row is selected when it holds a security, and the current
        // security follows the selected row.
        if (Grid_->Row() == 0 && Grid_->Comm(Grid_->TopRow()) != nullptr)
            Grid_->SetRow(Grid_->TopRow());
        if (TCommodity* c = Grid_->Comm(Grid_->Row())) SetCommodity(c);
    }
    // After an asking fill, requests pause until FlowAskTimer re-arms the flag, kFlowAskInterval
    // milliseconds later.
    if (askedFund) {
        mbNeedAskFundFlow = false;
        FlowAskTimer.start();
    }
    // The new highlights settle, then HighLightTimer fades them one step per tick.
    mLights.mSettle();
    HighLightTimer.start();
    mUpdateScrollBars();
    Grid_->update();
}

// A whole local list: item i goes to row i + 1, with no request-ID check and no pending top row.
void TPriceListFrame::mDispCommList(const std::vector<TCommodity*>& list) {
    mDropStaleRows();
    Grid_->SetRowCount(static_cast<int>(list.size()) + 1);
    const bool askFund = mbNeedAskFundFlow;
    mRebuildWatchCodes();
    for (size_t i = 0; i < list.size(); ++i) mFillRow(static_cast<int>(i) + 1, list[i], askFund);
    mFinishFill(askFund);
}

std::pair<int, int> TPriceListFrame::mRowsAround() const {
    const int capa = GridRowCapa();
    const int top = Grid_->TopRow();
    // With top row 50 and capacity 20, this gives rows 30 to 89, clamped to row 1 and to the last
    // row.
    return {std::max(1, top - capa), std::min(Grid_->RowCount() - 1, top + 2 * capa - 1)};
}

// Only the rows around the screen are searched and only the first match is repainted; a security
// held farther away is not repainted.
void TPriceListFrame::mDispFundInfo(TCommodity* security) {
    if (security == nullptr) return;
    const int col = Grid_->mColumnOf(fidZLJLR);
    if (col < 0) return;
    const auto [first, last] = mRowsAround();
    for (int row = first; row <= last; ++row) {
        if (Grid_->Comm(row) == security) {
            Grid_->mUpdateCell(col, row);
            return;
        }
    }
}

void TPriceListFrame::mMarketInitalHandledNotify(const std::vector<int32_t>& /*exchanges*/) {
    // The securities were loaded anew: the rows were emptied, so ask them again (pushed).
    mDropStaleRows();
    // Skipped for local lists, with no current set, or while mwReqID still holds its initial value
    // 0xFFFF.
    if (!mIsLocalList() && SetIndex() >= 0 && mwReqID != 0xFFFF) mAskPage();
    mUpdateScrollBars();
}

// Asks day statistics for each security shown near the screen that has fund flow, then pauses
// requests as mFinishFill does.
void TPriceListFrame::mAskShownFundFlow() {
    const auto [first, last] = mRowsAround();
    for (int row = first; row <= last; ++row) {
        const TCommodity* c = Grid_->Comm(row);
        if (c != nullptr && HasFundFlow(*c)) ds_.mAskCommDayStat(utPriceList, c->mstrFullCode(), 1);
    }
    mbNeedAskFundFlow = false;
    FlowAskTimer.start();
}

void TPriceListFrame::mStopData() {
    AskTimer.stop();
    // Pushes are cancelled whether or not the ask timer ran: its requests subscribe too.
    const auto& sets = ds_.CommSetList();
    // The push cancelled matches the request mSendPageAsk sent: plank members for a ctPLANK set,
    // otherwise the type list. Local lists cancel the dynamic list, and other frame types cancel
    // nothing.
    if (FrameType() == ctPriceList || FrameType() == ctPlateList) {
        const bool plank = SetIndex() >= 0 && SetIndex() < static_cast<int32_t>(sets.size()) &&
                           sets[static_cast<size_t>(SetIndex())].meCommType == ctPLANK;
        ds_.mAskCancelPush({plank ? msg::kPlankMember : msg::kTypeList});
    } else if (mIsLocalList()) {
        ds_.mAskCancelPush({msg::kDynaList});
    }
    FlowAskTimer.stop();
    HighLightTimer.stop();
}
