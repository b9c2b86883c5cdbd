// Security pages of a guest terminal against a real zentaro-server on a replayed day: the
// panel of 600000 shows its quote, an index shows the index layout and the index list, Page
// Down walks the list a security came from (the server's sorted order, across the edge of
// the 75-row window), a watchlist context wraps without asking, and the tick page follows
// the pushes with one tick per trade that added volume.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "../shell/ModalCatcher.h"
#include "../shell/ShellTestEnv.h"
#include "charts/FunTrendsFram.h"
#include "charts/HistoryZSFrm.h"
#include "charts/InterStatisticsFrm.h"
#include "charts/QTrendGphGroups.h"
#include "charts/TrendGraphics.h"
#include "charts/ZtoCMGraphics.h"
#include "charts/ZtoDynGraphics.h"
#include "core/DataService.h"
#include "core/ProtoSeries.h"
#include "core/XmlDocument.h"
#include "lists/CJMXFram.h"
#include "lists/ClassTabBar.h"
#include "lists/PriceListFram.h"
#include "lists/StockInfoFram.h"
#include "shell/ImageButton.h"

namespace {

using namespace Qt::StringLiterals;

class SecPagesServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new TTestServer;
        // The replayed morning runs 30 times faster, so that trades (a minute's at a time)
        // come every two seconds.
        server_->SetClock(u"replay:2026-12-10T10:00@30"_s);
        if (server_->Available()) server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (!server_->Available()) GTEST_SKIP() << "zentaro-server is not built";
        ASSERT_NE(server_->Port(), 0) << "zentaro-server did not start";
        term_ = std::make_unique<TTerminal>(server_->Port());
        ASSERT_TRUE(term_->status().ok()) << term_->status().ToString();
        term_->ShowLogin();
        emit term_->Login()->imgGuest()->clicked();
        ASSERT_TRUE(
            TModalCatcher::WaitFor([&] { return !term_->Main()->Startup().mbIniting(); }, 60000))
            << "the guest start-up did not finish";
        page_ = std::make_unique<TCJMXFrame>(nullptr, term_->Main()->Nav());
        page_->resize(1000, 700);
        page_->show();
        term_->Main()->Nav().mSetCurrChild(page_.get());
    }
    void TearDown() override {
        if (term_ && term_->Main()) term_->Main()->Nav().mSetCurrChild(nullptr);
        page_.reset();
        board_.reset();
        term_.reset();
    }

    TCommodity* Comm(const char* code) const { return term_->DS().mGetCommByCode(code); }
    void Open(TCommodity* c) { page_->mSetComm(c, -1, -1, stNoSort, fidXH, 0, 0); }
    // Opens `c`, waits for its ticks, then asks its last 200 daily bars and waits for them;
    // false when either did not come.
    bool OpenWithDailyBars(TCommodity* c) {
        Open(c);
        if (!TModalCatcher::WaitFor([&] { return c->mbCJMXReqFinished; })) return false;
        term_->DS().Series().mAskKLineInfo(c->mstrFullCode(), kKLineDay, 0, krtCmdtChange, -200,
                                           kNoStart);
        return TModalCatcher::WaitFor([&] { return c->KLineFirstReqFinished[kKLineDay]; });
    }
    TStockInfoFrame* Panel() const { return page_->StockInfoFrame(); }
    void PageDown() {
        int key = Qt::Key_PageDown;
        page_->mFormKeyDown(key, Qt::NoModifier);
        EXPECT_EQ(key, 0);
    }

    static TTestServer* server_;
    std::unique_ptr<TTerminal> term_;
    std::unique_ptr<TCJMXFrame> page_;
    std::unique_ptr<TPriceListFrame> board_;
};
TTestServer* SecPagesServerTest::server_ = nullptr;

