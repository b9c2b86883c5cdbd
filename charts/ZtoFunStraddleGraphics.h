// TZtoFunStraddleGraphic: the buy and sell shares of each order size (super-large, large,
// medium, small) of a security's turnover as a pie with its legend, over today's day
// statistics plus the span of earlier days mIndex names (as TZtoFunInOutGraphic).
//
// Main thread. The host sets mIndex before each pass.
#pragma once

#include <array>

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"

struct TFunShares {
    std::array<int, 4> buy{};  // super-large, large, medium, small; whole percent
    std::array<int, 4> sell{};
};
TFunShares FunSharesOf(const TCommodity& c, int index);

class TZtoFunStraddleGraphic : public TZtoBaseGraphic {
  public:
    static constexpr int kLegendWidth = 230;
    static constexpr int kPie = 130;
    int mIndex = 0;

  protected:
    void DrawContent() override;
};
