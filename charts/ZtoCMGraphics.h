// TZtoCMGraphic: the chip distribution panel. At the K-line chart's cursor bar it computes
// how the float shares spread over purchase prices (TChipCalc), draws them as a horizontal
// histogram lined up with the chart's price axis (red at or below the bar's close, blue above,
// the median cost in white) and writes the eight-row statistics block below.
//
// Its host is the chip tab of the stock information panel: on each recompute event of the
// K-line frame it passes the frame, the bar count and the cursor price to mSetValue, sets the
// security and rectangle, and calls mDraw on an image of the paint box's size.
//
// Main thread only.
#pragma once

#include <QRect>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ChipCalc.h"
#include "core/BaseTypes.h"

class QPainter;
class TCommodity;

// What the panel reads from the K-line frame: its adjusted bars, the height of its main chart
// area and the price range that area shows.
class TCMSource {
  public:
    virtual ~TCMSource() = default;
    // The adjusted bars, oldest first; nullptr while the frame has none.
    virtual const std::vector<TKLineInfo>* mCMBars() const = 0;
    virtual int mCMMainHeight() const = 0;
    // The main chart's visible price range (MyMin, MyMax).
    virtual void mCMPriceRange(double* myMin, double* myMax) const = 0;
    // True for the minute periods, whose bars are dated to the minute.
    virtual bool mCMMinutePeriod() const = 0;
    // The main chart area's top on the screen, so a histogram drawn elsewhere lines up with
    // its price axis; std::nullopt when the frame is not on screen.
    virtual std::optional<int> mCMMainTopOnScreen() const { return std::nullopt; }
};

class TZtoCMGraphic {
  public:
    static constexpr int kTop = 28;  // the main chart area's top, as the frame lays it out

    TZtoCMGraphic();

    // The frame, the number of bars up to and including the cursor bar, and the cursor price
    // (0: the close of that bar).
    void mSetValue(TCMSource* parent, int index, float cur);
    void mSetRect(const QRect& rect) { mRect = rect; }
    // Where, in the drawing's coordinates, the chart's price area starts; without it the
    // area is taken to start kTop below the rectangle's top.
    void mSetPriceTop(std::optional<int> y) { miPriceTop = y; }
    void SetCommodity(TCommodity* c) { mCommodity = c; }
    TCommodity* Commodity() const { return mCommodity; }

    // Clears the rectangle and draws the distribution at the bar set by mSetValue; with
    // `bClear` the rectangle is only cleared.
    void mDraw(QPainter& p, bool bClear);

    // What the last draw computed.
    const TChipCalc& Calc() const { return mCalc; }
    const TYDCM& Layer(int i) const { return maYDCM[static_cast<size_t>(i)]; }
    const std::array<std::string, 8>& StatValues() const { return mStat; }
    float CursorPrice() const { return msCur; }
    int EndBar() const { return miEnd; }
    double MaxLevel() const { return msMaxCB; }

  private:
    void mDrawHistogram(QPainter& p, const std::vector<TKLineInfo>& bars);
    void mDrawStatistics(QPainter& p);

    TCMSource* mParent = nullptr;
    std::optional<int> miPriceTop;
    TCommodity* mCommodity = nullptr;
    float msCur = 0;
    int miEnd = 0;
    TChipCalc mCalc;
    std::array<TYDCM, 5> maYDCM;
    double msMaxCB = -1;
    double myMin_ = 0, myMax_ = 0;
    QRect mRect;
    int miGphHeight = 0;
    int miTextRectHeight = 150;
    std::array<std::string, 8> mStat;
};
