// TPriceListFrame: keys, the wheel, clicks in the grid and its scroll bars, and the paging
// that follows any change of the view position.
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "ClassTabBar.h"
#include "GridScrollBar.h"
#include "PriceListFram.h"
#include "core/Commodity.h"
#include "core/ListKinds.h"

namespace {

// One notch of a standard wheel reports a delta of 120, so each full multiple of this moves the
// view by one row.
constexpr int kWheelStep = 120;

}  // namespace

// Dragging a scroll bar moves the grid directly. Clicks on a bar's track go through the page keys
// or the hidden-column walk, so paging by bar and paging by key behave alike.
void TPriceListFrame::ConnectGrid() {
    connect(Grid_, &TPriceGrid::topLeftChanged, this, &TPriceListFrame::OnTopLeftChanged);
    connect(Grid_, &TPriceGrid::headerClicked, this, &TPriceListFrame::OnHeaderClicked);
    connect(Grid_, &TPriceGrid::headerRightClicked, this, &TPriceListFrame::mPopupHeaderMenu);
    connect(Grid_, &TPriceGrid::cellClicked, this, &TPriceListFrame::OnCellClicked);
    connect(Grid_, &TPriceGrid::rowDoubleClicked, this, &TPriceListFrame::OnRowDoubleClicked);
    connect(Grid_, &TPriceGrid::columnResized, this, &TPriceListFrame::OnColumnResized);
    connect(Grid_, &TPriceGrid::wheelTurned, this, &TPriceListFrame::mScrollByWheel);
    connect(Grid_, &TPriceGrid::rowRightClicked, this, [this](int row, const QPoint& pos) {
        if (QMenu* menu = mBuildRowMenu(row)) menu->popup(pos);
    });
    connect(Grid_, &TPriceGrid::mouseLeft, this, [this] {
        if (ListKind(mePLType).pane) Host().mFocusKBWizEdit();
    });
    connect(VScroll_, &TGridScrollBar::dragged, Grid_, &TPriceGrid::SetTopRow);
    connect(VScroll_, &TGridScrollBar::trackClicked, this, &TPriceListFrame::OnVTrackClicked);
    connect(TabBar_->HScroll(), &TGridScrollBar::dragged, Grid_, &TPriceGrid::SetLeftCol);
    connect(TabBar_->HScroll(), &TGridScrollBar::trackClicked, this,
            &TPriceListFrame::OnHTrackClicked);
    connect(TabBar_, &TClassTabBar::tabClicked, this, &TPriceListFrame::OnTabClicked);
    connect(TabBar_, &TClassTabBar::tabMenuClicked, this, &TPriceListFrame::mPopupSetMenu);
}

// A new page is asked only once the top row has moved at least one screen of rows from the top row
// of the last request. With 20 visible rows and the last request at row 1, reaching row 21 asks
// and row 20 does not. The scroll bars are refreshed on every move.
void TPriceListFrame::OnTopLeftChanged() {
    if (!FInternalScroll && !mIsLocalList() && SetIndex() >= 0 && mwReqID != 0xFFFF &&
        !FSecurityAsked && std::abs(Grid_->TopRow() - miReqTopRow) >= GridRowCapa()) {
        mAskPage();
    }
    mUpdateScrollBars();
}

void TPriceListFrame::UnderlineCol(int col, int row) {
    if (row == 0) Grid_->SetUnderline(col);
}

void TPriceListFrame::OnHeaderClicked(int col) {
    mHeaderSort(col);
    UnderlineCol(col, 0);
}

// Clicking the same column again cycles through descending, ascending, no sort, then descending
// again; a click on another column always starts at descending. Column 0, the three special fields
// and columns without a server sort code are left alone.
void TPriceListFrame::mHeaderSort(int col) {
    if (col < 1 || col >= Grid_->ColCount() || SetIndex() < 0) return;
    if (!ListKind(mePLType).serverSort) return;
    const TFieldID field = Grid_->Column(col).field.meID;
    if (field == fidXH || field == fidDeLei || field == fidPreAlert) return;
    // A column without a server sort code would show an arrow over the natural order.
    if (Grid_->Column(col).field.mbyNetField == 0) return;
    TSortType next = stDescend;
    if (field == SortField()) {
        next = SortType() == stNoSort ? stDescend : SortType() == stDescend ? stAscend : stNoSort;
    }
    mSetList(SetIndex(), field, next, 0, -1, -1, true);
    // The jump back to row 1 is flagged as internal, so OnTopLeftChanged skips its own page
    // request for this move.
    FInternalScroll = true;
    Grid_->SetTopRow(1);
    FInternalScroll = false;
}

// The row is selected even when the column is out of range. Only a click in the fidXH column of a
// list kind with check boxes flips the security's check mark.
void TPriceListFrame::OnCellClicked(int col, int row) {
    mSelectRow(row);
    if (col < 0 || col >= Grid_->ColCount()) return;
    TCommodity* c = Grid_->Comm(row);
    if (ListKind(mePLType).checkBoxes && Grid_->Column(col).field.meID == fidXH && c != nullptr) {
        c->mbChecked = !c->mbChecked;
        Grid_->mUpdateCell(col, row);
    }
}

void TPriceListFrame::OnRowDoubleClicked(int row) {
    mSelectRow(row);
    // Opened after the click has been handled, as the view that opens replaces this one.
    QTimer::singleShot(1, this, [this] { mOpenCurrent(ctKLine); });
}

