// The drawing objects against a coordinate map without a window: where each kind is picked,
// exclusive-or painting, the life cycle (creation, shaping, finishing, handles, dragging),
// the validity rule, keys, and stored values that are out of range.
#include <gtest/gtest.h>

#include <QPainter>

#include "DrawFixture.h"
#include "analysis/DrawPaint.h"
#include "analysis/DrawingDoc.h"

namespace {

// One pick probe: a kind anchored at (bar1, price1) and (bar2, price2), a screen point, the answer
// mPickTest must give, and a label for the failure message. With the fixture map, bars 5 and 10 at
// prices 95 and 85 land on (110, 50) and (210, 150), so one bar is 20 pixels across and one price
// unit is 10 pixels down.
struct TPickCase {
    TDOType kind;
    int bar1;
    float price1;
    int bar2;
    float price2;
    QPoint pt;
    // The expected answer. Most probes come in pairs one pixel either side of a tolerance, so the
    // boundary itself is pinned rather than a loose region around it.
    bool hit;
    const char* what;
};

// P1 = (110, 50), P2 = (210, 150) unless said otherwise.
const TPickCase kPicks[] = {
    {tdtLine, 5, 95, 10, 85, {160, 100}, true, "on the line"},
    {tdtLine, 5, 95, 10, 85, {160, 106}, true, "4.2 pixels off"},
    {tdtLine, 5, 95, 10, 85, {160, 108}, false, "5.7 pixels off"},
    {tdtLine, 5, 95, 10, 85, {300, 240}, true, "beyond P2: the line is infinite"},
    {tdtEndLine, 5, 95, 10, 85, {160, 104}, true, "near the segment"},
    {tdtEndLine, 5, 95, 10, 85, {300, 240}, false, "beyond P2"},
    {tdtEndLine, 5, 95, 10, 85, {105, 45}, true, "just before P1, inside the grown box"},
    {tdtEndLine, 5, 95, 10, 85, {103, 43}, false, "outside the grown box"},
    {tdtEndLine, 5, 95, 5, 85, {116, 100}, true, "vertical: 6 pixels across"},
    {tdtEndLine, 5, 95, 5, 85, {117, 100}, false, "vertical: 7 pixels across"},
    {tdtRect, 5, 95, 10, 85, {160, 50}, true, "top edge"},
    {tdtRect, 5, 95, 10, 85, {160, 55}, true, "5 inside the top edge"},
    {tdtRect, 5, 95, 10, 85, {160, 56}, false, "6 inside the top edge"},
    {tdtRect, 5, 95, 10, 85, {160, 100}, false, "interior"},
    {tdtRect, 5, 95, 10, 85, {104, 100}, true, "6 left of the left edge"},
    {tdtRect, 5, 95, 10, 85, {103, 100}, false, "7 left of the left edge"},
    {tdtEllip, 5, 95, 10, 85, {160, 46}, true, "4 above the top"},
    {tdtEllip, 5, 95, 10, 85, {160, 44}, false, "6 above the top"},
    {tdtEllip, 5, 95, 10, 85, {210, 100}, true, "right end"},
    {tdtEllip, 5, 95, 10, 85, {160, 100}, false, "centre"},
    {tdtEllip, 5, 95, 10, 85, {112, 52}, false, "corner of the box, off the ring"},
    {tdtArc, 5, 95, 10, 85, {139, 121}, true, "on the quarter (centre 210, 50)"},
    {tdtArc, 5, 95, 10, 85, {160, 100}, false, "inside the quarter"},
    {tdtArc, 5, 95, 10, 85, {281, -21}, false, "the same ellipse, another quarter"},
    {tdtArc,
     10,
     85,
     5,
     95,
     {181, 79},
     true,
     "drawn leftwards: the other quarter, centre (110, 150)"},
    {tdtArwUp, 5, 95, 5, 95, {110, 57}, true, "inside the glyph"},
    {tdtArwUp, 5, 95, 5, 95, {110, 49}, false, "above the glyph"},
    {tdtArwDn, 5, 95, 5, 95, {116, 63}, true, "glyph's far corner"},
    {tdtArwDn, 5, 95, 5, 95, {117, 57}, false, "right of the glyph"},
    {tdtStar, 5, 95, 5, 95, {103, 50}, true, "glyph's corner"},
    {tdtStar, 5, 95, 5, 95, {102, 50}, false, "left of the glyph"},
    {tdtText, 5, 95, 5, 95, {112, 55}, true, "in the box"},
    {tdtText, 5, 95, 5, 95, {104, 45}, true, "in the grown box"},
    {tdtText, 5, 95, 5, 95, {103, 55}, false, "left of the grown box"},
    {tdtHorLine, 5, 95, 5, 95, {300, 55}, true, "5 under the line, away from its bar"},
    {tdtHorLine, 5, 95, 5, 95, {300, 56}, false, "6 under the line"},
    {tdtHorLine, 5, 95, 5, 95, {5, 50}, false, "left of the first bar"},
    {tdtFiboRange, 5, 95, 5, 85, {300, 54}, true, "4 from P1"},
    {tdtFiboRange, 5, 95, 5, 85, {300, 55}, false, "5 from P1"},
    {tdtFiboRange, 5, 95, 5, 85, {20, 105}, true, "5 from the 0.5 level"},
    {tdtFiboRange, 5, 95, 5, 85, {20, 106}, false, "6 from the 0.5 level"},
    {tdtFiboRange, 5, 95, 5, 85, {300, 126}, true, "the 0.236 level"},
    {tdtEqRange, 5, 95, 5, 85, {300, 80}, true, "5 from the 3/4 level"},
    {tdtEqRange, 5, 95, 5, 85, {300, 88}, false, "the Fibonacci level is not one"},
    {tdtParelLine, 5, 95, 5, 85, {300, 146}, true, "4 from P2"},
    {tdtParelLine, 5, 95, 5, 85, {300, 100}, false, "between the lines"},
    {tdtFiboUp, 5, 95, 5, 85, {300, 17}, true, "5 from the -38.2% level"},
    {tdtFiboUp, 5, 95, 5, 85, {300, 18}, false, "6 from the -38.2% level"},
    {tdtFiboUp, 5, 95, 5, 85, {300, 100}, false, "between P1 and P2"},
    {tdtRange, 5, 95, 10, 95, {116, 250}, true, "6 right of the first line"},
    {tdtRange, 5, 95, 10, 95, {117, 250}, false, "7 right of the first line"},
    {tdtRange, 5, 95, 10, 95, {160, 100}, false, "between the lines"},
    {tdtFiboLn, 5, 95, 8, 95, {230, 10}, true, "offset 2r"},
    {tdtFiboLn, 5, 95, 8, 95, {350, 10}, true, "offset 4r"},
    {tdtFiboLn, 5, 95, 8, 95, {290, 10}, false, "offset 3r is not a zone"},
    {tdtCycleRange, 5, 95, 8, 95, {290, 10}, true, "offset 3r"},
    {tdtCycleRange, 5, 95, 8, 95, {260, 10}, false, "between cycles"},
    {tdtFiboArc, 5, 95, 10, 85, {181, 50}, true, "on the 50% circle"},
    {tdtFiboArc, 5, 95, 10, 85, {210, 50}, false, "between the 61.8% and 100% circles"},
    {tdtFiboFan, 5, 95, 10, 85, {190, 90}, true, "on the 0.5 ray"},
    {tdtFiboFan, 5, 95, 10, 85, {160, 100}, true, "on the base segment"},
    {tdtFiboFan, 5, 95, 10, 85, {150, 40}, false, "above P1, against the fan"},
    {tdtFiboFan, 5, 95, 10, 85, {300, 60}, false, "between the rays and the edge"},
    {tdtSpeedFan, 5, 95, 10, 85, {200, 80}, true, "on the 1/3 ray"},
    {tdtSpeedFan, 5, 95, 10, 85, {190, 90}, false, "where a Fibonacci ray would be"},
    {tdtGan, 5, 95, 10, 85, {135, 100}, true, "on the 1 x 2 ray"},
    {tdtGan, 5, 95, 10, 85, {310, 100}, true, "on the 4 x 1 ray"},
    {tdtGan, 5, 95, 10, 85, {150, 40}, false, "above P1"},
    {tdtSXTD, 5, 95, 10, 85, {150, 165}, true, "middle line at bar 7"},
    {tdtSXTD, 5, 95, 10, 85, {150, 155}, true, "upper line at bar 7"},
    {tdtSXTD, 5, 95, 10, 85, {150, 148}, false, "7 above the upper line"},
    {tdtSXTD, 5, 95, 10, 85, {250, 150}, false, "past the channel's last bar"},
    {tdtHGTD, 5, 95, 10, 85, {250, 150}, true, "the extended lower line at bar 12"},
    {tdtHGTD, 5, 95, 10, 85, {90, 185}, false, "before the channel"},
};

// Tests copy the map into locals (scrolled, few, other, wide) before changing it and never change
// the fixture's own copy, so the coordinates given in the table and the comments hold in every
// test.
class DrawingObjTest : public ::testing::Test {
  protected:
    TFakeCoordMap map;
};

// Worked case for the infinite line through (110, 50) and (210, 150), which has slope 1: (160,
// 106) lies 6/√2 ≈ 4.2 pixels from it and (160, 108) lies 8/√2 ≈ 5.7, so the pick tolerance must
// fall between the two.
TEST_F(DrawingObjTest, EachKindIsPickedOnItsFigureOnly) {
    for (const TPickCase& c : kPicks) {
        // The object is built anew for every probe, so the result of one case cannot depend on an
        // earlier one.
        auto o = Anchored(c.kind, map, c.bar1, c.price1, c.bar2, c.price2);
        EXPECT_EQ(o->mPickTest(map, c.pt), c.hit) << "kind " << int(c.kind) << ": " << c.what
                                                  << " (" << c.pt.x() << ", " << c.pt.y() << ")";
    }
}

// Only probes that hit in the plain view are replayed. Starting the view at bar 6 drops the first
// anchor off the drawn bars, and the object must then neither draw nor answer a pick.
TEST_F(DrawingObjTest, AnObjectOffTheDrawnBarsIsNeitherDrawnNorPicked) {
    // One base image serves every case, and Painted must hand it back unchanged when the object is
    // off the view.
    const QImage base = Noise(map);
    for (const TPickCase& c : kPicks) {
        if (!c.hit) continue;
        auto o = Anchored(c.kind, map, c.bar1, c.price1, c.bar2, c.price2);
        TFakeCoordMap scrolled = map;
        scrolled.first = 6;  // bar 5 has left the view
        // The probe moves one step left with the view. A miss therefore comes from the anchor
        // leaving the view, not from a point that no longer lies on the figure.
        const QPoint shifted = c.pt - QPoint(map.step, 0);
        EXPECT_FALSE(o->mPickTest(scrolled, shifted)) << "kind " << int(c.kind);
        EXPECT_EQ(Painted(base, *o, scrolled), base) << "kind " << int(c.kind);
        // Drawing against a view that lacks bar 5 must leave this flag false.
        EXPECT_FALSE(o->mbCreatedSucc);
    }
}

// Written directly into 32-bit images, or through the painter's raster operation (a dashed
// or wide pen, a painter that is not on a pixel grid).
TEST_F(DrawingObjTest, PaintingTwiceLeavesThePixelsUnchanged) {
    // One painting setup. The half-pixel translation puts the painter off the pixel grid.
    struct Way {
        QImage::Format format;
        uint8_t style;
        int32_t width;
        double shift;
    } ways[] = {{QImage::Format_RGB32, psSolid, 1, 0},
                {QImage::Format_ARGB32_Premultiplied, psSolid, 1, 0},
                {QImage::Format_RGB32, psDash, 1, 0},
                {QImage::Format_RGB32, psSolid, 3, 0},
                {QImage::Format_RGB32, psSolid, 1, 0.5}};
    for (const Way& w : ways) {
        const QImage base = Noise(map, w.format);
        for (TDOType kind : AllKinds()) {
            auto o = Anchored(kind, map, 5, 95, 10, 85);
            // These four kinds take both anchors on one bar, as the pick table also gives them, so
            // here they are drawn that way too.
            if (kind == tdtFiboRange || kind == tdtEqRange || kind == tdtParelLine ||
                kind == tdtFiboUp)
                o->mDateRight = o->mmDateLeft;
            // The style and width apply to every kind, so each kind is checked under each pen.
            o->mLineStyle = w.style;
            o->mLineWeight = w.width;
            o->mbForming = true;  // regression channels add their guides
            // Draws the figure and then its focus marks through a single painter on a copy of the
            // image. The base is left untouched, and the handles must cancel on a second pass just
            // as the figure does.
            auto paint = [&](const QImage& from) {
                QImage img = from;
                QPainter p(&img);
                p.translate(w.shift, 0);
                o->mDraw(p, map);
                o->mDrawFocus(p, map);
                return img;
            };
            const QImage once = paint(base);
            // Without this check an object that drew nothing would pass the round trip trivially.
            EXPECT_NE(once, base) << "kind " << int(kind) << " draws nothing";
            // Painting the same object over its own result must restore every pixel of the base,
            // which is what exclusive-or drawing gives.
            EXPECT_EQ(paint(once), base) << "kind " << int(kind) << " style " << int(w.style)
                                         << " width " << w.width << " shift " << w.shift;
        }
    }
}

// The probed points are anchors and joints: rectangle corners (110, 50) and (210, 150), the top
// (160, 50) and left (110, 100) of the ellipse in the box they span, and the common origin of the
// fans and arcs.
TEST_F(DrawingObjTest, EachPixelOfAFigureIsWrittenOnce) {
    // Over black, a pixel written twice would stay black: closed and joined figures show
    // no gaps at their joints.
    QImage black(map.width, map.height, QImage::Format_RGB32);
    black.fill(Qt::black);
    struct Case {
        TDOType kind;
        QPoint pt;
    } cases[] = {{tdtRect, {110, 50}},    {tdtRect, {210, 150}}, {tdtFiboFan, {110, 50}},
                 {tdtGan, {110, 50}},     {tdtEllip, {160, 50}}, {tdtEllip, {110, 100}},
                 {tdtFiboArc, {110, 50}}, {tdtArc, {110, 50}}};
    for (const Case& c : cases) {
        auto o = Anchored(c.kind, map, 5, 95, 10, 85);
        const QImage img = Painted(black, *o, map);
        // A pixel written once over black reads pure yellow. If a joint were drawn by both strokes
        // that meet there, it would cancel back to black.
        EXPECT_EQ(img.pixel(c.pt), qRgb(255, 255, 0)) << "kind " << int(c.kind);
    }
}

TEST_F(DrawingObjTest, ALabelShowsInTheObjectsColourOverBlack) {
    auto o = Anchored(tdtFiboRange, map, 5, 95, 5, 85);
    // With the colour fixed to yellow, the label pixels can be counted exactly.
    o->mColor = kDrawYellow;
    QImage black(map.width, map.height, QImage::Format_RGB32);
    black.fill(Qt::black);
    const QImage img = Painted(black, *o, map);
    // The price of P2's level (85.00) stands left, above the line.
    int yellow = 0;
    // The band is the 16 rows above y 150, P2's level at price 85, across the leftmost 60 columns.
    // More than 20 yellow pixels there show the label was drawn in the object's colour.
    for (int y = 150 - 16; y < 150; ++y)
        for (int x = 0; x < 60; ++x) yellow += img.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 20);
    // Far to the right of the label, the level line itself at y 150 is also yellow.
    EXPECT_EQ(img.pixel(300, 150), qRgb(255, 255, 0));
}