TEST_F(SecPagesServerTest, PanelOf600000ShowsItsQuote) {
    TCommodity* c = Comm("SH600000");
    ASSERT_NE(c, nullptr);
    Open(c);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return c->mbQuoteSeen && c->mbCJMXReqFinished; }))
        << "no quote or ticks for SH600000";
    EXPECT_EQ(Panel()->Commodity(), c);
    EXPECT_EQ(Panel()->NameText(), QString::fromStdString(c->mstrName()));
    EXPECT_EQ(Panel()->CodeText(), u" 600000"_s);
    ASSERT_GT(c->msNew(), 0) << "SH600000 trades on the replayed day";

    // Every figure of the grid is the quote's, in its format.
    const auto fixed = [](double v, int prec) { return QString::asprintf("%.*f", prec, v); };
    const int prec = c->mbyPrec();
    const struct {
        QString label, text;
    } cases[] = {
        {u"现价"_s, fixed(c->msNew(), prec)},
        {u"今开"_s, fixed(c->msOpen(), prec)},
        {u"最高"_s, fixed(c->msHigh(), prec)},
        {u"最低"_s, fixed(c->msLow(), prec)},
        {u"涨跌"_s, fixed(c->msNew() - c->msLastClose(), prec)},
        {u"涨幅"_s, fixed((c->msNew() - c->msLastClose()) * 100 / c->msLastClose(), 2) + u'%'},
        {u"振幅"_s, fixed((c->msHigh() - c->msLow()) * 100 / c->StoredLastClose(), 2) + u'%'},
        {u"总手"_s, BigNumberText(c->mi64Volume())},
        {u"内盘"_s, BigNumberText(c->mi64InnerVol())},
        {u"外盘"_s, BigNumberText(c->mi64Volume() - c->mi64InnerVol())},
        {u"总额"_s, BigNumberText(c->mi64Amount())},
        {u"涨停"_s, fixed(c->msAdvStop(), prec)},
        {u"跌停"_s, fixed(c->msDecStop(), prec)},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(DynCellOf(*c, k.label).text, k.text) << k.label.toStdString();
    }
    EXPECT_EQ(Panel()->PriceLine()[0].text, fixed(c->msNew(), prec));

    // The book over the exchange's depth, best ask above best bid.
    const TMMPBook book = MMPBookOf(*c);
    const int levels = c->ExcInfo()->mbyDynaBSNum;
    ASSERT_EQ(book.rows.size(), static_cast<size_t>(2 * levels));
    EXPECT_EQ(book.rows[static_cast<size_t>(levels)].price, fixed(c->mGetBuyPrice(0), prec));
    EXPECT_GT(c->mGetSellPrice(0), c->mGetBuyPrice(0));
    EXPECT_EQ(Panel()->BookHeight() > 0 && Panel()->DynaHeight() > 0, true);
    // The tick rows are painted under the grid.
    EXPECT_FALSE(Panel()->TickRect().isEmpty());
    EXPECT_GT(c->miCJMXNum(), 0);
}

TEST_F(SecPagesServerTest, TicksFollowThePushesWithoutPhantomOrLostTrades) {
    TCommodity* c = Comm("SH600000");
    ASSERT_NE(c, nullptr);
    Open(c);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return c->mbCJMXReqFinished; }));
    const auto tickVolume = [&] {
        int64_t sum = 0;
        for (const TCJMXInfo& t : c->CJMXAry) sum += t.mcVolume;
        return sum;
    };
    const int answered = c->miCJMXNum();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return c->miCJMXNum() >= answered + 3; }, 60000))
        << "no trades pushed";
    // Every trade of the day is counted once: the ticks add up to the day's volume.
    EXPECT_EQ(tickVolume(), c->mi64Volume());
    for (int i = answered; i < c->miCJMXNum(); ++i) {
        const TCJMXInfo& t = c->CJMXAry[static_cast<size_t>(i)];
        EXPECT_GT(t.mcVolume, 0u) << "tick " << i;
        EXPECT_GE(t.m_time, c->CJMXAry[static_cast<size_t>(i - 1)].m_time) << "tick " << i;
        EXPECT_GT(t.msPrice, 0);
    }
    // The page shows the last group and the newest tick in it.
    EXPECT_TRUE(page_->LastShowed());
    EXPECT_EQ(page_->ShowedItemIndex() + page_->ShowedItemCount(), c->miCJMXNum());
}

