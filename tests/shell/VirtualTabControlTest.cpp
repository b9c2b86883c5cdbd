// The view tabs on screen: buttons 101 pixels apart, the "more" overflow with its menu,
// the selected tab kept in sight, and the closing rules.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include "ShellTestEnv.h"
#include "TestViews.h"
#include "shell/ImageButton.h"
#include "shell/VirtualTabControl.h"

namespace {

using namespace Qt::StringLiterals;

class VirtualTabControlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t_ = std::make_unique<TTerminal>(UnusedPort(), QString(), &views_.factory);
        ASSERT_TRUE(t_->ShowMain());
        t_->Main()->Nav().mOpenHomePage();
    }
    TVirtualTabControl* Tabs() const { return t_->Main()->Nav().VTabControl(); }
    void Open(TChildType kind) {
        TGoToArgs a;
        a.kind = kind;
        t_->Main()->Nav().mGoTo(a);
    }
    QString Caption(int i) const { return Tabs()->Tab(i).TabBtn->Caption(); }
    void Click(int tab, int x) {
        QTest::mouseClick(Tabs()->Tab(tab).TabBtn, Qt::LeftButton, {}, QPoint(x, 10));
    }

    TTestViews views_{ctPriceList, ctTrend,    ctZXG,   ctUserCenter, ctIntegrate,
                      ctHotPlate,  ctMultiOil, ctVideo, ctStockPlan,  ctCompositeSort};
    std::unique_ptr<TTerminal> t_;
};

TEST_F(VirtualTabControlTest, OverflowGoesToTheMoreMenuAndTheSelectedTabStaysInSight) {
    // The panel is 798 pixels wide: with the "more" mark and 10 pixels of room, tabs up to
    // x = 707 (the eighth) show.
    const TChildType kinds[] = {ctPriceList, ctTrend,    ctZXG,   ctUserCenter, ctIntegrate,
                                ctHotPlate,  ctMultiOil, ctVideo, ctStockPlan};
    for (TChildType k : kinds) Open(k);
    ASSERT_EQ(Tabs()->Count(), 10);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(Tabs()->Tab(i).TabBtn->x(), i * 101) << i;
        EXPECT_TRUE(Tabs()->Tab(i).Visible) << i;
        EXPECT_EQ(Tabs()->Tab(i).Shape->x(), i * 101 + 100) << i;
    }
    EXPECT_TRUE(Tabs()->MoreImage()->isVisible());
    // The last one opened ("猜涨跌", selected) took the place of the rightmost visible tab.
    EXPECT_EQ(Tabs()->ItemIndex(), 7);
    EXPECT_EQ(Caption(7), u"猜涨跌"_s);
    EXPECT_FALSE(Tabs()->Tab(8).Visible);
    EXPECT_FALSE(Tabs()->Tab(9).Visible);
    const QString hidden8 = Caption(8), hidden9 = Caption(9);
    EXPECT_EQ(hidden9, u"视频"_s);

    // The "more" menu lists the hidden tabs; choosing one brings it in.
    QTest::mouseClick(Tabs()->MoreImage(), Qt::LeftButton);
    QMenu* menu = Tabs()->TabMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions()[0]->text(), hidden8);
    EXPECT_EQ(menu->actions()[1]->text(), hidden9);
    menu->actions()[1]->trigger();
    menu->hide();
    EXPECT_EQ(Tabs()->ItemIndex(), 7);
    EXPECT_EQ(Caption(7), u"视频"_s);
    EXPECT_EQ(t_->Main()->Nav().mCurrChild()->FrameType(), ctVideo);

    // Closing tabs makes room: the mark goes once everything fits.
    while (Tabs()->Count() > 8) Tabs()->mRemoveTab(Tabs()->Count() - 1);
    EXPECT_FALSE(Tabs()->MoreImage()->isVisible());
}

TEST_F(VirtualTabControlTest, ClosingRules) {
    Open(ctPriceList);
    Open(ctTrend);
    ASSERT_EQ(Tabs()->Count(), 3);
    auto* board = static_cast<TTestView*>(Tabs()->Tab(1).Frame);
    const size_t opensBefore = board->opens.size();

    // A click in the 10 pixels at the right edge of the selected third tab closes it; the
    // second tab (visible, on its left) is re-opened and selected.
    Click(2, 95);
    ASSERT_EQ(Tabs()->Count(), 2);
    EXPECT_EQ(Tabs()->ItemIndex(), 1);
    EXPECT_EQ(t_->Main()->Nav().mCurrChild(), board);
    EXPECT_EQ(board->opens.size(), opensBefore + 1);

    // A click elsewhere on a tab selects it; the first tab never closes.
    Click(0, 50);
    EXPECT_EQ(Tabs()->ItemIndex(), 0);
    EXPECT_EQ(t_->Main()->Nav().mCurrChild(), nullptr);
    Click(0, 95);
    EXPECT_EQ(Tabs()->Count(), 2);

    // Closing a tab that is not selected keeps the selection; the ones right of it move
    // left by a step.
    Open(ctZXG);
    Open(ctUserCenter);
    ASSERT_EQ(Tabs()->Count(), 4);
    Click(1, 95);
    EXPECT_EQ(Tabs()->Count(), 3);
    EXPECT_EQ(Caption(Tabs()->ItemIndex()), u"用户中心"_s);
    EXPECT_EQ(Tabs()->Tab(2).TabBtn->x(), 202);

    // The last remaining tab is never closed.
    t_->Main()->Nav().mDeleteAllChildren();
    EXPECT_EQ(Tabs()->Count(), 1);
    Tabs()->mRemoveTab(0);
    EXPECT_EQ(Tabs()->Count(), 1);
}

}  // namespace