// x 112 is nearest bar 5 (x 110) and y 50 is price 95, so the click yields a first anchor at bar
// 5, price 95, and the second anchor begins on the same bar.
TEST_F(DrawingObjTest, CreationAnchorsBothPointsAtTheClickedBar) {
    auto line = TDrawingDoc::mCreateDO(tdtLine, map, {112, 50}, 1, psSolid, kDrawYellow);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->mmDateLeft, map.Time(5));
    EXPECT_EQ(line->mDateRight, map.Time(5));
    EXPECT_FLOAT_EQ(line->msVertLeft, 95);
    EXPECT_EQ(line->mColor, kDrawYellow);
    // Past the last drawn bar nothing is made.
    TFakeCoordMap few = map;
    // With 15 bars drawn, the last sits at x 290, and a click at x 320 finds no drawn bar.
    few.count = 15;
    // The kind values tried after this line have no object, and for each of them mCreateDO returns
    // null.
    EXPECT_EQ(TDrawingDoc::mCreateDO(tdtLine, few, {320, 50}, 1, psSolid, kDrawYellow), nullptr);
    // Kinds without an object.
    for (int k : {0, 4, 6, 20, 27, 255})
        EXPECT_EQ(TDrawingDoc::mCreateDO(k, map, {112, 50}, 1, psSolid, kDrawYellow), nullptr);
}