TEST_F(SecPagesServerTest, AnIndexShowsTheIndexLayoutAndList) {
    TCommodity* c = Comm("SH000001");
    ASSERT_NE(c, nullptr);
    Open(c);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Panel()->IndexCodes().size() == 13; }))
        << "the index list did not arrive";
    EXPECT_TRUE(Panel()->IndexTimerActive());
    EXPECT_EQ(Panel()->BookHeight(), 0);
    EXPECT_EQ(Panel()->DynaHeight(), 0);
    EXPECT_TRUE(Panel()->TickRect().isEmpty());
    Panel()->SetTabType(TStockInfoFrame::tabZS);
    ASSERT_EQ(Panel()->ListView()->rowCount(), 13);
    EXPECT_EQ(Panel()->ListView()->item(0, 0)->text(), QString::fromStdString(c->mstrName()));

    // A stock stops the index timer.
    Open(Comm("SH600000"));
    EXPECT_FALSE(Panel()->IndexTimerActive());

    // Another index asks its contribution list at once.
    Open(Comm("SZ399006"));
    Panel()->SetTabType(TStockInfoFrame::tabGX);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return !Panel()->OfferCodes().empty(); }))
        << "no contribution list";
    EXPECT_EQ(Panel()->ListView()->rowCount(), static_cast<int>(Panel()->OfferCodes().size()));
}

TEST_F(SecPagesServerTest, PageDownWalksTheSortedBoardAcrossItsWindow) {
    board_ = std::make_unique<TPriceListFrame>(nullptr, term_->Main()->Nav());
    board_->resize(1000, 2000);
    term_->Main()->Nav().mSetCurrChild(board_.get());
    board_->show();
    emit board_->TabBar()->tabClicked(0);
    TPriceGrid* grid = board_->Grid();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return grid->Comm(1) != nullptr; }));
    // Sorted by the server on a field that does not move during the test.
    board_->mSetList(board_->SetIndex(), fidZuoShou, stDescend, 0, -1, -1, true);
    ASSERT_EQ(board_->SortType(), stDescend);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return grid->Comm(1) != nullptr; }));
    const int total = grid->RowCount() - 1;
    ASSERT_GE(total, 25) << "the test market is too small";
    const int last = std::min(total, 100);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] {
        for (int r = 1; r <= last; ++r)
            if (grid->Comm(r) == nullptr) return false;
        return true;
    })) << "the board did not fill its first rows";
    std::vector<std::string> codes;
    for (int r = 1; r <= last; ++r) codes.push_back(grid->Comm(r)->mstrFullCode());
    const int32_t set = board_->SetIndex();
    board_->hide();
    term_->Main()->Nav().mSetCurrChild(page_.get());

    // The 20th row opened, as the board's Enter does.
    TGoToArgs a;
    a.kind = ctCJMX;
    a.commodity = grid->Comm(20);
    a.setIndex = set;
    a.sortField = fidZuoShou;
    a.sortType = stDescend;
    a.total = total;
    a.position = 19;
    page_->mOpen(a);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return page_->ListIndex() >= 0; }))
        << "no page of the list arrived";
    EXPECT_EQ(page_->ListPos(), 19);
    PageDown();
    EXPECT_EQ(page_->Commodity()->mstrFullCode(), codes[20]);
    EXPECT_EQ(page_->ListPos(), 20);

    // On through the window's edge: every step shows the next row of the sorted list.
    const int steps = last - 22;
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(TModalCatcher::WaitFor([&] { return page_->ListIndex() >= 0; }));
        PageDown();
        ASSERT_TRUE(TModalCatcher::WaitFor(
            [&] { return page_->Commodity() != nullptr && page_->ListIndex() >= 0; }));
        ASSERT_EQ(page_->Commodity()->mstrFullCode(), codes[static_cast<size_t>(21 + i)])
            << "step " << i;
    }
}

TEST_F(SecPagesServerTest, FromTheFirstRowPageUpWrapsToTheLast) {
    TCommodity* c = Comm("SH600000");
    ASSERT_NE(c, nullptr);
    ASSERT_FALSE(term_->DS().PLTabs().empty());
    const int32_t set = term_->DS().PLTabs()[0][0];
    // Opened without a position: the server finds the page that holds it.
    page_->mSetComm(c, set, -1, stNoSort, fidXH, 0, TCommFrame::kNoPosition);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return page_->ListIndex() >= 0; }))
        << "set " << set << " window " << page_->CodeList().size() << " total "
        << page_->ListTotal();
    const int total = page_->ListTotal();
    ASSERT_GT(total, 1);
    // Walk to the first row, then one more.
    int guard = total + 2;
    while (page_->ListPos() != 0 && guard-- > 0) {
        int key = Qt::Key_PageUp;
        page_->mFormKeyDown(key, Qt::NoModifier);
        ASSERT_TRUE(TModalCatcher::WaitFor([&] { return page_->ListIndex() >= 0; }));
    }
    ASSERT_EQ(page_->ListPos(), 0);
    const TCommodity* first = page_->Commodity();
    int key = Qt::Key_PageUp;
    page_->mFormKeyDown(key, Qt::NoModifier);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return page_->ListIndex() >= 0; }));
    EXPECT_EQ(page_->ListPos(), total - 1);
    EXPECT_NE(page_->Commodity(), first);
    EXPECT_EQ(page_->CodeList()[static_cast<size_t>(page_->ListIndex())],
              page_->Commodity()->mstrFullCode());
}

