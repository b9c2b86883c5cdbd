// TPriceListFrame: construction, layout, the columns and what each cell shows. Opening lists
// and their answers are in PriceListData.cpp, menus and tabs in PriceListMenus.cpp, keys and
// the mouse in PriceListInput.cpp.
#include "PriceListFram.h"

#include <QMenu>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>

#include "ClassTabBar.h"
#include "ColumnMenu.h"
#include "GridScrollBar.h"
#include "core/DataService.h"
#include "core/ListKinds.h"
#include "shell/ProgramFolder.h"

using namespace Qt::StringLiterals;

namespace {

// Colours: the ground, the selected row, the two highlight levels, then the sort column's tint and
// the tint it takes on the selected row.
const QColor kGround(0, 0, 0);
const QColor kSelected(40, 40, 40);
const QColor kHigh(96, 96, 96);
const QColor kHalf(64, 64, 64);
const QColor kSortTint(0, 62, 113);
const QColor kSortTintSelected(0, 40, 32);

}  // namespace

// Pictures load before mSetGridCols, which hands out mXq and the sort arrows. FMarketGen is
// recorded first so the first mDropStaleRows keeps the rows until the market is actually reloaded.
TPriceListFrame::TPriceListFrame(QWidget* parent, TViewHost& host, TPLType kind, TChildType type)
    : TZtoBaseFrame(parent, type, host), ds_(host.DataService()), mePLType(kind), FCurCt(type) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, kGround);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);
    LoadImages();

    Grid_ = new TPriceGrid(this, this);
    Grid_->setObjectName(u"Grid"_s);
    VScroll_ = new TGridScrollBar(this, Qt::Vertical);
    TabBar_ = new TClassTabBar(this, LoadPicture(u"Img/TabTri.bmp"_s),
                               LoadPicture(u"Img/TabTriSel.bmp"_s));
    // Pane kinds show no class tab strip.
    TabBar_->setVisible(!ListKind(mePLType).pane);
    mSetMenu = new TColumnMenu(this);
    connect(mSetMenu, &TColumnMenu::triggered, this, &TPriceListFrame::OnSetChosen);

    AskTimer.setInterval(kAskInterval);
    HighLightTimer.setInterval(kHighLightInterval);
    FlowAskTimer.setInterval(kFlowAskInterval);
    connect(&AskTimer, &QTimer::timeout, this, [this] {
        // The refresh keeps the rows; their day statistics follow the five-minute timer.
        const bool need = mbNeedAskFundFlow;
        mAskPage();
        mbNeedAskFundFlow = need;
    });
    connect(&HighLightTimer, &QTimer::timeout, this, &TPriceListFrame::mFadeHighlights);
    connect(&FlowAskTimer, &QTimer::timeout, this, [this] {
        // Stops itself, so it acts once after each start in mFinishFill or mAskShownFundFlow.
        FlowAskTimer.stop();
        mbNeedAskFundFlow = mNeedsFundFlow();
    });

    ConnectGrid();
    FMarketGen = ds_.MarketGeneration();
    mSetGridCols();
    if (ListKind(mePLType).userColumns) BuildHeaderMenu();
    if (mePLType == pltNormal) BuildClassTabs();
    mUpdateScrollBars();
}

TPriceListFrame::~TPriceListFrame() {
    AskTimer.stop();
    HighLightTimer.stop();
    FlowAskTimer.stop();
}

void TPriceListFrame::mFadeHighlights() {
    // Repaints only when a fade step changed some level.
    if (mLights.mFade()) Grid_->mUpdateChangedCells();
}

void TPriceListFrame::LoadImages() {
    mArrowDown = LoadPicture(u"Img/ArrowDown.bmp"_s);
    mArrowUp = LoadPicture(u"Img/ArrowUp.bmp"_s);
    mStar = LoadPicture(u"Img/Star.ico"_s);
    mDoubleArrow = LoadPicture(u"Img/DoubleArrow.ico"_s);
    mBell = LoadPicture(u"Img/Bell.ico"_s);
    mPen = LoadPicture(u"Img/Pen.ico"_s);
    mXq = LoadPicture(u"Img/Xq.ico"_s);
    // Pictures 1 to 9 go to mNumber[0] to mNumber[8]; the check boxes load only for kinds that
    // show them, and otherwise stay null.
    for (int n = 1; n <= 9; ++n) {
        mNumber[static_cast<size_t>(n - 1)] =
            LoadPicture(u"Img/"_s + QString::number(n) + u".ico"_s);
    }
    if (ListKind(mePLType).checkBoxes) {
        mCheckBox = LoadPicture(u"Img/CheckBox_16.ico"_s);
        mCheckBoxChecked = LoadPicture(u"Img/CheckBoxChecked_16.ico"_s);
    }
}

