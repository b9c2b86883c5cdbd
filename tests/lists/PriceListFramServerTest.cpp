// The quote board of a guest terminal against a real zentaro-server: a class tab opens its
// set, a header click sorts by change and the rows come in the server's order (and back in
// the natural order after three clicks), paging down reaches the last row of the set, a
// pushed price change lights up and fades, a security opens at its page, and the header
// menu's edits end up in "custom.xml".
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "../shell/ModalCatcher.h"
#include "../shell/ShellTestEnv.h"
#include "lists/ClassTabBar.h"
#include "lists/ListViews.h"
#include "lists/PriceListFram.h"
#include "shell/ImageButton.h"
#include "shell/ViewFactory.h"

namespace {

using namespace Qt::StringLiterals;

constexpr int kRows = 8;

class PriceListServerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        server_ = new TTestServer;
        if (server_->Available()) server_->Start();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    // A guest terminal past its start-up, with the given views.
    void StartTerminal(const TViewFactory* views) {
        term_ = std::make_unique<TTerminal>(server_->Port(), QString(), views);
        ASSERT_TRUE(term_->status().ok()) << term_->status().ToString();
        term_->ShowLogin();
        emit term_->Login()->imgGuest()->clicked();
        ASSERT_TRUE(
            TModalCatcher::WaitFor([&] { return !term_->Main()->Startup().mbIniting(); }, 60000))
            << "the guest start-up did not finish";
    }

    void SetUp() override {
        if (!server_->Available()) GTEST_SKIP() << "zentaro-server is not built";
        ASSERT_NE(server_->Port(), 0) << "zentaro-server did not start";
        if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) ==
            "TheTerminalOpensOnTheQuoteBoard") {
            return;
        }
        StartTerminal(nullptr);
        // A board of the test's own, shown on its own at a known size.
        frame_ = std::make_unique<TPriceListFrame>(nullptr, term_->Main()->Nav());
        frame_->resize(1000, TPriceGrid::kHeaderHeight + kRows * TPriceGrid::kRowHeight +
                                 TClassTabBar::kHeight);
        frame_->show();
        term_->Main()->Nav().mSetCurrChild(frame_.get());
    }
    void TearDown() override {
        if (term_ && term_->Main()) term_->Main()->Nav().mSetCurrChild(nullptr);
        frame_.reset();
        term_.reset();
    }

    TPriceGrid* Grid() const { return frame_->Grid(); }
    // Waits for the first row of a freshly opened list.
    bool WaitForRows() const {
        return TModalCatcher::WaitFor([&] { return Grid()->Comm(1) != nullptr; });
    }
    std::vector<std::string> Codes(int from, int to) const {
        std::vector<std::string> out;
        for (int r = from; r <= to; ++r)
            out.push_back(Grid()->Comm(r) ? Grid()->Comm(r)->mstrFullCode() : "");
        return out;
    }

    static TTestServer* server_;
    std::unique_ptr<TTerminal> term_;
    std::unique_ptr<TPriceListFrame> frame_;
};
TTestServer* PriceListServerTest::server_ = nullptr;

TEST_F(PriceListServerTest, TheTerminalOpensOnTheQuoteBoard) {
    TViewFactory views;
    RegisterListViews(views);
    StartTerminal(&views);
    auto* board = term_->Main()->findChild<TPriceListFrame*>(u"GlobalPriceListFrame"_s);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(term_->Main()->Nav().mCurrChild(), board);
    ASSERT_FALSE(term_->DS().PLTabs().empty());
    EXPECT_EQ(board->SetIndex(), term_->DS().PLTabs()[0][0]);
    EXPECT_EQ(board->TabIndex(), 0);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return board->Grid()->Comm(1) != nullptr; }))
        << "no page reached the board";
    EXPECT_NE(board->Commodity(), nullptr);
}

