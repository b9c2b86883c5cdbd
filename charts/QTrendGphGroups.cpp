/*
 * Builds four hidden tab buttons above a small one-day TTrendGraphics. mSetCommodities shows one
 * button for each entry that resolves to a security and selects the first. mSelectTab moves the
 * orange underline, points both the frame and the chart at that security, and asks for its data. A
 * repeating timer, running from mSelect to mUnSelect, asks for the selected security's quote by
 * code. Quote and minute notifications redraw only for the selected security. After a market
 * reload the pointers are found again from the stored codes, and a press on the chart is taken to
 * open the full intraday view.
 */
#include "QTrendGphGroups.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "TrendGraphics.h"
#include "core/Commodity.h"
#include "core/DataService.h"

using namespace Qt::StringLiterals;

TTrendGphGroupsFrame::TTrendGphGroupsFrame(QWidget* parent, TViewHost& host)
    : TZtoBaseFrame(parent, ctTrendGraphics, host) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* tabs = new QWidget(this);
    tabs->setFixedHeight(kTabHeight);
    for (int i = 0; i < 4; ++i) {
        auto* b = new QToolButton(tabs);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setProperty("tag", i);
        b->hide();
        // i is captured by value, so each button selects its own tab.
        connect(b, &QToolButton::clicked, this, [this, i] { mSelectTab(i); });
        lbItem[static_cast<size_t>(i)] = b;
    }
    shpLine = new QWidget(tabs);
    shpLine->setAutoFillBackground(true);
    QPalette pal = shpLine->palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(0xFFFF8000));
    shpLine->setPalette(pal);
    shpLine->hide();
    v->addWidget(tabs);
    // With no owner, the chart draws no overlays and SetMinIndex only stores the index.
    mTrendGphFrame = new TTrendGraphics(this, nullptr, fsSmall);
    mTrendGphFrame->SetDaysCount(1);
    // The filter lets eventFilter see and take presses on the chart before the chart handles them.
    mTrendGphFrame->installEventFilter(this);
    v->addWidget(mTrendGphFrame, 1);
    tmrRequest.setInterval(kRequestInterval);
    connect(&tmrRequest, &QTimer::timeout, this, [this] {
        if (mSelectCmdt != nullptr) DS().mAskDynaInfo(mSelectCmdtCode);
    });
}

TTrendGphGroupsFrame::~TTrendGphGroupsFrame() {
    mTrendGphFrame->SetCommodity(nullptr);
}

void TTrendGphGroupsFrame::mSetCommodities(const QStringList& entries) {
    for (QToolButton* b : lbItem) b->hide();
    mCmdtList.clear();
    mCodes.clear();
    int x = 0;
    for (const QString& e : entries) {
        // Stops once four securities have resolved; any further entries are ignored.
        if (mCmdtList.size() == lbItem.size()) break;
        const qsizetype eq = e.indexOf(u'=');
        // Entries without '=' are skipped. The code after '=' is trimmed and upper-cased before
        // lookup, so " sh000001" finds SH000001.
        if (eq < 0) continue;
        TCommodity* c = DS().mGetCommByCode(e.mid(eq + 1).trimmed().toUpper().toStdString());
        if (c == nullptr) continue;
        // The button index is the count of securities resolved so far, so skipped entries leave no
        // gap among the tabs.
        QToolButton* b = lbItem[mCmdtList.size()];
        b->setText(e.left(eq));
        // Each button is its text width plus 20 px, and the buttons are laid out left to right
        // from x = 0.
        const int w = QFontMetrics(b->font()).horizontalAdvance(b->text()) + 20;
        b->setGeometry(x, 0, w, kTabHeight - 2);
        b->show();
        x += w;
        mCmdtList.push_back(c);
        mCodes.push_back(c->mstrFullCode());
    }
    // When no entry resolves, nothing stays selected and the timer stops asking for quotes.
    mSelectCmdt = nullptr;
    mSelectCmdtCode.clear();
    if (!mCmdtList.empty()) mSelectTab(0);
}

QString TTrendGphGroupsFrame::TabCaption(int tag) const {
    return tag >= 0 && tag < TabCount() ? lbItem[static_cast<size_t>(tag)]->text() : QString();
}

void TTrendGphGroupsFrame::mSelectTab(int tag) {
    if (tag < 0 || tag >= TabCount()) return;
    const QToolButton* b = lbItem[static_cast<size_t>(tag)];
    shpLine->setGeometry(b->x(), kTabHeight - 2, b->width(), 2);
    shpLine->show();
    mSelectCmdt = mCmdtList[static_cast<size_t>(tag)];
    mSelectCmdtCode = mSelectCmdt->mstrFullCode();
    SetCommodity(mSelectCmdt);
    mTrendGphFrame->SetCommodity(mSelectCmdt);
    mAskSelected();
}

void TTrendGphGroupsFrame::mAskSelected() {
    if (mSelectCmdt == nullptr) return;
    // While the security's exchange is initialising, the chart only redraws from what it holds and
    // nothing is asked.
    if (mSelectCmdt->IsInitial(DS().InitialingExc())) {
        mTrendGphFrame->mRefreshTrend();
        return;
    }
    // Asks for one day of minutes and the current quote for the selected code.
    DS().Series().mAskSingalZSInfo(mSelectCmdtCode, 1, true);
    DS().mAskDynaInfo(mSelectCmdtCode);
}

void TTrendGphGroupsFrame::mSelect() {
    tmrRequest.start();
    mAskSelected();
}

void TTrendGphGroupsFrame::mUnSelect() {
    tmrRequest.stop();
}

void TTrendGphGroupsFrame::mDispDynaInfo(TCommodity* security) {
    if (security == nullptr || security != mSelectCmdt) return;
    // Redraws only when the minute series has taken in the new quote.
    if (DS().Series().mTrendFollowQuote(security)) mDispTrendInfo(security);
}

void TTrendGphGroupsFrame::mDispTrendInfo(TCommodity* security) {
    if (security == nullptr || security != mSelectCmdt) return;
    mTrendGphFrame->SetCommodity(security);
    mTrendGphFrame->mRefreshTrend();
}

void TTrendGphGroupsFrame::mMarketInitalHandledNotify(const std::vector<int32_t>& exchanges) {
    if (mSelectCmdt == nullptr) return;
    // A reloaded market frees the securities: find them again by their codes.
    TCommodity* live = DS().mGetCommByCode(mSelectCmdtCode);
    // Nothing changes when the selected code no longer resolves or its exchange is not among those
    // reloaded.
    if (live == nullptr || !mIsExistInInitalExt(live->miExc(), exchanges)) return;
    for (size_t i = 0; i < mCmdtList.size(); ++i) mCmdtList[i] = DS().mGetCommByCode(mCodes[i]);
    mSelectCmdt = live;
    SetCommodity(live);
    mTrendGphFrame->SetCommodity(live);
    mAskSelected();
}

bool TTrendGphGroupsFrame::eventFilter(QObject* watched, QEvent* event) {
    // The press is consumed only when the host has an intraday view to open; otherwise it passes
    // on to the base filter.
    if (watched == mTrendGphFrame && event->type() == QEvent::MouseButtonPress &&
        mSelectCmdt != nullptr && Host().mHasView(ctTrend)) {
        Host().mGoTo(mSecurityArgs(ctTrend, *mSelectCmdt));
        return true;
    }
    return TZtoBaseFrame::eventFilter(watched, event);
}
