// TZtoKLineDrawer: the candlesticks of a window of the analysis chart: the shown
// security's (slot 0 of the price window, which also labels the highest and lowest price of
// the drawn bars) or an overlaid security's, matched bar by bar with the shown security's
// times and drawn in its overlay slot's colour.
//
// It scales prices in the window's coordinate mode: linear, percentage (linear prices,
// ticks in percent of the first drawn close) or semi-logarithmic, which falls back to
// linear while the range is not all above zero. Driven by its window like every drawer.
//
// Main thread only.
#pragma once

#include <vector>

#include "ZtoIndDrawer.h"

class TZtoKLineDrawer : public TZtoIndDrawer {
  public:
    // `overlying`: draws the security of overlay slot `overlyIndex` (0-2).
    TZtoKLineDrawer(std::string name, TAnalysisGraphics* owner, bool overlying = false,
                    int overlyIndex = 0);

    bool mbOverlying() const { return mbOverlying_; }
    int miOverlyIndex() const { return miOverlyIndex_; }
    // The overlay's security, nullptr for the main drawer or an empty slot.
    TCommodity* mOverlyCommodity() const;
    // Overlay prices are divided by this before they are scaled (percentage mode: the
    // overlay's first drawn close over the shown security's; else 1).
    float msOverlyScale = 1;
    // Rising colour of the last candle drawn.
    bool mbMainColor = true;
    // Bar (absolute index) of the last candle hit, -1 none.
    int miKLineIndex = -1;

    void mGetDataValueLimit() override;
    void mGetScale() override;
    void mComputeTeethBeforeDraw() override;
    void mComputeAutoTeeth(float height) override;
    float mLPtoDP(float v) const override;
    float mDPtoLP(float y) const override;
    float mLPtoNewLP(float v) const override;
    void mDraw(const QRect& rect, QPainter& g) override;
    bool mGetDistance(QPointF pt, float* distance) override;

    // Overlay bar matched with each drawn bar of the shown security (-1 none), from the last
    // range scan or draw.
    const std::vector<int>& Matched() const { return mMatch; }

  private:
    // The bars this drawer draws: the shown security's or the overlay's.
    const TKLineInfo* Bars(int* count) const;
    // Fills mMatch for the drawn bars; false without bars.
    bool MatchBars();
    void DrawCandles(QPainter& g);
    void DrawHighLow(QPainter& g);
    void DrawLabel(QPainter& g, int k, float value, bool highest);

    bool mbOverlying_ = false;
    int miOverlyIndex_ = 0;
    std::vector<int> mMatch;
};
