// The drawings on a real price window, off screen: the tools through the window's mouse, the
// store and its file across a restart, the periods kept apart, deletion and the text tool.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "KLineChecks.h"
#include "analysis/DrawingLayer.h"
#include "core/KLineSynthesis.h"

namespace {

// store is declared before layer because the layer holds its address. SetUp loads the store from
// the empty temporary directory, which succeeds with no file. finished counts ToolFinished calls.
class DrawingLayerTest : public TKLineChartTest {
  protected:
    QTemporaryDir dir;
    std::string path = DrawingFilePath(dir.path().toStdString());
    TDODoc store{path};
    TDrawingLayer layer{&store};
    TAnalysisGraphics* m = chart.main.get();
    std::string code;
    int finished = 0;

    void SetUp() override {
        ASSERT_TRUE(store.mLoadFromFile().ok());
        chart.Show(stock);
        code = stock->mstrFullCode();
        layer.mResetDODoc(code, kKLineDay);
        layer.ToolFinished = [this] { ++finished; };
        m->SetDrawingLayer(&layer);
    }
    void TearDown() override {
        // layer is a member of this fixture and is destroyed before the chart, which belongs to
        // the base fixture. The chart must drop its pointer first.
        m->SetDrawingLayer(nullptr);
        SetCurrentDrawTool(tdtSelect);
    }
    // Window point of drawn bar k at its close.
    QPoint At(int k) const { return {X(m, k), Y(Bar(m->mPass().win.first + k).msClose)}; }
    // A figure of `tool` dragged from one window point to another.
    void Draw(TDOType tool, QPoint from, QPoint to) {
        SetCurrentDrawTool(tool);
        // The press, the two moves and the release form a drag, as the window's mouse would
        // deliver it.
        m->mDrawMouseDown(Qt::LeftButton, from);
        m->mDrawMouseMove((from + to) / 2);
        m->mDrawMouseMove(to);
        m->mDrawMouseUp(Qt::LeftButton, to);
    }
    // Renders the window together with its drawings. m->Image() is compared against it as the
    // chart without them.
    QImage Shot() const {
        QImage shot(m->size(), QImage::Format_RGB32);
        m->render(&shot);
        return shot;
    }
};

TEST_F(DrawingLayerTest, ATrendLineComesBackAfterARestartOnItsPeriodOnly) {
    const int first = m->mPass().win.first;
    Draw(tdtLine, At(10), At(30));
    EXPECT_EQ(CurrentDrawTool(), tdtSelect);
    EXPECT_EQ(finished, 1);
    TDrawingDoc* doc = store.mFindDrawingDoc(code, kKLineDay);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->Count(), 1);
    const TDrawingObj* line = doc->Item(0);
    EXPECT_EQ(line->mObjType, tdtLine);
    // Times match the bars exactly. The price only has to come within 0.05 because it is read back
    // from a pixel.
    EXPECT_EQ(line->mmDateLeft, Bar(first + 10).mTime);
    EXPECT_EQ(line->mDateRight, Bar(first + 30).mTime);
    EXPECT_NEAR(line->msVertLeft, Bar(first + 10).msClose, 0.05);
    EXPECT_EQ(layer.Selected(), line);
    // Painted over the image, through the point half way.
    layer.mSelectAt(QPoint(2, 2), *m);
    EXPECT_EQ(layer.Selected(), nullptr);
    const QImage drawn = Shot();
    const QPoint mid = (At(10) + At(30)) / 2;
    EXPECT_NE(drawn.pixel(mid), m->Image().pixel(mid));
    ASSERT_TRUE(store.mSaveToFile().ok());

    // The next run reads the file into a fresh store.
    TDODoc next(path);
    ASSERT_TRUE(next.mLoadFromFile().ok());
    TDrawingLayer again(&next);
    again.mResetDODoc(code, kKLineDay);
    m->SetDrawingLayer(&again);
    ASSERT_NE(again.Doc(), nullptr);
    EXPECT_EQ(again.Doc()->Item(0)->mDateRight, Bar(first + 30).mTime);
    // The fresh store, read from the file, paints the same pixels as the store that drew the line.
    EXPECT_EQ(Shot(), drawn);

