/*
 * Runs the intraday trend page: it places a TTrendGraphicsFrame in the content area and passes the
 * host's quote, trend, tick, market-reload, key and mouse events on to it. It asks the data
 * service for the trend series of the page's security and of any overlaid securities. For Shanghai
 * and Shenzhen stocks it also asks for the call-auction ticks, and AuctionTimer repeats that every
 * 5 s. mbAsked records whether the trend subscription is live: mStopData clears it and mSelect
 * asks again when it is clear. The constructor connects the chart's signals back to this page.
 */
#include "ZSFram.h"

#include <QTimer>
#include <QVBoxLayout>
#include <string>
#include <vector>

#include "StockInfoFram.h"
#include "charts/TrendGraphicsFram.h"
#include "core/Commodity.h"
#include "core/DataService.h"
#include "core/SeriesStore.h"

namespace {

// Tests only the start of the full code, since rfind at position 0 can match nowhere else:
// "SZ000001" passes and a code that merely contains "SH" later does not.
bool IsShanghaiOrShenzhen(const TCommodity& c) {
    const std::string code = c.mstrFullCode();
    return code.rfind("SH", 0) == 0 || code.rfind("SZ", 0) == 0;
}

}  // namespace

TZSFrame::TZSFrame(QWidget* parent, TViewHost& host) : TCommFrame(parent, ctTrend, host) {
    auto* layout = new QVBoxLayout(ContentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    mTrendGraphicsFrame = new TTrendGraphicsFrame(ContentArea(), host, fsNormal);
    layout->addWidget(mTrendGraphicsFrame);

    AuctionTimer = new QTimer(this);
    AuctionTimer->setInterval(5000);
    connect(AuctionTimer, &QTimer::timeout, this, &TZSFrame::mAskAuction);

    TTrendGraphicsFrame* f = mTrendGraphicsFrame;
    // A new day count is stored on the security before the series is asked again, so that later
    // requests read the same count; the auction is then asked again as well.
    connect(f, &TTrendGraphicsFrame::changeTrendDays, this, [this](int days) {
        TCommodity* c = Commodity();
        if (c == nullptr) return;
        c->miMinDays = days;
        DS().Series().mAskZSInfo2(days);
        mTrendGraphicsFrame->mDispTrendInfo(c);
        mAskAuction();
    });
    connect(f, &TTrendGraphicsFrame::changeKLineType, this,
            [this](int period) { mGoKLine(period); });
    connect(f, &TTrendGraphicsFrame::addOverlyCommodity, this, [this] { mAskTrend(false); });
    connect(f, &TTrendGraphicsFrame::auctionSwitched, this, [this] { mAskAuction(); });
    connect(f, &TTrendGraphicsFrame::imgVisibleClick, this,
            [this] { SetStockInfoFrameVisible(!StockInfoFrameVisible()); });
    // "加入自选", "删除自选" and "股票标记" are the information panel's buttons.
    connect(f, &TTrendGraphicsFrame::doQuickMenu, this, [this](int command) {
        if (StockInfoFrame() != nullptr) StockInfoFrame()->mDoQuickMenu(command);
    });
}

TZSFrame::~TZSFrame() = default;

// Filters the forwarded notifications: the page's own security always counts, and overlaid
// securities count only while the chart is overlaying.
bool TZSFrame::mShows(const TCommodity* c) const {
    if (c == nullptr) return false;
    if (c == Commodity()) return true;
    if (!mTrendGraphicsFrame->Overlying()) return false;
    for (TCommodity* o : mTrendGraphicsFrame->OverlyCommodities()) {
        if (o == c) return true;
    }
    return false;
}

void TZSFrame::mSetComm(TCommodity* security, int32_t setIndex, int32_t period, TSortType sortType,
                        TFieldID sortField, uint16_t total, uint16_t position) {
    TCommFrame::mSetComm(security, setIndex, period, sortType, sortField, total, position);
    Host().mSetViewCaption(*this,
                           security ? QString::fromStdString(security->mstrName()) : QString());
    TTrendGraphicsFrame* f = mTrendGraphicsFrame;
    // Only stocks get an auction, and only when the code is SH or SZ; every other type or exchange
    // turns it off and stops the timer in mAskAuction.
    mHasAuction =
        security != nullptr && security->BaseType() == cbtStock && IsShanghaiOrShenzhen(*security);
    f->SetHasAuction(mHasAuction);
    // Only a period from 1 to 8 is taken as the trend's day count; any other value, such as the -1
    // used after a market reload, keeps the current count.
    if (period >= 1 && period <= 8) f->SetDaysCount(period);
    f->SetCommodity(security);
    mAskTrend(true);
    mAskAuction();
}

void TZSFrame::mAskTrend(bool reset) {
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    // The page's security goes first, then each overlaid security, skipping nulls and the page's
    // own security so that it is never asked for twice.
    std::vector<std::string> codes{c->mstrFullCode()};
    if (mTrendGraphicsFrame->Overlying()) {
        for (TCommodity* o : mTrendGraphicsFrame->OverlyCommodities()) {
            if (o != nullptr && o != c) codes.push_back(o->mstrFullCode());
        }
    }
    DS().mAskDynaInfo(utTrend, codes, true);
    mbAsked = true;
    const int days = mTrendGraphicsFrame->DaysCount();
    c->miMinDays = days;
    DS().Series().mAskZSInfo(days, reset);
}

// With no auction, or a finished one, the timer stops; a finished auction whose ticks are still
// empty is still asked for once so that it can be drawn.
void TZSFrame::mAskAuction() {
    TCommodity* c = Commodity();
    // The auction of SH and SZ stocks is asked with the security, so the switch shows it at
    // once; while it runs and shows, it is asked again every 5 seconds.
    if (c == nullptr || !mHasAuction || c->mbAuctionFinished) {
        AuctionTimer->stop();
        if (c == nullptr || !mHasAuction || !c->AuctionAry.empty()) return;
    }
    // Asked again from its first tick, so it never doubles.
    c->AuctionAry.assign(static_cast<size_t>(std::max(0, c->miAuctionInterval)) + 1, TMinInfo{});
    DS().Series().mAskCJMX(c->mstrFullCode(), 0, 128, crtAuction);
    // Starting the timer only when it is inactive keeps an already running 5 s cycle from
    // restarting on each call.
    if (mTrendGraphicsFrame->CanShowAuction() && !c->mbAuctionFinished) {
        if (!AuctionTimer->isActive()) AuctionTimer->start();
    } else {
        AuctionTimer->stop();
    }
}

void TZSFrame::mDispDynaInfo(TCommodity* security) {
    // The base page always sees the quote; the chart and the series follow it only for a security
    // this page shows.
    TCommFrame::mDispDynaInfo(security);
    if (!mShows(security)) return;
    DS().Series().mTrendFollowQuote(security);
    mTrendGraphicsFrame->mDispDynaInfo(Commodity());
}

void TZSFrame::mDispDynaInfo(TCommodity* security, const TSavedCmdtRecord& before) {
    TCommFrame::mDispDynaInfo(security, before);
    if (!mShows(security)) return;
    DS().Series().mTrendFollowQuote(security);
    mTrendGraphicsFrame->mDispDynaInfo(Commodity());
}

void TZSFrame::mDispTrendInfo(TCommodity* security) {
    TCommFrame::mDispTrendInfo(security);
    if (mShows(security)) mTrendGraphicsFrame->mDispTrendInfo(security);
}

void TZSFrame::mDispCJMX(TCommodity* security) {
    TCommFrame::mDispCJMX(security);
    // Only ticks of the page's own security matter here; once its auction is finished, the 5 s
    // repeat stops.
    if (security == nullptr || security != Commodity()) return;
    if (security->mbAuctionFinished) AuctionTimer->stop();
    if (mTrendGraphicsFrame->CanShowAuction()) mTrendGraphicsFrame->mDispTrendInfo(security);
}

void TZSFrame::mMarketInitalNotify(const std::vector<int32_t>& exchanges) {
    TCommFrame::mMarketInitalNotify(exchanges);
    mTrendGraphicsFrame->mMarketInitalNotify(exchanges);
}

void TZSFrame::mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) {
    TCommFrame::mMarketInitalHandledNotify(exchanges);
    mTrendGraphicsFrame->mMarketInitalHandledNotify(exchanges);
    // The reloaded security is a new object: show it again with the same context.
    const std::string code = Code();
    if (code.empty()) return;
    TCommodity* c = DS().mGetCommByCode(code);
    // Shown again when the code now resolves to a different object, or when its exchange is among
    // those reloaded; the list total and position are kept.
    if (c != nullptr && (c != Commodity() || mIsExistInInitalExt(c->miExc(), exchanges)))
        mSetComm(c, SetIndex(), -1, SortType(), SortField(), mwTotal, mwPos);
}