TEST_F(DrawingObjTest, ArrowsTakeTheirColourAndStandSevenPixelsRightOfTheClick) {
    auto up = TDrawingDoc::mCreateDO(tdtArwUp, map, {99, 50}, 1, psSolid, kDrawYellow);
    auto dn = TDrawingDoc::mCreateDO(tdtArwDn, map, {99, 50}, 1, psSolid, kDrawYellow);
    auto star = TDrawingDoc::mCreateDO(tdtStar, map, {99, 50}, 1, psSolid, kDrawYellow);
    // The up arrow turns red and the down arrow green whatever colour is passed in; the star keeps
    // the colour passed to it.
    EXPECT_EQ(up->mColor, kDrawRed);
    EXPECT_EQ(dn->mColor, kDrawGreen);
    EXPECT_EQ(star->mColor, kDrawYellow);
    // 99 is nearer bar 4 (x 90), 106 nearer bar 5 (x 110).
    EXPECT_EQ(up->mmDateLeft, map.Time(5));
    // The edge length of 14 is checked on the up arrow only.
    EXPECT_EQ(static_cast<TArrow*>(up.get())->mEdgeLen, 14);
    // On the last bar the click itself anchors it.
    auto last = TDrawingDoc::mCreateDO(tdtArwUp, map, {395, 50}, 1, psSolid, kDrawYellow);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->mmDateLeft, map.Time(19));
}