    // The weekly chart of the same security has no drawings.
    stock->mSetKLineAry(kKLineWeek, BuildWeekBars(stock->mpKLineArys[kKLineDay]));
    chart.owner.kType = kKLineWeek;
    chart.Show(stock);
    again.mResetDODoc(code, kKLineWeek);
    EXPECT_EQ(again.Doc(), nullptr);
    EXPECT_EQ(Shot(), m->Image());
}

TEST_F(DrawingLayerTest, AWeeklyAnchorOnTheWeekInProgressStaysOnItNextDay) {
    std::vector<TKLineInfo> daily = stock->mpKLineArys[kKLineDay];
    const TKLineInfo thursday = daily[118];
    daily.resize(118);  // the last day is a Wednesday
    // DayOfWeek gives 4 for a Wednesday, which puts Sunday at 1.
    ASSERT_EQ(DayOfWeek(daily.back().mTime), 4);
    stock->mSetKLineAry(kKLineDay, daily);
    stock->mSetKLineAry(kKLineWeek, BuildWeekBars(daily));
    chart.owner.kType = kKLineWeek;
    chart.Show(stock);
    layer.mResetDODoc(code, kKLineWeek);
    const int last = m->mPass().win.count - 1;
    Draw(tdtEndLine, At(last - 5), At(last));
    ASSERT_NE(layer.Doc(), nullptr);
    const TDrawingObj* seg = layer.Doc()->Item(0);
    EXPECT_EQ(seg->mDateRight, daily.back().mTime);

    // Thursday trades: the week's bar is now dated Thursday.
    daily.push_back(thursday);
    stock->mSetKLineAry(kKLineDay, daily);
    stock->mSetKLineAry(kKLineWeek, BuildWeekBars(daily));
    chart.Show(stock);
    ASSERT_EQ(chart.owner.bars.back().mTime, thursday.mTime);
    QPoint p1, p2;
    // The anchor still holds Wednesday's time while the week's bar is now dated Thursday. It must
    // still land on the last bar's x and be picked at its middle.
    ASSERT_TRUE(seg->mAnchors(*m, &p1, &p2));
    EXPECT_EQ(p2.x(), m->mIdx2X(m->mPass().win.count - 1));
    EXPECT_TRUE(seg->mPickTest(*m, (p1 + p2) / 2));
}

TEST_F(DrawingLayerTest, EveryDrawnBarIsFoundByAnyTimeOfItsPeriod) {
    const std::vector<TKLineInfo> daily = stock->mpKLineArys[kKLineDay];
    std::vector<TKLineInfo> minutes(90, daily.back());
    for (size_t i = 0; i < minutes.size(); ++i)  // five-minute bars, 09:35 on
        minutes[i].mTime = std::floor(daily.back().mTime) + (575.0 + 5.0 * i) / 1440;
    // For each period kind, both a bar's own time and another time inside its period must map to
    // that bar's x.
    struct Case {
        int kType;
        std::vector<TKLineInfo> bars;
        double within;  // a later time in the same period (weeks and months: their first day)
    } cases[] = {
        {kKLineDay, daily, 0.3},
        {kKLineWeek, BuildWeekBars(daily), 0},
        {kKLineMonth, BuildMonthBars(daily), 0},
        {1, minutes, 0.2 / 1440},
    };
    for (Case& c : cases) {
        stock->mSetKLineAry(c.kType, c.bars);
        chart.owner.kType = static_cast<uint8_t>(c.kType);
        chart.Show(stock);
        const TASBarWindow w = m->mVisibleBars();
        ASSERT_GT(w.count, 2) << c.kType;
        for (int k = 0; k < w.count; ++k) {
            const TKLineInfo& b = chart.owner.bars[static_cast<size_t>(w.first + k)];
            std::vector<double> times = {b.mTime};
            if (c.kType == kKLineWeek) {
                // The Monday of the bar's week. For a Wednesday bar (4), the floor minus 2 days
                // gives Monday (2).
                times.push_back(std::floor(b.mTime) - (DayOfWeek(b.mTime) - 2));
            } else if (c.kType == kKLineMonth) {
                int year = 0, month = 0, day = 0;
                DecodeDate(b.mTime, &year, &month, &day);
                times.push_back(EncodeDate(year, month, 1));
            } else {
                times.push_back(b.mTime + c.within);
            }
            for (double t : times) {
                int x = 0, y = 0;
                ASSERT_TRUE(m->mLPtoDP(&x, &y, t, b.msClose)) << c.kType << " bar " << k;
                EXPECT_EQ(x, m->mIdx2X(k)) << c.kType << " bar " << k;
            }
        }
        // A time after the last bar has none.
        int x = 0, y = 0;
        // A time 40 days past the last bar lies on no bar, so the mapping reports failure.
        EXPECT_FALSE(m->mLPtoDP(&x, &y, chart.owner.bars.back().mTime + 40, 10)) << c.kType;
    }
}

