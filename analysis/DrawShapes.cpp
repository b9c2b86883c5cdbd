// Shapes: rectangles, ellipses, quarter arcs, the arrow and star glyphs and text boxes.
#include <QPainter>
#include <QPolygonF>
#include <cmath>
#include <cstdlib>

#include "DrawCodec.h"
#include "DrawGeometry.h"
#include "DrawPaint.h"
#include "DrawingKinds.h"

// Keeps at most units UTF-16 code units. When the last kept unit is a high surrogate it is dropped
// too, so no half pair remains; for example, units 4 with a pair at indexes 3-4 keeps 3.
QString CutToUnits(const QString& s, int units) {
    if (s.size() <= units) return s;
    int n = units;
    if (n > 0 && s.at(n - 1).isHighSurrogate()) --n;
    return s.left(n);
}

namespace {

// Pick tolerances in pixels: how far outside an outline, and how far inside it, a point still
// counts as on it.
constexpr int kGrowX = 6, kGrowY = 5;

// The rectangle spanned by two points, right and bottom inclusive.
struct TSpan {
    int l, t, r, b;
    TSpan(QPoint p1, QPoint p2)
        : l(std::min(p1.x(), p2.x())),
          t(std::min(p1.y(), p2.y())),
          r(std::max(p1.x(), p2.x())),
          b(std::max(p1.y(), p2.y())) {}
    // True for points in the span widened by gx and gy on each side, edges included.
    bool InGrown(QPoint p, int gx, int gy) const {
        return p.x() >= l - gx && p.x() <= r + gx && p.y() >= t - gy && p.y() <= b + gy;
    }
    // True only for points strictly inside the span narrowed by gx and gy; a span narrower than
    // 2*gx has no such points.
    bool InShrunk(QPoint p, int gx, int gy) const {
        return p.x() > l + gx && p.x() < r - gx && p.y() > t + gy && p.y() < b - gy;
    }
};

// A text object's font as drawn.
QFont FontOf(const TTextBox& t) {
    return drawpaint::TextFont(t.mFontName, t.mFontSize);
}

// Writes the text as a field of units code units, cut first so it fits; the writer gets the field
// size along with the text.
void PutUnits(TDrawWriter& w, const QString& s, int units) {
    const QString cut = CutToUnits(s, units);
    w.U16s(
        std::span(reinterpret_cast<const char16_t*>(cut.utf16()), static_cast<size_t>(cut.size())),
        static_cast<size_t>(units));
}

// Reads back a field of units code units laid out as PutUnits writes it.
QString GetUnits(TDrawReader& r, int units) {
    const std::u16string s = r.U16s(static_cast<size_t>(units));
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

}  // namespace

// ---- TRectangle ----

bool TRectangle::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    const TSpan s(p1, p2);
    // A rectangle is picked only near its frame, within the grown span but not deep inside, so a
    // click in its middle does not take it.
    return s.InGrown(pt, kGrowX, kGrowY) && !s.InShrunk(pt, kGrowX, kGrowY);
}

void TRectangle::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    x.Frame(p1, p2);
}

int TRectangle::mHandles(const TASCoordMap& m, THandle* out) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return 0;
    const TSpan s(p1, p2);
    // Handles go at the four corners of the normalised span, whichever anchor each corner came
    // from.
    out[0] = {HdlLT, QPoint(s.l, s.t)};
    out[1] = {HdlLD, QPoint(s.l, s.b)};
    out[2] = {HdlRT, QPoint(s.r, s.t)};
    out[3] = {HdlRD, QPoint(s.r, s.b)};
    return 4;
}