// Each object is started at P2's spot (210, 150) and shaped leftwards to (110, 50). After mLBtnUp
// the first four kinds hold bar 5 as their left date; the rest keep the first click's bar 10,
// because their figure depends on the drawing direction (the pick table shows this for the arc).
TEST_F(DrawingObjTest, FinishingKeepsTheFirstAnchorLeftWhereTheFigureAllows) {
    struct Case {
        TDOType kind;
        bool swapped;
    } cases[] = {{tdtEndLine, true},    {tdtLine, true}, {tdtRect, true},
                 {tdtCycleRange, true}, {tdtArc, false}, {tdtFiboFan, false},
                 {tdtFiboArc, false},   {tdtGan, false}};
    for (const Case& c : cases) {
        auto o = TDrawingDoc::mCreateDO(c.kind, map, {210, 150}, 1, psSolid, kDrawYellow);
        ASSERT_NE(o, nullptr);
        o->mLBtnDown(map, {210, 150});
        o->mShapeForming(map, {110, 50});
        o->mLBtnUp();
        EXPECT_EQ(o->mmDateLeft == map.Time(5), c.swapped) << "kind " << int(c.kind);
        // The strict order of the two dates is required only for kinds that swap.
        EXPECT_TRUE(o->mmDateLeft < o->mDateRight || !c.swapped);
    }
}

