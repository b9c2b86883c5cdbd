// TZtoDynGraphic: the quote detail grid: label/value cells in two columns, the labels chosen
// by the draw mode (stocks: price, change, open, high, low, volume ratio, outer and inner
// volume, turnover, limits, then amount, earnings, shares, P/E, market value, net assets).
// A cell's value follows from its label alone (DynCellOf), so every mode shares one table.
//
// Main thread. The host sets the draw mode before each pass.
#pragma once

#include <vector>

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"
#include "shell/ViewKinds.h"

// The value cell of `label` for `c` ("--" for a halted security and for missing values).
TPanelCell DynCellOf(const TCommodity& c, const QString& label);

// The labels of one mode: the first block's left and right columns, then the second block's
// (empty for modes without one).
struct TDynLayout {
    std::vector<QString> left, right, left2, right2;
};
const TDynLayout& DynLayoutOf(TDrawModeType mode);

class TZtoDynGraphic : public TZtoBaseGraphic {
  public:
    static constexpr int kCellHeight = 19;
    static constexpr int kSecondBlockTop = 136;
    TDrawModeType mDrawModeType = dmtStock;

    // The grid's height in a mode.
    static int HeightOf(TDrawModeType mode);

  protected:
    void DrawContent() override;
};
