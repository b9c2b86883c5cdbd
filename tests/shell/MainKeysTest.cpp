// The keyboard wizard and the global keys against a real zentaro-server: typing anywhere in
// the main window opens the wizard, Enter opens the security, Esc and a click elsewhere
// close it; hot keys, function keys, Backspace, Esc and Home navigate; the 1128 message
// opens the intraday chart.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QWindow>

#include "ModalCatcher.h"
#include "ShellTestEnv.h"
#include "TestViews.h"
#include "lists/PriceListFram.h"
#include "shell/CommandWord.h"
#include "shell/KBWizBox.h"
#include "shell/KBWizPanel.h"
#include "shell/NavHistory.h"

namespace {

using namespace Qt::StringLiterals;

class MainKeysTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new TTestServer;
        if (server_->Available()) server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_->Available()) GTEST_SKIP() << "zentaro-server is not built";
        ASSERT_NE(server_->Port(), 0) << "zentaro-server did not start";
    }
    // A terminal with these views, started as a guest, its window active.
    void Start(std::initializer_list<TChildType> kinds) {
        views_ = std::make_unique<TTestViews>(kinds);
        t_ = std::make_unique<TTerminal>(server_->Port(), QString(), &views_->factory);
        ASSERT_TRUE(t_->StartAsGuest());
        ASSERT_TRUE(t_->ShowMain());
    }
    TMainFrm* Main() const { return t_->Main(); }
    TTestView* Current() const { return static_cast<TTestView*>(Main()->Nav().mCurrChild()); }
    void Key(int key, Qt::KeyboardModifiers shift = Qt::NoModifier) {
        QTest::keyClick(Main()->windowHandle(), static_cast<Qt::Key>(key), shift);
    }
    void Type(const QString& text) {
        for (const QChar ch : text) QTest::keyClick(Main()->windowHandle(), ch.toLatin1());
    }
    TCommodity* Security(const char* code) const { return t_->DS().mGetCommByCode(code); }
    // The first A share of Shanghai in the server's universe.
    TCommodity* FirstShanghaiStock() const {
        for (const auto& c : *t_->DS().mGetCommList(0)) {
            if (c->meCommType() == ctSTOCK && !c->mstrPY().empty()) return c.get();
        }
        return nullptr;
    }
    QStringList Rows() const { return Main()->KBWizPanel()->Box()->Rows(); }
    void Open(TChildType kind) {
        TGoToArgs a;
        a.kind = kind;
        Main()->Nav().mGoTo(a);
    }

    static TTestServer* server_;
    std::unique_ptr<TTestViews> views_;
    std::unique_ptr<TTerminal> t_;
};
TTestServer* MainKeysTest::server_ = nullptr;

TEST_F(MainKeysTest, StartUpEndsOnTheQuoteBoard) {
    Start({ctPriceList});
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->objectName(), u"GlobalPriceListFrame"_s);
    EXPECT_EQ(Main()->Nav().VTabControl()->Count(), 2);  // the home page, then the board
    EXPECT_EQ(Current()->Last().setIndex, t_->DS().PLTabs().front().front());
}

TEST_F(MainKeysTest, WizardFindsBySecurityCodeAndPinyinAndOpensItsChart) {
    Start({ctPriceList, ctKLine});
    TTestView* board = Current();
    TCommodity* stock = FirstShanghaiStock();
    ASSERT_NE(stock, nullptr);
    QLineEdit* edit = Main()->KBWizEdit();

    // Digits typed over the board open the wizard and land in its edit.
    Type(QString::fromStdString(stock->mstrCode()));
    TKBWizPanel* panel = Main()->KBWizPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(edit->text().toStdString(), stock->mstrCode());
    EXPECT_TRUE(edit->hasFocus());
    ASSERT_FALSE(Rows().isEmpty());
    EXPECT_TRUE(Rows()[0].startsWith(u"沪A   "_s + QString::fromStdString(stock->mstrCode())));
    EXPECT_EQ(panel->List().mSelected()->item->mstrCode, stock->mstrFullCode());

    // Enter opens the security's K-line chart in the board's set, its place in the list
    // left for the page to find; the wizard closes.
    Key(Qt::Key_Return);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(edit->placeholderText(), u"请输入代码/拼音"_s);
    TTestView* chart = Current();
    ASSERT_NE(chart, board);
    EXPECT_EQ(chart->FrameType(), ctKLine);
    EXPECT_EQ(chart->Last().commodity, stock);
    EXPECT_EQ(chart->Last().setIndex, 2);  // 沪深A股, the start-up board
    EXPECT_EQ(chart->Last().position, kUnknownListPosition);
    EXPECT_FALSE(edit->hasFocus());

    // Pinyin initials, in either case, find it too; "600" ranks a stock code holding it
    // right after the exchange letters first.
    const std::string py = stock->mstrPY().substr(0, stock->mstrPY().find('`'));
    Type(QString::fromStdString(py).toLower());
    bool listed = false;
    for (int page = 0; page < 50 && !listed; ++page) {
        for (const QString& r : Rows())
            listed = listed || r.contains(QString::fromStdString(stock->mstrName()));
        if (!listed) Key(Qt::Key_PageDown);
    }
    EXPECT_TRUE(listed);
    Key(Qt::Key_Escape);
    Type(u"600"_s);
    const std::string first = panel->List().mSelected()->item->mstrCode;
    EXPECT_EQ(first.substr(2, 3), "600");
    EXPECT_EQ(Security(first.c_str())->meCommType(), ctSTOCK);
}