TEST_F(PriceListServerTest, ClassTabOpensItsSetAndSortsByChangeDescending) {
    emit frame_->TabBar()->tabClicked(0);
    ASSERT_TRUE(WaitForRows());
    EXPECT_EQ(frame_->TabBar()->Selected(), 0);
    const int total = Grid()->RowCount() - 1;
    ASSERT_GT(total, kRows) << "the test market is too small to page";
    const int shown = std::min(total, 2 * kRows);  // the first page
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Grid()->Comm(shown) != nullptr; }));
    const std::vector<std::string> natural = Codes(1, shown);

    const int col = Grid()->mColumnOf(fidZhangFu);
    ASSERT_GT(col, 0);
    emit Grid()->headerClicked(col);
    EXPECT_EQ(frame_->SortType(), stDescend);
    ASSERT_TRUE(WaitForRows());
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Grid()->Comm(shown) != nullptr; }));
    // Every row of the page came with the server's sort.
    for (int r = 2; r <= shown; ++r) {
        EXPECT_GE(Grid()->Comm(r - 1)->msRisePercent() + 1e-4, Grid()->Comm(r)->msRisePercent())
            << "row " << r;
    }
    EXPECT_EQ(frame_->Grid()->SortCol(), col);

    emit Grid()->headerClicked(col);  // ascending
    emit Grid()->headerClicked(col);  // back to the set's own order
    EXPECT_EQ(frame_->SortType(), stNoSort);
    ASSERT_TRUE(WaitForRows());
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Grid()->Comm(shown) != nullptr; }));
    EXPECT_EQ(Codes(1, shown), natural);
}

TEST_F(PriceListServerTest, PagingDownReachesTheEndOfTheSet) {
    emit frame_->TabBar()->tabClicked(0);
    ASSERT_TRUE(WaitForRows());
    const int rows = Grid()->RowCount();
    const int capa = frame_->GridRowCapa();
    const auto screenFilled = [&] {
        for (int r = Grid()->TopRow(); r < std::min(rows, Grid()->TopRow() + capa); ++r) {
            if (Grid()->Comm(r) == nullptr) return false;
        }
        return true;
    };
    // Screen by screen, each page arrives before the next key.
    while (Grid()->TopRow() < rows - capa) {
        const int top = Grid()->TopRow();
        int key = Qt::Key_PageDown;
        frame_->mFormKeyDown(key, Qt::NoModifier);
        ASSERT_GT(Grid()->TopRow(), top);
        ASSERT_TRUE(TModalCatcher::WaitFor(screenFilled))
            << "rows from " << Grid()->TopRow() << " stayed empty";
    }
    EXPECT_EQ(Grid()->TopRow(), rows - capa);
    EXPECT_NE(Grid()->Comm(rows - 1), nullptr);
    EXPECT_EQ(Grid()->RowCount(), rows);
    // A security picked from the far end opens the list at its page again.
    TCommodity* last = Grid()->Comm(rows - 1);
    int key = Qt::Key_Home;
    frame_->mFormKeyDown(key, Qt::NoModifier);
    frame_->mSetList(frame_->SetIndex(), fidXH, stNoSort, 0, last->miExc(), last->mwID(), true);
    ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Grid()->Comm(Grid()->Row()) == last; }));
    EXPECT_EQ(frame_->Commodity(), last);
    EXPECT_GE(Grid()->Row(), Grid()->TopRow());
}

TEST_F(PriceListServerTest, EndAndHomeGoToTheLastAndFirstRows) {
    emit frame_->TabBar()->tabClicked(0);
    ASSERT_TRUE(WaitForRows());
    const int rows = Grid()->RowCount();
    const int capa = frame_->GridRowCapa();
    ASSERT_GT(rows - 1, 2 * capa) << "the test market is too small to page";
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers(Qt::NoModifier)}) {
        int key = Qt::Key_End;
        frame_->mFormKeyDown(key, mods);
        EXPECT_EQ(key, 0) << "End was not taken";
        EXPECT_EQ(Grid()->TopRow(), rows - capa);
        EXPECT_EQ(Grid()->Row(), rows - 1);
        // The last page is asked; the selection takes its security when it arrives.
        ASSERT_TRUE(TModalCatcher::WaitFor([&] { return Grid()->Comm(rows - 1) != nullptr; }));
        EXPECT_EQ(frame_->Commodity(), Grid()->Comm(rows - 1));
        key = Qt::Key_Home;
        frame_->mFormKeyDown(key, mods);
        EXPECT_EQ(Grid()->TopRow(), 1);
        EXPECT_EQ(Grid()->Row(), 1);
        ASSERT_TRUE(TModalCatcher::WaitFor(
            [&] { return frame_->Commodity() == Grid()->Comm(1) && Grid()->Comm(1); }));
    }
}