void TRectangle::mSize(const TASCoordMap& m, QPoint pt) {
    QPoint p1, p2;
    TDateTime t = 0;
    float v = 0;
    // The pointer must map to a time and value first; if either mapping fails, nothing changes.
    if (!mAnchors(m, &p1, &p2) || !m.mDPtoLP(&t, &v, pt.x(), pt.y())) return;
    // A corner's x belongs to the anchor on its side, its y to the anchor on its edge.
    const bool leftIsFirst = p1.x() <= p2.x();
    // With the anchors in either order, these flags say whether the first anchor holds the left or
    // top edge. For example, with the first anchor at x 200 and the second at 100, grabbing HdlLT
    // writes mDateRight.
    const bool topIsFirst = p1.y() <= p2.y();
    const bool left = mHdlSlcted == HdlLT || mHdlSlcted == HdlLD;
    const bool top = mHdlSlcted == HdlLT || mHdlSlcted == HdlRT;
    // Only the four corner handles resize; no handle, or any other value, leaves the anchors as
    // they are.
    if (mHdlSlcted == HdlNone || mHdlSlcted > HdlRD) return;
    (left == leftIsFirst ? mmDateLeft : mDateRight) = t;
    (top == topIsFirst ? msVertLeft : msVertRight) = v;
}

// ---- TEllip ----

bool TEllip::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    const TSpan s(p1, p2);
    // The ellipse is the one inscribed in the span; picking tests its ring, widened by the grow
    // tolerances.
    const QPointF c((s.l + s.r) / 2.0, (s.t + s.b) / 2.0);
    return drawgeo::OnEllipseRing(pt, c, (s.r - s.l) / 2.0, (s.b - s.t) / 2.0, kGrowX, kGrowY);
}

void TEllip::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    const TSpan s(p1, p2);
    x.Ellipse(QPointF((s.l + s.r) / 2.0, (s.t + s.b) / 2.0), (s.r - s.l) / 2.0, (s.b - s.t) / 2.0);
}

int TEllip::mHandles(const TASCoordMap& m, THandle* out) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return 0;
    const TSpan s(p1, p2);
    // Two handles only: the bottom middle sets the height and the right middle sets the width.
    out[0] = {HdlBtm, QPoint((s.l + s.r) / 2, s.b)};
    out[1] = {HdlSide, QPoint(s.r, (s.t + s.b) / 2)};
    return 2;
}

void TEllip::mSize(const TASCoordMap& m, QPoint pt) {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    const TSpan s(p1, p2);
    // The grabbed edge moves, the opposite one mirrors it about the centre.
    if (mHdlSlcted == HdlBtm) {
        // For example, with top 100, bottom 200 and the pointer at 260: cy is 150 and h is 110, so
        // the edges become 40 and 260. Both are mapped back at the first anchor's x.
        const int cy = (s.t + s.b) / 2;
        const int h = std::abs(pt.y() - cy);
        TDateTime t = 0;
        float top = 0, bottom = 0;
        // Both edges must map to values, or the ellipse keeps its size; the time from these
        // mappings is discarded.
        if (!m.mDPtoLP(&t, &top, p1.x(), cy - h) || !m.mDPtoLP(&t, &bottom, p1.x(), cy + h)) return;
        // The top value goes to whichever anchor was on top on screen, so the anchors keep their
        // vertical order.
        const bool topIsFirst = p1.y() <= p2.y();
        (topIsFirst ? msVertLeft : msVertRight) = top;
        (topIsFirst ? msVertRight : msVertLeft) = bottom;
    } else if (mHdlSlcted == HdlSide) {
        const int cx = (s.l + s.r) / 2;
        // The width mirrors about the centre column in the same way; for example, cx 300 with the
        // pointer at 250 gives edges 250 and 350.
        const int w = std::abs(pt.x() - cx);
        TDateTime left = 0, right = 0;
        float v = 0;
        if (!m.mDPtoLP(&left, &v, cx - w, p1.y()) || !m.mDPtoLP(&right, &v, cx + w, p1.y())) return;
        const bool leftIsFirst = p1.x() <= p2.x();
        (leftIsFirst ? mmDateLeft : mDateRight) = left;
        (leftIsFirst ? mDateRight : mmDateLeft) = right;
    }
}

// ---- TArc ----

