// The life cycle every drawing object shares: anchors from points and back, the drag, the
// focus handles, the common record of the drawing file, and the factory of stored kinds.
#include "DrawingObj.h"

#include <QPainter>
#include <cstdlib>

#include "DrawCodec.h"
#include "DrawPaint.h"
#include "DrawingKinds.h"

namespace {

// Half the side of a handle's square, and how near a press must come to grab one.
constexpr int kHandleReach = 4;

}  // namespace

// mbCreatedSucc is mutable and records whether the last conversion succeeded; a kind anchored at
// one point converts only its first anchor.
bool TDrawingObj::mAnchors(const TASCoordMap& m, QPoint* p1, QPoint* p2) const {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    mbCreatedSucc = m.mLPtoDP(&x1, &y1, mmDateLeft, msVertLeft);
    if (mbCreatedSucc && mHasRightAnchor()) {
        mbCreatedSucc = m.mLPtoDP(&x2, &y2, mDateRight, msVertRight);
    } else {
        // Kinds anchored at one point repeat the first anchor's point, so their two points are
        // always equal.
        x2 = x1, y2 = y1;
    }
    if (!mbCreatedSucc) return false;
    *p1 = QPoint(x1, y1);
    *p2 = QPoint(x2, y2);
    return true;
}

bool TDrawingObj::mSetLeftFrom(const TASCoordMap& m, QPoint pt) {
    TDateTime t = 0;
    float v = 0;
    // When the point is past the drawn bars, the conversion fails and both stored values stay as
    // they were.
    if (!m.mDPtoLP(&t, &v, pt.x(), pt.y())) return false;
    mmDateLeft = t;
    msVertLeft = v;
    return true;
}

bool TDrawingObj::mSetRightFrom(const TASCoordMap& m, QPoint pt) {
    TDateTime t = 0;
    float v = 0;
    if (!m.mDPtoLP(&t, &v, pt.x(), pt.y())) return false;
    mDateRight = t;
    msVertRight = v;
    return true;
}

bool TDrawingObj::mOneBar(const TASCoordMap& m) const {
    QPoint p1, p2;
    // Compares screen x only: two anchors on one bar map to the same column whatever their prices.
    return mAnchors(m, &p1, &p2) && p1.x() == p2.x();
}

void TDrawingObj::mSwapAnchors() {
    std::swap(mmDateLeft, mDateRight);
    std::swap(msVertLeft, msVertRight);
}

bool TDrawingObj::mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                              int32_t width) {
    mColor = colour;
    mLineStyle = style;
    mLineWeight = width;
    mObjOnMove = false;
    mHdlSlcted = HdlNone;
    mDisLx = mDisLy = mDisRx = mDisRy = 0;
    // Both anchors start at the same point, so a new object begins with zero size; && skips the
    // right anchor once the left one fails.
    mbCreatedSucc = mSetLeftFrom(m, pt) && mSetRightFrom(m, pt);
    return mbCreatedSucc;
}

void TDrawingObj::mShapeForming(const TASCoordMap& m, QPoint pt) {
    mSetRightFrom(m, pt);
}

void TDrawingObj::mLBtnUp() {
    if (mObjOnMove) return;
    // Skipped for whole moves, which keep the anchor order. Example: a line drawn from a bar at
    // time 10 back to time 5 is swapped so the first anchor is at 5.
    if (mDateRight < mmDateLeft) mSwapAnchors();
}

bool TDrawingObj::mVerifyValid(const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    // Example: on one bar, y of 100 and 103 differ by 3 (refused); 100 and 106 differ by 6 (kept).
    // Different bars are always valid.
    return p1.x() != p2.x() || std::abs(p1.y() - p2.y()) > 4;
}

int TDrawingObj::mHandles(const TASCoordMap& m, THandle* out) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return 0;
    out[0] = {HdlL, p1};
    out[1] = {HdlR, p2};
    return 2;
}

void TDrawingObj::mHitTest(const TASCoordMap& m, QPoint pt) {
    THandle h[kMaxHandles];
    const int n = mHandles(m, h);
    mHdlSlcted = HdlNone;
    // The first handle within 4 px on both axes wins; the default list puts HdlL before HdlR, so
    // when both are in reach the first anchor is grabbed.
    for (int i = 0; i < n; ++i) {
        if (std::abs(pt.x() - h[i].pt.x()) <= kHandleReach &&
            std::abs(pt.y() - h[i].pt.y()) <= kHandleReach) {
            mHdlSlcted = h[i].kind;
            break;
        }
    }
    // A press that misses every handle moves the whole object.
    mObjOnMove = mHdlSlcted == HdlNone;
}

void TDrawingObj::mLBtnDown(const TASCoordMap& m, QPoint pt) {
    QPoint p1, p2;
    // With anchors not drawn, all offsets become zero.
    if (!mAnchors(m, &p1, &p2)) p1 = p2 = pt;
    // Example: left (100,50), right (140,30), press (110,45) give Lx 10, Ly -5, Rx 30, Ry -15; a
    // move to (120,45) puts the anchors at (110,50) and (150,30).
    mDisLx = pt.x() - p1.x();
    mDisLy = pt.y() - p1.y();
    mDisRx = p2.x() - pt.x();
    mDisRy = p2.y() - pt.y();
    mHitPoint = pt;
}

