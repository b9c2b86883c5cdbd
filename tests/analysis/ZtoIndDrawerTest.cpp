// Rows of every type and draw style, fixed coordinate lines and selection marks, drawn from
// values written straight into a drawer's rows (the catalogue entries here name no built-in
// calculation, so the engine leaves their rows alone).
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <functional>

#include "KLineFixture.h"
#include "analysis/KLineStyle.h"
#include "analysis/ZtoKLineDrawer.h"
#include "tests/charts/ChartPixels.h"

namespace {

// RGB(0x12, 0x34, 0x56) and friends as Windows colours 0x00BBGGRR.
constexpr uint32_t kLineWin = 0x563412;
// Each Win constant and the QColor after it are one colour: the Win form goes into the catalogue,
// and the QColor form is what the tests look for in the drawn image.
const QColor kLine(0x12, 0x34, 0x56);
constexpr uint32_t kDotWin = 0xA09080;
const QColor kDot(0x80, 0x90, 0xA0);
constexpr uint32_t kMarkWin = 0x40C020;
const QColor kMark(0x20, 0xC0, 0x40);

// Builds one catalogue <ind> element by plain concatenation; vals may hold several <val> elements
// and coords is pasted raw as the <coordVals> body, with nothing escaped.
std::string Entry(const char* name, bool main, const std::string& vals, const char* coords) {
    return std::string("<ind name=\"") + name + "\" describe=\"\" isMain=\"" + (main ? "1" : "0") +
           "\" circle=\"0\"><indVals>" + vals + "</indVals><indVars/><coordVals>" + coords +
           "</coordVals></ind>";
}

// Builds one <val> element with line style 0 and weight 1; the colour is written as a decimal
// integer of its Win form.
std::string Val(const char* name, int type, int style, uint32_t colour) {
    return std::string("<val name=\"") + name + "\" type=\"" + std::to_string(type) +
           "\" drawStyle=\"" + std::to_string(style) +
           "\" lineStyle=\"0\" lineWeight=\"1\" color=\"" + std::to_string(colour) + "\"/>";
}

// The engine and the load flag are function statics, so the installed catalogue is read and
// extended once per process, and every fixture's chart shares the result.
TZBInterface& CraftedEngine() {
    static TZBInterface engine;
    static const bool loaded = [] {
        QFile f(QStringLiteral(ZT_INSTALL_DIR "/Formula/indicator.xml"));
        f.open(QIODevice::ReadOnly);
        std::string xml = f.readAll().toStdString();
        // Entries whose range should follow their data get this single coord; FIXED gets 2, 0, 100
        // and ONELINE gets 1, 0. Their tests expect a range pinned to 0..100 and a range that
        // takes in 0.
        const std::string automatic = "<coord value=\"0\"/>";
        const std::string extra =
            Entry("LINE", false, Val("L", 5, dsJoinLine, kLineWin), automatic.c_str()) +
            Entry("CSTICK", false, Val("C", 5, dsColorStick, kLineWin), automatic.c_str()) +
            Entry("DOTS", false, Val("P", 5, dsPointDot, kDotWin), automatic.c_str()) +
            Entry("MARKS", false, Val("M", 14, dsStick, kMarkWin), automatic.c_str()) +
            Entry("FIXED", false, Val("F", 5, dsJoinLine, kLineWin),
                  "<coord value=\"2\"/><coord value=\"0\"/><coord value=\"100\"/>") +
            Entry("ONELINE", false, Val("O", 5, dsJoinLine, kLineWin),
                  "<coord value=\"1\"/><coord value=\"0\"/>") +
            Entry("SIGNALS", true,
                  Val("BS", 5, dsBuySell, kLineWin) + Val("BOT", 5, dsBottomSignal, kLineWin),
                  automatic.c_str());
        // Inserting before the last </inds> keeps the crafted entries inside the catalogue's list,
        // after the installed ones.
        xml.insert(xml.rfind("</inds>"), extra);
        return engine.mInitialFromText(xml).ok();
    }();
    (void)loaded;
    return engine;
}

}  // namespace

class ZtoIndDrawerTest : public ::testing::Test {
  protected:
    TKLineMarket market;
    // market is declared first, so it exists when stock is initialised from it; the chart draws
    // with the shared crafted engine.
    TKLineChart chart{CraftedEngine()};
    TCommodity* stock = market.Stock();

    void SetUp() override { chart.Show(stock); }

