// TZtoIndexDynGraphic: the panel of an index: its level, change, open, high and low, volume,
// amount and turnover, the counts of rising, unchanged and falling members with their
// shares, the market values of a main index, and the market's P/E and P/B.
//
// Main thread.
#pragma once

#include <vector>

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"

// The rows of the panel for `index` (labels with their leading blank).
std::vector<TPanelCell> IndexDynRows(const TCommodity& index, bool mainIndex);

class TZtoIndexDynGraphic : public TZtoBaseGraphic {
  public:
    static constexpr int kRowHeight = 20;
    static constexpr int kHeight = 340;
    bool mIsMainIndex = false;

  protected:
    void DrawContent() override;
};
