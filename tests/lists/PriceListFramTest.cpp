// The quote board over a data service with a recording network library: the requests it
// sends as the view opens, scrolls, sorts and stops (to the byte that matters), and what it
// does with page answers handed to it: rows, selection, flashes, day statistics, menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include "../core/DataServiceFixture.h"
#include "core/ProtoQuotes.h"
#include "core/Protocol.h"
#include "lists/ClassTabBar.h"
#include "lists/ColumnMenu.h"
#include "lists/PriceListFram.h"
#include "shell/ViewHost.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kSetAllA = 2;  // 沪深A股
constexpr int kSetSHA = 0;   // 上证A股

// Frame height for `rows` data rows: header, rows and the tab strip.
int HeightFor(int rows) {
    return TPriceGrid::kHeaderHeight + rows * TPriceGrid::kRowHeight + TClassTabBar::kHeight;
}

QAction* FindAction(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions()) {
        if (a->text() == text) return a;
        if (a->menu() != nullptr) {
            if (QAction* inner = FindAction(a->menu(), text)) return inner;
        }
    }
    return nullptr;
}

// The window around the board: records what the board asks of it.
class TFakeViewHost : public TViewHost {
  public:
    explicit TFakeViewHost(TDataService& ds) : ds_(ds) {}
    TDataService& DataService() override { return ds_; }
    void mGoTo(const TGoToArgs& args) override { goTos.push_back(args); }
    void mCmdExec(uint32_t command) override { commands.push_back(command); }
    bool mHasView(TChildType kind) const override {
        return std::find(views.begin(), views.end(), kind) != views.end();
    }
    int32_t FXQSetIndex() const override { return xqSet; }
    void SetFXQSetIndex(int32_t set) override { xqSet = set; }
    void mFocusKBWizEdit() override { ++wizardFocused; }
    void mActiveKeyHook(bool) override {}
    void mActiveMouseHook(bool) override {}

    std::vector<TGoToArgs> goTos;
    std::vector<uint32_t> commands;
    std::vector<TChildType> views = {ctPriceList};
    int32_t xqSet = -1;
    int wizardFocused = 0;

  private:
    TDataService& ds_;
};

class PriceListFramTest : public DataServiceFixture {
  protected:
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartAll();
        host_ = std::make_unique<TFakeViewHost>(*ds_);
        // Inside a window, as the main window holds it: sized while hidden, then shown.
        window_ = std::make_unique<QWidget>();
        window_->resize(900, HeightFor(10));
        frame_ = std::make_unique<TPriceListFrame>(window_.get(), *host_);
        frame_->hide();
        window_->show();
        frame_->setGeometry(0, 0, 900, HeightFor(10));
        frame_->show();
        ASSERT_EQ(frame_->GridRowCapa(), 10);
        ASSERT_EQ(frame_->Grid()->height(), frame_->height() - TClassTabBar::kHeight);
        net_.Clear();
    }
    void TearDown() override {
        frame_.reset();
        window_.reset();
        host_.reset();
        DataServiceFixture::TearDown();
    }

    // A key as the main window's hook hands it over; true when the board used it.
    bool Key(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) {
        frame_->mFormKeyDown(key, shift);
        return key == 0;
    }
    void Wheel(int delta) { frame_->mMouseWheel(delta, QPoint(), Qt::NoModifier); }

    TCommodity* Comm(const char* code) const { return ds_->mGetCommByCode(code); }
    // The last page request of the set list (33008).
    TTypeListRequest LastTypeList(TSentRequest* sent = nullptr) const {
        const std::vector<TSentRequest> asks = net_.Of(msg::kTypeList);
        EXPECT_FALSE(asks.empty());
        TTypeListRequest q;
        if (asks.empty()) return q;
        EXPECT_TRUE(
            DecodeTypeListRequest(asks.back().body.data(), asks.back().body.size(), &q).ok());
        if (sent) *sent = asks.back();
        return q;
    }
    // A page answer for the request the frame waits for: `rows` from position `pos`.
    void Answer(const std::vector<TCommodity*>& rows, uint16_t total, uint16_t pos) {
        frame_->mDispPriceList(rows, frame_->ReqID(), total, pos, static_cast<uint8_t>(rows.size()),
                               -1, -1);
    }
    // `n` rows cycling through the stocks of the small market.
    std::vector<TCommodity*> Rows(size_t n) const {
        const std::vector<TCommodity*> stocks = {Comm("SH600000"), Comm("SH600519"),
                                                 Comm("SZ000001")};
        std::vector<TCommodity*> out;
        for (size_t i = 0; i < n; ++i) out.push_back(stocks[i % stocks.size()]);
        return out;
    }
    int PriceCol() const { return frame_->Grid()->mColumnOf(fidXJ); }

    std::unique_ptr<TFakeViewHost> host_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<TPriceListFrame> frame_;
};