    // Puts `name` alone in window `w` and sizes its rows.
    TZtoIndDrawer* Put(TAnalysisGraphics* w, const char* name) {
        // Replaces the window's indicators with the one named and runs the pre-draw calculation
        // before handing back slot 0, so Fill writes into rows already sized for the shown
        // security.
        w->mChangeIndGph(ditComm, name);
        w->mCalcBeforeDraw();
        return w->Drawer(0);
    }
    // Writes float row `row` for every bar: value(i), valid where valid(i).
    static void Fill(TZtoIndDrawer* d, int row, const std::function<float(int)>& value,
                     const std::function<bool(int)>& valid = {}) {
        // Writes every slot up to miRoom, so the index is an absolute bar number, not a drawn
        // slot. With no valid function every slot is marked valid; in the join-line test only bar
        // First + 10 is left invalid.
        TIndRows r = d->Values().mRows();
        for (int i = 0; i < r.miRoom; ++i) {
            r.maRetVal[static_cast<size_t>(row)][i] = value(i);
            r.maRetBool[static_cast<size_t>(row)][i] = !valid || valid(i);
        }
    }
    static void Redraw(TAnalysisGraphics* w) {
        // Rescales before drawing, so msMax, msMin and mTeeth follow the values Fill just wrote;
        // tests read those fields after this call.
        w->mScaleBeforeDraw(true);
        w->mDraw();
    }
    // k counts from the first drawn bar. If First is 40, X(w, 10) is the pixel column of bar 50,
    // the absolute index that Fill and the marks use.
    int X(TAnalysisGraphics* w, int k) const { return w->mCenterRect().left() + w->mIdx2X(k); }
    int First(TAnalysisGraphics* w) const { return w->mPass().win.first; }
};

TEST_F(ZtoIndDrawerTest, JoinLineBreaksAtAnInvalidBar) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "LINE");
    // gap is absolute (First + 10), so its column is X(w, 10) and the neighbouring drawn slots are
    // 9 and 11.
    const int gap = First(w) + 10;
    // i % 3 cycles 0, 1, 2, so the rescaled range is 0..2 and the last two checks expect ink on
    // the centre's top and bottom rows.
    Fill(
        d, 0, [](int i) { return static_cast<float>(i % 3); }, [gap](int i) { return i != gap; });
    Redraw(w);
    const QImage& img = w->Image();
    const QRect c = w->mCenterRect();
    EXPECT_TRUE(ColumnHas(img, X(w, 9), c.top(), c.bottom(), kLine));
    EXPECT_FALSE(ColumnHas(img, X(w, 10), c.top(), c.bottom(), kLine));
    EXPECT_TRUE(ColumnHas(img, X(w, 11), c.top(), c.bottom(), kLine));
    // Values 0..2 fill the window: the line reaches its top and bottom rows.
    EXPECT_TRUE(CountColour(img, QRect(c.left(), c.top(), c.width(), 1), kLine) > 0);
    EXPECT_TRUE(CountColour(img, QRect(c.left(), c.bottom(), c.width(), 1), kLine) > 0);
}

TEST_F(ZtoIndDrawerTest, ColourSticksRiseRedAndFallGreenFromTheZeroLine) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "CSTICK");
    Fill(d, 0, [](int i) { return i % 2 == 0 ? 1.0f : -1.0f; });
    Redraw(w);
    const QImage& img = w->Image();
    const QRect c = w->mCenterRect();
    // mLPtoDP gives a y inside the centre rectangle, so c.top() is added to get the image row of
    // value 0.
    const int zero = c.top() + static_cast<int>(std::lrint(d->mLPtoDP(0)));
    // Fill gives even absolute bars +1. If First is 7, slot 0 is bar 7 (negative), so slot 1 (bar
    // 8) is the positive one.
    const int even = First(w) % 2 == 0 ? 0 : 1;  // drawn bar of a positive value
    EXPECT_EQ(QColor(img.pixel(X(w, even), zero - 10)), klinecolor::kStickUp);
    // Ten pixels below zero at a positive bar is background, so each stick runs only from zero
    // toward its value.
    EXPECT_EQ(QColor(img.pixel(X(w, even), zero + 10)), QColor(Qt::black));
    EXPECT_EQ(QColor(img.pixel(X(w, even + 1), zero + 10)), klinecolor::kStickDown);
    // The zero line runs from the first drawn bar to the last.
    EXPECT_EQ(
        CountColour(img, QRect(X(w, 0), zero, X(w, w->mPass().win.count - 1) - X(w, 0) + 1, 1),
                    klinecolor::kStickDown),
        X(w, w->mPass().win.count - 1) - X(w, 0) + 1);
}

