// TDrawingObj: one figure a user draws on the price window of the K-line chart (a trend
// line, a rectangle, a Fibonacci fan, a text...). It is anchored to two points in market
// coordinates, a bar time and a price each, so it stays on its bars through zoom, scroll
// and resize; every screen point is computed through the window's TASCoordMap, in the
// coordinates of the window's centre.
//
// Life of an object, driven by the drawing layer: created at a click (mSetObjAttr), shaped
// while the button is down (mShapeForming, or mMove for the kinds that are placed rather
// than stretched), finished (mLBtnUp, then mVerifyValid decides whether it is kept),
// picked (mPickTest), grabbed (mHitTest, mLBtnDown), dragged (mLBtnMove: mMove or mSize).
// A move or resize that would leave the drawn bars is refused; an object whose anchors are
// not both on drawn bars is not drawn and cannot be picked.
//
// Painting is exclusive-or on the window's raster image: painting an object twice leaves
// the pixels as they were. Owned by its TDrawingDoc. Main thread only.
#pragma once

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <memory>

#include "ASDrawingSeam.h"
#include "Indicator.h"  // TPenStyle: pen styles as stored (Windows pen style ordinals)
#include "core/BaseTypes.h"

class QPainter;
class TDrawReader;
class TDrawWriter;

// Kinds, as stored in the drawing file. tdtSelect and tdtEraser are tools, tdtCycle and
// tdtRegLine have no object.
enum TDOType : uint8_t {
    tdtSelect = 0,
    tdtLine = 1,
    tdtRect = 2,
    tdtEllip = 3,
    tdtCycle = 4,
    tdtText = 5,
    tdtEraser = 6,
    tdtHorLine = 7,
    tdtArwUp = 8,
    tdtArwDn = 9,
    tdtArc = 10,
    tdtFiboLn = 11,
    tdtRange = 12,
    tdtCycleRange = 13,
    tdtFiboFan = 14,
    tdtFiboArc = 15,
    tdtSpeedFan = 16,
    tdtGan = 17,
    tdtEqRange = 18,
    tdtFiboRange = 19,
    tdtRegLine = 20,
    tdtFiboUp = 21,
    tdtEndLine = 22,
    tdtParelLine = 23,
    tdtStar = 24,
    tdtSXTD = 25,
    tdtHGTD = 26,
};

// The handle a drag grabbed: corners, the bottom or right edge, the first or second anchor.
enum TpHandle : uint8_t { HdlNone, HdlLT, HdlLD, HdlRT, HdlRD, HdlBtm, HdlSide, HdlL, HdlR };

// Colours are Windows colours: red in the low byte, blue in the third.
constexpr uint32_t kDrawYellow = 0x0000FFFF;  // what the chart draws new objects in
constexpr uint32_t kDrawRed = 0x000000FF;     // up arrows
constexpr uint32_t kDrawGreen = 0x0000FF00;   // down arrows

class TDrawingObj {
  public:
    explicit TDrawingObj(TDOType type) : mObjType(type) {}
    virtual ~TDrawingObj() = default;
    TDrawingObj(const TDrawingObj&) = delete;
    TDrawingObj& operator=(const TDrawingObj&) = delete;

    // ---- Stored fields ----
    TDateTime mmDateLeft = 0;  // first anchor: bar time and price
    float msVertLeft = 0;
    TDateTime mDateRight = 0;  // second anchor
    float msVertRight = 0;
    uint32_t mColor = kDrawYellow;
    uint8_t mLineStyle = psSolid;
    int32_t mLineWeight = 1;
    const TDOType mObjType;

    // ---- The current gesture ----
    bool mObjOnMove = false;  // the drag moves the whole object (else resizes)
    TpHandle mHdlSlcted = HdlNone;
    QPoint mHitPoint;                                    // where the drag started
    int mDisLx = 0, mDisLy = 0, mDisRx = 0, mDisRy = 0;  // drag offsets from both anchors
    bool mbForming = false;                              // being shaped or dragged
    // The last conversion of both anchors succeeded (the object is drawn).
    mutable bool mbCreatedSucc = false;

