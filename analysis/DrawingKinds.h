// The kinds of drawing object. P1 and P2 are the two anchors' points in the centre's
// coordinates, "step" the distance between bar centres. What each kind draws, where it is
// picked and which handles it offers are said at its class; tolerances are 5 pixels around
// lines (6 horizontally around vertical ones), a band of 6 x 5 pixels around rectangles and
// ellipses and 4 pixels around the outer horizontal levels.
#pragma once

#include <QString>

#include "DrawingObj.h"

namespace drawpaint {
class TDrawXor;
}

// ---- Lines (DrawLines.cpp) ----

// The straight line through P1 and P2 across the window; nothing when they share a bar.
// Handles at P1 and P2.
class TLine : public TDrawingObj {
  public:
    explicit TLine(TDOType type = tdtLine) : TDrawingObj(type) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    bool mVerifyValid(const TASCoordMap& m) const override;
};

// The segment P1-P2.
class TEndLine : public TLine {
  public:
    TEndLine() : TLine(tdtEndLine) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    bool mVerifyValid(const TASCoordMap& m) const override;
};

// The segment P1-P2 and circles about P1 at 100%, 23.6%, 38.2%, 50% and 61.8% of its
// length, labelled once it is longer than 40 pixels. Its figure hangs on P1, so a finished
// one keeps its anchors in the order drawn.
class TFiboArc : public TLine {
  public:
    TFiboArc() : TLine(tdtFiboArc) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mLBtnUp() override;
    bool mVerifyValid(const TASCoordMap& m) const override;
};

// The segment P1-P2 and rays from P1 through (P2.x, P1.y + r (P2.y - P1.y)) to the window's
// edge, r = 0.382, 0.5, 0.618; picked on P2's side of P1 only. Keeps its anchor order.
class TFiboFan : public TLine {
  public:
    explicit TFiboFan(TDOType type = tdtFiboFan) : TLine(type) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mLBtnUp() override;
    bool mVerifyValid(const TASCoordMap& m) const override;

  protected:
    // The rays' directions from P1; answers their count.
    virtual int mRays(QPoint p1, QPoint p2, QPointF* dirs) const;
    // Whether `pt` is near the segment or a ray, on either side of P1.
    bool mNearFan(QPoint p1, QPoint p2, QPoint pt) const;
};

// A fan with r = 1/3 and 2/3.
class TSpeedFan : public TFiboFan {
  public:
    TSpeedFan() : TFiboFan(tdtSpeedFan) {}

  protected:
    int mRays(QPoint p1, QPoint p2, QPointF* dirs) const override;
};

// Gann angles: the segment P1-P2 (1 x 1) and rays from P1 through P1 + (a dx / 4, b dy / 4)
// for (a, b) = (1, 2), (1, 3), (1, 4), (2, 1), (3, 1), (4, 1). Picked on either side.
class TGan : public TFiboFan {
  public:
    TGan() : TFiboFan(tdtGan) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;

  protected:
    int mRays(QPoint p1, QPoint p2, QPointF* dirs) const override;
};

// ---- Shapes (DrawShapes.cpp) ----

// The rectangle with corners P1 and P2, picked on its border band; handles at the corners.
class TRectangle : public TDrawingObj {
  public:
    TRectangle() : TDrawingObj(tdtRect) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mSize(const TASCoordMap& m, QPoint pt) override;

  protected:
    int mHandles(const TASCoordMap& m, THandle* out) const override;
};

// The ellipse inscribed in the rectangle P1-P2, picked on its ring; handles at the middle
// of the bottom and the right edge, which move symmetrically about the centre.
class TEllip : public TDrawingObj {
  public:
    TEllip() : TDrawingObj(tdtEllip) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mSize(const TASCoordMap& m, QPoint pt) override;

  protected:
    int mHandles(const TASCoordMap& m, THandle* out) const override;
};

// A quarter ellipse from P1 to P2: centred on (P1.x, P2.y) when P2 lies up and right or down
// and left of P1, else on (P2.x, P1.y). Keeps its anchor order.
class TArc : public TDrawingObj {
  public:
    TArc() : TDrawingObj(tdtArc) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mLBtnUp() override;
};

// A filled glyph in a square of mEdgeLen pixels, its top-left at (P1.x - 7, P1.y), placed 7
// pixels right of the click; picked inside the square, always moved, framed when selected.
class TArrow : public TDrawingObj {
  public:
    explicit TArrow(TDOType type) : TDrawingObj(type) {}
    int32_t mEdgeLen = 14;