TEST_F(PriceListFramTest, ListRequestsAskAroundTheRowsOnScreen) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    TSentRequest sent;
    TTypeListRequest q = LastTypeList(&sent);
    EXPECT_EQ(q.setId, ds_->CommSetList()[kSetAllA].mcID);
    EXPECT_EQ(q.start, 0);
    EXPECT_EQ(q.count, 20);  // two screens
    EXPECT_EQ(q.sortField, 0);
    EXPECT_EQ(sent.head.m_wAttr, msg::kAttrPage | msg::kAttrPush);
    EXPECT_EQ(TagKind(sent.head.m_nExpandInfo), utPriceList);
    EXPECT_EQ(TagNumber(sent.head.m_nExpandInfo), frame_->ReqID());
    EXPECT_FALSE(frame_->AskTimer.isActive());

    Answer(Rows(20), 500, 0);
    EXPECT_EQ(frame_->Grid()->RowCount(), 501);
    net_.Clear();
    frame_->Grid()->SetTopRow(10);  // less than a screen away: covered already
    EXPECT_TRUE(net_.Of(msg::kTypeList).empty());
    frame_->Grid()->SetTopRow(11);  // a whole screen: three screens from one above
    q = LastTypeList();
    EXPECT_EQ(q.start, 0);
    EXPECT_EQ(q.count, 30);
    frame_->Grid()->SetTopRow(200);
    q = LastTypeList();
    EXPECT_EQ(q.start, 189);
    EXPECT_EQ(frame_->ReqTopRow(), 200);
    // Answers to the request before are dropped.
    const uint16_t current = frame_->ReqID();
    frame_->mDispPriceList({Comm("SH600519")}, static_cast<uint16_t>(current - 1), 500, 199, 1, -1,
                           -1);
    EXPECT_EQ(frame_->Grid()->Comm(200), nullptr);
    Answer({Comm("SH600519")}, 500, 199);
    EXPECT_EQ(frame_->Grid()->Comm(200), Comm("SH600519"));
}

TEST_F(PriceListFramTest, TallWindowsAskAtMost180Rows) {
    frame_->resize(900, HeightFor(100));
    ASSERT_EQ(frame_->GridRowCapa(), 100);
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    EXPECT_EQ(LastTypeList().count, 180);
    Answer(Rows(180), 3000, 0);
    frame_->Grid()->SetTopRow(1001);
    const TTypeListRequest q = LastTypeList();
    EXPECT_EQ(q.start, 900);
    EXPECT_EQ(q.count, 180);
}

TEST_F(PriceListFramTest, SortsAndBoardsReachTheRequest) {
    struct TCase {
        const char* name;
        int set;
        TFieldID field;
        TSortType sort;
        uint8_t sortField, descending;
    };
    const TCase cases[] = {
        {"descending change percent", kSetAllA, fidZhangFu, stDescend, 4, 1},
        {"ascending volume", kSetSHA, fidZongShou, stAscend, 12, 0},
        {"a field without sort sends none", kSetAllA, fidZhangFu, stNoSort, 0, 0},
    };
    for (const TCase& k : cases) {
        SCOPED_TRACE(k.name);
        frame_->mSetList(k.set, k.field, k.sort, 0, -1, -1, true);
        const TTypeListRequest q = LastTypeList();
        EXPECT_EQ(q.setId, ds_->CommSetList()[static_cast<size_t>(k.set)].mcID);
        EXPECT_EQ(q.sortField, k.sortField);
        EXPECT_EQ(q.descending, k.descending);
    }
    // A board of a plank tab is asked by its tab's parent set and its sub-index.
    const int tab = ds_->PlankTabIdxes().front();
    const auto& group = ds_->PLTabs()[static_cast<size_t>(tab)];
    ASSERT_GE(group.size(), 2u);
    frame_->mSetList(group[1], fidXH, stNoSort, 0, -1, -1, true);
    const std::vector<TSentRequest> asks = net_.Of(msg::kPlankMember);
    ASSERT_FALSE(asks.empty());
    TPlankMemberRequest p;
    ASSERT_TRUE(
        DecodePlankMemberRequest(asks.back().body.data(), asks.back().body.size(), &p).ok());
    EXPECT_EQ(p.parentId, ds_->CommSetList()[static_cast<size_t>(group[0])].mcID);
    EXPECT_EQ(p.subIndex, ds_->CommSetList()[static_cast<size_t>(group[1])].mcID & 0xFFFF);
    EXPECT_EQ(frame_->TabIndex(), tab);
    // Leaving the view ends the board's pushes.
    net_.Clear();
    frame_->mStopData();
    const std::vector<TSentRequest> cancels = net_.Of(msg::kCancelPush);
    ASSERT_EQ(cancels.size(), 1u);
    EXPECT_EQ(DecodeCancelPushRequest(cancels[0].body.data(), cancels[0].body.size()),
              std::vector<uint16_t>{msg::kPlankMember});
}

