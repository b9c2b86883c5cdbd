// Where the user's drawing objects (trend lines, channels, texts) plug into the price
// window: the coordinate interface they read and the layer the window paints and asks on
// mouse presses. The window implements TASCoordMap; a drawing layer is optional and not
// owned.
//
// Points are in the coordinates of the window's centre rectangle (bar area), (0, 0) at its
// top-left. Main thread only.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>

#include "KLineGeometry.h"
#include "core/BaseTypes.h"

class QPainter;

// The least-squares channel of the closes between two bars, in pixels above the centre's
// bottom: the middle line y = A x + B (x counted in bars from the first), the upper line
// through the highest high (B1) and the lower through the lowest low (B2).
struct TASRegression {
    float A = 0, B = 0, B1 = 0, B2 = 0;
    int StartIndex = 0;  // absolute index of the first bar
    int BeginIndex = 0;  // always 0
    int EndIndex = 0;    // bars in the channel
    int BoundIndex = 0;  // drawn bars after the first one
};

class TASCoordMap {
  public:
    // The centre rectangle in window coordinates; drawing objects stay inside it.
    virtual QRect mCenterRect() const = 0;
    // The drawn bars.
    virtual TASBarWindow mVisibleBars() const = 0;
    // Distance between neighbouring bar centres, unrounded.
    virtual float mGetBarSpacings() const = 0;
    // The point of a bar time and a price; false when no drawn bar has that time. Times
    // match by the period's bar (BarKey): an anchor on the week or month still being
    // traded stays on it when the bar's date moves on. y is held within a million pixels
    // of the centre; a price that is not a number has no point.
    virtual bool mLPtoDP(int* x, int* y, TDateTime time, float price) const = 0;
    // The bar time and the price at a point; false past the drawn bars.
    virtual bool mDPtoLP(TDateTime* time, float* price, int x, int y) const = 0;
    // Times of the first and last drawn bars; false without bars.
    virtual bool mGetBoundLP(TDateTime* start, TDateTime* end) const = 0;
    // The channel between the drawn bars at times a and b (either order); false when
    // either is not drawn.
    virtual bool mLineCoefficient(TASRegression* r, TDateTime a, TDateTime b) const = 0;
    // A price as the left axis reads it: the change from the first drawn close ("1.23%") in
    // percentage mode, else the price with the security's decimals.
    virtual QString mPriceLabel(float price) const = 0;

  protected:
    ~TASCoordMap() = default;
};

class TASDrawingLayer {
  public:
    // Paints every object; the painter is clipped to the centre and translated to it.
    virtual void mPaint(QPainter& p, const TASCoordMap& map) = 0;
    // Selects the first object under `pt`; false (and nothing selected) when none is.
    virtual bool mSelectAt(QPoint pt, const TASCoordMap& map) = 0;
    virtual bool mHasSelection() const = 0;
    // The selected object follows the mouse, then is let go.
    virtual void mDragTo(QPoint pt, const TASCoordMap& map) = 0;
    virtual void mEndDrag() = 0;
    // Whether `pt` hits the selected object (the window then shows the hand cursor).
    virtual bool mHitSelected(QPoint pt, const TASCoordMap& map) const = 0;

    // Drawing-tool mode: while a tool is chosen, the left button's press, moves and release
    // go to the layer instead of selecting and drawing ranges.
    virtual bool mToolActive() const { return false; }
    virtual void mToolDown(QPoint /*pt*/, const TASCoordMap& /*map*/) {}
    virtual void mToolMove(QPoint /*pt*/, const TASCoordMap& /*map*/) {}
    virtual void mToolUp(QPoint /*pt*/, const TASCoordMap& /*map*/) {}

  protected:
    ~TASDrawingLayer() = default;
};