namespace {

// The quarter ellipse from p1 to p2: its centre, half-axes and the quadrant it lies in (the
// start angle in degrees, counter-clockwise from three o'clock, y up).
struct TQuarter {
    QPointF c;
    double a, b;
    int startDeg;
};

// The centre is the span corner opposite the bulge, and the half-axes are the span's width and
// height, so p1 and p2 both lie on the ellipse.
TQuarter Quarter(QPoint p1, QPoint p2) {
    const int dx = p2.x() - p1.x(), dy = p2.y() - p1.y();
    TQuarter q;
    q.a = std::abs(dx);
    q.b = std::abs(dy);
    int sx = 0, sy = 0;  // the quadrant's side of the centre, screen y down
    // Rising to the right or falling to the left: the centre lies under P2's height at P1.
    if ((dx > 0 && dy < 0) || (dx < 0 && dy > 0)) {
        q.c = QPointF(p1.x(), p2.y());
        sx = dx > 0 ? 1 : -1;
        // sx and sy point from the centre toward the arc: here the arc runs right of the centre
        // when dx > 0, and below it when P1 is lower than P2.
        sy = p1.y() > p2.y() ? 1 : -1;
    } else {
        q.c = QPointF(p2.x(), p1.y());
        sx = dx > 0 ? -1 : 1;
        sy = p2.y() > p1.y() ? 1 : -1;
    }
    // Start angles with y up: right-above 0, left-above 90, left-below 180, right-below 270. For
    // example, p1 (100,200) and p2 (160,150) give centre (100,150), sx 1, sy 1 and a start of 270.
    if (sx > 0)
        q.startDeg = sy < 0 ? 0 : 270;
    else
        q.startDeg = sy < 0 ? 90 : 180;
    return q;
}

}  // namespace

void TArc::mLBtnUp() {}

bool TArc::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    // Points outside the grown span are rejected before any ellipse test.
    if (!TSpan(p1, p2).InGrown(pt, kGrowX, kGrowY)) return false;
    const TQuarter q = Quarter(p1, p2);
    // A zero half-axis means the anchors share a row or column, so the arc is picked and drawn as
    // a straight segment with a 5-pixel reach.
    if (q.a == 0 || q.b == 0) return drawgeo::ToSegment(pt, p1, p2) <= 5;
    return drawgeo::OnEllipseRing(pt, q.c, q.a, q.b, kGrowX, kGrowY);
}

void TArc::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor, mLineStyle, mLineWeight);
    const TQuarter q = Quarter(p1, p2);
    if (q.a == 0 || q.b == 0) {
        x.Line(p1, p2);
        return;
    }
    x.Quarter(q.c, q.a, q.b, q.startDeg);
}

// ---- Glyphs ----

namespace {

// Stored edge lengths are drawn within these.
constexpr int kMinEdge = 6, kMaxEdge = 64;

}  // namespace

bool TArrow::mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t colour, uint8_t style,
                         int32_t width) {
    // A new glyph starts with a 14-pixel edge, the size its outlines are designed in.
    mEdgeLen = 14;
    // The glyph is centred 7 pixels right of the click; on the last bar, at the click.
    if (!TDrawingObj::mSetObjAttr(m, pt + QPoint(7, 0), colour, style, width) &&
        !TDrawingObj::mSetObjAttr(m, pt, colour, style, width))
        return false;
    return true;
}

// Up arrows are always red and down arrows always green; the colour passed in is ignored.
bool TArwUp::mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t, uint8_t style, int32_t width) {
    return TArrow::mSetObjAttr(m, pt, kDrawRed, style, width);
}

bool TArwDn::mSetObjAttr(const TASCoordMap& m, QPoint pt, uint32_t, uint8_t style, int32_t width) {
    return TArrow::mSetObjAttr(m, pt, kDrawGreen, style, width);
}

QRect TArrow::mGlyphRect(QPoint p1) const {
    // The stored edge is clamped to 6..64 only here, so any stored value still draws. The box
    // hangs below the anchor, centred on its x; for example, edge 14 at (100,50) covers x 93..106
    // and y 50..63.
    const int e = std::clamp(mEdgeLen, kMinEdge, kMaxEdge);
    return QRect(p1.x() - e / 2, p1.y(), e, e);
}

bool TArrow::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    return mAnchors(m, &p1, &p2) && mGlyphRect(p1).contains(pt);
}