TEST_F(PriceListFramTest, WithoutPushThePageIsAskedAgainEveryFiveSeconds) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, false);
    TSentRequest sent;
    LastTypeList(&sent);
    EXPECT_EQ(sent.head.m_wAttr, msg::kAttrPage);
    ASSERT_TRUE(frame_->AskTimer.isActive());
    EXPECT_EQ(frame_->AskTimer.interval(), 5000);
    Answer(Rows(20), 100, 0);
    net_.Clear();
    frame_->AskTimer.setInterval(1);  // the next tick now
    const QDeadlineTimer until(5000);
    while (net_.Of(msg::kTypeList).empty() && !until.hasExpired()) QApplication::processEvents();
    LastTypeList(&sent);
    EXPECT_EQ(sent.head.m_wAttr, msg::kAttrPage | msg::kAttrPush);
    // Leaving stops the timer and still ends the pushes its requests started.
    net_.Clear();
    frame_->mStopData();
    EXPECT_FALSE(frame_->AskTimer.isActive());
    EXPECT_EQ(net_.Of(msg::kCancelPush).size(), 1u);
}

TEST_F(PriceListFramTest, PageHoldingASecuritySwitchesToItsSet) {
    TCommodity* moutai = Comm("SH600519");
    frame_->mSetList(kSetSHA, fidXH, stNoSort, 0, moutai->miExc(), moutai->mwID(), false);
    EXPECT_EQ(frame_->Commodity(), moutai);
    const std::vector<TSentRequest> asks = net_.Of(msg::kCommTypeList);
    ASSERT_EQ(asks.size(), 1u);
    TCommTypeListRequest q;
    ASSERT_TRUE(DecodeCommTypeListRequest(asks[0].body.data(), asks[0].body.size(), &q).ok());
    EXPECT_EQ(q.count, 10);  // one screen
    EXPECT_EQ(q.code, "600519");
    EXPECT_EQ(asks[0].head.m_wAttr, msg::kAttrPage);
    net_.Clear();

    // The server names the set and tab that hold it; the frame follows and subscribes.
    std::vector<TCommodity*> page;
    for (int i = 0; i < 10; ++i) page.push_back(Comm(i % 2 ? "SZ000001" : "SH600000"));
    page[3] = moutai;
    frame_->mDispPriceList(page, frame_->ReqID(), 300, 20, 10, kSetAllA, 0);
    EXPECT_EQ(frame_->SetIndex(), kSetAllA);
    EXPECT_EQ(frame_->TabIndex(), 0);
    EXPECT_EQ(frame_->TabBar()->Selected(), 0);
    EXPECT_EQ(frame_->TabBar()->Tab(0).caption, u"沪深A股"_s);
    EXPECT_EQ(frame_->Grid()->TopRow(), 21);
    EXPECT_EQ(frame_->Grid()->Row(), 24);
    EXPECT_EQ(frame_->Commodity(), moutai);
    TSentRequest sent;
    const TTypeListRequest p = LastTypeList(&sent);
    EXPECT_EQ(p.start, 10);
    EXPECT_EQ(p.count, 30);
    EXPECT_EQ(sent.head.m_wAttr, msg::kAttrPage | msg::kAttrPush);
    EXPECT_EQ(TagNumber(sent.head.m_nExpandInfo), frame_->ReqID());
}

TEST_F(PriceListFramTest, AwaitedSecurityPageIsNotReplacedByPaging) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    Answer(Rows(30), 300, 100);  // the rows of a page far down the set
    TCommodity* moutai = Comm("SH600519");
    frame_->mSetList(kSetSHA, fidXH, stNoSort, 0, moutai->miExc(), moutai->mwID(), false);
    const uint16_t asked = frame_->ReqID();
    net_.Clear();
    // A taller window while the answer is on its way asks nothing that would replace it.
    frame_->resize(frame_->width(), HeightFor(14));
    EXPECT_TRUE(net_.Of(msg::kTypeList).empty());
    EXPECT_EQ(frame_->ReqID(), asked);
    frame_->mDispPriceList({moutai}, asked, 40, 0, 1, kSetSHA, ds_->mGetTabBySet(kSetSHA));
    EXPECT_EQ(frame_->Commodity(), moutai);
    EXPECT_EQ(frame_->SetIndex(), kSetSHA);
}

