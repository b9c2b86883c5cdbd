// TZtoFunInOutGraphic: main inflow, outflow and net flow of a security, and its net flow by
// order size as four bars, from its day statistics: today's, plus the span of earlier days
// that mIndex names (1 the 4, 2 the 14, 3 the 29 trading days before today, so that with
// today they make 5, 15 and 30 days). The statistics' ratios are per mille of the turnover,
// cumulative from the largest order class.
//
// Main thread. The host sets mIndex before each pass.
#pragma once

#include "PanelPaint.h"
#include "ZtoBaseGraphics.h"

// The statistics entry a period label names: "当日" 0, "5日" 1, "15日" 2, "30日" 3; -1 other.
int DayStatEntryOf(const QString& label);

struct TFunFlow {
    bool valid = false;  // some statistics with a turnover held
    // In units of 10000 yuan.
    double mainIn = 0, mainOut = 0, net = 0;
    double superLarge = 0, large = 0, medium = 0, small = 0;  // net flows
};
TFunFlow FunFlowOf(const TCommodity& c, int index);

class TZtoFunInOutGraphic : public TZtoBaseGraphic {
  public:
    static constexpr int kListWidth = 160;
    static constexpr int kMaxBar = 50;
    int mIndex = 0;

  protected:
    void DrawContent() override;
};
