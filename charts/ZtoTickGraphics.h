// TZtoTickGraphic: the newest trade ticks of a security that fit the panel, oldest at the
// top: time, price and volume (buy-side trades red, sell-side green); futures add a title
// row, seconds, opened and closed quantities and the trade's nature.
//
// Main thread. The host sets the draw mode before each pass.
#pragma once

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"
#include "core/BaseTypes.h"
#include "shell/ViewKinds.h"

// The nature of a futures trade by its miTradeTag (" " for 0 and unknown tags).
QString TradeTagText(int32_t tag);
// " hh:nn", or "hh:nn:ss" with seconds.
QString TickTimeText(TDateTime t, bool seconds);

class TZtoTickGraphic : public TZtoBaseGraphic {
  public:
    static constexpr int kRowHeight = 20;
    TDrawModeType mDrawModeType = dmtStock;

    // Rows that fit `height` (rounded) and are held (`ticks`).
    static int RowsFor(int height, int ticks);

  protected:
    void DrawContent() override;
};