    // ---- Life cycle ----
    // Anchors both points at `pt`, stores the pen and clears the gesture; false when `pt`
    // is not on a drawn bar (the object is then dropped).
    virtual bool mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                             int32_t width);
    // While the button is down after creation: the second anchor follows the mouse.
    virtual void mShapeForming(const TASCoordMap& m, QPoint pt);
    // End of a gesture: a shaped or resized object keeps its first anchor on the left.
    virtual void mLBtnUp();
    // Whether a finished (or resized) object can be kept: a segment, rectangle, ellipse or
    // arc on a single bar must span more than 4 pixels; a figure that draws nothing when
    // its anchors share a bar is never valid so.
    virtual bool mVerifyValid(const TASCoordMap& m) const;

    // ---- Selection and dragging ----
    // Whether `pt` lies on the figure as drawn; never when it is not drawn.
    virtual bool mPickTest(const TASCoordMap& m, QPoint pt) const = 0;
    // The handle under `pt`, or a move of the whole object.
    virtual void mHitTest(const TASCoordMap& m, QPoint pt);
    // Start of a drag: the offsets of `pt` from both anchors' points.
    void mLBtnDown(const TASCoordMap& m, QPoint pt);
    // One drag step: mMove or mSize; a resize that makes the object invalid is undone.
    void mLBtnMove(const TASCoordMap& m, QPoint pt);
    // Both anchors follow the mouse, keeping the offsets; refused past the drawn bars.
    virtual void mMove(const TASCoordMap& m, QPoint pt);
    // The grabbed handle follows the mouse.
    virtual void mSize(const TASCoordMap& m, QPoint pt);
    // Keys on the selected object (Qt::Key); true when used.
    virtual bool mKeyDown(const TASCoordMap& m, int key);

    // ---- Painting (exclusive-or) ----
    virtual void mDraw(QPainter& p, const TASCoordMap& m) const = 0;
    // The focus: hollow 8 x 8 squares at the handles, or a frame for kinds without any.
    virtual void mDrawFocus(QPainter& p, const TASCoordMap& m) const;

    // ---- Persistence ----
    // The common record (33 bytes), then the kind's own fields.
    void mSave(TDrawWriter& w) const;
    // False when the record is cut short.
    bool mLoad(TDrawReader& r);

    // Both anchors' points; false (and mbCreatedSucc false) unless both are on drawn bars.
    // Kinds placed at one point answer the first anchor's point twice.
    bool mAnchors(const TASCoordMap& m, QPoint* p1, QPoint* p2) const;

  protected:
    struct THandle {
        TpHandle kind = HdlNone;
        QPoint pt;
    };
    static constexpr int kMaxHandles = 4;
    // Kinds placed at one point (glyphs, texts) are drawn from the first anchor alone.
    virtual bool mHasRightAnchor() const { return true; }
    // The handles drawn and grabbed; the default is the two anchors (HdlL, HdlR).
    virtual int mHandles(const TASCoordMap& m, THandle* out) const;
    virtual void mSaveExtra(TDrawWriter&) const {}
    virtual bool mLoadExtra(TDrawReader&) { return true; }

    // An anchor from a point; false (anchor unchanged) past the drawn bars.
    bool mSetLeftFrom(const TASCoordMap& m, QPoint pt);
    bool mSetRightFrom(const TASCoordMap& m, QPoint pt);
    static QSize Bounds(const TASCoordMap& m) { return m.mCenterRect().size(); }
    // Whether both anchors lie on one bar.
    bool mOneBar(const TASCoordMap& m) const;
    void mSwapAnchors();
};

// A new, empty object of a stored kind; nullptr for kinds without an object (0, 4, 6, 20
// and above 26).
std::unique_ptr<TDrawingObj> mNewDO(int kind);