// The security is sent with its place in the list. The total counts data rows without the header
// row, and the position is zero-based, so row 1 of a 51-row grid becomes position 0 of 50.
void TPriceListFrame::mOpenCurrent(TChildType kind) {
    TCommodity* c = Commodity();
    if (c == nullptr || !Host().mHasView(kind)) return;
    TGoToArgs a = mSecurityArgs(kind, *c);
    a.total = Grid_->RowCount() - 1;
    a.position = std::max(0, Grid_->Row() - 1);
    Host().mGoTo(a);
}

// Track clicks reuse the page keys, so they get the same clamping.
void TPriceListFrame::OnVTrackClicked(int direction) {
    int key = direction < 0 ? Qt::Key_PageUp : Qt::Key_PageDown;
    mFormKeyDown(key, Qt::NoModifier);
}

// Moving forward jumps to the next hidden column, or to the last column when none is hidden.
// Moving back walks left while the columns passed still fit in the scroll width: with widths 60
// and 80 before the left column and a scroll width of 150, it goes back two columns. If even the
// first column is too wide, it still goes back one, but never into the fixed columns.
void TPriceListFrame::OnHTrackClicked(int direction) {
    const int fixed = Grid_->FixedCols();
    const int left = Grid_->LeftCol();
    if (direction > 0) {
        const int next = Grid_->mNextHiddenCol();
        Grid_->SetLeftCol(next < 0 ? Grid_->ColCount() - 1 : next);
        return;
    }
    // Back by one grid width of columns.
    int col = left;
    int used = 0;
    while (col - 1 >= fixed && used + Grid_->ColWidth(col - 1) <= Grid_->ScrollWidth()) {
        used += Grid_->ColWidth(col - 1);
        --col;
    }
    if (col == left && left > fixed) col = left - 1;
    Grid_->SetLeftCol(col);
}

// Handled keys are cleared to 0 so the caller stops processing them. Keys this ignores, and Alt+Z
// when it cannot apply, return with the key unchanged.
void TPriceListFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    const int capa = GridRowCapa();
    const int top = Grid_->TopRow();
    switch (key) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            mOpenCurrent(ctKLine);
            break;
        case Qt::Key_PageUp:
            // Page up stops at row 1: a top of 15 with 20 rows per page gives 1.
            if (top > 1) Grid_->SetTopRow(std::max(1, top - capa));
            break;
        case Qt::Key_PageDown:
            Grid_->SetTopRow(std::min(Grid_->RowCount() - capa, top + capa));
            break;
        case Qt::Key_Home:
        case Qt::Key_End: {
            // First or last row of the whole list (Ctrl or not); a page not yet received is
            // asked as the view moves there, and the selection takes its security on arrival.
            if (Grid_->RowCount() <= 1) break;
            const bool home = key == Qt::Key_Home;
            Grid_->SetTopRow(home ? 1 : Grid_->RowCount() - capa);
            mSelectRow(home ? 1 : Grid_->RowCount() - 1);
            break;
        }
        case Qt::Key_Left:
            Grid_->SetLeftCol(std::max(Grid_->FixedCols(), Grid_->LeftCol() - 1));
            break;
        case Qt::Key_Right:
            Grid_->SetLeftCol(std::min(Grid_->ColCount() - 1, Grid_->LeftCol() + 1));
            break;
        case Qt::Key_Up:
        case Qt::Key_Down: {
            // The selection walks the rows; the view follows it.
            const int row = std::clamp(Grid_->Row() + (key == Qt::Key_Up ? -1 : 1), 1,
                                       std::max(1, Grid_->RowCount() - 1));
            // A row whose security has not arrived yet has no commodity, so the move is refused
            // and the selection never lands on an empty row.
            if (Grid_->Comm(row) == nullptr) break;
            mSelectRow(row);
            if (row < top) Grid_->SetTopRow(row);
            // With a top of 10 and 20 rows per screen, moving down to row 30 sets the top to 11,
            // so the selection stays on the last visible row.
            if (row >= top + capa) Grid_->SetTopRow(row - capa + 1);
            break;
        }
        // Alt+Z adds the security to the first watchlist, the same entry that shows Alt+Z in the
        // row menu. It does nothing in the watchlist view.
        case Qt::Key_Z:
            if (!(shift & Qt::AltModifier) || Commodity() == nullptr || FrameType() == ctZXG)
                return;
            mAddToZXG(0, Commodity()->mstrFullCode());
            break;
        default:
            return;
    }
    key = 0;
}

// The position and modifiers are not used; the delta alone scrolls.
void TPriceListFrame::mMouseWheel(int delta, const QPoint& /*pos*/,
                                  Qt::KeyboardModifiers /*shift*/) {
    mScrollByWheel(delta);
}

// Deltas are summed until they reach a notch, and the remainder keeps its sign because integer
// division truncates toward zero. Three deltas of 40 make one notch and move the top up one row;
// -250 gives -2 notches, moves down two rows and keeps -10. The top is clamped between 1 and the
// last top that still fills the screen.
void TPriceListFrame::mScrollByWheel(int delta) {
    const int capa = GridRowCapa();
    const int rows = Grid_->RowCount();
    if (rows - 1 <= capa) return;  // every row shows
    // High-resolution wheels send parts of a notch; they add up to whole rows.
    FWheelRest += delta;
    const int notches = FWheelRest / kWheelStep;
    FWheelRest -= notches * kWheelStep;
    if (notches == 0) return;
    Grid_->SetTopRow(std::clamp(Grid_->TopRow() - notches, 1, rows - capa));
}