TEST_F(PriceListFramTest, SecurityPageInASetWithoutClassTabGoesLive) {
    int32_t untabbed = -1;
    for (size_t i = 0; i < ds_->CommSetList().size() && untabbed < 0; ++i) {
        if (ds_->mGetTabBySet(static_cast<int32_t>(i)) < 0) untabbed = static_cast<int32_t>(i);
    }
    ASSERT_GE(untabbed, 0);
    TCommodity* moutai = Comm("SH600519");
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, moutai->miExc(), moutai->mwID(), false);
    net_.Clear();
    frame_->mDispPriceList({moutai}, frame_->ReqID(), 40, 30, 1, untabbed, -1);
    EXPECT_EQ(frame_->SetIndex(), untabbed);
    EXPECT_EQ(frame_->TabBar()->Selected(), -1);  // no class tab stays marked
    EXPECT_EQ(frame_->Grid()->TopRow(), 31);
    TSentRequest sent;
    LastTypeList(&sent);
    EXPECT_EQ(sent.head.m_wAttr, msg::kAttrPage | msg::kAttrPush);
}

TEST_F(PriceListFramTest, EmptySetLeavesOnlyTheHeader) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    Answer(Rows(3), 3, 0);
    ASSERT_NE(frame_->Commodity(), nullptr);
    frame_->mSetList(kSetSHA, fidXH, stNoSort, 0, -1, -1, true);
    Answer({}, 0, 0);
    EXPECT_EQ(frame_->Grid()->RowCount(), 1);
    EXPECT_EQ(frame_->Grid()->Row(), 0);
    EXPECT_EQ(frame_->Commodity(), nullptr);
}

TEST_F(PriceListFramTest, ChangedPricesFlashAndFade) {
    TCommodity* pf = Comm("SH600000");
    TCommodity* moutai = Comm("SH600519");
    pf->SetmsNew(10.0f);
    moutai->SetmsNew(1700.0f);
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    Answer({pf, moutai}, 2, 0);
    const int col = PriceCol();
    ASSERT_GE(col, 0);
    EXPECT_EQ(frame_->LightLevel(col, 1), THighLights::hlNone);  // first fill: nothing changed

    pf->SetmsNew(10.004f);  // below the shown precision
    moutai->SetmsNew(1701.0f);
    Answer({pf, moutai}, 2, 0);  // a push of the same page
    EXPECT_EQ(frame_->LightLevel(col, 1), THighLights::hlNone);
    EXPECT_EQ(frame_->LightLevel(col, 2), THighLights::hlHigh);
    EXPECT_EQ(frame_->CellBackground(col, 2), QColor(96, 96, 96));
    EXPECT_TRUE(frame_->HighLightTimer.isActive());
    frame_->mFadeHighlights();
    EXPECT_EQ(frame_->CellBackground(col, 2), QColor(64, 64, 64));
    frame_->mFadeHighlights();
    EXPECT_EQ(frame_->LightLevel(col, 2), THighLights::hlNone);

    // A row whose security was replaced does not flash, whatever its price.
    Answer({moutai, pf}, 2, 0);
    EXPECT_EQ(frame_->LightLevel(col, 1), THighLights::hlNone);
    EXPECT_EQ(frame_->LightLevel(col, 2), THighLights::hlNone);
}