// P1 is fixed at bar 5, price 95, and P2 shares its bar. Height is the deciding factor: 94.5 lies
// 5 pixels down and is valid for a rectangle, 94.6 lies 4 pixels down and is not. Some kinds are
// refused on a single bar at any height, and others are accepted even with no height at all.
TEST_F(DrawingObjTest, ValidityRuleOnASingleBar) {
    struct Case {
        TDOType kind;
        float price2;
        bool valid;
    } cases[] = {
        {tdtLine, 80, false},     {tdtSXTD, 80, false},       {tdtHGTD, 80, false},
        {tdtEndLine, 80, true},   {tdtEndLine, 94.6f, false}, {tdtRect, 94.5f, true},
        {tdtRect, 94.6f, false},  {tdtEllip, 94.6f, false},   {tdtArc, 90, true},
        {tdtRange, 95, false},    {tdtArwUp, 95, true},       {tdtHorLine, 95, true},
        {tdtFiboRange, 95, true},
    };
    for (const Case& c : cases) {
        auto o = Anchored(c.kind, map, 5, 95, 5, c.price2);
        EXPECT_EQ(o->mVerifyValid(map), c.valid) << "kind " << int(c.kind) << " to " << c.price2;
    }
    // Two bars apart every line is valid.
    EXPECT_TRUE(Anchored(tdtLine, map, 5, 95, 6, 95)->mVerifyValid(map));
}

TEST_F(DrawingObjTest, HandlesResizeAndTheBodyMoves) {
    auto line = Anchored(tdtEndLine, map, 5, 95, 10, 85);
    // Grab P2 and pull it to bar 12, price 90.
    line->mHitTest(map, {212, 148});
    EXPECT_EQ(line->mHdlSlcted, HdlR);
    EXPECT_FALSE(line->mObjOnMove);
    line->mLBtnDown(map, {212, 148});
    // x 250 is bar 12 and y 100 is price 90. Only P2 follows the pointer; P1 stays put.
    line->mLBtnMove(map, {250, 100});
    EXPECT_EQ(line->mDateRight, map.Time(12));
    EXPECT_FLOAT_EQ(line->msVertRight, 90);
    EXPECT_EQ(line->mmDateLeft, map.Time(5));
    // Grab the middle and move the whole segment two bars left, 10 pixels down.
    line->mHitTest(map, {180, 75});
    EXPECT_TRUE(line->mObjOnMove);
    line->mLBtnDown(map, {180, 75});
    // The pointer moves by (-40, +10), which is two bars left and one price unit down: P1 goes
    // from bar 5 at 95 to bar 3 at 94, and P2 comes back from bar 12 to bar 10.
    line->mLBtnMove(map, {140, 85});
    EXPECT_EQ(line->mmDateLeft, map.Time(3));
    EXPECT_EQ(line->mDateRight, map.Time(10));
    EXPECT_FLOAT_EQ(line->msVertLeft, 94);
    // A move that would carry P2 past the last bar is refused.
    line->mLBtnDown(map, {140, 85});
    // +200 pixels is ten bars and would put P2 on bar 20, past bar 19. The whole move is dropped,
    // not clipped, so both dates stay as they were.
    line->mLBtnMove(map, {340, 85});
    EXPECT_EQ(line->mmDateLeft, map.Time(3));
    EXPECT_EQ(line->mDateRight, map.Time(10));
}

// x 112 snaps to bar 5, P1's bar. The resize is refused: P2 stays on bar 10 and the line still
// passes through the midpoint (160, 100).
TEST_F(DrawingObjTest, AResizeOntoTheOtherAnchorsBarIsRefusedForLines) {
    auto line = Anchored(tdtLine, map, 5, 95, 10, 85);
    line->mHitTest(map, {210, 150});
    line->mLBtnDown(map, {210, 150});
    line->mLBtnMove(map, {112, 200});
    EXPECT_EQ(line->mDateRight, map.Time(10));
    EXPECT_TRUE(line->mPickTest(map, {160, 100}));
}

