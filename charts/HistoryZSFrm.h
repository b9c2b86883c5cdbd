// THistoryZSForm: the intraday chart of one past day, opened from a daily bar of the K-line
// chart (double click or Enter on the bar). The K-line page sets the security, the day
// (trading days back from the latest), the day's bar and the previous close, then calls
// mDoAskHistory and shows the dialog; the data service answers into its history security.
//
// Only a dialog showing the current trading day follows the live quote: a past day never
// takes today's figures.
//
// Main thread.
#pragma once

#include <QTimer>
#include <memory>

#include "core/BaseTypes.h"
#include "core/Listeners.h"
#include "shell/ZtoBaseDialogFrm.h"

class QLabel;
class TCommodity;
class TDataService;
class TTrendGraphics;
class TViewHost;

// "浦发银行 2026年12月07日 星期一": the dialog's caption for a security's day.
QString HistoryCaption(const QString& name, TDateTime day);

class THistoryZSForm : public TZtoBaseDialogForm {
    Q_OBJECT
  public:
    THistoryZSForm(QWidget* owner, TViewHost& host);
    ~THistoryZSForm() override;

    void SetDay(TCommodity* security, int day, const TKLineInfo& bar, float lastClose, bool canAsk);
    // Asks the day's minutes when asking is allowed.
    void mDoAskHistory();

    bool HasData() const { return mbHasData; }
    bool ChartVisible() const;
    TTrendGraphics* Chart() const { return mTrendGphFrame; }
    QLabel* NoDataLabel() const { return lblNoData; }

    // The history security arrived (`hasData` false: the security did not trade that day).
    void mDispHistoryTrendInfo(TCommodity* history, bool hasData);
    // A quote of the live security.
    void mDispDynaInfo(TCommodity* live);

  protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

  private:
    class TFeed;
    void mShowHistory(TCommodity* history);
    bool IsToday(const TCommodity& live) const;

    TViewHost& host_;
    TDataService& ds_;
    std::unique_ptr<TFeed> mFeed;
    TListenerToken mFeedToken;
    QTimer LayTimer;
    bool mbCanAskHistory = false;
    float msLastClosePrice = 0;
    int miDay = 0;
    TCommodity* mCommodity = nullptr;
    TTrendGraphics* mTrendGphFrame = nullptr;
    QLabel* lblNoData = nullptr;
    TKLineInfo mKLineInfo;
    bool mbHasData = false;
};