TEST_F(DrawingLayerTest, ALineOnOneBarIsNotCreatedNorItsDocumentRegistered) {
    // Both ends fall on bar 10. No line is made and no document is registered, but the tool still
    // finishes and resets.
    Draw(tdtLine, At(10), At(10) + QPoint(0, 40));
    EXPECT_EQ(store.mFindDrawingDoc(code, kKLineDay), nullptr);
    EXPECT_EQ(CurrentDrawTool(), tdtSelect);
    EXPECT_EQ(finished, 1);
    // A click past the bars makes nothing either.
    Draw(tdtRect, QPoint(m->mCenterRect().right() - 1, At(10).y()), At(10));
    EXPECT_EQ(store.mFindDrawingDoc(code, kKLineDay), nullptr);
}

TEST_F(DrawingLayerTest, ObjectsAreDraggedSelectedAndDeleted) {
    const int first = m->mPass().win.first;
    Draw(tdtEndLine, At(10), At(20));
    Draw(tdtRect, At(30), At(40) + QPoint(0, 30));
    TDrawingDoc* doc = layer.Doc();
    ASSERT_EQ(doc->Count(), 2);
    TDrawingObj* seg = doc->Item(0);
    // Grab the segment's middle and carry it two bars right.
    const QPoint mid = (At(10) + At(20)) / 2;
    m->mMouseDown(Qt::LeftButton, mid);
    EXPECT_EQ(layer.Selected(), seg);
    bool onIt = false;
    EXPECT_EQ(m->mHitTest(mid, &onIt), Qt::PointingHandCursor);
    // Moving by the pixel width of two bars shifts both anchors by two bars: 10 to 12 and 20 to
    // 22.
    m->mMouseMove(mid + QPoint(X(m, 12) - X(m, 10), 0));
    m->mMouseUp(Qt::LeftButton, mid + QPoint(X(m, 12) - X(m, 10), 0));
    EXPECT_EQ(seg->mmDateLeft, Bar(first + 12).mTime);
    EXPECT_EQ(seg->mDateRight, Bar(first + 22).mTime);
    // Delete takes the selection with it.
    EXPECT_TRUE(layer.mDelCurObj());
    EXPECT_EQ(layer.Selected(), nullptr);
    // Returns false when nothing is selected, so the second delete removes nothing.
    EXPECT_FALSE(layer.mDelCurObj());
    EXPECT_EQ(doc->Count(), 1);
    // The eraser removes the last one, and the document goes with it.
    SetCurrentDrawTool(tdtEraser);
    // The eraser's click on the rectangle removes the document's last object. The empty document
    // is dropped and the chart paints as if nothing had been drawn.
    m->mDrawMouseDown(Qt::LeftButton, At(30));
    m->mDrawMouseUp(Qt::LeftButton, At(30));
    EXPECT_EQ(layer.Doc(), nullptr);
    EXPECT_EQ(CurrentDrawTool(), tdtSelect);
    EXPECT_EQ(Shot(), m->Image());
}

