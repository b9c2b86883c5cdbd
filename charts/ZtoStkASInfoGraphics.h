// The K-line chart's cursor panels: TZtoStkASInfoGraphic, the box of the bar under the cursor
// (date, open, high, low, close, change, volume, amount, amplitude, turnover or open interest
// and settlement, by draw mode); TZtoStkASInfoGraphic2, the same values as the lines of the
// hover tooltip; TZtoStkASInfoGraphicMA, the tooltip of the moving averages.
//
// The K-line frame sets the bar (mKLine, nullptr when the cursor is off the bars), the
// previous bar's close (msYesClose) and the draw mode before each pass.
//
// Main thread.
#pragma once

#include <QStringList>
#include <array>
#include <vector>

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"
#include "core/BaseTypes.h"
#include "shell/ViewKinds.h"

// The label/value rows of the box for `bar` (nullptr: every value "--"). `minutePeriod`
// dates the bar to the minute.
std::vector<TPanelCell> KLineInfoRows(const TCommodity& c, const TKLineInfo* bar, float yesClose,
                                      TDrawModeType mode, bool minutePeriod);
// "yyyy-mm-dd" ("hh:mm" for a minute bar), "----" style placeholders without a bar.
QString KLineDateText(const TKLineInfo* bar, bool minutePeriod);

class TZtoStkASInfoGraphic : public TZtoBaseGraphic {
  public:
    static constexpr int kRowHeight = 14;
    const TKLineInfo* mKLine = nullptr;
    float msYesClose = 0;
    bool mbMinutePeriod = false;
    TDrawModeType mDrawModeType = dmtStock;

  protected:
    void DrawContent() override;
    // One per draw mode: futures, metal, oil, stock.
    virtual void DrawFuture() { DrawRows(); }
    virtual void DrawMetal() { DrawRows(); }
    virtual void DrawOil() { DrawRows(); }
    virtual void DrawStock() { DrawRows(); }
    // The box: label rows and right-aligned values below each.
    void DrawRows();
};

// The hover tooltip of a bar: "时间：" with the date, then "label：value" lines.
class TZtoStkASInfoGraphic2 : public TZtoStkASInfoGraphic {
  public:
    QStringList Lines() const;
};

// The hover tooltip of the moving averages: the bar's date, then one "name：value" line per
// average with a value at the bar.
class TZtoStkASInfoGraphicMA : public TZtoStkASInfoGraphic {
  public:
    struct TLine {
        QString name;
        const std::vector<float>* values = nullptr;  // per bar; nullptr unused
    };
    std::array<TLine, 4> maIndicator;
    int miBar = -1;  // index of the bar in the averages' arrays
    QStringList Lines() const;
};