TEST_F(SecPagesServerTest, AWatchlistContextWrapsWithoutAsking) {
    auto& lists = term_->DS().ZXGs();
    ASSERT_FALSE(lists.empty());
    TCusPlank& list = lists[0];
    list.mMembers.clear();
    for (const char* code : {"SH600000", "SZ000001", "SH000001"}) {
        TZXMember m;
        m.mstrCode = code;
        list.mMembers.push_back(m);
    }
    page_->mSetComm(Comm("SZ000001"), list.miSetIndex, -1, stNoSort, fidXH, 0, 1);
    ASSERT_EQ(page_->CodeList().size(), 3u);
    EXPECT_EQ(page_->ListIndex(), 1);
    PageDown();
    EXPECT_EQ(page_->Commodity(), Comm("SH000001"));
    PageDown();
    EXPECT_EQ(page_->Commodity(), Comm("SH600000"));
    EXPECT_EQ(page_->ListPos(), 0);

    // The panel's watchlist button, also the charts' "删除自选", takes the security out of
    // every list holding it; the charts' "加入自选" of a held security does nothing.
    EXPECT_TRUE(Panel()->InWatchlist());
    if (lists.size() > 1) {
        TZXMember m;
        m.mstrCode = "SH600000";
        lists[1].mMembers.push_back(m);
    }
    Panel()->mDoQuickMenu(0);
    EXPECT_TRUE(Panel()->InWatchlist());
    EXPECT_FALSE(Panel()->WatchlistMenu()->isVisible());
    Panel()->mDoQuickMenu(1);
    EXPECT_FALSE(Panel()->InWatchlist());
    for (const TCusPlank& l : lists)
        for (const TZXMember& m : l.mMembers) EXPECT_NE(m.mstrCode, "SH600000");
    // Now "加入自选" offers the lists to choose from.
    Panel()->mDoQuickMenu(0);
    EXPECT_TRUE(Panel()->WatchlistMenu()->isVisible());
    Panel()->WatchlistMenu()->hide();
}

// The K-line chart as the chip tab reads it: the daily bars of the security.
class TBarsSource : public TCMSource {
  public:
    explicit TBarsSource(const std::vector<TKLineInfo>& bars) : bars_(bars) {}
    const std::vector<TKLineInfo>* mCMBars() const override { return &bars_; }
    int mCMMainHeight() const override { return 400; }
    void mCMPriceRange(double* lo, double* hi) const override {
        *lo = 1e9;
        *hi = 0;
        for (const TKLineInfo& b : bars_) {
            *lo = std::min<double>(*lo, b.msLow);
            *hi = std::max<double>(*hi, b.msHigh);
        }
    }
    bool mCMMinutePeriod() const override { return false; }

  private:
    const std::vector<TKLineInfo>& bars_;
};

TEST_F(SecPagesServerTest, ChipTabDrawsTheDistributionAtTheLinkedCursor) {
    TCommodity* c = Comm("SH600000");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(OpenWithDailyBars(c));
    const std::vector<TKLineInfo>& bars = c->mpKLineArys[kKLineDay];
    ASSERT_GT(bars.size(), 10u);
    TBarsSource source(bars);

    Panel()->SetTabType(TStockInfoFrame::tabCM);
    const int n = static_cast<int>(bars.size());
    Panel()->mSetLinkFrame(&source, n, 0);
    const TZtoCMGraphic& cm = Panel()->CMDrawer();
    EXPECT_EQ(cm.EndBar(), n);
    EXPECT_FLOAT_EQ(cm.CursorPrice(), bars.back().msClose);
    EXPECT_GT(cm.MaxLevel(), 0);
    EXPECT_FALSE(cm.StatValues()[0].empty());
    // The picture holds the histogram: chips at or below the close in red.
    const auto redPixels = [&] {
        const QImage& img = Panel()->Picture();
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor p = img.pixelColor(x, y);
                if (p.red() > 150 && p.green() < 80 && p.blue() < 80) ++red;
            }
        return red;
    };
    EXPECT_GT(redPixels(), 50);

    // Unlinked, the tab is empty.
    Panel()->mSetLinkFrame(nullptr, 0, 0);
    EXPECT_EQ(redPixels(), 0);
}