TEST_F(DrawingLayerTest, ClearingAllDropsTheDocumentAndTheSelection) {
    Draw(tdtEndLine, At(10), At(20));
    Draw(tdtHorLine, At(15), At(15) + QPoint(0, 20));
    ASSERT_EQ(layer.Doc()->Count(), 2);
    EXPECT_NE(layer.Selected(), nullptr);
    layer.mDelAllObj();
    EXPECT_EQ(layer.Doc(), nullptr);
    EXPECT_EQ(layer.Selected(), nullptr);
    // Clearing removes the document from the period's list, not just its objects.
    EXPECT_EQ(store.mFindList(kKLineDay)->Docs().size(), 0u);
    EXPECT_EQ(Shot(), m->Image());
}

TEST_F(DrawingLayerTest, TheTextToolAsksForItsText) {
    int asked = 0;
    QString answer;
    layer.TextPrompt = [&](QPoint, TDrawText* t) {
        ++asked;
        t->text = answer;
        t->colour = kDrawRed;
        t->fontName = QStringLiteral("宋体");
        t->fontSize = 12;
        return true;
    };
    // Text made only of spaces creates no box, though the prompt is still asked and the tool
    // finishes.
    answer = QStringLiteral("   ");
    Draw(tdtText, At(10), At(10));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(layer.Doc(), nullptr);
    EXPECT_EQ(CurrentDrawTool(), tdtSelect);
    answer = QStringLiteral("突破");
    Draw(tdtText, At(10), At(10));
    ASSERT_NE(layer.Doc(), nullptr);
    auto* box = dynamic_cast<TTextBox*>(layer.Doc()->Item(0));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mText, QStringLiteral("突破"));
    EXPECT_EQ(box->mColor, kDrawRed);
    EXPECT_EQ(box->mFontSize, 12);
    EXPECT_EQ(layer.Selected(), box);
    // Both text attempts finished the tool, the blank one and the real one, so finished counts 2.
    EXPECT_EQ(finished, 2);
    // Cancelled: nothing.
    layer.TextPrompt = [](QPoint, TDrawText*) { return false; };
    Draw(tdtText, At(20), At(20));
    EXPECT_EQ(layer.Doc()->Count(), 1);
}

TEST_F(DrawingLayerTest, ArrowKeysReachTheSelectedRangeOnly) {
    const int first = m->mPass().win.first;
    Draw(tdtCycleRange, At(10), At(13));
    TDrawingObj* cycles = layer.Selected();
    ASSERT_NE(cycles, nullptr);
    EXPECT_EQ(cycles->mDateRight, Bar(first + 13).mTime);
    // Right moves both ends of the selected range by one bar: 10 to 11 and 13 to 14.
    EXPECT_TRUE(layer.mKeyDown(Qt::Key_Right, *m));
    EXPECT_EQ(cycles->mmDateLeft, Bar(first + 11).mTime);
    EXPECT_EQ(cycles->mDateRight, Bar(first + 14).mTime);
    layer.mSelectAt(QPoint(1, 1), *m);
    // With nothing selected the key is not taken, and mKeyDown returns false.
    EXPECT_FALSE(layer.mKeyDown(Qt::Key_Right, *m));
}

TEST_F(DrawingLayerTest, PriceLabelsReadAsTheAxisDoes) {
    const float close = Bar(m->mPass().win.first).msClose;
    // The float just above 12.345 rounds to two places as 12.35.
    EXPECT_EQ(m->mPriceLabel(12.345f), QStringLiteral("12.35"));
    m->SetCoordProperty(cordPercent);
    chart.Refresh(false);
    // In percent mode, labels are measured from the first drawn bar's close, so that close times
    // 1.1 reads as 10.00%.
    EXPECT_EQ(m->mPriceLabel(close * 1.1f), QStringLiteral("10.00%"));
}

}  // namespace