void TArrow::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor);
    mDrawGlyph(x, p1);
}

void TArrow::mDrawFocus(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor);
    const QRect r = mGlyphRect(p1).adjusted(-2, -2, 1, 1);
    x.Frame(r.topLeft(), r.bottomRight());
}

void TArrow::mHitTest(const TASCoordMap&, QPoint) {
    // Any hit grabs the whole glyph: there are no handles, so a drag always moves it.
    mHdlSlcted = HdlNone;
    mObjOnMove = true;
}

void TArrow::mMove(const TASCoordMap& m, QPoint pt) {
    // The pointer less mDisLx and mDisLy places the first anchor. The second is set equal to it,
    // since a glyph stands on one point; if placing fails, neither changes.
    if (mSetLeftFrom(m, QPoint(pt.x() - mDisLx, pt.y() - mDisLy))) {
        mDateRight = mmDateLeft;
        msVertRight = msVertLeft;
    }
}

void TArrow::mSaveExtra(TDrawWriter& w) const {
    // The only extra field a glyph saves is its edge length, as a 32-bit integer, which mLoadExtra
    // reads back.
    w.I32(mEdgeLen);
}

bool TArrow::mLoadExtra(TDrawReader& r) {
    // The edge is stored as read, unclamped; a failed read shows only through r.ok().
    mEdgeLen = r.I32();
    return r.ok();
}

namespace {

// The arrow's outline in a 14-pixel square, tip at the top.
constexpr double kArrow[7][2] = {{7, 0}, {0, 7}, {4, 7}, {4, 14}, {10, 14}, {10, 7}, {14, 7}};

// Scales the 14-unit outline to the box width. A down arrow maps each y to 14 - y, putting the tip
// at the bottom; for example, a box width of 28 gives k 2 and the tip at (left+14, top+28).
QPolygonF ArrowGlyph(QRect box, bool down) {
    const double k = box.width() / 14.0;
    QPolygonF poly;
    for (const auto& pt : kArrow)
        poly << QPointF(box.left() + pt[0] * k, box.top() + (down ? 14 - pt[1] : pt[1]) * k);
    return poly;
}

}  // namespace

void TArwUp::mDrawGlyph(drawpaint::TDrawXor& x, QPoint p1) const {
    const QPolygonF poly = ArrowGlyph(mGlyphRect(p1), false);
    x.FillPolygon(poly.constData(), static_cast<int>(poly.size()));
}

void TArwDn::mDrawGlyph(drawpaint::TDrawXor& x, QPoint p1) const {
    const QPolygonF poly = ArrowGlyph(mGlyphRect(p1), true);
    x.FillPolygon(poly.constData(), static_cast<int>(poly.size()));
}

void TStar::mDrawGlyph(drawpaint::TDrawXor& x, QPoint p1) const {
    const QRect box = mGlyphRect(p1);
    // The star is centred in the box with an outer radius of 8/14 of the edge, so its points reach
    // slightly past the box.
    const double k = box.width() / 14.0;
    const QPointF c(box.left() + 7 * k, box.top() + 7 * k);
    const double outer = 8 * k;
    // An inner radius of cos72/cos36 times the outer one puts the inner corners where the
    // pentagram's straight edges cross; an outer radius of 8 gives about 3.06.
    const double inner = outer * std::cos(72 * M_PI / 180) / std::cos(36 * M_PI / 180);
    QPolygonF poly;
    // Ten points alternate between outer and inner, 36 degrees apart.
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? outer : inner;
        const double a = -M_PI / 2 + i * M_PI / 5;  // the first point straight up
        poly << QPointF(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
    }
    x.FillPolygon(poly.constData(), static_cast<int>(poly.size()));
}

// ---- TTextBox ----

TTextBox::TTextBox() : TDrawingObj(tdtText) {}