TEST_F(SecPagesServerTest, FundFlowViewReadsThe30DaySpanAsEntry3) {
    TCommodity* c = Comm("SH600000");
    ASSERT_NE(c, nullptr);
    Open(c);  // the page subscribes the security's quote
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return c->mbCJMXReqFinished; }));
    TFunTrendsFrame view(nullptr, term_->Main()->Nav());
    view.resize(800, 200);
    view.mSetListening(true);
    view.SetCommodity(c);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return c->mGetDayStat(3) != nullptr; }))
        << "no multi-day statistics";
    const TFunFlow today = FunFlowOf(*c, 0);
    view.SetPeriod(DayStatEntryOf(u"30日"_s));
    EXPECT_EQ(view.Period(), 3);
    const TFunFlow month = FunFlowOf(*c, view.Period());
    ASSERT_TRUE(month.valid);
    // The span adds 29 earlier days' turnover to today's.
    EXPECT_GT(month.mainIn + month.mainOut, 5 * (today.mainIn + today.mainOut));
    const TFunShares s = FunSharesOf(*c, 3);
    int buy = 0, sell = 0;
    for (int i = 0; i < 4; ++i) {
        buy += s.buy[static_cast<size_t>(i)];
        sell += s.sell[static_cast<size_t>(i)];
    }
    EXPECT_NEAR(buy, 100, 2);
    EXPECT_NEAR(sell, 100, 2);
    view.mSetListening(false);
}

// The K-line chart as the interval statistics read it: every bar drawn.
class TDrawnBars : public TInterStatSource {
  public:
    explicit TDrawnBars(const std::vector<TKLineInfo>& bars) : bars_(bars) {}
    const std::vector<TKLineInfo>* mISBars() const override { return &bars_; }
    int mISFirstDrawn() const override { return 0; }
    int mISLastDrawn() const override { return static_cast<int>(bars_.size()) - 1; }
    TCQType mISCQType() const override { return TCQType::ctNone; }
    int mISPeriod() const override { return kKLineDay; }
    void mISDrawDashBlock(int begin, int end) override { block = {begin, end}; }
    std::pair<int, int> block{-1, -1};

  private:
    const std::vector<TKLineInfo>& bars_;
};