TEST_F(ZtoIndDrawerTest, PointDotsAreSinglePixelsAtValidBars) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "DOTS");
    Fill(
        d, 0, [](int i) { return static_cast<float>(i % 5); }, [](int i) { return i % 2 == 0; });
    Redraw(w);
    // Only the drawn bars count: with every even bar valid and one pixel each, the kDot pixels in
    // the centre must equal this count, so no two dots may share a pixel.
    int valid = 0;
    for (int i = First(w); i <= w->mPass().win.Last(); ++i) valid += i % 2 == 0;
    EXPECT_EQ(CountColour(w->Image(), w->mCenterRect(), kDot), valid);
}

TEST_F(ZtoIndDrawerTest, MarkersAreFilledOrHollowBarsBetweenTheirValues) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "MARKS");
    TIndRows r = d->Values().mRows();
    const int filled = First(w) + 5, hollow = First(w) + 8, upside = First(w) + 11;
    // Clears every slot first, so only the three chosen bars take part in the range and the
    // drawing.
    for (int i = 0; i < r.miRoom; ++i) r.maRetBool[0][i] = false;
    // The filled and hollow marks differ in their last field. The checks below expect a solid
    // column at bar 5 and only an outline at bar 8.
    r.maRetMark[0][filled] = TStickMark{80, 20, 10, 0};
    r.maRetMark[0][hollow] = TStickMark{100, 0, 10, 1};
    r.maRetMark[0][upside] = TStickMark{10, 60, 10, 0};  // top below bottom: not drawn
    for (int i : {filled, hollow, upside}) r.maRetBool[0][i] = true;
    Redraw(w);
    // The hollow mark's 100 and 0 set the range alone; the upside mark's 10 and 60 lie inside it.
    EXPECT_FLOAT_EQ(d->msMax, 100);
    EXPECT_FLOAT_EQ(d->msMin, 0);
    const QImage& img = w->Image();
    const QRect c = w->mCenterRect();
    // 40 lies between the filled mark's 20 and 80 and between the hollow mark's 0 and 100, so both
    // bodies cross this row.
    const int mid = c.top() + static_cast<int>(std::lrint(d->mLPtoDP(40)));  // off the grid
    EXPECT_EQ(QColor(img.pixel(X(w, 5), mid)), kMark);
    EXPECT_EQ(QColor(img.pixel(X(w, 8), mid)), QColor(Qt::black));
    // The hollow mark's outline runs half a body width left of the bar's centre column.
    EXPECT_EQ(QColor(img.pixel(X(w, 8) - w->mPass().geo.BodyPx() / 2, mid)), kMark);
    EXPECT_FALSE(ColumnHas(img, X(w, 11), c.top(), c.bottom(), kMark));
}

TEST_F(ZtoIndDrawerTest, FixedCoordinateLinesFixTheRangeAndTheTicks) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "FIXED");
    // i % 40 gives data from 30 to 69, inside 0..100, so a range of exactly 0..100 can only come
    // from the fixed coordinate lines.
    Fill(d, 0, [](int i) { return 30.0f + static_cast<float>(i % 40); });
    Redraw(w);
    EXPECT_FLOAT_EQ(d->msMax, 100);
    EXPECT_FLOAT_EQ(d->msMin, 0);
    // One tick per fixed line: the first at 100, the second on the window's bottom row (y equal to
    // the height).
    ASSERT_EQ(d->mTeeth.count, 2);
    EXPECT_DOUBLE_EQ(d->mTeeth.value[0], 100);
    EXPECT_FLOAT_EQ(d->mTeeth.y[1], w->mPass().height);
}

TEST_F(ZtoIndDrawerTest, OneFixedLineJoinsTheDataRangeInsteadOfFlatteningIt) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "ONELINE");
    struct Case {
        float from, to;  // the data's range
        float max, min;
    } cases[] = {{3, 8, 8, 0}, {-5, -2, 0, -5}, {-4, 6, 6, -4}};
    // The same row is rewritten and rescaled for each case with no reset between them, so each
    // range must come from the current values alone.
    for (const Case& c : cases) {
        Fill(d, 0, [&c](int i) { return i % 2 == 0 ? c.from : c.to; });
        Redraw(w);
        EXPECT_FLOAT_EQ(d->msMax, c.max) << c.from;
        EXPECT_FLOAT_EQ(d->msMin, c.min) << c.from;
        ASSERT_EQ(d->mTeeth.count, 2);
        EXPECT_DOUBLE_EQ(d->mTeeth.value[0], c.max);
        EXPECT_FLOAT_EQ(d->mTeeth.y[1], w->mPass().height);
    }
}

