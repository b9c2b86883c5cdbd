/*
 * Shows one past day's intraday trend in a dialog. A stacked layout puts the no-data label and the
 * trend chart in the same place, and exactly one of them is visible. SetDay resets the dialog to
 * the label, and mDoAskHistory registers the feed and requests the day's minutes. The feed
 * forwards the history answer and the live quotes back to the form. An answer with data copies the
 * day's bar into the history security and shows the chart. A live quote from the same trading day
 * updates both the history security and the stored bar. The listener lives only while the dialog
 * is shown.
 */
#include "HistoryZSFrm.h"

#include <QLabel>
#include <QStackedLayout>
#include <cmath>

#include "TrendGraphics.h"
#include "core/Commodity.h"
#include "core/DataService.h"
#include "shell/ImageButton.h"
#include "shell/ViewHost.h"

using namespace Qt::StringLiterals;

// A value w from 1 to 7 picks weekdays[w − 1], so 1 gives "日". Any other value also falls back to
// index 0.
QString HistoryCaption(const QString& name, TDateTime day) {
    static const QString weekdays[7] = {u"日"_s, u"一"_s, u"二"_s, u"三"_s,
                                        u"四"_s, u"五"_s, u"六"_s};
    int y = 0, m = 0, d = 0;
    DecodeDate(day, &y, &m, &d);
    const int w = DayOfWeek(day);
    return name + QString::asprintf(" %04d年%02d月%02d日 ", y, m, d) + u"星期"_s +
           weekdays[(w >= 1 && w <= 7) ? (w - 1) % 7 : 0];
}

// Adapts the data service's notifier to the form's two handlers. It only holds a reference, so the
// form owns it through mFeed and must outlive it.
class THistoryZSForm::TFeed : public TDataNotify {
  public:
    explicit TFeed(THistoryZSForm& f) : f_(f) {}
    void mDispHistoryTrendInfo(TCommodity* c, bool hasData) override {
        f_.mDispHistoryTrendInfo(c, hasData);
    }
    void mDispDynaInfo(TCommodity* c) override { f_.mDispDynaInfo(c); }

  private:
    THistoryZSForm& f_;
};

THistoryZSForm::THistoryZSForm(QWidget* owner, TViewHost& host)
    : TZtoBaseDialogForm(owner, QString()),
      host_(host),
      ds_(host.DataService()),
      mFeed(std::make_unique<TFeed>(*this)) {
    pnlCenter()->setFixedSize(600, 400);
    auto* stack = new QStackedLayout(pnlCenter());
    // With StackAll, both widgets share the same area, and only their visibility decides which one
    // shows.
    stack->setStackingMode(QStackedLayout::StackAll);
    lblNoData = new QLabel(u"抱歉，暂时没有该日的历史走势数据"_s, pnlCenter());
    lblNoData->setAlignment(Qt::AlignCenter);
    mTrendGphFrame = new TTrendGraphics(pnlCenter(), nullptr, fsHistory);
    mTrendGphFrame->SetDaysCount(1);
    stack->addWidget(lblNoData);
    stack->addWidget(mTrendGphFrame);
    mTrendGphFrame->hide();
    lblNoData->show();
    LayTimer.setInterval(500);
    LayTimer.setSingleShot(true);
    // The single-shot timer re-enables the close button, which showEvent disables.
    connect(&LayTimer, &QTimer::timeout, this, [this] { btnClose()->setEnabled(true); });
}

THistoryZSForm::~THistoryZSForm() {
    // The listener is detached before the chart's security is cleared, so no notice arrives
    // mid-teardown.
    mFeedToken.Reset();
    mTrendGphFrame->SetCommodity(nullptr);
}

void THistoryZSForm::SetDay(TCommodity* security, int day, const TKLineInfo& bar, float lastClose,
                            bool canAsk) {
    mCommodity = security;
    miDay = day;
    mKLineInfo = bar;
    msLastClosePrice = lastClose;
    mbCanAskHistory = canAsk;
    // Clearing mbHasData makes mDispDynaInfo ignore live quotes until the new day's answer arrives
    // with data.
    mbHasData = false;
    mTrendGphFrame->SetCommodity(nullptr);
    mTrendGphFrame->hide();
    lblNoData->show();
    if (security != nullptr) {
        SetCaption(HistoryCaption(QString::fromStdString(security->mstrName()), bar.mTime));
    }
}