    bool mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                     int32_t width) override;
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mDrawFocus(QPainter& p, const TASCoordMap& m) const override;
    void mHitTest(const TASCoordMap& m, QPoint pt) override;
    void mMove(const TASCoordMap& m, QPoint pt) override;
    void mLBtnUp() override {}
    bool mVerifyValid(const TASCoordMap&) const override { return true; }

  protected:
    bool mHasRightAnchor() const override { return false; }
    int mHandles(const TASCoordMap&, THandle*) const override { return 0; }
    void mSaveExtra(TDrawWriter& w) const override;
    bool mLoadExtra(TDrawReader& r) override;
    // The glyph's square.
    QRect mGlyphRect(QPoint p1) const;
    virtual void mDrawGlyph(drawpaint::TDrawXor& x, QPoint p1) const = 0;
};

// Red, tip at the top.
class TArwUp : public TArrow {
  public:
    TArwUp() : TArrow(tdtArwUp) {}
    bool mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                     int32_t width) override;

  protected:
    void mDrawGlyph(drawpaint::TDrawXor& x, QPoint p1) const override;
};

// Green, tip at the bottom.
class TArwDn : public TArrow {
  public:
    TArwDn() : TArrow(tdtArwDn) {}
    bool mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                     int32_t width) override;

  protected:
    void mDrawGlyph(drawpaint::TDrawXor& x, QPoint p1) const override;
};

// A five-pointed star, first point up, in the object's colour.
class TStar : public TArrow {
  public:
    TStar() : TArrow(tdtStar) {}

  protected:
    void mDrawGlyph(drawpaint::TDrawXor& x, QPoint p1) const override;
};

// What the text dialog gives a text object.
struct TDrawText {
    QString text;
    uint32_t colour = kDrawYellow;
    QString fontName;
    int32_t fontSize = 10;  // points
};

// The first `units` UTF-16 units of `s`, one fewer when the last would split a character.
QString CutToUnits(const QString& s, int units);

// A line of text at P1 in its font and colour, on a box its extent plus 3 pixels high (the
// text 2 pixels down); P2 is the box's far corner. Picked in the box grown by 6 x 5 pixels;
// always moved.
class TTextBox : public TDrawingObj {
  public:
    static constexpr int kTextUnits = 60;  // UTF-16 units the file holds
    static constexpr int kFontUnits = 6;

    TTextBox();
    QString mText;
    QString mFontName = QStringLiteral("Arial");
    int32_t mFontSize = 8;  // points
    uint8_t mCharset = 0;
    int32_t miBmpHeight = 0, miBmpWidth = 0;

    // Takes the dialog's text (cut to what the file holds), colour and font, and sizes the
    // box; P2 follows when it lies on the bars.
    void mSetText(const TASCoordMap& m, const TDrawText& t);
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mDrawFocus(QPainter& p, const TASCoordMap& m) const override;
    void mHitTest(const TASCoordMap& m, QPoint pt) override;
    void mMove(const TASCoordMap& m, QPoint pt) override;
    void mLBtnUp() override {}
    bool mVerifyValid(const TASCoordMap&) const override { return true; }
    // The box as drawn: the text's extent in its font (size clamped), at P1.
    QSize mBoxSize() const;

  protected:
    bool mHasRightAnchor() const override { return false; }
    int mHandles(const TASCoordMap&, THandle*) const override { return 0; }
    void mSaveExtra(TDrawWriter& w) const override;
    bool mLoadExtra(TDrawReader& r) override;

  private:
    // The box of the text and font last measured (every press asks for it).
    mutable QSize mBox;
    mutable QString mBoxText, mBoxFont;
    mutable int32_t mBoxPoints = 0;
};

// ---- Price levels (DrawLevels.cpp) ----

// A horizontal line at its price across the drawn bars. Both anchors hold that price; a
// drag moves it up or down, its times stay. One handle in the middle.
class THoriLn : public TDrawingObj {
  public:
    THoriLn() : TDrawingObj(tdtHorLine) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mHitTest(const TASCoordMap& m, QPoint pt) override;
    void mMove(const TASCoordMap& m, QPoint pt) override;
    void mShapeForming(const TASCoordMap& m, QPoint pt) override { mMove(m, pt); }
    void mLBtnUp() override {}
    bool mVerifyValid(const TASCoordMap&) const override { return true; }
    // Raises the price by 1.
    void mMoveUp();

  protected:
    int mHandles(const TASCoordMap& m, THandle* out) const override;
};

// Full-width price levels between P2 and P1 (both on P1's bar): Fibonacci retracements at
// 0, 0.236, 0.382, 0.5, 0.618 and 1 of the way from P2 to P1, each with its price. Handles
// at the middle of the width on P1's and P2's levels; a move shifts both prices.
class TFiboRange : public TDrawingObj {
  public:
    explicit TFiboRange(TDOType type = tdtFiboRange) : TDrawingObj(type) {}
    void mShapeForming(const TASCoordMap& m, QPoint pt) override;
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mMove(const TASCoordMap& m, QPoint pt) override;
    void mSize(const TASCoordMap& m, QPoint pt) override;
    void mLBtnUp() override {}
    bool mVerifyValid(const TASCoordMap&) const override { return true; }