TEST_F(ZtoIndDrawerTest, BuySellArrowsPointAtTheBarAndBottomSignalsHangBelowIt) {
    TAnalysisGraphics* w = chart.main.get();
    // SIGNALS is a main-window entry; it replaces slot 1 beside the candles, which is why y()
    // below maps prices through the candle drawer.
    w->mRmvInd(1);
    w->mAddIndInGph(ditComm, "SIGNALS");
    w->mCalcBeforeDraw();
    TZtoIndDrawer* d = w->Drawer(1);
    const int buy = First(w) + 6, sell = First(w) + 12, disc = First(w) + 18;
    // Row 0 holds 1 at buy and 2 at sell, row 1 holds 1 at disc, and every other bar is 0 in both
    // rows.
    Fill(d, 0, [&](int i) { return i == buy ? 1.0f : i == sell ? 2.0f : 0.0f; });
    Fill(d, 1, [&](int i) { return i == disc ? 1.0f : 0.0f; });
    Redraw(w);
    const QImage& img = w->Image();
    const QRect c = w->mCenterRect();
    const TZtoKLineDrawer* k = w->mMainKLineDrawer();
    // Maps a price to an image row with the candle drawer's scale, the one the signals are placed
    // against.
    auto y = [&](float price) { return c.top() + static_cast<int>(std::lrint(k->mLPtoDP(price))); };
    const TKLineInfo* bars = chart.owner.bars.data();
    // The buy arrow's tip 3 pixels under the low, its body below; the sell arrow above the high.
    EXPECT_EQ(QColor(img.pixel(X(w, 6), y(bars[buy].msLow) + 5)), klinecolor::kRising);
    EXPECT_EQ(QColor(img.pixel(X(w, 6), y(bars[buy].msLow) + 9)), klinecolor::kRising);
    EXPECT_EQ(QColor(img.pixel(X(w, 12), y(bars[sell].msHigh) - 9)), klinecolor::kSell);
    EXPECT_EQ(CountColour(img, c, klinecolor::kSell) > 20, true);
    EXPECT_EQ(QColor(img.pixel(X(w, 18), y(bars[disc].msLow) + 10)), klinecolor::kBottomDisc);
    EXPECT_GT(CountColour(img, c, klinecolor::kBottomDisc), 200);
}

TEST_F(ZtoIndDrawerTest, SelectedLineShowsItsMarks) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "LINE");
    // Each bar's value is its own absolute index, so the line climbs steadily to the right.
    Fill(d, 0, [](int i) { return static_cast<float>(i); });  // a diagonal up to the right
    Redraw(w);
    const int plain = CountColour(w->Image(), w->mCenterRect(), kLine);
    float v = 0;
    // The click point is the row's own value at drawn slot 4, mapped through the same scale, so it
    // lies on the line.
    ASSERT_TRUE(d->mRowValue(0, First(w) + 4, &v));
    const QPoint on(X(w, 4), w->mCenterRect().top() + static_cast<int>(std::lrint(d->mLPtoDP(v))));
    ASSERT_TRUE(w->mSelectInd(on));
    EXPECT_EQ(d->miSelectLine, 0);
    // Selection marks add pixels in the line's colour, so the count rises above that of the plain
    // line.
    EXPECT_GT(CountColour(w->Image(), w->mCenterRect(), kLine), plain);
    // A click far from it (bottom right) deselects it.
    EXPECT_FALSE(
        w->mSelectInd(QPoint(X(w, w->mPass().win.count - 3), w->mCenterRect().bottom() - 1)));
    EXPECT_FALSE(d->mbSelected);
}

TEST_F(ZtoIndDrawerTest, FlatRowsOpenAroundTheirValueAndNeverInvert) {
    TAnalysisGraphics* w = chart.macd.get();
    TZtoIndDrawer* d = Put(w, "LINE");
    // Flat rows at zero, at a fraction, and at a positive and a negative level. Each must still
    // give max above min, sit within a pixel of mid-height, and get three falling ticks.
    for (float v : {0.0f, 0.5f, 12.0f, -3.0f}) {
        Fill(d, 0, [v](int) { return v; });
        Redraw(w);
        EXPECT_GT(d->msMax, d->msMin) << v;
        EXPECT_NEAR(d->mLPtoDP(v), w->mPass().height / 2, 1) << v;
        ASSERT_EQ(d->mTeeth.count, 3) << v;
        EXPECT_GT(d->mTeeth.value[0], d->mTeeth.value[2]) << v;
    }
}
