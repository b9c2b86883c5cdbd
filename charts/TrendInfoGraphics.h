// The intraday chart's read-outs of one minute: the cursor info box (time, price, change,
// change in percent, average or leading price, volumes) that follows the cursor while its
// lines show, and the texts of the hover hints over the price line, the average line and
// a volume bar.
//
// Futures get their own layout (open interest in place of amount and total); every other
// security, indexes and other markets included, the stock layout.
//
// Main thread only.
#pragma once

#include <QString>
#include <QStringList>

#include "ZtoBaseGraphics.h"

class TCommodity;

enum class TInfoDrawMode : uint8_t { Stock, Futures, Metal, Oil };

// The layout the info box and the hints use for `c`.
TInfoDrawMode InfoDrawModeOf(const TCommodity& c);

// Whether minute `index` of `c` holds data the read-outs can show.
bool HasMinuteData(const TCommodity& c, int index);

// The cursor info box: label and value rows in a dark box.
class TZtoStkTrendInfoGraphic : public TZtoTrendBaseGraphic {
  public:
    static constexpr int kWidth = 74;
    int mMinIndex = -1;
    TInfoDrawMode mDrawModeType = TInfoDrawMode::Stock;

    // Height of the box for the draw mode.
    int BoxHeight() const;
    // Labels and values of the rows ("--" for every value without data).
    QStringList Labels() const;
    QStringList Values() const;

  protected:
    void DrawContent() override;
};

// A hover hint: the security's name over a few lines.
struct TTrendHint {
    QString title;
    QStringList lines;
};

// Over the price line: "时间：hh:mm" and "价格：price".
TTrendHint PriceLineHint(const TCommodity& c, int index, uint16_t clock);
// Over the average line: the time and "均价：" ("领先：" for the two headline indexes).
TTrendHint AvgLineHint(const TCommodity& c, int index, uint16_t clock);
// Over a volume bar: the time and "成交量：volume".
TTrendHint VolumeHint(const TCommodity& c, int index, uint16_t clock);