void TZSFrame::mGoKLine(int period) {
    TCommodity* c = mLiveCommodity();
    if (c == nullptr) return;
    TGoToArgs a = mSecurityArgs(ctKLine, *c);
    a.total = mwTotal;
    a.position = mwPos;  // kUnknownListPosition stays unknown
    a.period = period;
    Host().mGoTo(a);
}

bool TZSFrame::mClaimsKey(int key, Qt::KeyboardModifiers shift) const {
    // While the chart's cursor shows, Escape and Home move or hide it instead of leaving.
    const bool plain = (shift & (Qt::ControlModifier | Qt::AltModifier)) == 0;
    // Claimed only without Ctrl or Alt, and only while the chart's cursor tag shows; otherwise
    // these keys fall through to the host.
    return plain && (key == Qt::Key_Escape || key == Qt::Key_Home) &&
           mTrendGraphicsFrame->TagVisible();
}

void TZSFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    const Qt::KeyboardModifiers mods = shift & (Qt::ControlModifier | Qt::AltModifier);
    // Enter opens the K-line page with period -1 and sets the key to 0 so that nothing else
    // handles it.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        mGoKLine(-1);
        key = 0;
        return;
    }
    switch (key) {
        case Qt::Key_Escape:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_G:
        case Qt::Key_O:
        case Qt::Key_Q:
        case Qt::Key_Z:
            mTrendGraphicsFrame->mFormKeyDown(key, shift);
            break;
        default:
            // Digits 1 to 8 go to the chart, as do the named keys above.
            if (key >= Qt::Key_1 && key <= Qt::Key_8) mTrendGraphicsFrame->mFormKeyDown(key, shift);
            break;
    }
    // The chart may set the key to 0 to consume it; only a key it leaves nonzero reaches the base
    // page.
    if (key != 0) TCommFrame::mFormKeyDown(key, shift);
}