// P1 at price 85 sits at y 150 and P2 at price 95 at y 50, so (110, 50) is the left-top corner.
// Dragging it to (70, 30), which is bar 3 and price 97, changes P1's date and P2's price only.
TEST_F(DrawingObjTest, ARectangleCornerMovesItsOwnEdges) {
    // P1 bottom-left, P2 top-right.
    auto rect = Anchored(tdtRect, map, 5, 85, 10, 95);
    rect->mHitTest(map, {110, 50});
    EXPECT_EQ(rect->mHdlSlcted, HdlLT);
    rect->mLBtnDown(map, {110, 50});
    rect->mLBtnMove(map, {70, 30});
    EXPECT_EQ(rect->mmDateLeft, map.Time(3));  // the left edge is P1's
    EXPECT_FLOAT_EQ(rect->msVertRight, 97);    // the top edge is P2's
    EXPECT_FLOAT_EQ(rect->msVertLeft, 85);
    EXPECT_EQ(rect->mDateRight, map.Time(10));
}

// Dragging the bottom handle 20 pixels down lowers the bottom by 2 price units (85 to 83), and the
// top rises by the same amount (95 to 97) around the fixed centre. Dragging the side one bar right
// likewise widens both sides, to bars 4 and 11.
TEST_F(DrawingObjTest, AnEllipseEdgeMovesSymmetrically) {
    auto e = Anchored(tdtEllip, map, 5, 95, 10, 85);  // centre (160, 100)
    e->mHitTest(map, {160, 150});
    EXPECT_EQ(e->mHdlSlcted, HdlBtm);
    e->mLBtnDown(map, {160, 150});
    e->mLBtnMove(map, {160, 170});
    EXPECT_FLOAT_EQ(e->msVertLeft, 97);
    EXPECT_FLOAT_EQ(e->msVertRight, 83);
    e->mHitTest(map, {210, 100});
    EXPECT_EQ(e->mHdlSlcted, HdlSide);
    e->mLBtnDown(map, {210, 100});
    e->mLBtnMove(map, {230, 100});
    EXPECT_EQ(e->mmDateLeft, map.Time(4));
    EXPECT_EQ(e->mDateRight, map.Time(11));
}

// The click at (112, 50) gives price 95 to both anchors. In the other view, with step 12 and 30
// bars, the price mapping is unchanged, so the line is still picked at y 50 and its price does not
// move.
TEST_F(DrawingObjTest, AHorizontalLineKeepsItsPriceAndMovesOnlyUpOrDown) {
    auto h = TDrawingDoc::mCreateDO(tdtHorLine, map, {112, 50}, 1, psSolid, kDrawYellow);
    EXPECT_FLOAT_EQ(h->msVertLeft, 95);
    EXPECT_FLOAT_EQ(h->msVertRight, 95);
    // Zoom and scroll do not change it: another view of the same bars.
    TFakeCoordMap other = map;
    other.step = 12;
    other.count = 30;
    QPoint p1, p2;
    ASSERT_TRUE(h->mAnchors(other, &p1, &p2));
    EXPECT_TRUE(h->mPickTest(other, {200, 50}));
    EXPECT_FLOAT_EQ(h->msVertRight, 95);
    // A drag anywhere on it moves it by the pointer's height only.
    h->mHitTest(map, {300, 52});
    EXPECT_TRUE(h->mObjOnMove);
    h->mLBtnDown(map, {300, 52});
    h->mLBtnMove(map, {40, 82});
    EXPECT_FLOAT_EQ(h->msVertLeft, 92);
    EXPECT_FLOAT_EQ(h->msVertRight, 92);
    EXPECT_EQ(h->mmDateLeft, map.Time(5));
    // mMoveUp raises the price by one unit, from 92 to 93.
    static_cast<THoriLn*>(h.get())->mMoveUp();
    EXPECT_FLOAT_EQ(h->msVertRight, 93);
}

// Dragging the width handle 20 pixels up raises only the left price, by 2 (95 to 97), and leaves
// 85. A body drag 10 pixels down then lowers both prices by 1, and its 280-pixel horizontal part
// leaves the date on bar 5.
TEST_F(DrawingObjTest, AGoldenSectionShiftsBothPricesAndSizesOne) {
    auto f = Anchored(tdtFiboRange, map, 5, 95, 5, 85);
    f->mHitTest(map, {200, 50});  // the handle at the middle of the width
    EXPECT_EQ(f->mHdlSlcted, HdlL);
    f->mLBtnDown(map, {200, 50});
    f->mLBtnMove(map, {200, 30});
    EXPECT_FLOAT_EQ(f->msVertLeft, 97);
    EXPECT_FLOAT_EQ(f->msVertRight, 85);
    f->mHitTest(map, {300, 100});
    EXPECT_TRUE(f->mObjOnMove);
    f->mLBtnDown(map, {300, 100});
    f->mLBtnMove(map, {20, 110});
    EXPECT_FLOAT_EQ(f->msVertLeft, 96);
    EXPECT_FLOAT_EQ(f->msVertRight, 84);
    EXPECT_EQ(f->mDateRight, map.Time(5));
}