void TDrawingObj::mLBtnMove(const TASCoordMap& m, QPoint pt) {
    if (mObjOnMove) {
        mMove(m, pt);
        return;
    }
    // Snapshot taken so a resize that mVerifyValid rejects can be undone.
    const TDateTime t1 = mmDateLeft, t2 = mDateRight;
    const float v1 = msVertLeft, v2 = msVertRight;
    mSize(m, pt);
    // A handle dragged onto the other anchor's bar would leave a figure that can no longer
    // be seen or picked.
    if (!mVerifyValid(m)) {
        mmDateLeft = t1, mDateRight = t2;
        msVertLeft = v1, msVertRight = v2;
    }
}

void TDrawingObj::mMove(const TASCoordMap& m, QPoint pt) {
    const TDateTime t1 = mmDateLeft, t2 = mDateRight;
    const float v1 = msVertLeft, v2 = msVertRight;
    // If the left anchor converts but the right one fails, the left one has already changed, so
    // all four values are restored.
    if (!mSetLeftFrom(m, QPoint(pt.x() - mDisLx, pt.y() - mDisLy)) ||
        !mSetRightFrom(m, QPoint(pt.x() + mDisRx, pt.y() + mDisRy))) {
        mmDateLeft = t1, mDateRight = t2;
        msVertLeft = v1, msVertRight = v2;
    }
}

void TDrawingObj::mSize(const TASCoordMap& m, QPoint pt) {
    // Any handle other than HdlL or HdlR does nothing in this default.
    if (mHdlSlcted == HdlL) mSetLeftFrom(m, pt);
    if (mHdlSlcted == HdlR) mSetRightFrom(m, pt);
}

bool TDrawingObj::mKeyDown(const TASCoordMap&, int) {
    return false;
}

void TDrawingObj::mDrawFocus(QPainter& p, const TASCoordMap& m) const {
    THandle h[kMaxHandles];
    const int n = mHandles(m, h);
    drawpaint::TDrawXor x(p, Bounds(m), mColor);
    for (int i = 0; i < n; ++i) x.Handle(h[i].pt);
}

void TDrawingObj::mSave(TDrawWriter& w) const {
    // The field order is the file layout (4+1+4+8+4+8+4 = 33 bytes); mLoad reads it in the same
    // order, so the two must change together.
    w.U32(mColor);
    w.U8(mLineStyle);
    w.I32(mLineWeight);
    w.F64(mmDateLeft);
    w.F32(msVertLeft);
    w.F64(mDateRight);
    w.F32(msVertRight);
    mSaveExtra(w);
}

bool TDrawingObj::mLoad(TDrawReader& r) {
    mColor = r.U32();
    mLineStyle = r.U8();
    mLineWeight = r.I32();
    mmDateLeft = r.F64();
    msVertLeft = r.F32();
    mDateRight = r.F64();
    msVertRight = r.F32();
    // The reader state is checked before the kind's extra fields are read and again after them.
    return r.ok() && mLoadExtra(r) && r.ok();
}

// Maps a stored kind number to its class; a number with no case, such as tdtCycle or tdtRegLine,
// yields nullptr, so a caller must handle an unknown kind.
std::unique_ptr<TDrawingObj> mNewDO(int kind) {
    switch (kind) {
        case tdtLine:
            return std::make_unique<TLine>();
        case tdtRect:
            return std::make_unique<TRectangle>();
        case tdtEllip:
            return std::make_unique<TEllip>();
        case tdtText:
            return std::make_unique<TTextBox>();
        case tdtHorLine:
            return std::make_unique<THoriLn>();
        case tdtArwUp:
            return std::make_unique<TArwUp>();
        case tdtArwDn:
            return std::make_unique<TArwDn>();
        case tdtArc:
            return std::make_unique<TArc>();
        case tdtFiboLn:
            return std::make_unique<TFiboLn>();
        case tdtRange:
            return std::make_unique<TRange>();
        case tdtCycleRange:
            return std::make_unique<TCycleRange>();
        case tdtFiboFan:
            return std::make_unique<TFiboFan>();
        case tdtFiboArc:
            return std::make_unique<TFiboArc>();
        case tdtSpeedFan:
            return std::make_unique<TSpeedFan>();
        case tdtGan:
            return std::make_unique<TGan>();
        case tdtEqRange:
            return std::make_unique<TEqRange>();
        case tdtFiboRange:
            return std::make_unique<TFiboRange>();
        case tdtFiboUp:
            return std::make_unique<TFiboUp>();
        case tdtEndLine:
            return std::make_unique<TEndLine>();
        case tdtParelLine:
            return std::make_unique<TParalLineRange>();
        case tdtStar:
            return std::make_unique<TStar>();
        case tdtSXTD:
            return std::make_unique<TLinearLines>();
        case tdtHGTD:
            return std::make_unique<TExtendLinearLines>();
        default:
            return nullptr;
    }
}