void TPriceListFrame::Layout() {
    // Laid out before it shows too: ask whether the strip would be visible with the board.
    const int strip = TabBar_->isVisibleTo(this) ? TClassTabBar::kHeight : 0;
    const int bar = TGridScrollBar::kThickness;
    // The grid leaves room for the scroll bar on the right and the tab strip below; sizes stay at
    // 0 or more in a tiny frame.
    Grid_->setGeometry(0, 0, std::max(0, width() - bar), std::max(0, height() - strip));
    VScroll_->setGeometry(width() - bar, 0, bar, std::max(0, height() - strip));
    TabBar_->setGeometry(0, height() - strip, width(), strip);
}

void TPriceListFrame::resizeEvent(QResizeEvent* event) {
    TZtoBaseFrame::resizeEvent(event);
    Layout();
    if (ListKind(mePLType).stretchColumns) mSetGridCols();
    const int capa = GridRowCapa();
    // A taller window shows rows the last request did not cover.
    if (capa > FLastCapa && FLastCapa > 0 && SetIndex() >= 0 && !mIsLocalList() &&
        mwReqID != 0xFFFF && !FSecurityAsked) {
        mAskPage();
    }
    FLastCapa = capa;
    mUpdateScrollBars();
}

void TPriceListFrame::mSetGridCols() {
    int fixed = 0;
    const std::vector<TField>* set = nullptr;
    // Special kinds take their columns from their view kind; the rest take the user's set for the
    // current field type.
    if (ListKind(mePLType).specialColumns) {
        set = &ds_.mGetSpecFields(mePLType);
        fixed = ds_.mGetSpecFixedColCnt(mePLType);
    } else {
        set = &ds_.mGetCusFields(ListFieldsType());
        fixed = ds_.mGetFixedColCnt(ListFieldsType());
    }
    std::vector<TGridColumn> cols;
    cols.reserve(set->size());
    FExistsBaseCapitalField = false;
    for (const TField& f : *set) {
        TGridColumn col;
        col.field = f;
        const QString name = QString::fromStdString(f.mstrName);
        // Extra and assist columns get no caption. The column named by the first string gets the
        // mXq icon, and any name containing the second string sets FExistsBaseCapitalField.
        if (f.meType != ftExtra && f.meType != ftAssist) col.caption = name;
        if (name == u"序号"_s) col.icon = mXq;
        if (name.contains(u"市盈率"_s)) FExistsBaseCapitalField = true;
        cols.push_back(std::move(col));
    }
    if (ListKind(mePLType).stretchColumns && !cols.empty()) {
        int total = 0;
        for (const TGridColumn& c : cols) total += c.field.miWidth;
        const int gridWidth = Grid_->width();
        // Widths are scaled to the grid's width and rounded; the last column takes the remainder,
        // so they add up exactly. Widths 100, 100 and 100 on a 400-pixel grid become 133, 133 and
        // 134. Differences under 2 pixels are left alone.
        if (total > 0 && std::abs(total - gridWidth) >= 2) {
            int used = 0;
            for (size_t i = 0; i + 1 < cols.size(); ++i) {
                const int w = static_cast<int>(
                    std::lround(static_cast<double>(cols[i].field.miWidth) * gridWidth / total));
                cols[i].field.miWidth = w;
                used += w;
            }
            cols.back().field.miWidth = std::max(0, gridWidth - used);
        }
    }
    Grid_->mSetColumns(std::move(cols), fixed);
    // Highlights are keyed by column; the columns just moved.
    mLights.mClear();
    // The sort mark is placed again because the column indices changed.
    miSortCol = SortType() == stNoSort && SortField() == fidXH ? Grid_->mColumnOf(fidXH)
                                                               : Grid_->mColumnOf(SortField());
    Grid_->SetSortMark(miSortCol, SortType(), &mArrowDown, &mArrowUp);
    Grid_->SetUnderline(SortType() == stNoSort ? -1 : miSortCol);
    mUpdateScrollBars();
}

void TPriceListFrame::mCellFace(int col, int row, const TCommodity& c, TCellFace* face,
                                QColor* back) const {
    const TGridColumn& column = Grid_->Column(col);
    TCellContext ctx;
    ctx.row = row;
    ctx.plType = mePLType;
    // The alert lookup is called only for the alert column and only when one is set.
    ctx.watchlistView = FrameType() == ctZXG;
    ctx.inWatchlist = column.field.meID == fidName && FWatchComms.count(&c) != 0;
    if (column.field.meID == fidPreAlert && FAlertLookup) {
        ctx.hasAlert = FAlertLookup(c.mstrFullCode());
    }
    FormatCell(column.field, c, ctx, face);
    *back = CellBackground(col, row);
}