// A click at x 110 (bar 5) puts the second line ten bars on, at bar 15. From bar 15 (x 310) or bar
// 18 (x 370), ten bars on would pass the last bar, 19, so the second line takes the next bar, 16
// or 19. On bar 19 itself (x 390) there is no next bar and nothing is made.
TEST_F(DrawingObjTest, TimeLinesStartTenBarsOnOrOneBeforeTheEnd) {
    struct Case {
        int x;
        int second;  // bar of the second line, -1: not created
    } cases[] = {{110, 15}, {310, 16}, {370, 19}, {390, -1}};
    for (const Case& c : cases) {
        auto o = TDrawingDoc::mCreateDO(tdtCycleRange, map, {c.x, 50}, 1, psSolid, kDrawYellow);
        if (c.second < 0) {
            EXPECT_EQ(o, nullptr);
            continue;
        }
        ASSERT_NE(o, nullptr) << c.x;
        EXPECT_EQ(o->mDateRight, map.Time(c.second)) << c.x;
        // Both anchors share the clicked price.
        EXPECT_FLOAT_EQ(o->msVertRight, o->msVertLeft);
    }
}

// With 5-pixel bars and anchors three bars apart, zones fall at offsets 0, 3, 6, 12, 21, 36 and 60
// bars. The 6-pixel tolerance catches each zone's neighbours one bar (5 pixels) away but not two
// bars (10 pixels) away.
TEST_F(DrawingObjTest, FibonacciZonesThreeBarsApart) {
    TFakeCoordMap wide = map;
    wide.step = 5;
    wide.half = 2;
    wide.count = 80;
    auto o = Anchored(tdtFiboLn, wide, 5, 95, 8, 95);
    std::vector<int> zones;
    for (int bar = 5; bar < 80; ++bar)
        if (o->mPickTest(wide, {wide.X(bar), 100})) zones.push_back(bar - 5);
    // Within 6 pixels: the zone's bar and its neighbours a step of 5 away.
    std::vector<int> expected;
    for (int z : {0, 3, 6, 12, 21, 36, 60})
        for (int d : {-1, 0, 1})
            if (z + d >= 0 && z + d + 5 < 80) expected.push_back(z + d);
    EXPECT_EQ(zones, expected);
}

// With 1-pixel bars and anchors at bars 0 and 1999, the zone spacing spans the whole window. The
// far zone must be drawn and erased within the window and picked at x 1999, while the middle at x
// 1000 holds no zone.
TEST_F(DrawingObjTest, FibonacciZonesFarApartStayInsideTheWindow) {
    TFakeCoordMap wide = map;
    wide.width = 2000;
    wide.step = 1;
    wide.half = 0;
    wide.count = 2000;
    wide.total = 2000;
    auto o = Anchored(tdtFiboLn, wide, 0, 95, 1999, 95);
    const QImage base = Noise(wide);
    const QImage once = Painted(base, *o, wide);
    EXPECT_NE(once, base);
    EXPECT_EQ(Painted(once, *o, wide), base);
    EXPECT_TRUE(o->mPickTest(wide, {1999, 10}));
    EXPECT_FALSE(o->mPickTest(wide, {1000, 10}));
}

// Right shifts both lines; Up moves only the second line right; Left shifts both back; Down moves
// only the second line left, stopping one bar after the first. mKeyDown reports the key as handled
// even when the line cannot move any further.
TEST_F(DrawingObjTest, ArrowKeysMoveTimeLinesByABar) {
    auto r = Anchored(tdtRange, map, 5, 95, 8, 95);
    struct Step {
        int key;
        int first, second;
    } steps[] = {
        {Qt::Key_Right, 6, 9}, {Qt::Key_Up, 6, 10},  {Qt::Key_Left, 5, 9}, {Qt::Key_Down, 5, 8},
        {Qt::Key_Down, 5, 7},  {Qt::Key_Down, 5, 6}, {Qt::Key_Down, 5, 6},  // the second line never
                                                                            // reaches the first
    };
    for (const Step& s : steps) {
        EXPECT_TRUE(r->mKeyDown(map, s.key));
        EXPECT_EQ(r->mmDateLeft, map.Time(s.first)) << s.key;
        EXPECT_EQ(r->mDateRight, map.Time(s.second)) << s.key;
    }
    // At the last bar the object stays whole.
    auto end = Anchored(tdtCycleRange, map, 15, 95, 19, 95);
    // The second line already sits on bar 19. The key is still taken as handled, but neither line
    // moves, so the spacing between them is kept.
    EXPECT_TRUE(end->mKeyDown(map, Qt::Key_Right));
    EXPECT_EQ(end->mmDateLeft, map.Time(15));
    EXPECT_EQ(end->mDateRight, map.Time(19));
    // Other kinds leave the keys to the chart.
    EXPECT_FALSE(Anchored(tdtLine, map, 5, 95, 8, 95)->mKeyDown(map, Qt::Key_Right));
    EXPECT_FALSE(r->mKeyDown(map, Qt::Key_Home));
}

