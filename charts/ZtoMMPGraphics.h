// TZtoMMPGraphic: the order book of a security: the order ratio (委比) and difference (委差)
// above, the ask levels from the deepest down to the best, then the bid levels, over as many
// levels as the exchange publishes; each level with its price, volume and the change of its
// volume since the previous quote.
//
// Main thread. The host sets the draw mode before each pass.
#pragma once

#include <vector>

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"
#include "shell/ViewKinds.h"

// One level of the book as it shows.
struct TMMPRow {
    QString label;  // "卖五" ... "买五"
    QString price;  // "" when the level has no price
    QColor priceColor = chartcolor::kUnchanged;
    QString volume;
    QString change;  // "+12" / "-3", "" when unchanged
    QColor changeColor = chartcolor::kUnchanged;
};

struct TMMPBook {
    TPanelCell ratio;           // " 委比"
    TPanelCell diff;            // " 委差"
    std::vector<TMMPRow> rows;  // asks (deepest first), then bids (best first)
};

// What the book of `c` shows; the exchange's level count (at most 5, none without an
// exchange) sets the rows.
TMMPBook MMPBookOf(const TCommodity& c);

class TZtoMMPGraphic : public TZtoBaseGraphic {
  public:
    static constexpr int kHeaderHeight = 20;
    TDrawModeType mDrawModeType = dmtStock;

  protected:
    void DrawContent() override;
};