// A push repaints the cells whose face changed and nothing else, and the page it leaves on
// screen is the one a full paint draws.
TEST_F(PriceListFramTest, APushRepaintsOnlyTheCellsThatChanged) {
    TCommodity* pf = Comm("SH600000");
    TCommodity* moutai = Comm("SH600519");
    TCommodity* payh = Comm("SZ000001");
    pf->SetmsNew(10.0f);
    moutai->SetmsNew(1700.0f);
    payh->SetmsNew(12.0f);
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    Answer({pf, moutai, payh}, 3, 0);
    TPriceGrid* grid = frame_->Grid();
    QImage screen(grid->size(), QImage::Format_ARGB32_Premultiplied);
    const auto paint = [grid](QImage* image, const QRegion& region) {
        QPainter p(image);
        p.setClipRegion(region);
        for (const QRect& r : region) grid->mPaint(p, r);
    };
    paint(&screen, grid->rect());

    Answer({pf, moutai, payh}, 3, 0);  // the same quotes again
    EXPECT_TRUE(grid->mUpdateChangedCells().isEmpty());

    moutai->SetmsNew(1701.5f);
    Answer({pf, moutai, payh}, 3, 0);
    const QRegion dirty = grid->mUpdateChangedCells();
    ASSERT_FALSE(dirty.isEmpty());
    // Row 2 only: its price, the figures that follow the price and the lit cell.
    const QRect row2 = grid->mCellRect(0, 2);
    EXPECT_EQ(dirty.boundingRect().top(), row2.top());
    EXPECT_EQ(dirty.boundingRect().bottom(), row2.bottom());
    EXPECT_TRUE(dirty.contains(grid->mCellRect(PriceCol(), 2)));
    paint(&screen, dirty);
    QImage full(grid->size(), QImage::Format_ARGB32_Premultiplied);
    paint(&full, grid->rect());
    EXPECT_EQ(screen, full);
    EXPECT_TRUE(grid->mUpdateChangedCells().isEmpty());

    // What a row shows beside its quote (here the name) repaints its cells too.
    const int nameCol = grid->mColumnOf(fidName);
    ASSERT_GE(nameCol, 0);
    payh->SetmstrName("平安");
    const QRegion renamed = grid->mUpdateChangedCells();
    EXPECT_TRUE(renamed.contains(grid->mCellRect(nameCol, 3)));
    EXPECT_FALSE(renamed.intersects(grid->mCellRect(nameCol, 1)));
    paint(&screen, renamed);
    paint(&full, grid->rect());
    EXPECT_EQ(screen, full);

    // The highlight's fading steps repaint the lit cell.
    frame_->mFadeHighlights();
    EXPECT_TRUE(grid->mUpdateChangedCells().contains(grid->mCellRect(PriceCol(), 2)));
}

TEST_F(PriceListFramTest, SelectionAndSortTint) {
    frame_->mSetList(kSetAllA, fidZhangFu, stDescend, 0, -1, -1, true);
    Answer(Rows(5), 5, 0);
    const int sortCol = frame_->SortCol();
    ASSERT_EQ(sortCol, frame_->Grid()->mColumnOf(fidZhangFu));
    EXPECT_EQ(frame_->Grid()->Row(), 1);
    EXPECT_EQ(frame_->Commodity(), frame_->Grid()->Comm(1));
    EXPECT_EQ(frame_->CellBackground(sortCol, 2), QColor(0, 62, 113));
    EXPECT_EQ(frame_->CellBackground(sortCol, 1), QColor(0, 40, 32));
    EXPECT_EQ(frame_->CellBackground(sortCol + 1, 1), QColor(40, 40, 40));
    EXPECT_EQ(frame_->CellBackground(sortCol + 1, 2), QColor(0, 0, 0));
    // The selection follows the current security into the next page.
    Key(Qt::Key_Down);
    TCommodity* current = frame_->Commodity();
    EXPECT_EQ(current, frame_->Grid()->Comm(2));
    std::vector<TCommodity*> reordered = {Comm("SZ000001"), Comm("SH600000"), Comm("SH600519")};
    Answer(reordered, 3, 0);
    EXPECT_EQ(frame_->Grid()->Comm(frame_->Grid()->Row()), current);
}

TEST_F(PriceListFramTest, HeaderClicksCycleTheSort) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    Answer(Rows(20), 100, 0);
    const int col = frame_->Grid()->mColumnOf(fidZhangFu);
    const TSortType expected[] = {stDescend, stAscend, stNoSort, stDescend};
    for (TSortType sort : expected) {
        net_.Clear();
        emit frame_->Grid()->headerClicked(col);
        EXPECT_EQ(frame_->SortType(), sort);
        EXPECT_EQ(frame_->SortField(), fidZhangFu);
        const TTypeListRequest q = LastTypeList();
        EXPECT_EQ(q.start, 0);
        EXPECT_EQ(q.sortField, sort == stNoSort ? 0 : 4);
        EXPECT_EQ(q.descending, sort == stDescend ? 1 : 0);
        EXPECT_EQ(frame_->Grid()->Underline(), col);  // the clicked caption stays underlined
    }
    // Another column starts descending; the row number, the icon columns and columns the
    // server has no sort code for (the name) never sort.
    emit frame_->Grid()->headerClicked(frame_->Grid()->mColumnOf(fidZongShou));
    EXPECT_EQ(frame_->SortField(), fidZongShou);
    EXPECT_EQ(frame_->SortType(), stDescend);
    for (TFieldID unsorted : {fidXH, fidDeLei, fidPreAlert, fidName}) {
        ASSERT_GE(frame_->Grid()->mColumnOf(unsorted), 0) << int{unsorted};
        net_.Clear();
        emit frame_->Grid()->headerClicked(frame_->Grid()->mColumnOf(unsorted));
        EXPECT_TRUE(net_.Of(msg::kTypeList).empty()) << int{unsorted};
        EXPECT_EQ(frame_->SortField(), fidZongShou);
    }
}

