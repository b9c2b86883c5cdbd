// How the K-line windows lay bars out and compare bar times: the pixel geometry of a
// frame's zoom state, the bars that are drawn, the period's notion of "the same bar" and
// the rising/falling rule of a candle. Plain functions shared by the drawers, the windows
// and the time axis, so that every window puts bar k at the same x.
#pragma once

#include <cmath>
#include <cstdint>

#include "ASOwner.h"
#include "core/BaseTypes.h"
#include "shell/ViewKinds.h"

class TCommodity;

// Pixel geometry of the bars, from the frame's zoom state.
struct TASBarGeometry {
    float body = 0;   // body width; 0 in line mode
    float half = 0;   // half the body width
    float step = 1;   // distance between neighbouring bar centres, at least 1
    float start = 0;  // left edge of the first drawn bar

    static TASBarGeometry From(const TASViewport& v);
    // Centre of drawn bar k (0 = the first drawn bar), from the left of the drawing area.
    float CenterX(int k) const { return start + half + static_cast<float>(k) * step; }
    // The same on the pixel grid (nearest, ties to even).
    int CenterPx(int k) const { return static_cast<int>(std::lrint(CenterX(k))); }
    // Width of a drawn body in pixels: odd, so that the shadow runs down its middle; 1 in
    // line mode and for bodies narrower than 2 pixels.
    int BodyPx() const;
    // Drawn bar under x: the nearest centre, 0 left of the first centre. May lie past the
    // last drawn bar.
    int IndexAt(float x) const;
};

// The bars a window draws: `count` bars from `first` of the `total` held. A first drawn
// bar before the first bar held counts as 0 (older bars are being asked for); one past the
// end is held to the last bar, and the count never reaches past the bars held.
struct TASBarWindow {
    int first = 0;
    int count = 0;
    int total = 0;
    bool Empty() const { return count <= 0; }
    int Last() const { return first + count - 1; }
};
TASBarWindow VisibleBars(int total, int drawedIndex, int couldDrawed);

// The key under which a period counts bar times as equal: the minute for minute periods,
// the day for daily bars, the Monday-to-Sunday week for weekly bars (so a week across a
// month's end is one week) and the month for monthly bars. Keys grow with time.
int64_t BarKey(uint8_t kType, TDateTime t);

// Whether bar i is drawn rising: close above open; close below open is falling; an equal
// close compares with the previous bar's close, and an unchanged bar takes the colour of
// the bar before it (the first bar of all rises). REQUIRES: bars holds at least i + 1 bars.
bool CandleRising(const TKLineInfo* bars, int i);
// The same for bar i when bar i - 1 rose (`prevRising`) or fell: a walk along the drawn bars
// decides each colour in one step.
bool NextRising(bool prevRising, const TKLineInfo* bars, int i);

// What one calculation or drawing pass of a window works on, taken from the frame at the
// start of the pass so that every drawer of every window reads the same bars.
struct TASPass {
    TCommodity* comm = nullptr;
    const TKLineInfo* bars = nullptr;  // the frame's adjusted copy, win.total bars
    TASBarWindow win;
    TASBarGeometry geo;
    uint8_t kType = 7;                // period slot (daily)
    TASGraphCoord coord = cordEqual;  // the window's mode; linear in assistant windows
    bool main = false;                // the price window
    float height = 0;                 // height of the window's centre
    int prec = 2;                     // decimals of the security's prices
};
