// TInterStatisticsForm: statistics of a range of K-line bars selected on the K-line chart:
// start and end price, high, low, mean close, change, amplitude, volume, amount, turnover,
// and the change of the market index and of the security's industry board over the same
// dates. The step buttons move either end of the range one bar; the chart shows the range
// as a dashed block.
//
// TInterStatisticsGraphic paints the results; InterStatValues is the computation alone.
// The dialog reads the K-line chart through TInterStatSource, so the chart hosts it without
// this folder knowing the chart.
//
// Main thread.
#pragma once

#include <QImage>
#include <vector>

#include "ZtoBaseGraphics.h"
#include "core/BaseTypes.h"
#include "shell/ZtoBaseDialogFrm.h"

class QLineEdit;
class QToolButton;
class TDataService;

// What the dialog reads from the K-line chart.
class TInterStatSource {
  public:
    virtual ~TInterStatSource() = default;
    // The chart's bars as drawn (adjusted when it adjusts), oldest first; nullptr none.
    virtual const std::vector<TKLineInfo>* mISBars() const = 0;
    // Index in mISBars of the first and last drawn bar.
    virtual int mISFirstDrawn() const = 0;
    virtual int mISLastDrawn() const = 0;
    virtual TCQType mISCQType() const = 0;
    // The chart's period slot (for the comparison securities' bars).
    virtual int mISPeriod() const = 0;
    // Shows the range (drawn positions) as a dashed block; (-1, -1) clears it.
    virtual void mISDrawDashBlock(int begin, int end) = 0;
};

struct TInterStatValues {
    float start = 0, end = 0, high = 0, low = 0, avg = 0;
    float upDown = 0, upDownRatio = 0, swing = 0;
    int64_t volume = 0, amount = 0;
    float turnover = 0;
    bool hasDP = false, hasHY = false;  // the comparisons found both dates
    float dpRatio = 0, hyRatio = 0;
};

// The statistics of bars[begin..end] (indexes into `bars`, begin <= end); `totalIssued` the
// security's total shares (0: no turnover).
TInterStatValues InterStatValues(const std::vector<TKLineInfo>& bars, int begin, int end,
                                 int64_t totalIssued);
// A comparison security's change between the bar dated `first` and the later bar dated
// `last` (close of the latter against open of the former, percent); false when a date is
// missing.
bool InterCompareRatio(const std::vector<TKLineInfo>& bars, TDateTime first, TDateTime last,
                       float* ratio);
// Volume and amount as the dialog writes them.
QString InterVolumeText(int64_t v);
QString InterAmountText(int64_t v);

class TInterStatisticsForm;

class TInterStatisticsGraphic : public TZtoBaseGraphic {
  public:
    TCQType mCQType = TCQType::ctNone;
    const TInterStatisticsForm* mParentForm = nullptr;

  protected:
    void DrawContent() override;
};

class TInterStatisticsForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    TInterStatisticsForm(QWidget* owner, TDataService& ds);
    ~TInterStatisticsForm() override;

    // The chart, the security and the range (drawn positions, begin < end).
    void SetSource(TInterStatSource* source, TCommodity* security);
    void SetRange(int begin, int end);
    // Ready to draw: the comparison securities hold the bars of the period (or none is
    // compared). Those lacking bars are returned so the chart can ask them.
    bool mPrePareData(TCommodity** dp, TCommodity** hy);
    void mCalcValues();
    void mDraw();

    int SelectBegin() const { return mnSelectBeginIndex; }
    int SelectEnd() const { return mnSelectEndIndex; }
    int Cycle() const { return miCycle; }
    const TInterStatValues& Values() const { return mValues; }
    TCommodity* DPCommodity() const { return mDPCommodity; }
    TCommodity* HYCommodity() const { return mHYCommodity; }
    bool Compared() const;
    QString StartText() const;
    QString EndText() const;
    const QImage& Picture() const { return mBitmap; }

    void btnStartLeftClick();
    void btnStartRightClick();
    void btnEndLeftClick();
    void btnEndRightClick();

  protected:
    void hideEvent(QHideEvent* e) override;

  private:
    QString DateText(int position) const;
    void mStepped();

    TDataService& ds_;
    TInterStatSource* mSource = nullptr;
    TCommodity* mCommodity = nullptr;
    TCommodity* mDPCommodity = nullptr;
    TCommodity* mHYCommodity = nullptr;
    TInterStatisticsGraphic mDrawer;
    TInterStatValues mValues;
    QImage mBitmap;
    int miCycle = 0;
    int mnSelectBeginIndex = 0;
    int mnSelectEndIndex = 0;
    QLineEdit* edtStart = nullptr;
    QLineEdit* edtEnd = nullptr;
    QLineEdit* edtCycle = nullptr;
    QWidget* pbInfo = nullptr;
};