TEST_F(SecPagesServerTest, IntervalStatisticsOfASelectedRangeSumTheSameBars) {
    TCommodity* c = Comm("SH600000");
    TCommodity* index = Comm("SH000001");
    ASSERT_NE(c, nullptr);
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(OpenWithDailyBars(c));
    const std::vector<TKLineInfo>& bars = c->mpKLineArys[kKLineDay];
    ASSERT_GT(bars.size(), 14u);

    TDrawnBars chart(bars);
    TInterStatisticsForm form(page_.get(), term_->DS());
    form.SetSource(&chart, c);
    form.SetRange(3, 12);
    TCommodity* dp = nullptr;
    TCommodity* hy = nullptr;
    // The market index is found by its code and has no bars yet: the chart asks them.
    ASSERT_FALSE(form.mPrePareData(&dp, &hy));
    ASSERT_EQ(dp, index);
    term_->DS().Series().mAskKLineInfo(index->mstrFullCode(), kKLineDay, 0, krtBlock, -200,
                                       kNoStart);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return index->KLineFirstReqFinished[kKLineDay]; }));
    if (hy != nullptr) {
        term_->DS().Series().mAskKLineInfo(hy->mstrFullCode(), kKLineDay, 0, krtBlock, -200,
                                           kNoStart);
        ASSERT_TRUE(TModalCatcher::WaitFor([&] { return hy->KLineFirstReqFinished[kKLineDay]; }));
    }
    ASSERT_TRUE(form.mPrePareData(&dp, &hy));
    form.mDraw();

    int64_t volume = 0, amount = 0;
    float high = 0, low = 1e9f;
    for (int i = 3; i <= 12; ++i) {
        volume += bars[static_cast<size_t>(i)].mi64Volume;
        amount += bars[static_cast<size_t>(i)].mi64Amount;
        high = std::max(high, bars[static_cast<size_t>(i)].msHigh);
        low = std::min(low, bars[static_cast<size_t>(i)].msLow);
    }
    const TInterStatValues& v = form.Values();
    EXPECT_EQ(form.Cycle(), 10);
    EXPECT_EQ(v.volume, volume);
    EXPECT_EQ(v.amount, amount);
    EXPECT_FLOAT_EQ(v.high, high);
    EXPECT_FLOAT_EQ(v.low, low);
    EXPECT_FLOAT_EQ(v.start, bars[2].msClose);
    EXPECT_FLOAT_EQ(v.end, bars[12].msClose);
    EXPECT_TRUE(v.hasDP);
    int y = 0, m = 0, d = 0;
    DecodeDate(bars[3].mTime, &y, &m, &d);
    EXPECT_EQ(form.StartText(), QString::asprintf("%04d-%02d-%02d", y, m, d));

    // The ends step one bar and never meet.
    for (int i = 0; i < 20; ++i) form.btnStartRightClick();
    EXPECT_EQ(form.SelectBegin(), 11);
    EXPECT_EQ(chart.block, std::make_pair(11, 12));
    for (int i = 0; i < 5; ++i) form.btnEndLeftClick();
    EXPECT_EQ(form.SelectEnd(), 12);
    form.btnEndRightClick();
    EXPECT_EQ(form.SelectEnd(), 13);
    EXPECT_EQ(form.Cycle(), 3);
}

TEST_F(SecPagesServerTest, HistoryDayOfABarThreeDaysBackClosesAtTheBarsClose) {
    TCommodity* c = Comm("SH600000");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(OpenWithDailyBars(c));
    const std::vector<TKLineInfo>& bars = c->mpKLineArys[kKLineDay];
    ASSERT_GT(bars.size(), 5u);
    const size_t at = bars.size() - 4;  // the latest bar is today's
    const TKLineInfo bar = bars[at];

    THistoryZSForm form(page_.get(), term_->Main()->Nav());
    form.SetDay(c, 3, bar, bars[at - 1].msClose, true);
    EXPECT_TRUE(form.mstrCaption().startsWith(QString::fromStdString(c->mstrName())));
    form.show();
    form.mDoAskHistory();
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return form.HasData(); })) << "no minutes of the day";
    EXPECT_TRUE(form.ChartVisible());
    EXPECT_TRUE(form.NoDataLabel()->isHidden());  // "暂时没有" only without a chart
    TCommodity* h = term_->DS().Series().HistoryCmdt();
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(h->miTradeInterval, 240);
    ASSERT_GE(h->MinAry.size(), 241u);
    int priced = 0;
    int64_t volume = 0;
    for (size_t i = 0; i < 241; ++i) {
        if (h->MinAry[i].msPrice > 0) ++priced;
        volume += h->MinAry[i].mcNewVol;
    }
    EXPECT_EQ(priced, 241);
    EXPECT_FLOAT_EQ(h->MinAry[240].msPrice, bar.msClose);
    EXPECT_FLOAT_EQ(h->msNew(), bar.msClose);
    EXPECT_EQ(volume, bar.mi64Volume);

    // Live quotes of today leave the past day alone.
    const float close = h->msNew();
    const TMinInfo last = h->MinAry[240];
    form.mDispDynaInfo(c);
    EXPECT_FLOAT_EQ(h->msNew(), close);
    EXPECT_EQ(h->MinAry[240].mcNewVol, last.mcNewVol);
    form.hide();
}

