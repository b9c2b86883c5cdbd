// The drawing tools as the K-line page will use them, on a real price window off screen: a
// tool chosen on the palette draws through the window's mouse and the palette clears, the
// text tool asks through the text dialog at the click, the bin clears the security's
// drawings on this period only.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "DrawToolTestUtil.h"
#include "KLineChecks.h"
#include "analysis/DrawingLayer.h"
#include "analysis/DrawingTools.h"
#include "analysis/TextAttrDlgFrm.h"
#include "core/Listeners.h"
#include "shell/ZtoYesNoDialogFrm.h"

namespace {

class DrawingToolsTest : public TKLineChartTest {
  protected:
    QWidget page;
    TListenerRegistry hooks;
    THookRecorder rec;
    TListenerToken token = hooks.mAdd(rec);
    TDODoc store{""};
    TDrawingLayer layer{&store};
    TDrawingTools tools{&page, &hooks};
    TAnalysisGraphics* m = chart.main.get();

    void SetUp() override {
        SetCurrentDrawTool(tdtSelect);
        ASSERT_TRUE(store.mLoadFromFile().ok());
        chart.Show(stock);
        layer.mResetDODoc(stock->mstrFullCode(), kKLineDay);
        m->SetDrawingLayer(&layer);
        tools.mAttach(m, &layer);
        tools.mOpenPalette(QPoint(10, 10));
    }
    void TearDown() override {
        tools.mAttach(nullptr, nullptr);
        m->SetDrawingLayer(nullptr);
        SetCurrentDrawTool(tdtSelect);
    }
    QPoint At(int k) const { return {X(m, k), Y(Bar(m->mPass().win.first + k).msClose)}; }
    void ClickSpot(const char* name) {
        TDrawToolSpots* img = tools.Palette()->imgTools();
        for (size_t i = 0; i < kDrawToolSpots.size(); ++i)
            if (std::string_view(kDrawToolSpots[i].name) == name)
                Click(img, img->SpotRect(static_cast<int>(i)).center());
    }
    // A drag on the window with the left button.
    void Drag(QPoint from, QPoint to) {
        SendMouse(m, QEvent::MouseButtonPress, from);
        SendMouse(m, QEvent::MouseMove, (from + to) / 2);
        SendMouse(m, QEvent::MouseMove, to);
        SendMouse(m, QEvent::MouseButtonRelease, to);
    }
};

TEST_F(DrawingToolsTest, APaletteToolDrawsThroughTheWindowAndThePaletteClears) {
    EXPECT_TRUE(tools.FShowing());
    EXPECT_EQ(rec.Last(), "mouse off");
    ClickSpot("Segment");
    EXPECT_EQ(tools.CurrentTool(), tdtEndLine);
    Drag(At(30), At(10));
    ASSERT_NE(layer.Doc(), nullptr);
    ASSERT_EQ(layer.Doc()->Count(), 1);
    const TDrawingObj* seg = layer.Doc()->Item(0);
    EXPECT_EQ(seg->mObjType, tdtEndLine);
    // Drawn right to left, kept left to right.
    EXPECT_LT(seg->mmDateLeft, seg->mDateRight);
    EXPECT_EQ(tools.CurrentTool(), tdtSelect);
    EXPECT_EQ(tools.Palette()->imgTools()->Selected(), -1);
    // Without a tool the same drag moves the segment instead of drawing another.
    const TDateTime left = seg->mmDateLeft;
    const QPoint mid = (At(10) + At(30)) / 2, by(X(m, 15) - X(m, 10), 0);
    Drag(mid, mid + by);
    EXPECT_EQ(layer.Doc()->Count(), 1);
    EXPECT_GT(seg->mmDateLeft, left);
    // The eraser takes it away, and the document with it.
    ClickSpot("Eraser");
    Drag(mid + by, mid + by);
    EXPECT_EQ(layer.Doc(), nullptr);
    tools.mHidePalette();
    EXPECT_FALSE(tools.FShowing());
    EXPECT_EQ(rec.Last(), "mouse on");
}

TEST_F(DrawingToolsTest, TheTextToolAsksThroughTheTextDialogAtTheClick) {
    int asked = 0;
    AnswerNextModal<TTextAttrDialogForm>(
        [&](TTextAttrDialogForm& d) {
            EXPECT_EQ(d.mstrCaption(), QStringLiteral("文本样式设置"));
            const QPoint click = m->mapToGlobal(At(12));
            EXPECT_EQ(d.pos(), click - QPoint(45, 10));
            d.mmoText()->setPlainText(QStringLiteral("  压力位  "));
            d.cbbFontFamily()->setCurrentText(QStringLiteral("黑体"));
            d.cbbFontSize()->setCurrentText(QStringLiteral("14"));
            d.btnOK()->click();
        },
        &asked);
    ClickSpot("Text");
    Drag(At(12), At(12));
    EXPECT_EQ(asked, 1);
    ASSERT_NE(layer.Doc(), nullptr);
    const auto* box = dynamic_cast<const TTextBox*>(layer.Doc()->Item(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mText, QStringLiteral("压力位"));
    EXPECT_EQ(box->mFontName, QStringLiteral("黑体"));
    EXPECT_EQ(box->mFontSize, 14);
    EXPECT_EQ(box->mColor, kDrawYellow);
    EXPECT_EQ(tools.CurrentTool(), tdtSelect);

    // Cancelled: no object, no tool.
    AnswerNextModal<TTextAttrDialogForm>([](TTextAttrDialogForm& d) { d.btnCancle()->click(); });
    ClickSpot("Text");
    Drag(At(20), At(20));
    EXPECT_EQ(layer.Doc()->Count(), 1);
    EXPECT_EQ(tools.CurrentTool(), tdtSelect);
    EXPECT_EQ(tools.Palette()->imgTools()->Selected(), -1);
}

TEST_F(DrawingToolsTest, TheBinClearsThisSecurityOnThisPeriodOnly) {
    ClickSpot("Line");
    Drag(At(5), At(15));
    // The same security's weekly drawings stay.
    TDrawingDoc* weekly =
        store.mAddDocItem(kKLineWeek, std::make_unique<TDrawingDoc>(stock->mstrFullCode()));
    weekly->mAddItem(mNewDO(tdtHorLine));
    ASSERT_NE(layer.Doc(), nullptr);

    AnswerNextModal<TZtoYesNoDialogForm>([](TZtoYesNoDialogForm& d) { d.btnCancle()->click(); });
    ClickSpot("DeleteAll");
    EXPECT_NE(layer.Doc(), nullptr);

    AnswerNextModal<TZtoYesNoDialogForm>([](TZtoYesNoDialogForm& d) { d.btnOK()->click(); });
    ClickSpot("DeleteAll");
    EXPECT_EQ(layer.Doc(), nullptr);
    EXPECT_EQ(layer.Selected(), nullptr);
    EXPECT_EQ(store.mFindDrawingDoc(stock->mstrFullCode(), kKLineWeek), weekly);
    EXPECT_EQ(tools.CurrentTool(), tdtSelect);
    // Nothing is left over the picture.
    QImage shot(m->size(), QImage::Format_RGB32);
    m->render(&shot);
    EXPECT_EQ(shot, m->Image());
}

}  // namespace