  protected:
    int mHandles(const TASCoordMap& m, THandle* out) const override;
    // The inner levels, as fractions of the way from P2 to P1.
    virtual int mLevels(const double** ratios) const;
    // Draws the level at y: a full-width line and its price.
    virtual void mDrawLevel(QPainter& p, const TASCoordMap& m, QPoint p1, int y) const;
    // A new price for an anchor from a height, read on P1's bar; false off the bars.
    bool mPriceAt(const TASCoordMap& m, QPoint p1, int y, float* v) const;
};

// Levels at 0, 1/4, 1/2, 3/4 and 1.
class TEqRange : public TFiboRange {
  public:
    TEqRange() : TFiboRange(tdtEqRange) {}

  protected:
    int mLevels(const double** ratios) const override;
};

// Two full-width lines at P1 and P2, without labels.
class TParalLineRange : public TFiboRange {
  public:
    TParalLineRange() : TFiboRange(tdtParelLine) {}

  protected:
    int mLevels(const double** ratios) const override;
    void mDrawLevel(QPainter& p, const TASCoordMap& m, QPoint p1, int y) const override;
};

// A Fibonacci extension: levels at 0, 1, -0.382, -0.618 and -1 of the way from P1 to P2,
// labelled with their percentage at the right edge.
class TFiboUp : public TFiboRange {
  public:
    TFiboUp() : TFiboRange(tdtFiboUp) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
};

// ---- Vertical lines (DrawVerLines.cpp) ----

// Vertical full-height lines from P1's bar on. Created with P2 ten bars to the right (one
// when that is past the last bar); Left and Right move the object a bar, Up and Down its
// second line. Handles at the middle of the height on the first two lines; the first line
// never passes the second.
class TParallelVerLn : public TDrawingObj {
  public:
    explicit TParallelVerLn(TDOType type) : TDrawingObj(type) {}
    bool mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                     int32_t width) override;
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;
    void mSize(const TASCoordMap& m, QPoint pt) override;
    bool mKeyDown(const TASCoordMap& m, int key) override;
    bool mVerifyValid(const TASCoordMap& m) const override;

  protected:
    int mHandles(const TASCoordMap& m, THandle* out) const override;
    // Bar offsets of the lines from P1 for a second line `r` bars on; answers the count.
    virtual int mOffsets(int64_t r, int64_t* out) const;
    virtual bool mLabelled() const { return true; }
    // The lines' x (at most kMaxLines, those inside the window) and their labels' numbers.
    int mLines(const TASCoordMap& m, QPoint p1, QPoint p2, int* xs, int64_t* labels) const;

    static constexpr int kMaxLines = 20;
};

// Two lines at P1 and P2.
class TRange : public TParallelVerLn {
  public:
    TRange() : TParallelVerLn(tdtRange) {}

  protected:
    bool mLabelled() const override { return false; }
};

// Fibonacci time zones: lines at 0, r, 2r, 4r, 7r, 12r, ... bars (r x (F - 1) for the
// Fibonacci numbers F from 2), 20 lines, labelled with the offset + 1.
class TFiboLn : public TParallelVerLn {
  public:
    TFiboLn() : TParallelVerLn(tdtFiboLn) {}
    int32_t miLineCount = 20;

  protected:
    int mOffsets(int64_t r, int64_t* out) const override;
};

// Equal cycles: lines at 0, r, 2r, ..., 18r, labelled with the offset + 1.
class TCycleRange : public TParallelVerLn {
  public:
    TCycleRange() : TParallelVerLn(tdtCycleRange) {}
    int32_t miLineCount = 19;

  protected:
    int mOffsets(int64_t r, int64_t* out) const override;
};

// ---- Regression channels (DrawRegression.cpp) ----

// The least-squares channel of the closes between the anchors' bars (the window's
// mLineCoefficient): the middle line and the upper and lower lines through the extremes,
// from the left anchor's bar to the right one's. Guide lines at both anchors while it is
// being shaped or dragged. Nothing when the anchors share a bar.
class TLinearLines : public TLine {
  public:
    explicit TLinearLines(TDOType type = tdtSXTD) : TLine(type) {}
    bool mPickTest(const TASCoordMap& m, QPoint pt) const override;
    void mDraw(QPainter& p, const TASCoordMap& m) const override;

  protected:
    int mHandles(const TASCoordMap& m, THandle* out) const override;
    // The channel and the bars its lines span; false when it is not drawn.
    bool mChannel(const TASCoordMap& m, TASRegression* r, QPoint* p1, int* bars) const;
    virtual bool mExtended() const { return false; }
};

// The same channel carried on to the last drawn bar.
class TExtendLinearLines : public TLinearLines {
  public:
    TExtendLinearLines() : TLinearLines(tdtHGTD) {}

  protected:
    bool mExtended() const override { return true; }
};