TEST_F(SecPagesServerTest, ChartGroupTabsAndTheSelectedSecuritysMinutes) {
    TTrendGphGroupsFrame group(nullptr, term_->Main()->Nav());
    group.resize(300, 200);
    group.show();
    group.mSetListening(true);
    // A code naming nothing in the middle: the others take the first tabs in order.
    group.mSetCommodities({u"上证指数=SH000001"_s, u"无此代码=SH999999"_s, u"深证成指=sz399001"_s,
                           u"创业板指=SZ399006"_s, u"沪深300=SZ399300"_s, u"中小板指=SZ399005"_s});
    ASSERT_EQ(group.TabCount(), 4);
    EXPECT_EQ(group.TabCaption(1), u"深证成指"_s);
    EXPECT_EQ(group.TabCaption(3), u"沪深300"_s);
    EXPECT_EQ(group.SelectedCommodity(), Comm("SH000001"));
    group.mSelectTab(2);
    TCommodity* c = Comm("SZ399006");
    EXPECT_EQ(group.SelectedCommodity(), c);
    group.mSelectTab(4);  // beyond the list
    EXPECT_EQ(group.SelectedCommodity(), c);
    group.mSelect();
    EXPECT_TRUE(group.RequestTimerActive());
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return c->miMinNum > 0 && c->miTimeCount == 1; }))
        << "no minutes for the selected index";
    EXPECT_EQ(group.Chart()->Commodity(), c);
    group.mUnSelect();
    EXPECT_FALSE(group.RequestTimerActive());
    group.mSetListening(false);
}

TEST_F(SecPagesServerTest, PanelWidthComesFromCustomXml) {
    pugi::xml_node ui = term_->DS().Config().UINode();
    if (!ui) ui = term_->DS().Config().CustomXML().root().append_child("UI");
    SetAttr(ui, "PKWidth", int64_t{300});
    TCJMXFrame page(nullptr, term_->Main()->Nav());
    page.resize(1000, 600);
    page.show();
    EXPECT_EQ(page.PanelArea()->width(), 300);
}

TEST_F(SecPagesServerTest, TickPageGroupsAndSelection) {
    // An index asks no ticks: its tick array is the test's own.
    TCommodity* c = Comm("SH000002");
    ASSERT_NE(c, nullptr);
    const int rows = page_->PerGroupItemCount();
    ASSERT_GT(rows, 5);
    const int group = 3 * rows;
    c->CJMXAry.assign(static_cast<size_t>(2 * group), TCJMXInfo{});
    for (size_t i = 0; i < c->CJMXAry.size(); ++i)
        c->CJMXAry[i].mcVolume = static_cast<uint32_t>(i + 1);
    Open(c);
    // A count that fills its groups shows the full last group, not an empty one.
    EXPECT_EQ(page_->ShowedGroupIndex(), 1);
    EXPECT_EQ(page_->ShowedItemIndex(), group);
    EXPECT_EQ(page_->ShowedItemCount(), group);
    EXPECT_TRUE(page_->LastShowed());
    EXPECT_EQ(page_->Title(), QString::fromStdString(c->mstrName()) + u"000002 成交明细"_s);

    int key = Qt::Key_Up;
    page_->mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(key, 0);
    EXPECT_EQ(page_->Selected(), 2 * group - 1);
    // Up from the first tick of a group goes to the last tick of the previous one.
    page_->mMoveSelection(-(group - 1));
    EXPECT_EQ(page_->Selected(), group);
    EXPECT_EQ(page_->ShowedGroupIndex(), 1);
    key = Qt::Key_Up;
    page_->mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(page_->Selected(), group - 1);
    EXPECT_EQ(page_->ShowedGroupIndex(), 0);
    EXPECT_FALSE(page_->LastShowed());

    // Down past the last column reaches the final group, which follows new ticks again.
    key = Qt::Key_Down;
    page_->mFormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ(page_->ShowedGroupIndex(), 1);
    EXPECT_TRUE(page_->LastShowed());
    // The wheel moves the selection, a notch a tick.
    page_->mMouseWheel(-240, QPoint(), Qt::NoModifier);
    EXPECT_EQ(page_->Selected(), group + 2);
    // Ctrl+L hides and shows the panel.
    key = Qt::Key_L;
    page_->mFormKeyDown(key, Qt::ControlModifier);
    EXPECT_FALSE(page_->StockInfoFrameVisible());
    EXPECT_FALSE(page_->PanelArea()->isVisible());
    key = Qt::Key_L;
    page_->mFormKeyDown(key, Qt::ControlModifier);
    EXPECT_TRUE(page_->PanelArea()->isVisible());
    c->CJMXAry.clear();
}

}  // namespace