TEST_F(MainKeysTest, EscClickElsewhereAndInputsKeepTheWizardClosed) {
    Start({ctPriceList});
    TTestView* board = Current();
    TKBWizPanel* panel = Main()->KBWizPanel();
    Type(u"6"_s);
    ASSERT_TRUE(panel->isVisible());
    Key(Qt::Key_Escape);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(Main()->KBWizEdit()->text().isEmpty());
    EXPECT_EQ(Main()->Nav().VTabControl()->Count(), 2);  // Esc went to the wizard, not the tab

    // A click inside the panel keeps it; one on the board closes it.
    Type(u"60"_s);
    QTest::mouseClick(Main()->windowHandle(), Qt::LeftButton, {},
                      panel->geometry().topLeft() + QPoint(20, 5));
    EXPECT_TRUE(panel->isVisible());
    QTest::mouseClick(Main()->windowHandle(), Qt::LeftButton, {},
                      board->mapTo(Main(), QPoint(200, 200)));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(Main()->KBWizEdit()->text().isEmpty());

    // A text input with the focus gets its letters; so does a view that claims them.
    auto* input = new QLineEdit(board);
    input->show();
    input->setFocus();
    Type(u"ab"_s);
    EXPECT_EQ(input->text(), u"ab"_s);
    EXPECT_FALSE(panel->isVisible());
    delete input;
    board->setFocus();
    board->claimed << Qt::Key_7;
    Type(u"7"_s);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(MainKeysTest, GlobalKeys) {
    Start({ctPriceList, ctTrend, ctKLine});
    TTestView* board = Current();

    // Page Down goes to the view and no further; other keys go to the view too.
    Key(Qt::Key_PageDown);
    Key(Qt::Key_Down);
    EXPECT_EQ(board->keys, (QList<int>{Qt::Key_PageDown, Qt::Key_Down}));
    // Home does nothing on the quote board.
    Key(Qt::Key_Home);
    EXPECT_EQ(Current(), board);

    // F3 and F4: the K-line chart of the two headline indexes, in one tab.
    Key(Qt::Key_F3);
    ASSERT_NE(Current(), board);
    EXPECT_EQ(Current()->FrameType(), ctKLine);
    EXPECT_EQ(Current()->Code(), "SH000001");
    EXPECT_EQ(board->stops, 1);
    Key(Qt::Key_F4);
    EXPECT_EQ(Current()->Code(), "SZ399001");
    EXPECT_EQ(Main()->Nav().VTabControl()->Count(), 3);

    // Hot key "95": the 60-minute K-line (period 4) of the security on screen.
    Type(u"95"_s);
    EXPECT_EQ(Main()->KBWizPanel()->List().mSelected()->key, "95");
    Key(Qt::Key_Enter);
    EXPECT_EQ(Current()->Last().period, 4);
    EXPECT_EQ(Current()->Code(), "SZ399001");
    // F8: the next period from there.
    Key(Qt::Key_F8);
    EXPECT_EQ(Current()->Last().period, 5);

    // Alt+3: the intraday chart over three days, in the same tab.
    Key(Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(Current()->FrameType(), ctTrend);
    EXPECT_EQ(Current()->Last().period, 3);
    EXPECT_EQ(Current()->Code(), "SZ399001");

    // Backspace walks back; Esc closes the tab on screen; Home opens the home page.
    Key(Qt::Key_Backspace);
    EXPECT_EQ(Current()->FrameType(), ctKLine);
    EXPECT_EQ(Current()->Last().direction, gtBackward);
    Key(Qt::Key_Escape);
    EXPECT_EQ(Main()->Nav().VTabControl()->Count(), 2);
    EXPECT_EQ(Current(), board);
    Open(ctTrend);
    Key(Qt::Key_Home);
    EXPECT_EQ(Main()->Nav().VTabControl()->ItemIndex(), 0);
    EXPECT_EQ(Main()->Nav().mCurrChild(), nullptr);
    Key(Qt::Key_Escape);  // the home page stays
    EXPECT_EQ(Main()->Nav().VTabControl()->Count(), 3);
}

TEST_F(MainKeysTest, FunctionKeysAndTheCopyMessageOpenTheirCharts) {
    Start({ctPriceList, ctTrend, ctKLine});
    TTestView* board = Current();
    // Command 2 keeps the set and sort on screen.
    Main()->Nav().mCmdExec(TCommandWord::ListWord(TCommand::QuoteBoard, 2, fidZhangFu, stDescend));
    TCommodity* index = Security("SH000001");
    ASSERT_NE(index, nullptr);
    Main()->Nav().mCmdExec(
        TCommandWord::SecurityWord(TCommand::BoardAtSecurity, index->miExc(), index->mwID()));
    EXPECT_EQ(board->Last().commodity, index);
    EXPECT_EQ(board->Last().setIndex, 2);
    EXPECT_EQ(board->Last().sortType, stDescend);
    // F4 opens the K-line chart of 深证成指 with the board's set and sort.
    Key(Qt::Key_F4);
    TTestView* kline = Current();
    ASSERT_EQ(kline->FrameType(), ctKLine);
    EXPECT_EQ(kline->Last().commodity, Security("SZ399001"));
    EXPECT_EQ(kline->Last().setIndex, 2);
    EXPECT_EQ(kline->Last().sortType, stDescend);
    EXPECT_EQ(kline->Last().position, kUnknownListPosition);
    // The 1128 message opens the intraday chart: "000001" is first the stock of Shenzhen, a
    // stock code before an index code; other identifiers are ignored.
    Main()->mCopyData(1127, u"600000"_s);
    EXPECT_EQ(Current(), kline);
    Main()->mCopyData(1128, u"000001"_s);
    ASSERT_EQ(Current()->FrameType(), ctTrend);
    EXPECT_EQ(Current()->Last().commodity, Security("SZ000001"));
    // Hot keys: "60" (exact key, first) runs its command word on the board; "06" (the
    // watchlist) is not offered without a watchlist view.
    Type(u"60"_s);
    EXPECT_EQ(Main()->KBWizPanel()->List().mSelected()->key, "60");
    Key(Qt::Key_Return);
    EXPECT_EQ(Current(), board);
    EXPECT_EQ(board->Last().setIndex, 2);
    EXPECT_EQ(board->Last().sortField, fidZhangFu);
    EXPECT_EQ(board->Last().sortType, stDescend);
    const size_t opens = board->opens.size();
    Type(u"06"_s);
    Main()->Nav().VTabControl()->mSetTab(Main()->Nav().VTabControl()->ItemIndex());
    EXPECT_EQ(Main()->Nav().mCurrChild(), board);
    EXPECT_LE(board->opens.size(), opens + 1);
}

TEST_F(MainKeysTest, TheRealBoardOpensAtStartAndShowsTheSecurityChosen) {
    // The real board alone, paged to a security by the command word that opens the board
    // at one.
    TViewFactory views;
    views.mRegister(ctPriceList, [](QWidget* parent, TViewHost& host, TChildType kind) {
        return new TPriceListFrame(parent, host, pltNormal, kind);
    });
    t_ = std::make_unique<TTerminal>(server_->Port(), QString(), &views);
    ASSERT_TRUE(t_->StartAsGuest());
    ASSERT_TRUE(t_->ShowMain());
    TZtoBaseFrame* board = Main()->Nav().mCurrChild();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->objectName(), u"GlobalPriceListFrame"_s);
    // The first page of a live market arrives and its first row becomes current.
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return board->Commodity() != nullptr; }));

    // The last Shanghai stock lies pages away from the first; the board pages to it.
    TCommodity* stock = nullptr;
    for (const auto& c : *t_->DS().mGetCommList(0)) {
        if (c->meCommType() == ctSTOCK) stock = c.get();
    }
    ASSERT_NE(stock, nullptr);
    const int32_t set = board->SetIndex();
    const auto atSecurity = [&](const TCommodity* c) {
        Main()->Nav().mCmdExec(
            TCommandWord::SecurityWord(TCommand::BoardAtSecurity, c->miExc(), c->mwID()));
    };
    atSecurity(stock);
    EXPECT_TRUE(TModalCatcher::WaitFor([&] { return board->Commodity() == stock; }));
    EXPECT_EQ(Main()->Nav().mCurrChild(), board);
    EXPECT_EQ(board->SetIndex(), set);  // the start-up board lists it: its set stays

    // An index is not on the stock board: the server's set is shown, and the tab says so.
    TCommodity* index = t_->DS().mGetCommByCode("SZ399001");
    ASSERT_NE(index, nullptr);
    atSecurity(index);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return board->SetIndex() != set; }));
    EXPECT_EQ(board->Commodity(), index);
    const auto& sets = t_->DS().CommSetList();
    ASSERT_GE(board->SetIndex(), 0);
    const TVirtualTabControl* tabs = Main()->Nav().VTabControl();
    EXPECT_EQ(tabs->Tab(tabs->ItemIndex()).TabBtn->Caption().toStdString(),
              sets[static_cast<size_t>(board->SetIndex())].mstrName);
}

}  // namespace
