// The drawing palette on its own: toggling the tools, the bin and its question, the mouse
// hook and the cursor over the spots.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>

#include "DrawToolTestUtil.h"
#include "analysis/DrawToolFrm.h"
#include "analysis/DrawingLayer.h"
#include "core/Listeners.h"
#include "shell/ZtoYesNoDialogFrm.h"

namespace {

// Scans kDrawToolSpots by name and returns the spot's index, or -1 when no entry has that name.
// Tests use it to reach a tool by name rather than by its place in the table.
int SpotOf(const char* name) {
    for (size_t i = 0; i < kDrawToolSpots.size(); ++i)
        if (std::string_view(kDrawToolSpots[i].name) == name) return static_cast<int>(i);
    return -1;
}

// Members are built in declaration order. The recorder is therefore registered through token
// before the palette exists, and it sees every hook switch the palette makes. deleted counts the
// calls the palette makes to OnDeleteAll.
class DrawToolFrmTest : public ::testing::Test {
  protected:
    TListenerRegistry hooks;
    THookRecorder rec;
    TListenerToken token = hooks.mAdd(rec);
    TDrawToolForm palette{nullptr, QStringLiteral("画线"), &hooks};
    int deleted = 0;

    // The current draw tool is global state that outlives a test. It is reset here and again in
    // TearDown so that no test starts with a tool left chosen by another.
    void SetUp() override {
        SetCurrentDrawTool(tdtSelect);
        palette.OnDeleteAll = [this] { ++deleted; };
    }
    void TearDown() override { SetCurrentDrawTool(tdtSelect); }
    void ClickSpot(const char* name) {
        const int spot = SpotOf(name);
        // A misspelled name fails here. Without this check, SpotRect(-1) would be clicked.
        ASSERT_GE(spot, 0) << name;
        Click(palette.imgTools(), palette.imgTools()->SpotRect(spot).center());
    }
};

// Checks the layout of each spot: 30 by 30, inside the picture, found again by SpotAt from its
// centre, and overlapping none of the spots before it.
TEST_F(DrawToolFrmTest, TwentySpotsEachWithItsToolInsideThePicture) {
    ASSERT_EQ(kDrawToolSpots.size(), 20u);
    const TDrawToolSpots* img = palette.imgTools();
    EXPECT_EQ(img->size(), QSize(78, 366));
    EXPECT_EQ(palette.size(), QSize(81, 406));
    EXPECT_EQ(palette.lblCaption()->text(), QStringLiteral("画线"));
    EXPECT_TRUE(palette.windowFlags() & Qt::WindowStaysOnTopHint);
    for (int i = 0; i < 20; ++i) {
        const QRect r = img->SpotRect(i);
        EXPECT_EQ(r.size(), QSize(30, 30));
        EXPECT_TRUE(img->rect().contains(r)) << i;
        EXPECT_EQ(img->SpotAt(r.center()), i);
        for (int j = 0; j < i; ++j) EXPECT_FALSE(r.intersects(img->SpotRect(j)));
        // Every tool the palette offers makes an object, but the eraser and the bin.
        const int tool = kDrawToolSpots[static_cast<size_t>(i)].tool;
        if (tool != kDeleteAllSpot && tool != tdtEraser) {
            EXPECT_NE(mNewDO(tool), nullptr) << i;
        }
    }
}

TEST_F(DrawToolFrmTest, ASpotTogglesItsTool) {
    struct Case {
        std::vector<const char*> clicks;
        TDOType tool;
        const char* selected;  // nullptr: none
    } cases[] = {
        {{"Line"}, tdtLine, "Line"},
        {{"Line", "Line"}, tdtSelect, nullptr},
        {{"Line", "Text"}, tdtText, "Text"},
        {{"Eraser"}, tdtEraser, "Eraser"},
        {{"Eraser", "Eraser"}, tdtSelect, nullptr},
        {{"Gann", "Star", "Star", "HGTD"}, tdtHGTD, "HGTD"},
        {{"Horizon", "Fibonacci", "Golden"}, tdtFiboRange, "Golden"},
    };
    // Each case starts from a cleared palette. path collects the clicks for the failure message.
    // In the case "Gann Star Star HGTD", the second Star click turns Star off, so HGTD alone ends
    // up chosen.
    for (const Case& c : cases) {
        palette.mClearAllSelected();
        std::string path;
        for (const char* name : c.clicks) {
            ClickSpot(name);
            path += std::string(name) + " ";
        }
        EXPECT_EQ(CurrentDrawTool(), c.tool) << path;
        EXPECT_EQ(palette.imgTools()->Selected(), c.selected ? SpotOf(c.selected) : -1) << path;
    }
    // A click between spots changes nothing.
    ClickSpot("Arc");
    // (2,2) is a corner of the picture that lies on no spot.
    Click(palette.imgTools(), QPoint(2, 2));
    EXPECT_EQ(CurrentDrawTool(), tdtArc);
    // A tool that has run leaves none chosen.
    palette.mClearAllSelected();
    EXPECT_EQ(CurrentDrawTool(), tdtSelect);
    EXPECT_EQ(palette.imgTools()->Selected(), -1);
}

TEST_F(DrawToolFrmTest, TheBinAsksAndClearsOnlyOnOK) {
    // Runs Cancel first, then OK. deleted is never reset, so it reads 0 after the first pass and 1
    // after the second. Either way the tool goes back to select.
    for (bool yes : {false, true}) {
        ClickSpot("Line");
        int asked = 0;
        // Must be armed before the click. The confirmation dialog runs its own modal loop, and
        // ClickSpot does not return until the dialog is answered from inside that loop.
        AnswerNextModal<TZtoYesNoDialogForm>(
            [&](TZtoYesNoDialogForm& d) {
                EXPECT_EQ(d.lblCaption()->text(), QStringLiteral("确认删除"));
                EXPECT_EQ(d.lblHint()->text(), QStringLiteral("确定要清空所有图形吗？"));
                (yes ? d.btnOK() : d.btnCancle())->click();
            },
            &asked);
        ClickSpot("DeleteAll");
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(deleted, yes ? 1 : 0);
        EXPECT_EQ(CurrentDrawTool(), tdtSelect) << "answered " << yes;
        EXPECT_EQ(palette.imgTools()->Selected(), -1);
    }
}

TEST_F(DrawToolFrmTest, TheMouseHookIsOffWhileThePaletteShowsOrTheMouseIsOverIt) {
    // Showing the palette switches the mouse hook off. Leaving the centre panel turns it back on,
    // and entering turns it off again.
    palette.show();
    EXPECT_EQ(rec.Last(), "mouse off");
    QEvent leave(QEvent::Leave), enter(QEvent::Enter);
    QApplication::sendEvent(palette.pnlCenter(), &leave);
    EXPECT_EQ(rec.Last(), "mouse on");
    QApplication::sendEvent(palette.pnlCenter(), &enter);
    EXPECT_EQ(rec.Last(), "mouse off");
    // Hiding leaves no tool and the hook on; so does closing.
    ClickSpot("Retangle");
    EXPECT_EQ(CurrentDrawTool(), tdtRect);
    // Hiding resets the tool and turns the hook on, even though the mouse last entered the panel.
    palette.hide();
    EXPECT_EQ(CurrentDrawTool(), tdtSelect);
    EXPECT_EQ(rec.Last(), "mouse on");
    palette.show();
    ClickSpot("Up");
    palette.close();
    EXPECT_EQ(CurrentDrawTool(), tdtSelect);
    EXPECT_EQ(rec.Last(), "mouse on");
}

TEST_F(DrawToolFrmTest, AHandOverASpot) {
    TDrawToolSpots* img = palette.imgTools();
    const int star = SpotOf("Star");
    // A move with no button held over Star's centre sets Hover to Star. The move to (1,1) lands on
    // no spot and clears it.
    SendMouse(img, QEvent::MouseMove, img->SpotRect(star).center(), Qt::NoButton);
    EXPECT_EQ(img->Hover(), star);
    EXPECT_EQ(img->cursor().shape(), Qt::PointingHandCursor);
    SendMouse(img, QEvent::MouseMove, QPoint(1, 1), Qt::NoButton);
    EXPECT_EQ(img->Hover(), -1);
    EXPECT_EQ(img->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