TEST_F(PriceListFramTest, DayStatisticsOncePerPageThenEveryFiveMinutes) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    EXPECT_TRUE(frame_->NeedAskFundFlow());
    // Stocks of SH and SZ have the column's value; an exchange index has none to ask.
    Answer({Comm("SH600000"), Comm("SZ000001"), Comm("SH000001")}, 3, 0);
    const std::vector<TSentRequest> asks = net_.Of(msg::kCommDayStat);
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(TagKind(asks[0].head.m_nExpandInfo), utPriceList);
    EXPECT_FALSE(frame_->NeedAskFundFlow());
    EXPECT_TRUE(frame_->FlowAskTimer.isActive());
    EXPECT_EQ(frame_->FlowAskTimer.interval(), 300000);
    net_.Clear();
    Answer({Comm("SH600000"), Comm("SZ000001"), Comm("SH000001")}, 3, 0);  // a push
    EXPECT_TRUE(net_.Of(msg::kCommDayStat).empty());
    // A push that brings a security without statistics into the rows asks for it alone.
    Answer({Comm("SH600000"), Comm("SH600519"), Comm("SH000001")}, 3, 0);
    const std::vector<TSentRequest> late = net_.Of(msg::kCommDayStat);
    ASSERT_EQ(late.size(), 1u);

    // Without the column nothing is asked; put back through the header menu, it asks for
    // the rows on screen at once.
    const int fixed = frame_->Grid()->FixedCols();
    frame_->mPopupHeaderMenu(frame_->Grid()->mColumnOf(fidZLJLR), QPoint());
    frame_->HeaderMenu()->close();
    FindAction(frame_->HeaderMenu(), u"删除表项"_s)->trigger();
    ASSERT_LT(frame_->Grid()->mColumnOf(fidZLJLR), 0);
    net_.Clear();
    frame_->mPopupHeaderMenu(fixed + 1, QPoint());
    frame_->HeaderMenu()->close();
    FindAction(frame_->HeaderMenu(), u"主力净流入"_s)->trigger();
    ASSERT_GE(frame_->Grid()->mColumnOf(fidZLJLR), 0);
    EXPECT_EQ(net_.Of(msg::kCommDayStat).size(), 2u);
}

TEST_F(PriceListFramTest, ClassTabsAndTheirSetMenus) {
    const auto& tabs = ds_->PLTabs();
    ASSERT_EQ(frame_->TabBar()->TabCount(), static_cast<int>(tabs.size()));
    EXPECT_EQ(frame_->TabBar()->Tab(0).caption, u"沪深A股"_s);
    EXPECT_TRUE(frame_->TabBar()->Tab(0).hasMenu);
    emit frame_->TabBar()->tabClicked(2);
    EXPECT_EQ(host_->xqSet, tabs[2][0]);
    EXPECT_EQ(frame_->SetIndex(), tabs[2][0]);
    EXPECT_EQ(frame_->TabIndex(), 2);
    EXPECT_EQ(frame_->ListFieldsType(), lftIndex);  // 沪深指数 shows the index columns
    EXPECT_EQ(LastTypeList().setId, ds_->CommSetList()[static_cast<size_t>(tabs[2][0])].mcID);

    // The group's menu lists its sets, the current one ticked; choosing one re-captions the tab.
    frame_->mPopupSetMenu(2, QPoint(0, 400));
    const auto& items = frame_->SetMenu()->Items();
    ASSERT_EQ(items.size(), tabs[2].size());
    EXPECT_TRUE(items[0].checked);
    emit frame_->SetMenu()->triggered(items[1].id);
    EXPECT_EQ(frame_->SetIndex(), tabs[2][1]);
    EXPECT_EQ(frame_->TabBar()->Tab(2).caption, items[1].text);
    EXPECT_EQ(frame_->TabBar()->Tab(2).miSetIndex, tabs[2][1]);
    frame_->SetMenu()->close();
}

