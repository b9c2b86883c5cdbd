// TASFrame: the K-line page. A security page (TCommFrame) whose content is the K-line view
// (TKLineGraphicsFrame). It turns the view's events into bar requests and navigation, lets
// the last bar follow every quote of the shown security, keeps the user's drawings for the
// run (read after start-up, saved when the view is left and at exit) and reads and writes
// the view's settings ("AS", "Overly" in "custom.xml").
//
// Registered for ctKLine; the navigator makes one and keeps it for the run. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "KLineGraphicsFram.h"
#include "lists/CommFram.h"

class TCMSource;
class TDODoc;
class THistoryZSForm;
class TInterStatisticsForm;

class TASFrame : public TCommFrame {
    Q_OBJECT
  public:
    TASFrame(QWidget* parent, TViewHost& host);
    ~TASFrame() override;

    TKLineGraphicsFrame* KLineFrame() const { return mKLineFrame; }
    TDODoc* Drawings() const { return mDrawings.get(); }

    // The chip distribution of the information panel follows the cursor bar: `source` is the
    // K-line view, `bars` the bars up to and including the cursor's, `price` its close. The
    // panel connects here (nothing happens while no one is connected).
    std::function<void(TCMSource* source, int bars, float price)> FCMAnalysisHook;

    // ---- TCommFrame ----
    void mSetComm(TCommodity* security, int32_t setIndex, int32_t period, TSortType sortType,
                  TFieldID sortField, uint16_t total, uint16_t position) override;
    void mFormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    bool mClaimsKey(int key, Qt::KeyboardModifiers shift) const override;
    // The navigation period shown: 0-5 the minute periods, 6 daily, 7 weekly, 8 monthly.
    int32_t mPeriod() const override;
    // A formula chosen in the keyboard wizard.
    void mShowIndicator(const QString& name) override;
    void mSelect() override;
    void mUnSelect() override;
    void mStopData() override;

    // ---- The data service ----
    void mDispKLineInfo(TCommodity* security, TKLineReqTpye kind) override;
    // The page's quotes come with the record before them; the last bar follows each.
    void mDispDynaInfo(TCommodity* security) override;
    void mDispDynaInfo(TCommodity* security, const TSavedCmdtRecord& before) override;

    // The bar requests of a security on entering a period (also used for a period change).
    void mAskBars(TCommodity* c, TKLineReqTpye kind);

    static int SlotOfNavPeriod(int period);
    static int NavPeriodOfSlot(int slot) { return slot < 6 ? slot : slot - 1; }

    // An overlay was put into `slot`: quotes of the shown security and the overlays, and the
    // overlay's bars as far back as the shown security's.
    void mOnOverlayAdded(int slot);

    // The history intraday dialog set to daily bar `bar` (index in the view's bars): its
    // day counted back from the latest trading day and the close of the day before; made on
    // first use, nullptr for a bar the view does not hold. mShowHistory asks the day's
    // minutes and shows it modally.
    THistoryZSForm* mHistoryDialog(int bar);
    void mShowHistory(int bar);

    // "区间统计" of drawn bars begin..end: the statistics dialog (made on first use) shows
    // modally once the comparison securities (market index, industry) hold their bars;
    // those that lack them are asked first and the dialog shows when the last answer comes.
    void mInterStat(int begin, int end);
    TInterStatisticsForm* InterStatForm() const { return mInterStatForm; }
    // How the dialog is shown (tests replace the modal run).
    std::function<void(TInterStatisticsForm&)> FRunInterStat;

  private:
    void mOnPeriodChanged(int slot);
    // The overlays follow the shown period: their bars are asked when they hold none (or
    // the newest of a minute period).
    void mAskOverlays();
    void mAskQuotes();
    void mSendAsk(const TKLineAsk& a);
    void mWriteSettings();

    std::unique_ptr<TDODoc> mDrawings;
    TKLineGraphicsFrame* mKLineFrame = nullptr;
    THistoryZSForm* mHistoryZSForm = nullptr;        // a child of the page
    TInterStatisticsForm* mInterStatForm = nullptr;  // a child of the page
    int miBlockAskCount = 0;                         // comparison bars asked and not yet answered
    bool mbInterStatPending = false;
    // Shows the statistics when ready; otherwise asks the missing bars once (`ask`).
    void mTryInterStat(bool ask);
};
