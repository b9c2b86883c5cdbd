// TASOwner: what the analysis chart's windows and time axis read of the K-line frame that
// owns them. The frame holds the horizontal geometry shared by all its windows, the
// adjusted copy of the bars they draw, the period, the adjustment and the overlays; the
// windows never ask for data and never change the frame's state, except to name the
// market index that "飞龙在天" compares with.
//
// Every answer is read during a calculation or a drawing pass, on the main thread. Bars
// handed out stay valid until the frame rebuilds its copy; the frame rebuilds it whenever
// the security's bars change (also while the view is off screen) and then recalculates the
// windows before they draw again.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/BaseTypes.h"

class TCommodity;

// The zoom state of the frame, in reference pixels.
struct TASViewport {
    float msBarSpace = 12.860083f;   // body width; exactly 1 means line mode (no body)
    float msBarOffset = 6.4300413f;  // gap between bodies (the whole step in line mode)
    float msBarStart = 0;            // left offset of the first bar
    float msZoomScale = 1;           // screen pixels per reference pixel
    int32_t miCouldDrawedBars = 0;   // bars drawn from the first drawn bar on
};

// Overlay slots 0-2 hold the user's overlaid securities; slot 3 the market index the
// "飞龙在天" indicator compares with.
constexpr int kOverlaySlots = 3;
constexpr int kIndexOverlaySlot = 3;

class TASOwner {
  public:
    // Period slot shown (0-9), adjustment and coordinate mode.
    virtual uint8_t mKLineType() const = 0;
    virtual TCQType mCQTag() const = 0;
    virtual const TASViewport& mViewport() const = 0;
    // The shown security's bars of the period as drawn (adjusted when asked). Its size is
    // the one bar count every window uses; the first drawn bar is the security's
    // KLineDrawedIndex of the period, held to it.
    virtual std::span<const TKLineInfo> mCQKLData() const = 0;
    // Overlay is on; the security of slot 0-3 (nullptr when empty) and its adjusted bars.
    virtual bool mOverlying() const = 0;
    virtual TCommodity* mOverlyCommodity(int slot) const = 0;
    virtual std::span<const TKLineInfo> mOverlyCQKLData(int slot) const = 0;
    // Indicator lines of the price window are hidden.
    virtual bool mIsHideInd() const = 0;
    // The crosshair is shown on bar mBarIndex() (relative to the first drawn bar).
    virtual bool mShowLines() const = 0;
    virtual int32_t mBarIndex() const = 0;
    // "飞龙在天" needs the market index `fullCode` ("SH000001", "SZ399001", "HKHSI") in the
    // index overlay slot. The frame looks it up; when the slot changes it asks its bars and
    // recalculates when they arrive.
    virtual void mSetIndexOverlay(std::string_view fullCode) = 0;

  protected:
    ~TASOwner() = default;
};