TEST_F(PriceListFramTest, RowMenuAddsToAndRemovesFromWatchlists) {
    ASSERT_FALSE(ds_->ZXGs().empty());
    const std::vector<uint32_t>& commands = host_->commands;
    frame_->mSetList(kSetSHA, fidXH, stNoSort, 0, -1, -1, true);
    Answer({Comm("SH600000"), Comm("SH600519")}, 2, 0);

    QMenu* menu = frame_->mBuildRowMenu(2);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(frame_->Commodity(), Comm("SH600519"));  // right-clicked rows are selected
    EXPECT_EQ(FindAction(menu, u"打开"_s), nullptr);   // its view is not there yet
    QAction* shA = FindAction(menu, u"上证A股"_s);
    ASSERT_NE(shA, nullptr);
    EXPECT_TRUE(shA->isChecked());
    EXPECT_FALSE(FindAction(menu, u"深证A股"_s)->isChecked());
    FindAction(menu, u"深证A股"_s)->trigger();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ((commands[0] >> 24) & 0xF, 1u);
    EXPECT_EQ((commands[0] >> 12) & 0xFFF, 1u);
    EXPECT_FALSE(FindAction(menu, u"删除自选"_s)->isEnabled());

    const QString listName = QString::fromStdString(ds_->ZXGs()[0].mstrName);
    FindAction(menu, listName)->trigger();
    const auto& members = ds_->ZXGs()[0].mMembers;
    ASSERT_FALSE(members.empty());
    EXPECT_EQ(members.back().mstrCode, "SH600519");
    EXPECT_EQ(members.back().mi64Hold, 0);

    menu = frame_->mBuildRowMenu(2);
    EXPECT_TRUE(FindAction(menu, listName)->isChecked());
    QAction* del = FindAction(menu, u"删除自选"_s);
    ASSERT_TRUE(del->isEnabled());
    del->trigger();
    for (const TZXMember& m : ds_->ZXGs()[0].mMembers) EXPECT_NE(m.mstrCode, "SH600519");
    // Alt+Z adds the current security to the first list.
    EXPECT_TRUE(Key(Qt::Key_Z, Qt::AltModifier));
    EXPECT_EQ(ds_->ZXGs()[0].mMembers.back().mstrCode, "SH600519");
}

TEST_F(PriceListFramTest, HeaderMenuEditsTheCustomColumns) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    const int before = frame_->Grid()->ColCount();
    const int fixed = frame_->Grid()->FixedCols();
    ASSERT_NE(frame_->HeaderMenu(), nullptr);
    // Fixed columns have no header menu.
    frame_->mPopupHeaderMenu(fixed - 1, QPoint());
    EXPECT_EQ(frame_->RightClickCol(), -1);

    frame_->mPopupHeaderMenu(fixed + 1, QPoint());
    EXPECT_EQ(frame_->RightClickCol(), fixed + 1);
    frame_->HeaderMenu()->close();
    FindAction(frame_->HeaderMenu(), u"删除表项"_s)->trigger();
    EXPECT_EQ(frame_->Grid()->ColCount(), before - 1);
    FindAction(frame_->HeaderMenu(), u"插入表项"_s)->trigger();
    ASSERT_EQ(frame_->Grid()->ColCount(), before);
    // An inserted column first shows the field whose id is the fixed-column count.
    EXPECT_EQ(frame_->Grid()->Column(fixed + 1).field.meID, static_cast<TFieldID>(fixed));
    FindAction(frame_->HeaderMenu(), u"总股本(万)"_s)->trigger();
    EXPECT_EQ(frame_->Grid()->Column(fixed + 1).field.meID, fidZGB);
    EXPECT_EQ(ds_->mGetCusFields(lftStock)[static_cast<size_t>(fixed + 1)].meID, fidZGB);
    // Fields of the board columns are offered nowhere.
    EXPECT_EQ(FindAction(frame_->HeaderMenu(), u"领涨股"_s), nullptr);
    FindAction(frame_->HeaderMenu(), u"恢复默认"_s)->trigger();
    EXPECT_EQ(frame_->Grid()->Column(fixed + 1).field.meID,
              ds_->mGetDefFields(lftStock)[static_cast<size_t>(fixed + 1)].meID);
}

TEST_F(PriceListFramTest, KeysAndWheelMoveTheView) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    Answer(Rows(20), 35, 0);
    TPriceGrid* g = frame_->Grid();
    EXPECT_TRUE(Key(Qt::Key_PageUp));
    EXPECT_EQ(g->TopRow(), 1);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(g->TopRow(), 11);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(g->TopRow(), 26);  // the last screen: rows - visible
    Wheel(-120);
    EXPECT_EQ(g->TopRow(), 26);
    Wheel(240);
    EXPECT_EQ(g->TopRow(), 24);
    Wheel(60);  // half a notch waits for the other half
    EXPECT_EQ(g->TopRow(), 24);
    Wheel(60);
    EXPECT_EQ(g->TopRow(), 23);

    const int fixed = g->FixedCols();
    EXPECT_EQ(g->LeftCol(), fixed);
    Key(Qt::Key_Left);
    EXPECT_EQ(g->LeftCol(), fixed);  // never into the fixed columns
    for (int i = 0; i < 100; ++i) Key(Qt::Key_Right);
    EXPECT_EQ(g->LeftCol(), g->ColCount() - 1);

    // A list that fits leaves the wheel alone.
    Answer(Rows(5), 5, 0);
    Wheel(-120);
    EXPECT_EQ(g->TopRow(), 1);
}