TEST_F(PriceListServerTest, PushedPriceChangeFlashesAndFades) {
    emit frame_->TabBar()->tabClicked(0);
    ASSERT_TRUE(WaitForRows());
    const int col = Grid()->mColumnOf(fidXJ);
    ASSERT_GE(col, 0);
    int lit = 0;
    ASSERT_TRUE(TModalCatcher::WaitFor(
        [&] {
            for (int r = Grid()->TopRow(); r < Grid()->TopRow() + kRows; ++r) {
                if (frame_->LightLevel(col, r) == THighLights::hlHigh) lit = r;
            }
            return lit != 0;
        },
        30000))
        << "no pushed price change within 30 s";
    EXPECT_EQ(frame_->CellBackground(col, lit), QColor(96, 96, 96));
    // No more pushes: the highlight timer alone fades the cell, dim first, then normal.
    term_->DS().mAskCancelPush({33008});
    ASSERT_TRUE(TModalCatcher::WaitFor(
        [&] { return frame_->LightLevel(col, lit) == THighLights::hlHalf; }, 3000));
    EXPECT_EQ(frame_->CellBackground(col, lit), QColor(64, 64, 64));
    ASSERT_TRUE(TModalCatcher::WaitFor(
        [&] { return frame_->LightLevel(col, lit) == THighLights::hlNone; }, 3000));
}

TEST_F(PriceListServerTest, HeaderMenuEditsReachCustomXml) {
    emit frame_->TabBar()->tabClicked(0);
    ASSERT_TRUE(WaitForRows());
    const TListFieldsType kind = frame_->ListFieldsType();
    const int fixed = Grid()->FixedCols();
    const int cols = Grid()->ColCount();
    const auto action = [&](const QString& text) -> QAction* {
        std::vector<QMenu*> menus = {frame_->HeaderMenu()};
        while (!menus.empty()) {
            QMenu* m = menus.back();
            menus.pop_back();
            for (QAction* a : m->actions()) {
                if (a->text() == text) return a;
                if (a->menu()) menus.push_back(a->menu());
            }
        }
        return nullptr;
    };
    frame_->mPopupHeaderMenu(fixed, QPoint());
    frame_->HeaderMenu()->close();
    action(u"删除表项"_s)->trigger();
    frame_->mPopupHeaderMenu(fixed + 1, QPoint());
    frame_->HeaderMenu()->close();
    action(u"换手%"_s)->trigger();
    emit Grid()->columnResized(fixed + 1, 123);
    EXPECT_EQ(Grid()->ColCount(), cols - 1);
    EXPECT_EQ(Grid()->Column(fixed + 1).field.meID, fidHSL);

    // The document is written when the service is done; write it the same way now.
    ASSERT_TRUE(term_->DS().mSaveCustomXML().ok());
    const QString xml = QString::fromUtf8(term_->Folder().Read(u"custom.xml"_s));
    const int at = xml.indexOf(u"<Fields type=\"%1\">"_s.arg(int{kind}));
    ASSERT_GE(at, 0) << xml.toStdString();
    const QString set = xml.mid(at, xml.indexOf(u"</Fields>"_s, at) - at);
    EXPECT_EQ(set.count(u"<Field "_s), cols - 1) << set.toStdString();
    EXPECT_TRUE(set.contains(u"<Field id=\"14\" width=\"123\""_s)) << set.toStdString();
    // The columns come back from the document itself.
    std::vector<TField> reloaded = term_->DS().mGetCusFields(kind);
    ASSERT_EQ(static_cast<int>(reloaded.size()), cols - 1);
    EXPECT_EQ(reloaded[static_cast<size_t>(fixed + 1)].miWidth, 123);
}

}  // namespace
