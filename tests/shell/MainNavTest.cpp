// Navigation of the main window without a server: views open in tabs, families share a tab,
// the history walks back and forward through its last 30 entries, and command words open
// what they name (or nothing when this build has no such view).
#include <gtest/gtest.h>

#include <QPointer>
#include <QTest>

#include "ModalCatcher.h"
#include "ShellTestEnv.h"
#include "TestViews.h"
#include "shell/CommandWord.h"
#include "shell/ImageButton.h"
#include "shell/NavHistory.h"
#include "shell/VirtualTabControl.h"

namespace {

using namespace Qt::StringLiterals;

class MainNavTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t_ = std::make_unique<TTerminal>(UnusedPort(), QString(), &views_.factory);
        Main()->Nav().mOpenHomePage();
    }
    TMainFrm* Main() const { return t_->Main(); }
    TVirtualTabControl* Tabs() const { return Main()->Nav().VTabControl(); }
    TTestView* Current() const { return static_cast<TTestView*>(Main()->Nav().mCurrChild()); }
    void Open(TChildType kind, int32_t set = -1) {
        TGoToArgs a;
        a.kind = kind;
        a.setIndex = set;
        Main()->Nav().mGoTo(a);
    }
    void Board(int32_t set, TFieldID field = fidXH, TSortType sort = stNoSort) {
        Main()->Nav().mCmdExec(TCommandWord::ListWord(TCommand::QuoteBoard, set, field, sort));
    }
    QString Caption(int i) const { return Tabs()->Tab(i).TabBtn->Caption(); }

    TTestViews views_{ctPriceList, ctTrend, ctKLine, ctF10, ctZXG, ctInfo, ctCompositeSort};
    std::unique_ptr<TTerminal> t_;
};

TEST_F(MainNavTest, HomePageIsTheFirstTabAndTheHistoryStart) {
    ASSERT_EQ(Tabs()->Count(), 1);
    EXPECT_EQ(Caption(0), u"首页"_s);
    EXPECT_EQ(Main()->Nav().mCurrChild(), nullptr);  // no home-page view in this build
    EXPECT_EQ(Main()->Nav().NavHistory()->Count(), 1);
    Main()->Nav().mOpenHomePage();  // only once
    EXPECT_EQ(Tabs()->Count(), 1);
    EXPECT_EQ(Main()->Nav().NavHistory()->Count(), 1);
}

TEST(MainNavStartTest, AViewAskedBeforeTheHomePageComesSecond) {
    // A tool-bar click can come before the start-up opened the home page.
    TTestViews views{ctPriceList};
    TTerminal t(UnusedPort(), QString(), &views.factory);
    ASSERT_EQ(t.Main()->Nav().VTabControl()->Count(), 0);
    t.Main()->Nav().mCmdExec(TCommandWord::ListWord(TCommand::QuoteBoard, 2, fidXH, stNoSort));
    const TVirtualTabControl* tabs = t.Main()->Nav().VTabControl();
    ASSERT_EQ(tabs->Count(), 2);
    EXPECT_EQ(tabs->Tab(0).FrameType, ctHomePage);
    EXPECT_EQ(tabs->Tab(1).FrameType, ctPriceList);
    EXPECT_EQ(tabs->ItemIndex(), 1);
}

TEST_F(MainNavTest, FamiliesShareATabAndSharedViewsSurviveIt) {
    Board(2, fidZhangFu, stDescend);
    ASSERT_EQ(Tabs()->Count(), 2);
    EXPECT_EQ(Caption(1), u"行情列表"_s);
    TTestView* board = Current();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->objectName(), u"GlobalPriceListFrame"_s);
    EXPECT_EQ(board->Last().setIndex, 2);
    EXPECT_EQ(board->Last().sortField, fidZhangFu);
    EXPECT_EQ(board->Last().sortType, stDescend);
    EXPECT_EQ(Main()->Nav().FXQSetIndex(), 2);

    Open(ctTrend);
    TTestView* trend = Current();
    EXPECT_EQ(Tabs()->Count(), 3);
    EXPECT_EQ(board->stops, 1);  // the view left stops its data
    EXPECT_EQ(board->unselects, 1);
    EXPECT_TRUE(board->isHidden());

    // The K-line chart turns the intraday tab into a K-line tab; the shared intraday view
    // is only hidden.
    Open(ctKLine);
    EXPECT_EQ(Tabs()->Count(), 3);
    EXPECT_EQ(Caption(2), u"K线分析"_s);
    EXPECT_EQ(trend->stops, 1);
    EXPECT_TRUE(trend->isHidden());
    // A per-tab view of the family is freed when its tab turns into another kind.
    Open(ctF10);
    QPointer<TTestView> f10 = Current();
    EXPECT_EQ(Caption(2), u"个股资料"_s);
    Open(ctTrend);
    EXPECT_EQ(Current(), trend);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(f10.isNull());

    // The second caption of the quote board reuses its tab and view.
    Open(ctBaseCaptical);
    EXPECT_EQ(Tabs()->Count(), 3);
    EXPECT_EQ(Tabs()->ItemIndex(), 1);
    EXPECT_EQ(Caption(1), u"基本财务"_s);
    EXPECT_EQ(Current(), board);
    EXPECT_EQ(board->Last().kind, ctBaseCaptical);
}