void TZSFrame::mMouseMove(const QPoint& pos) {
    TCommFrame::mMouseMove(pos);
    mTrendGraphicsFrame->mMouseMove(pos);
}

void TZSFrame::mDoubleClick(const QPoint& pos) {
    TCommFrame::mDoubleClick(pos);
    // pos is in global coordinates, so it is mapped to the chart graphic and passed on only when
    // it falls inside that graphic.
    const QPoint local = mTrendGraphicsFrame->TDGraphics()->mapFromGlobal(pos);
    if (mTrendGraphicsFrame->TDGraphics()->rect().contains(local))
        mTrendGraphicsFrame->mDoubleClick(pos);
}

void TZSFrame::mStopData() {
    TCommFrame::mStopData();
    // Clearing the flag lets mSelect subscribe again when the page is shown next.
    mbAsked = false;
    AuctionTimer->stop();
    mTrendGraphicsFrame->mStopData();
}

void TZSFrame::mSelect() {
    TCommFrame::mSelect();
    mTrendGraphicsFrame->mSelect();
    // Coming back to the page without a navigation: subscribe again (the pushes ended
    // when it was left).
    if (!mbAsked && Commodity() != nullptr && mLiveCommodity() == Commodity()) {
        mTrendGraphicsFrame->mDispTrendInfo(Commodity());
        mAskTrend(false);
    }
}

void TZSFrame::mUnSelect() {
    TCommFrame::mUnSelect();
    mTrendGraphicsFrame->mUnSelect();
}