void THistoryZSForm::mDoAskHistory() {
    if (!mbCanAskHistory || mCommodity == nullptr) return;
    // The listener is registered before the request so the answer cannot arrive unheard. The
    // Active check keeps it from being added twice.
    if (!mFeedToken.Active()) mFeedToken = ds_.mAddListener(*mFeed);
    ds_.Series().mAskHistoryZSInfo(mCommodity->mstrFullCode(), miDay);
}

bool THistoryZSForm::ChartVisible() const {
    return !mTrendGphFrame->isHidden();
}

void THistoryZSForm::mShowHistory(TCommodity* history) {
    // The day's bar and previous close are written into the history security before the chart
    // receives it.
    history->SetmsLastClose(msLastClosePrice);
    history->SetmsOpen(mKLineInfo.msOpen);
    history->SetmsHigh(mKLineInfo.msHigh);
    history->SetmsLow(mKLineInfo.msLow);
    history->SetmsNew(mKLineInfo.msClose);
    mTrendGphFrame->SetCommodity(history);
    mTrendGphFrame->show();
    lblNoData->hide();  // the caption only while the chart is hidden
    mTrendGphFrame->mRefreshTrend();
}

void THistoryZSForm::mDispHistoryTrendInfo(TCommodity* history, bool hasData) {
    // Only the data service's current history security is accepted; any other answer is ignored.
    if (history == nullptr || history != ds_.Series().HistoryCmdt()) return;
    mbHasData = hasData;
    if (!hasData) {
        mTrendGphFrame->SetCommodity(nullptr);
        mTrendGphFrame->hide();
        lblNoData->show();
        return;
    }
    mShowHistory(history);
}

bool THistoryZSForm::IsToday(const TCommodity& live) const {
    // The quote's trading day is the day of its time.
    return live.mTime() > 0 && std::floor(live.mTime()) == std::floor(mKLineInfo.mTime);
}

void THistoryZSForm::mDispDynaInfo(TCommodity* live) {
    if (!mbHasData || live == nullptr || live != mCommodity || !IsToday(*live)) return;
    TCommodity* history = ds_.Series().HistoryCmdt();
    if (history == nullptr) return;
    history->SetmTime(live->mTime());
    history->SetmsNew(live->msNew());
    history->Setmi64Volume(live->mi64Volume());
    history->Setmi64Amount(live->mi64Amount());
    history->SetmcOpenInterest(live->mcOpenInterest());
    // The stored bar is extended only when the series accepts the quote into the trend. A low of 0
    // counts as unset, so the first price replaces it: low 0 with a new price of 10.5 gives a low
    // of 10.5.
    if (ds_.Series().mTrendFollowQuote(history)) {
        mKLineInfo.msClose = live->msNew();
        mKLineInfo.msHigh = std::max(mKLineInfo.msHigh, live->msNew());
        mKLineInfo.msLow =
            mKLineInfo.msLow > 0 ? std::min(mKLineInfo.msLow, live->msNew()) : live->msNew();
        mShowHistory(history);
    }
}

void THistoryZSForm::showEvent(QShowEvent* e) {
    TZtoBaseDialogForm::showEvent(e);
    // The close button stays disabled for the 500 ms of LayTimer. The host's mouse hook is off
    // while the dialog shows.
    btnClose()->setEnabled(false);
    LayTimer.start();
    host_.mActiveMouseHook(false);
    if (!mFeedToken.Active()) mFeedToken = ds_.mAddListener(*mFeed);
}

void THistoryZSForm::hideEvent(QHideEvent* e) {
    TZtoBaseDialogForm::hideEvent(e);
    // The reverse of showEvent: the listener is dropped and the host's mouse hook is turned back
    // on.
    mFeedToken.Reset();
    host_.mActiveMouseHook(true);
}