TEST_F(DrawingObjTest, TextIsCutOnACharacterBoundary) {
    auto o = Anchored(tdtText, map, 5, 95, 5, 95);
    auto* box = static_cast<TTextBox*>(o.get());
    TDrawText t;
    // Units 60 and 61 are one surrogate pair. Cutting at 60 units would split it, so the text
    // keeps only the 59 letters before it.
    t.text = QString(59, u'a') + QStringLiteral("\U0001F600b");  // a pair across unit 60
    t.fontName = QStringLiteral("Helvetica");
    box->mSetText(map, t);
    EXPECT_EQ(box->mText, QString(59, u'a'));
    // The font name is cut to its first six characters.
    EXPECT_EQ(box->mFontName, QStringLiteral("Helvet"));
    t.text = QString(70, u'b');
    box->mSetText(map, t);
    EXPECT_EQ(box->mText.size(), 60);
    EXPECT_GT(box->miBmpWidth, 0);
    // The text bitmap's size is set from the new text, and mBoxSize reports that same size.
    EXPECT_EQ(QSize(box->miBmpWidth, box->miBmpHeight), box->mBoxSize());
}

TEST_F(DrawingObjTest, StoredSizesAreClampedWhenDrawn) {
    QImage black(map.width, map.height, QImage::Format_RGB32);
    black.fill(Qt::black);
    auto line = Anchored(tdtEndLine, map, 5, 95, 10, 95);  // a level segment at y 50
    // The largest int as the pen width. The column at x 160 crosses the level segment at y 50, and
    // fewer than kMaxPenWidth + 2 pixels of it may change.
    line->mLineWeight = 0x7FFFFFFF;
    QImage img = Painted(black, *line, map);
    int thick = 0;
    for (int y = 0; y < map.height; ++y) thick += img.pixel(160, y) != qRgb(0, 0, 0);
    EXPECT_GE(thick, 1);
    EXPECT_LE(thick, drawpaint::kMaxPenWidth + 1);

    auto arrow = Anchored(tdtArwUp, map, 5, 95, 5, 95);
    static_cast<TArrow*>(arrow.get())->mEdgeLen = -5000000;
    // A huge negative edge length must still leave the image unchanged after two paintings.
    EXPECT_EQ(Painted(Painted(black, *arrow, map), *arrow, map), black);
    static_cast<TArrow*>(arrow.get())->mEdgeLen = 1 << 30;
    img = Painted(black, *arrow, map);
    // With an edge of 2^30, the glyph must leave (150, 60), 40 pixels right of the anchor,
    // untouched, so the drawn size is bounded.
    EXPECT_EQ(img.pixel(110 + 40, 60), qRgb(0, 0, 0));

    auto text = Anchored(tdtText, map, 5, 95, 5, 95);
    auto* box = static_cast<TTextBox*>(text.get());
    box->mFontSize = 1 << 30;
    box->miBmpHeight = box->miBmpWidth = 1 << 30;
    // A huge font and huge bitmap sizes still give a box of at most 200 pixels, and the point 240
    // pixels below the anchor is not picked.
    EXPECT_LE(box->mBoxSize().height(), 200);
    EXPECT_FALSE(box->mPickTest(map, {110, 290}));
    box->mFontSize = -7;
    // A negative font size still yields a box taller than 3 pixels.
    EXPECT_GT(box->mBoxSize().height(), 3);
}

TEST_F(DrawingObjTest, FarPricesAndBrokenValuesDrawNothingWrong) {
    const QImage base = Noise(map);
    for (TDOType kind : AllKinds()) {
        // P2 goes far off the window in either direction, or takes a price that is not a number,
        // while P1 stays in view. Two paintings must still cancel, and the pick is called only to
        // exercise it: its answer is not checked.
        for (float far : {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
            auto o = Anchored(kind, map, 5, 95, 10, far);
            const QImage once = Painted(base, *o, map, true);
            EXPECT_EQ(Painted(once, *o, map, true), base) << "kind " << int(kind);
            o->mPickTest(map, {160, 100});
        }
    }
}

}  // namespace