uint64_t TPriceListFrame::mRowContext(int /*row*/, const TCommodity& c) const {
    // The name's colour marks watchlist members; the alert column shows a set alert.
    uint64_t ctx = FWatchComms.count(&c) != 0 ? 1 : 0;
    if (FAlertLookup && Grid_->mColumnOf(fidPreAlert) >= 0 && FAlertLookup(c.mstrFullCode())) {
        ctx |= 2;
    }
    return ctx;
}

QColor TPriceListFrame::CellBackground(int col, int row) const {
    // Order of precedence: highlight level, then the sort column's tint, then the selected row,
    // then the ground.
    switch (mLights.mLevel(col, row)) {
        case THighLights::hlHigh:
            return kHigh;
        case THighLights::hlHalf:
            return kHalf;
        default:
            break;
    }
    const bool selected = row == Grid_->Row();
    if (SortType() != stNoSort && col == miSortCol) return selected ? kSortTintSelected : kSortTint;
    return selected ? kSelected : kGround;
}

const QPixmap* TPriceListFrame::mIconPixmap(const TCellFace& face) const {
    const QPixmap* p = nullptr;
    switch (face.icon) {
        case ciPen:
            p = &mPen;
            break;
        case ciNumber:
            if (face.iconNumber >= 1 && face.iconNumber <= 9) {
                p = &mNumber[static_cast<size_t>(face.iconNumber - 1)];
            }
            break;
        case ciStar:
            p = &mStar;
            break;
        case ciDoubleArrow:
            p = &mDoubleArrow;
            break;
        case ciBell:
            p = &mBell;
            break;
        case ciCheckBox:
            p = &mCheckBox;
            break;
        case ciCheckBoxChecked:
            p = &mCheckBoxChecked;
            break;
        case ciNone:
            break;
    }
    // A number outside 1 to 9, and a picture that is null (for example, check boxes not loaded),
    // give no icon.
    return p != nullptr && !p->isNull() ? p : nullptr;
}

void TPriceListFrame::mSelectRow(int row) {
    Grid_->SetRow(row);
    // The current security is read back from the grid's Row() rather than taken from `row`.
    SetCommodity(Grid_->Comm(Grid_->Row()));
}

void TPriceListFrame::mRebuildWatchCodes() {
    FWatchComms.clear();
    for (const TCusPlank& list : ds_.ZXGs()) {
        for (const TZXMember& m : list.mMembers) {
            // Codes the market does not know are skipped. The pointers stay valid until a market
            // reload, when mDropStaleRows clears them.
            if (const TCommodity* c = ds_.mGetCommByCode(m.mstrCode)) FWatchComms.insert(c);
        }
    }
}

// Rows, selection, highlights, watchlist pointers and the current security all point into the old
// market, so all are dropped together.
void TPriceListFrame::mDropStaleRows() {
    if (ds_.MarketGeneration() == FMarketGen) return;
    FMarketGen = ds_.MarketGeneration();
    Grid_->mClearRows();
    Grid_->SetRow(0);
    mLights.mClear();
    FWatchComms.clear();
    SetCommodity(nullptr);
}

void TPriceListFrame::mUpdateScrollBars() {
    const int capa = GridRowCapa();
    const int rows = Grid_->RowCount();
    // Vertical: top row within 1 to rows - capacity, with one screen per page. 101 rows at
    // capacity 20 give a maximum of 81.
    VScroll_->SetState(Grid_->TopRow(), 1, std::max(1, rows - capa), capa, std::max(1, rows - 1));
    const int fixed = Grid_->FixedCols();
    const int cols = Grid_->ColCount();
    int shown = 0;
    // Counts columns from the left one until the scrolled width is filled, including a column only
    // partly shown.
    for (int c = Grid_->LeftCol(), x = 0; c < cols && x < Grid_->ScrollWidth(); ++c, ++shown) {
        x += Grid_->ColWidth(c);
    }
    int scrolledWidth = 0;
    for (int c = fixed; c < cols; ++c) scrolledWidth += Grid_->ColWidth(c);
    // When every column fits there is nothing to scroll and no thumb.
    const bool fits = scrolledWidth <= Grid_->ScrollWidth() && Grid_->LeftCol() == fixed;
    TabBar_->HScroll()->SetState(Grid_->LeftCol(), fixed, fits ? fixed : std::max(fixed, cols - 1),
                                 shown, std::max(1, cols - fixed));
}
