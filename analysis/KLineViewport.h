// TKLineViewport: the K-line view's horizontal geometry in a reference width W (the screen
// width less the information panel and the axes), which every window and the time axis lay
// their bars out in: body width, gap, left offset, the zoom steps of the Up and Down keys
// and zooming to a selected range. Screen pixels are reference pixels times the zoom scale
// (the centre's width over W), so a window of any width shows the same bars.
//
// Plain value type; the K-line frame owns one.
#pragma once

#include <cstdint>

#include "ASOwner.h"

class TKLineViewport {
  public:
    static constexpr float kStartBody = 12.860083f;  // (5/3)^5
    static constexpr float kStartGap = 6.4300413f;   // half of it
    static constexpr float kMaxBody = 90;
    static constexpr int kMinRange = 24;  // fewest bars a range zoom shows

    explicit TKLineViewport(float referenceWidth = 1600) { SetReferenceWidth(referenceWidth); }

    // W, then the start values.
    void SetReferenceWidth(float w);
    float ReferenceWidth() const { return W; }
    // The start values: the start body and gap, the bars that fit W and the offset that
    // centres them.
    void Reset();
    // Screen pixels per reference pixel for a centre `centreWidth` pixels wide.
    void SetCentreWidth(int centreWidth);

    // One step of the Up (zoom in) or Down (zoom out) key. False when nothing changed (a
    // body that would pass 90 reference pixels).
    bool ZoomStep(bool zoomOut);
    // Fits `count` bars (at least 24) into W.
    void ZoomToRange(int count);

    bool LineMode() const { return vp.msBarSpace == 1; }
    int VisibleBars() const { return miVisibleBars; }
    float OffsetValue() const { return msOffsetValue; }
    // Screen geometry: body (0 in line mode), distance between bar centres, left offset.
    float Body() const { return LineMode() ? 0 : vp.msBarSpace * vp.msZoomScale; }
    float Step() const { return vp.msBarOffset * vp.msZoomScale + Body(); }
    float Start() const { return vp.msBarStart * vp.msZoomScale; }
    // The drawn bar under `u` pixels right of the left axis, held to [0, drawn - 1].
    int BarAt(float u) const;
    // x of drawn bar k's centre, pixels right of the left axis (rounded, ties to even).
    int XOf(int k) const;

    TASViewport vp;  // what the windows read (the frame sets miCouldDrawedBars)

  private:
    void Recount();

    float W = 1600;
    int miVisibleBars = 0;
    float msOffsetValue = kStartGap;  // the gap when line mode began
};