TEST_F(MainNavTest, BackAndForwardThroughThirtyOneEntries) {
    for (int set = 0; set <= 30; ++set) {
        Board(set);
        Current()->listPos = 100 + set;  // where the user scrolled to
    }
    TNavHistory* h = Main()->Nav().NavHistory();
    ASSERT_EQ(h->Count(), TNavHistory::kMaxEntries);
    auto* back = Main()->findChild<TImageButton*>(u"btnLeft"_s);
    auto* forward = Main()->findChild<TImageButton*>(u"btnRight"_s);
    EXPECT_TRUE(back->isEnabled());
    EXPECT_FALSE(forward->isEnabled());

    // Only the latest 30 can be walked back: the home page and set 0 are gone.
    int steps = 0;
    while (back->isEnabled() && steps < 40) {
        QTest::mouseClick(back, Qt::LeftButton);
        ++steps;
        EXPECT_EQ(Current()->Last().direction, gtBackward);
        EXPECT_EQ(Current()->Last().setIndex, 30 - steps);
        EXPECT_EQ(Current()->Last().position, 100 + 30 - steps);  // each entry kept its place
    }
    EXPECT_EQ(steps, 29);
    EXPECT_EQ(Current()->Last().setIndex, 1);
    EXPECT_TRUE(forward->isEnabled());

    while (forward->isEnabled() && steps < 80) {
        QTest::mouseClick(forward, Qt::LeftButton);
        ++steps;
    }
    EXPECT_EQ(steps, 58);
    EXPECT_EQ(Current()->Last().direction, gtForward);
    EXPECT_EQ(Current()->Last().setIndex, 30);

    // Going back and then opening a new view drops the forward entries.
    QTest::mouseClick(back, Qt::LeftButton);
    QTest::mouseClick(back, Qt::LeftButton);
    Board(99);
    EXPECT_FALSE(forward->isEnabled());
    EXPECT_EQ(h->Index(), h->Count() - 1);
    EXPECT_EQ(h->Count(), 29);
    QTest::mouseClick(back, Qt::LeftButton);
    EXPECT_EQ(Current()->Last().setIndex, 28);
}

TEST_F(MainNavTest, CommandWords) {
    // How words decode.
    struct Decoded {
        uint32_t word;
        TCommand command;
        int32_t set;
        TFieldID field;
        TSortType sort;
    };
    for (const Decoded& d : {Decoded{16785425, TCommand::QuoteBoard, 2, fidZhangFu, stDescend},
                             Decoded{117440512, TCommand::Watchlist, 0, fidXH, stNoSort},
                             Decoded{151076881, TCommand::HotBoards, 20, fidZhangFu, stDescend},
                             Decoded{0x01FFF3FF, TCommand::QuoteBoard, 0xFFF, fidXH,
                                     stNoSort}}) {  // field 255, sort 3
        const TCommandWord w = TCommandWord::Decode(d.word);
        EXPECT_EQ(w.command, d.command) << d.word;
        EXPECT_EQ(w.setIndex, d.set) << d.word;
        EXPECT_EQ(w.sortField, d.field) << d.word;
        EXPECT_EQ(w.sortType, d.sort) << d.word;
    }
    const TCommandWord sec =
        TCommandWord::Decode(TCommandWord::SecurityWord(TCommand::BoardAtSecurity, 1, 513));
    EXPECT_EQ(sec.exchange, 1);
    EXPECT_EQ(sec.security, 513);

    // What they open. Kinds without a view in this build open nothing.
    struct Case {
        uint32_t word;
        int kind;  // -1: nothing opens
        int32_t set;
    };
    for (const Case& c :
         {Case{TCommandWord::ListWord(TCommand::QuoteBoard, 5, fidZhangFu, stAscend), ctPriceList,
               5},
          Case{(7u << 24) | (3u << 12), ctZXG, 3},
          Case{(15u << 24) | (4u << 16), ctCompositeSort, 4}, Case{151076881, -1, 0},  // hot boards
          Case{10u << 24, -1, 0},                                                      // panorama
          Case{14u << 24, -1, 0},                      // broker program
          Case{0, -1, 0}, Case{0x11000000, -1, 0}}) {  // above 0x0FFFFFFF
        Open(ctHomePage);
        const int tabs = Tabs()->Count();
        Main()->Nav().mCmdExec(c.word);
        if (c.kind < 0) {
            EXPECT_EQ(Main()->Nav().mCurrChild(), nullptr) << c.word;
            EXPECT_EQ(Tabs()->Count(), tabs) << c.word;
            continue;
        }
        ASSERT_NE(Current(), nullptr) << c.word;
        EXPECT_EQ(Current()->Last().kind, c.kind) << c.word;
        EXPECT_EQ(Current()->Last().setIndex, c.set) << c.word;
    }
}

TEST_F(MainNavTest, AThirtyFirstWebViewIsRefused) {
    TModalCatcher catcher;
    Board(2);
    for (int i = 0; i < 29; ++i) Open(ctInfo, i);  // with the home page, 30 web views
    ASSERT_EQ(Tabs()->WebViewCount(), TVirtualTabControl::kMaxWebViews);
    ASSERT_EQ(Tabs()->Count(), 31);
    TTestView* shown = Current();
    const int entries = Main()->Nav().NavHistory()->Index();
    Open(ctInfo, 29);
    EXPECT_EQ(catcher.Last(), u"打开的窗口太多，请先关闭一些再操作。"_s);
    EXPECT_EQ(Tabs()->Count(), 31);
    EXPECT_EQ(Current(), shown);
    EXPECT_EQ(shown->stops, 0);  // still on screen with its data
    EXPECT_EQ(Main()->Nav().NavHistory()->Index(), entries);
    // The same address reuses its tab instead.
    Open(ctInfo, 3);
    EXPECT_EQ(Tabs()->Count(), 31);
    EXPECT_EQ(Current()->SetIndex(), 3);
    // Closing one makes room again.
    Tabs()->mRemoveTab(5);
    Open(ctInfo, 29);
    EXPECT_EQ(Tabs()->Count(), 31);
    EXPECT_EQ(catcher.Messages().size(), 1);
}

}  // namespace
