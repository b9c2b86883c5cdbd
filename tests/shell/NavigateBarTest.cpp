// The navigation bar built from "Navigate" of the shipped "config.xml": buttons and tool
// bars, items left out when their target has no view, and items running their commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMenu>
#include <QTest>

#include "ShellTestEnv.h"
#include "TestViews.h"
#include "shell/GlowButton.h"
#include "shell/NavigateBar.h"

namespace {

using namespace Qt::StringLiterals;

TGlowButton* Item(QWidget* bar, const QString& caption) {
    for (auto* b : bar->findChildren<TGlowButton*>()) {
        if (b->Caption() == caption) return b;
    }
    return nullptr;
}

TEST(NavigateBarTest, ButtonsToolBarsAndTheirCommands) {
    TTestViews views{ctPriceList, ctZXG};
    TTerminal t(UnusedPort(), QString(), &views.factory);
    ASSERT_TRUE(t.ShowMain());
    t.Main()->Nav().mOpenHomePage();
    TNavigateBar* nav = t.Main()->NavigateBar();
    ASSERT_EQ(nav->TabButtons().size(), 5u);
    QStringList shown;
    for (TGlowButton* b : nav->TabButtons()) {
        if (b->isVisible()) shown << b->Caption();
    }
    // "板块" needs the hot boards, panorama or ranking; "资讯" the web views; "交易" the
    // broker program: none exists here.
    EXPECT_EQ(shown, (QStringList{u"行情"_s, u"自选"_s}));
    EXPECT_TRUE(nav->TabButtons()[0]->Down());
    QWidget* quotes = nav->Toolbars()[0];
    QWidget* mine = nav->Toolbars()[2];
    EXPECT_EQ(nav->CurrentToolbar(), quotes);
    ASSERT_NE(Item(mine, u"自选股"_s), nullptr);
    EXPECT_EQ(Item(mine, u"条件选股"_s), nullptr);

    // Pressing a button shows its tool bar only and runs nothing else.
    QTest::mouseClick(nav->TabButtons()[2], Qt::LeftButton);
    EXPECT_EQ(nav->CurrentToolbar(), mine);
    EXPECT_FALSE(nav->TabButtons()[0]->Down());
    EXPECT_EQ(t.Main()->Nav().mCurrChild(), nullptr);
    QTest::mouseClick(nav->TabButtons()[0], Qt::LeftButton);
    EXPECT_EQ(nav->CurrentToolbar(), quotes);

    // An item runs its tag as a command word: 沪深A股 by change, descending.
    TGlowButton* all = Item(quotes, u"沪深A股"_s);
    ASSERT_NE(all, nullptr);
    QTest::mouseClick(all, Qt::LeftButton);
    auto* board = static_cast<TTestView*>(t.Main()->Nav().mCurrChild());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->Last().setIndex, 2);
    EXPECT_EQ(board->Last().sortField, fidZhangFu);
    EXPECT_EQ(board->Last().sortType, stDescend);

    // A button group's menu: one entry per set, checked as chosen.
    TGlowButton* more = Item(quotes, u"更多"_s);
    ASSERT_NE(more, nullptr);
    ASSERT_NE(more->DropDownMenu(), nullptr);
    const QList<QAction*> entries = more->DropDownMenu()->actions();
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[1]->text(), u"上证B股"_s);
    QCursor::setPos(more->mapToGlobal(QPoint(5, 5)));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), more->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(more, &enter);
    ASSERT_TRUE(more->Hot());
    entries[1]->trigger();
    EXPECT_TRUE(entries[1]->isChecked());
    EXPECT_EQ(board->Last().setIndex, 6);
    // The entry was picked away from the button: its glow ends with the menu.
    QCursor::setPos(more->mapToGlobal(QPoint(-200, 300)));
    emit more->DropDownMenu()->aboutToHide();
    EXPECT_FALSE(more->Hot());
    // Back on a tool-bar board, no menu entry stays marked.
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_FALSE(entries[1]->isChecked());
    EXPECT_EQ(board->Last().setIndex, 2);
}

TEST(NavigateBarTest, Colours) {
    EXPECT_EQ(NavColor("#FF8000"), QColor(255, 128, 0));
    EXPECT_EQ(NavColor(" 255 "), QColor(255, 0, 0));  // Windows colours are 0x00BBGGRR
    EXPECT_EQ(NavColor("16711680"), QColor(0, 0, 255));
    for (const char* bad : {"red", "-1", "16777216", ""})
        EXPECT_FALSE(NavColor(bad).isValid()) << bad;
}

}  // namespace
