// TTrendGraphics: the intraday (minute) chart of one security over one to eight trading
// days: the price and average lines over the previous-close line, the volume bars, the
// price and percentage axes, the time axis and the title strips, the call auction, up to
// three overlaid securities, and a cursor on one minute.
//
// It owns its off-screen image and its seven graphics. It reads the security's minute
// arrays (MinAry, MinTimes, miTimeCount, miMinNum, miTradeInterval), its auction minutes
// (AuctionAry, miAuctionInterval, mbAuctionFinished) and its quote; it never asks for data.
// The frame that owns it answers what it asks through TTrendOwner and tells it when to
// recompute and redraw:
//   - new minutes:      mRefreshTrend()  (width, scale, time marks, full redraw)
//   - a new quote:      mRefreshQuote()  (scale, everything but the time axis)
//   - a scaling mode:   SetCoordProperty(), then mRefreshQuote()
// A resize lays the chart out and redraws it by itself.
//
// Main thread only. The security and the overlaid securities belong to the data service:
// the frame sets another security (or nullptr) before one is freed.
#pragma once

#include <QPoint>
#include <QString>
#include <array>
#include <memory>

#include "GraphicHost.h"
#include "TrendState.h"
#include "shell/ViewKinds.h"

class TZtoBaseGraphic;

// What the chart asks of the frame that owns it. All answers are read during a pass.
class TTrendOwner {
  public:
    // The user switched the call auction on. The chart shows it only for one day of a
    // security that has auction minutes.
    virtual bool mAuctionWanted() const = 0;
    // The call-auction fragment (open and close, HHMM).
    virtual TTimeFrag mAuctionFrag() const = 0;
    // Overlay is on, and the security in slot 0-2 (nullptr when empty).
    virtual bool mOverlying() const = 0;
    virtual TCommodity* mOverlyCommodity(int slot) const = 0;
    // The cursor lines and the info box are shown.
    virtual bool mShowLines() const = 0;

  protected:
    ~TTrendOwner() = default;
};

// Where the cursor stands and what its read-outs say; an empty text hides its label.
struct TTrendCursor {
    int minIndex = -1;  // array index of the minute, -1 = no cursor
    QPoint pos;         // crosshair centre in chart coordinates
    QString left, right, bottom;
};

class TTrendGraphics : public TGraphicHost {
    Q_OBJECT
  public:
    // `owner` may be nullptr (no auction, no overlay, no cursor lines); it outlives the chart.
    TTrendGraphics(QWidget* parent, TTrendOwner* owner, TFrameStyle style = fsNormal);
    ~TTrendGraphics() override;

    // ---- Properties ----
    TCommodity* Commodity() const { return FCommodity; }
    // Takes the security's trade times and lot of minutes; resets the cursor minute; shows
    // the volume regions only when its exchange reports volumes. Draws nothing.
    void SetCommodity(TCommodity* c);
    int DaysCount() const { return st_->days; }
    // Days shown, limited to 1-8; recomputes the minute width and the time marks.
    void SetDaysCount(int days);
    TZSGraphCoord CoordProperty() const { return st_->coord; }
    void SetCoordProperty(TZSGraphCoord coord) { st_->coord = coord; }
    TFrameStyle OwerFrameStyle() const { return st_->style; }
    void SetOwerFrameStyle(TFrameStyle style);
    int MinIndex() const { return st_->minIndex; }
    // Moves the cursor minute; while the cursor lines show, redraws the volume read-out and
    // emits minIndexChanged.
    void SetMinIndex(int index);
    int PointCount() const { return st_->pointCount; }
    // Region switches; each lays the chart out again.
    void SetTitleVisible(bool v);
    void SetPriceVisible(bool v);
    void SetRatioVisible(bool v);
    void SetTimeVisible(bool v);
    QRect CenterTrendRect() const { return st_->Rect(TTrendRegion::Trend); }
    QRect CenterVolRect() const { return st_->Rect(TTrendRegion::Vol); }
    const TTrendState& State() const { return *st_; }
    // The security overlaid in slot 0-2, nullptr when the slot is empty or overlay is off.
    TCommodity* Overlay(int slot) const;
    // Clock time (HHMM) of array index `index` of the security's minutes.
    uint16_t mMinuteClock(int index) const;

    // ---- Computing ----
    // Cuts the control into regions; true when the number of grid lines changed.
    bool mCalcAllRects();
    // Minute width for the days shown and the auction band.
    void mCalcXOffset();
    // Rebuilds the time marks of the days shown.
    void mCalcAllTimePoint();
    // Range scan and scale for the scaling mode.
    void mCalcBeforeDraw();

    // ---- Drawing (into the image; update() shows it) ----
    void mDraw();           // everything
    void mDrawDynUpdate();  // everything but the time axis (and the volume read-out while
                            // the cursor shows)
    // One region each, on `p`, or on a painter of their own when `p` is nullptr.
    void mDrawRegion(TTrendRegion region, QPainter* p = nullptr);
    void mRefreshTrend();
    void mRefreshQuote();

    // ---- Mapping (heights above the price area's middle line, in pixels) ----
    float mCalcPriceHeight(float price, float overlyScale = 1.0f) const;
    float mCalcVolHeight(uint32_t vol, float height) const;
    float mCalcCCVolHeight(uint32_t openInterest, float height) const;
    float mGetPriceHeightOffset(int index) const;
    float mGetPriceFromHeiht(float height) const;
    float mGetRatioFromHeiht(float height) const;
    float mGetPriceFromHeight2(float height) const;  // in the volume area

    // ---- Hit tests (chart coordinates) ----
    bool InPriceLine(QPoint pos) const;
    bool InAvgPriceLine(QPoint pos) const;
    bool InVolume(QPoint pos) const;

    // ---- Cursor ----
    // The minute under a mouse position and the read-outs there; moves MinIndex.
    TTrendCursor mLocate(QPoint pos);
    // Left, Right, Home, End and Escape on the cursor; false for other keys. Left and Right
    // do nothing for an unpriced security or without minutes.
    // REQUIRES: the owner reports the cursor lines shown before a moving key is passed.
    bool mCursorKey(int key);
    // The cursor of the keyboard: on the minute's price, with its price read-out.
    TTrendCursor mKeyCursor() const;

  signals:
    void clicked();
    void minIndexChanged(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    TZtoBaseGraphic& Graphic(TTrendRegion region) const;
    // Reads what the owner and the security say now into the state: the auction, the
    // minutes shown, the minute width.
    void mSyncState();
    void mCalcSpan();
    void mCalcPoints();
    void mScanRange();
    void mScanOverlays();
    void mDrawPass(bool withTime, bool withVolTitle);
    // First and one-past-last minute the keyboard cursor may visit.
    bool CursorRange(int* first, int* last) const;

    TCommodity* FCommodity = nullptr;
    TTrendOwner* mOwner;
    std::unique_ptr<TTrendState> st_;
    std::array<std::unique_ptr<TZtoBaseGraphic>, kTrendRegions> mGraphics;
};