TEST_F(PriceListFramTest, ViewsThatExistOpenWithTheListContext) {
    frame_->mSetList(kSetAllA, fidZhangFu, stDescend, 0, -1, -1, true);
    Answer(Rows(3), 40, 0);
    QMenu* menu = frame_->mBuildRowMenu(2);
    EXPECT_EQ(FindAction(menu, u"打开"_s), nullptr);  // no K-line view in this build
    EXPECT_EQ(FindAction(menu, u"F10"_s), nullptr);
    EXPECT_TRUE(Key(Qt::Key_Return));
    EXPECT_TRUE(host_->goTos.empty());

    host_->views = {ctPriceList, ctKLine, ctF10};
    menu = frame_->mBuildRowMenu(2);
    FindAction(menu, u"打开"_s)->trigger();
    FindAction(menu, u"F10"_s)->trigger();
    Key(Qt::Key_Return);
    ASSERT_EQ(host_->goTos.size(), 3u);
    EXPECT_EQ(host_->goTos[1].kind, ctF10);
    for (const TGoToArgs& a : host_->goTos) {
        EXPECT_EQ(a.exchange, Comm("SH600519")->miExc());
        EXPECT_EQ(a.security, Comm("SH600519")->mwID());
        EXPECT_EQ(a.setIndex, kSetAllA);
        EXPECT_EQ(a.sortField, fidZhangFu);
        EXPECT_EQ(a.sortType, stDescend);
        EXPECT_EQ(a.total, 40);
        EXPECT_EQ(a.position, 1);
    }
    EXPECT_EQ(host_->goTos[2].kind, ctKLine);
}

TEST_F(PriceListFramTest, NavigationOpensTheListAtItsPosition) {
    TGoToArgs a;
    a.kind = ctPriceList;
    a.setIndex = kSetAllA;
    a.sortField = fidZhangFu;
    a.sortType = stAscend;
    a.position = 50;
    frame_->mOpen(a);
    TTypeListRequest q = LastTypeList();
    EXPECT_EQ(q.start, 50);
    EXPECT_EQ(q.sortField, 4);
    EXPECT_EQ(q.descending, 0);
    Answer(Rows(20), 300, 50);
    EXPECT_EQ(frame_->Grid()->TopRow(), 51);
    EXPECT_EQ(frame_->mListPos(), 50);  // what the history records
    EXPECT_EQ(frame_->Grid()->Row(), 51);

    // A security without a set: the server is asked for the set that holds it.
    net_.Clear();
    a = TGoToArgs{};
    a.kind = ctPriceList;
    a.commodity = Comm("SZ000001");
    a.exchange = a.commodity->miExc();
    a.security = a.commodity->mwID();
    frame_->mOpen(a);
    const std::vector<TSentRequest> asks = net_.Of(msg::kCommTypeList);
    ASSERT_EQ(asks.size(), 1u);
    TCommTypeListRequest c;
    ASSERT_TRUE(DecodeCommTypeListRequest(asks[0].body.data(), asks[0].body.size(), &c).ok());
    EXPECT_EQ(c.setId, -1);
    EXPECT_EQ(c.code, "000001");
    EXPECT_EQ(frame_->Commodity(), a.commodity);
}

TEST_F(PriceListFramTest, MarketReloadEmptiesTheRows) {
    frame_->mSetList(kSetAllA, fidXH, stNoSort, 0, -1, -1, true);
    Answer(Rows(5), 5, 0);
    ASSERT_NE(frame_->Commodity(), nullptr);
    // A new start-up chain frees every security the rows point at.
    ds_->SetmiStatus(ds_->miStatus() | dsbit::kReload);
    ds_->mInitial();
    ASSERT_EQ(ds_->mGetCommByCode("SH600000"), nullptr);
    frame_->Grid()->grab();  // paints; the sanitizer build sees any freed security read
    EXPECT_EQ(frame_->Grid()->Comm(1), nullptr);
    EXPECT_EQ(frame_->Commodity(), nullptr);
    // When the new market is in place the board asks its rows again, pushed.
    net_.Clear();
    frame_->mMarketInitalHandledNotify({});
    TSentRequest sent;
    EXPECT_EQ(LastTypeList(&sent).setId, ds_->CommSetList()[static_cast<size_t>(kSetAllA)].mcID);
    EXPECT_EQ(sent.head.m_wAttr, msg::kAttrPage | msg::kAttrPush);
}

}  // namespace