QSize TTextBox::mBoxSize() const {
    // The measured size is cached in fields a const call can set. It is measured again only when
    // the text, font name or size has changed since, or when nothing is cached yet.
    if (mBox.isEmpty() || mBoxPoints != mFontSize || mBoxText != mText || mBoxFont != mFontName) {
        mBox = drawpaint::TextBox(mText, FontOf(*this), mColor);
        mBoxText = mText;
        mBoxFont = mFontName;
        mBoxPoints = mFontSize;
    }
    return mBox;
}

void TTextBox::mSetText(const TASCoordMap& m, const TDrawText& t) {
    // Text and font name are cut to the stored field sizes here, so what is drawn matches what
    // mSaveExtra can keep.
    mText = CutToUnits(t.text, kTextUnits);
    mColor = t.colour;
    mFontName = CutToUnits(t.fontName, kFontUnits);
    mFontSize = t.fontSize;
    mCharset = 0;
    const QSize box = mBoxSize();
    // The measured size is copied to miBmpWidth and miBmpHeight, which are saved with the object.
    miBmpWidth = box.width();
    miBmpHeight = box.height();
    QPoint p1, p2;
    // The second anchor moves to the box's far corner when that point maps onto the chart;
    // otherwise it keeps its old place.
    if (mAnchors(m, &p1, &p2)) {
        TDateTime time = 0;
        float v = 0;
        if (m.mDPtoLP(&time, &v, p1.x() + box.width(), p1.y() + box.height()))
            mDateRight = time, msVertRight = v;
    }
}

bool TTextBox::mPickTest(const TASCoordMap& m, QPoint pt) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return false;
    const QSize box = mBoxSize();
    // Anywhere in the box, plus the grow tolerances, picks a text object; it has no handles.
    return TSpan(p1, p1 + QPoint(box.width(), box.height())).InGrown(pt, kGrowX, kGrowY);
}

void TTextBox::mDraw(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    // Empty text draws nothing, although the object can still be picked and framed.
    if (!mAnchors(m, &p1, &p2) || mText.isEmpty()) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor);
    x.Text(p1, mText, FontOf(*this));
}

void TTextBox::mDrawFocus(QPainter& p, const TASCoordMap& m) const {
    QPoint p1, p2;
    if (!mAnchors(m, &p1, &p2)) return;
    drawpaint::TDrawXor x(p, Bounds(m), mColor);
    const QSize box = mBoxSize();
    x.Frame(p1 - QPoint(2, 2), p1 + QPoint(box.width() + 1, box.height() + 1));
}

void TTextBox::mHitTest(const TASCoordMap&, QPoint) {
    mHdlSlcted = HdlNone;
    mObjOnMove = true;
}

void TTextBox::mMove(const TASCoordMap& m, QPoint pt) {
    const QPoint p1(pt.x() - mDisLx, pt.y() - mDisLy);
    if (!mSetLeftFrom(m, p1)) return;
    // The far corner follows where it lies on the bars; the box is drawn from P1 alone.
    const QSize box = mBoxSize();
    int x = 0, y = 0;
    // The far corner is placed from where the stored first anchor maps, not from the raw pointer.
    if (m.mLPtoDP(&x, &y, mmDateLeft, msVertLeft)) {
        TDateTime t = 0;
        float v = 0;
        if (m.mDPtoLP(&t, &v, x + box.width(), y + box.height())) mDateRight = t, msVertRight = v;
    }
}

void TTextBox::mSaveExtra(TDrawWriter& w) const {
    // Field order is the stored layout: text, font name, size, charset, then height before width.
    // mLoadExtra must read them in this same order.
    PutUnits(w, mText, kTextUnits);
    PutUnits(w, mFontName, kFontUnits);
    w.I32(mFontSize);
    w.U8(mCharset);
    w.I32(miBmpHeight);
    w.I32(miBmpWidth);
}

bool TTextBox::mLoadExtra(TDrawReader& r) {
    // Reads in the order mSaveExtra writes; a short read is reported through r.ok() only after
    // every field has been taken.
    mText = GetUnits(r, kTextUnits);
    mFontName = GetUnits(r, kFontUnits);
    mFontSize = r.I32();
    mCharset = r.U8();
    miBmpHeight = r.I32();
    miBmpWidth = r.I32();
    return r.ok();
}
