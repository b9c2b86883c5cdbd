/*
 * Builds the frame around the intraday chart: a bar of clickable labels on top (day count, K-line
 * periods, multi-day steppers, overlay, auction), the chart below, and over it two cursor lines,
 * three read-out labels and an info box. The frame passes itself to the chart as its TTrendOwner
 * and forwards the data service's trend and quote notifications as mRefreshTrend or mRefreshQuote.
 * Mouse and keys go to the chart's mLocate, mCursorKey and mKeyCursor, and the returned
 * TTrendCursor is turned into widget geometry by mPlaceCursor. In the normal style, day count,
 * scaling mode, auction switch and overlay slots come from the custom XML at construction and are
 * written back on change and on destruction, but only once mReadSettings has finished.
 */
#include "TrendGraphicsFram.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "CommSelFrm.h"
#include "InfoBox.h"
#include "MouseFloatForm.h"
#include "TrendSettings.h"
#include "core/Commodity.h"
#include "core/ConfigStore.h"
#include "core/DataService.h"
#include "shell/ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

namespace {

// Entry i is the caption for i + 1 days, so a day count indexes it as days - 1.
const QStringList kDayCaptions = {u"分时"_s, u"2日"_s, u"3日"_s, u"4日"_s,
                                  u"5日"_s,  u"6日"_s, u"7日"_s, u"8日"_s};
// The period labels of the bar; the last two ("季线", "年线") never react.
const QStringList kPeriodCaptions = {u"1分钟"_s,  u"5分钟"_s,   u"15分钟"_s, u"30分钟"_s,
                                     u"60分钟"_s, u"240分钟"_s, u"日线"_s,   u"周线"_s,
                                     u"月线"_s,   u"季线"_s,    u"年线"_s};
// The K-line period slot of each reacting label.
constexpr int kPeriodSlots[9] = {0, 1, 2, 3, 4, 5, 7, 8, 9};
constexpr int kLabelWidth = 60;
constexpr int kLabelHeight = 26;

// Fixed sizes keep the bar row from stretching the labels; every bar label shares this font and
// dark style.
QLabel* BarLabel(QWidget* parent, const QString& text, int width) {
    auto* l = new QLabel(text, parent);
    l->setFixedSize(width, kLabelHeight);
    l->setAlignment(Qt::AlignCenter);
    QFont f(u"宋体"_s);
    f.setPixelSize(12);
    l->setFont(f);
    l->setStyleSheet(u"background:rgb(31,31,31);color:rgb(197,197,197)"_s);
    return l;
}

// Starts from a bar label and replaces its font and colours; accent labels are all clickable.
QLabel* AccentLabel(QWidget* parent, const QString& text, int width) {
    auto* l = BarLabel(parent, text, width);
    QFont f(u"微软雅黑"_s);
    f.setPixelSize(19);
    f.setBold(true);
    l->setFont(f);
    l->setStyleSheet(u"background:rgb(31,31,31);color:rgb(255,144,0)"_s);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

}  // namespace

TTrendGraphicsFrame::TTrendGraphicsFrame(QWidget* parent, TViewHost& host, TFrameStyle style)
    : TZtoBaseFrame(parent, ctTrendGraphics, host), mFrameStyle(style) {
    // The frame paints its whole area itself, so Qt skips erasing the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mBuildTop();
    layout->addWidget(mTop);
    mBuildCenter();
    layout->addWidget(mCenter, 1);
    mTimerHint = new QTimer(this);
    // The single-shot timer is restarted by mHover on every rest over a line and stopped on every
    // move, so a hint appears only after the mouse has stayed still for 500 ms.
    mTimerHint->setSingleShot(true);
    mTimerHint->setInterval(500);
    connect(mTimerHint, &QTimer::timeout, this, [this] {
        TMouseFloatFrm::mShowAt(mLastMouse);
        if (window()) window()->activateWindow();
    });
    // Only the normal style gets menus and stored settings; any other style hides the bar and
    // shows one day. Because of this, the menu action arrays can stay null, which the day and
    // coordinate helpers check before use.
    if (mFrameStyle == fsNormal) {
        mBuildMenus();
        mReadSettings();
    } else {
        mTop->hide();
        mTDGraphics->SetDaysCount(1);
    }
    // Must come after mBuildCenter, because it touches the chart and every widget laid over it.
    mHideCursor();
}

TTrendGraphicsFrame::~TTrendGraphicsFrame() {
    // A frame that never finished reading its settings does not write defaults over them.
    if (mFrameStyle == fsNormal && mSettingsRead) mWriteSettings();
    TMouseFloatFrm::mClose();
}

void TTrendGraphicsFrame::mBuildTop() {
    mTop = new QWidget(this);
    mTop->setFixedHeight(kTopHeight);
    mTop->setAutoFillBackground(true);
    QPalette pal = mTop->palette();
    pal.setColor(QPalette::Window, Qt::black);
    mTop->setPalette(pal);

    auto* row = new QHBoxLayout(mTop);
    row->setContentsMargins(0, 0, 0, 1);
    row->setSpacing(1);
    row->addWidget(BarLabel(mTop, u"分时图"_s, kLabelWidth));
    // The caption and the arrow next to it both open the day menu in eventFilter.
    mSelectDay = BarLabel(mTop, kDayCaptions[0], 36);
    mSelectDay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    mSelectDay->setCursor(Qt::PointingHandCursor);
    mSelectDay->installEventFilter(this);
    mImgSelectDay = BarLabel(mTop, u"▾"_s, 22);
    mImgSelectDay->setCursor(Qt::PointingHandCursor);
    mImgSelectDay->installEventFilter(this);
    auto* day = new QHBoxLayout;
    day->setSpacing(0);
    day->addWidget(mSelectDay);
    day->addWidget(mImgSelectDay);
    row->addLayout(day);
    // Labels at index 9 and beyond get neither filter nor hand cursor, so their clicks never reach
    // mPeriodClick.
    for (size_t i = 0; i < mPeriodLabels.size(); ++i) {
        mPeriodLabels[i] = BarLabel(mTop, kPeriodCaptions[static_cast<int>(i)], kLabelWidth);
        if (i < 9) {
            mPeriodLabels[i]->setCursor(Qt::PointingHandCursor);
            mPeriodLabels[i]->installEventFilter(this);
        }
        row->addWidget(mPeriodLabels[i]);
    }
    row->addStretch(1);
    mLblSub = AccentLabel(mTop, u"-"_s, 15);
    auto* mday = BarLabel(mTop, u"多日分时"_s, 51);
    mLblAdd = AccentLabel(mTop, u"＋"_s, 19);
    mLblOverlap = BarLabel(mTop, u"叠加"_s, 50);
    mLblAuction = BarLabel(mTop, u"竞价"_s, 50);
    mBtnVisible = BarLabel(mTop, u"▸"_s, 18);
    // The multi-day caption between the two steppers is the one label here that gets no filter, so
    // it ignores clicks.
    for (QLabel* l : {mLblSub, mday, mLblAdd, mLblOverlap, mLblAuction, mBtnVisible}) {
        if (l != mday) {
            l->setCursor(Qt::PointingHandCursor);
            l->installEventFilter(this);
        }
        row->addWidget(l);
    }
    // The orange mark under the day selector.
    mShpLine = new QFrame(mTop);
    mShpLine->setStyleSheet(u"background:rgb(254,150,0)"_s);
    // Placed under the day selector by resizeEvent once the layout has given the selector its
    // position.
    mShpLine->setFixedSize(59, 1);
}

void TTrendGraphicsFrame::mBuildCenter() {
    mCenter = new QWidget(this);
    mCenter->setAutoFillBackground(true);
    QPalette pal = mCenter->palette();
    pal.setColor(QPalette::Window, Qt::black);
    mCenter->setPalette(pal);
    auto* l = new QVBoxLayout(mCenter);
    l->setContentsMargins(0, 0, 0, 0);
    // The frame is the chart's owner. Mouse tracking delivers moves without a pressed button,
    // which eventFilter uses to switch the mouse hook back on.
    mTDGraphics = new TTrendGraphics(mCenter, this, mFrameStyle);
    mTDGraphics->setMouseTracking(true);
    mTDGraphics->installEventFilter(this);
    l->addWidget(mTDGraphics);

    mStkInfoGraphics.SetOwner(mTDGraphics);
    mShpV = new QFrame(mCenter);
    mShpH = new QFrame(mCenter);
    // Lines and read-outs let the mouse through, so hovering over them still reaches the chart
    // underneath.
    for (QFrame* f : {mShpV, mShpH}) {
        f->setStyleSheet(u"background:white"_s);
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // In order, left, right and bottom, the same order in which mPlaceCursor fills them from a
    // TTrendCursor.
    for (QLabel*& r : mReadOut) {
        r = new QLabel(mCenter);
        r->setAlignment(Qt::AlignCenter);
        QFont f(u"微软雅黑"_s);
        f.setPixelSize(12);
        f.setBold(true);
        r->setFont(f);
        r->setStyleSheet(u"background:rgb(202,144,10);color:white;border-radius:5px"_s);
        r->setFixedHeight(16);
        r->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    mInfoBox = new TInfoBox(mCenter, mStkInfoGraphics);
    // Only the height changes later, through mDrawInfoBox and BoxHeight.
    mInfoBox->setGeometry(68, 10, TZtoStkTrendInfoGraphic::kWidth, 250);
}

void TTrendGraphicsFrame::mBuildMenus() {
    mDayMenu = new QMenu(this);
    for (int i = 0; i < 8; ++i) {
        QAction* a = mDayMenu->addAction(kDayCaptions[i]);
        // Action i chooses i + 1 days.
        connect(a, &QAction::triggered, this, [this, i] { mChooseDays(i + 1); });
    }
    mOverlyMenu = new QMenu(this);
    connect(mOverlyMenu->addAction(u"指数叠加"_s), &QAction::triggered, this,
            &TTrendGraphicsFrame::mAddOverlay);
    connect(mOverlyMenu->addAction(u"删除叠加"_s), &QAction::triggered, this,
            &TTrendGraphicsFrame::mDelOverlay);

    mRightMenu = new QMenu(this);
    mActAddZX = mRightMenu->addAction(u"加入自选\tAlt+Z"_s);
    connect(mActAddZX, &QAction::triggered, this, [this] { emit doQuickMenu(0); });
    mActDelZX = mRightMenu->addAction(u"删除自选"_s);
    connect(mActDelZX, &QAction::triggered, this, [this] { emit doQuickMenu(1); });
    mRightMenu->addSeparator();

    QMenu* days = mRightMenu->addMenu(u"多日分时"_s);
    auto* dayGroup = new QActionGroup(this);
    // Choosing the count already shown clears every mark, so none may be checked.
    dayGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i < 8; ++i) {
        const QString text =
            (i == 0 ? u"当时分时图"_s : u"最近%1日"_s.arg(i + 1)) + u"\tAlt+%1"_s.arg(i + 1);
        QAction* a = days->addAction(text);
        a->setCheckable(true);
        a->setData(i + 1);
        dayGroup->addAction(a);
        mDayActions[static_cast<size_t>(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] {
            // Triggering the count already shown does nothing beyond the unchecking done by the
            // optional-exclusive group.
            if (i + 1 != DaysCount()) mChooseDays(i + 1);
        });
    }
    QMenu* coords = mRightMenu->addMenu(u"主图坐标"_s);
    auto* coordGroup = new QActionGroup(this);
    // The array index is the TZSGraphCoord value, which is also how mSetCoord and mReadSettings
    // index mCoordActions.
    const QString coordNames[3] = {u"普通坐标"_s, u"满占坐标"_s, u"涨停坐标"_s};
    for (int i = 0; i < 3; ++i) {
        QAction* a = coords->addAction(coordNames[i]);
        a->setCheckable(true);
        coordGroup->addAction(a);
        mCoordActions[static_cast<size_t>(i)] = a;
        connect(a, &QAction::triggered, this,
                [this, i] { mSetCoord(static_cast<TZSGraphCoord>(i)); });
    }
    QMenu* periods = mRightMenu->addMenu(u"分析周期"_s);
    QAction* trend = periods->addAction(u"分时图"_s);
    trend->setCheckable(true);
    trend->setChecked(true);
    for (int i = 0; i < 9; ++i) {
        QAction* a = periods->addAction(kPeriodCaptions[i]);
        // Index 5 is the 240-minute entry, which SetCommodity hides for securities without
        // 240-minute data.
        if (i == 5) mAct240 = a;
        connect(a, &QAction::triggered, this, [this, i] { mPeriodClick(kPeriodCaptions[i]); });
    }
    mActAuction = mRightMenu->addAction(u"显示集合竞价"_s);
    mActAuction->setCheckable(true);
    connect(mActAuction, &QAction::triggered, this, &TTrendGraphicsFrame::mToggleAuction);
    mRightMenu->addSeparator();
    connect(mRightMenu->addAction(u"股票标记\tCtrl+Q"_s), &QAction::triggered, this,
            [this] { emit doQuickMenu(2); });
    connect(mRightMenu->addAction(u"指数叠加\tCtrl+O"_s), &QAction::triggered, this,
            &TTrendGraphicsFrame::mAddOverlay);
    connect(mRightMenu->addAction(u"删除叠加\tCtrl+G"_s), &QAction::triggered, this,
            &TTrendGraphicsFrame::mDelOverlay);
    // Refreshes which of the two watchlist actions is enabled each time the context menu opens.
    connect(mRightMenu, &QMenu::aboutToShow, this, &TTrendGraphicsFrame::mUpdateZXActions);
    // An open menu keeps the mouse from moving the cursor.
    for (QMenu* m : {mRightMenu, mDayMenu, mOverlyMenu}) {
        connect(m, &QMenu::aboutToShow, this, [this] { ActiveMouseHook(false); });
        connect(m, &QMenu::aboutToHide, this, [this] { ActiveMouseHook(true); });
    }
}

// ---- Settings ----

void TTrendGraphicsFrame::mReadSettings() {
    // Both settings views work on the same custom XML document.
    TXmlDocument& custom = DS().Config().CustomXML();
    TTrendSettings zs(custom);
    TOverlySettings overly(custom);
    // A damaged element would otherwise stop the frame at every start: it gets its
    // defaults back, and the trace says so.
    if (!zs.Valid()) {
        qWarning(
            "zentaro: \"ZS\" of custom.xml is missing or damaged; the chart's defaults "
            "are used");
        zs.Reset();
    }
    if (!overly.Valid()) {
        qWarning(
            "zentaro: \"Overly\" of custom.xml is missing or damaged; overlays are "
            "cleared");
        overly.Reset();
    }
    mbOverlying = overly.IsOverly();
    if (mbOverlying) {
        const auto saved = overly.Slots();
        for (size_t i = 0; i < saved.size(); ++i) {
            const TOverlySlot& s = saved[i];
            TCommodity* c = nullptr;
            if (s.active) {
                // A stored code is tried first. If a code exists but finds nothing, the slot stays
                // empty. Only a slot without a code falls back to exchange and id, and only for an
                // id that fits 16 bits.
                if (!s.code.empty()) c = DS().mGetCommByCode(s.code);
                if (c == nullptr && s.code.empty() && s.id >= 0 && s.id <= 0xFFFF)
                    c = DS().mGetCommByExcAndID(s.exc, static_cast<uint16_t>(s.id));
            }
            // Inactive or unresolved slots become nullptr. When overlay is off, the slots are left
            // as they were.
            mOverlyCommodities[i] = c;
        }
    }
    // The chart limits the stored day count to 1-8, so the caption and action lookups that follow
    // stay in range.
    mTDGraphics->SetDaysCount(zs.Day());
    mRefreshDayCaption();
    mCheckDayAction();
    mCoordProperty = zs.CoordProperty();
    // The stored mode must be 0-2 to index the three actions.
    mCoordActions[static_cast<size_t>(mCoordProperty)]->setChecked(true);
    mbAuction = zs.Auction();
    mActAuction->setChecked(mbAuction);
    mTimeFrag = zs.AuctionFrag();
    // Set last, so the destructor and mSettingsChanged write only after a complete read.
    mSettingsRead = true;
}

void TTrendGraphicsFrame::mWriteSettings() {
    TXmlDocument& custom = DS().Config().CustomXML();
    TTrendSettings zs(custom);
    zs.SetDay(DaysCount());
    zs.SetCoordProperty(mCoordProperty);
    zs.SetAuction(mbAuction);
    TOverlySettings overly(custom);
    overly.SetIsOverly(mbOverlying);
    std::array<TOverlySlot, TOverlySettings::kSlots> saved{};
    for (size_t i = 0; i < saved.size(); ++i) {
        const TCommodity* c = mOverlyCommodities[i];
        // With overlay off, every slot is written inactive, and mReadSettings then restores no
        // overlays.
        if (!mbOverlying || c == nullptr) continue;
        saved[i].active = true;
        saved[i].exc = c->miExc();
        saved[i].id = c->mwID();
        saved[i].code = c->mstrFullCode();
    }
    overly.SetSlots(saved);
    const TStatus st = overly.Save();
    // Only the overlay settings' save result is checked; a failure is traced and not shown to the
    // user.
    if (!st.ok()) qWarning("zentaro: %s", st.ToString().c_str());
}

void TTrendGraphicsFrame::mSettingsChanged() {
    if (mFrameStyle == fsNormal && mSettingsRead) mWriteSettings();
}

// ---- Showing ----

TCommodity* TTrendGraphicsFrame::mOverlyCommodity(int slot) const {
    // Answers the chart's owner query; a slot out of range is empty.
    if (slot < 0 || slot >= kOverlays) return nullptr;
    return mOverlyCommodities[static_cast<size_t>(slot)];
}

void TTrendGraphicsFrame::SetCommodity(TCommodity* security) {
    TZtoBaseFrame::SetCommodity(security);
    // A hint still belonging to the previous security is closed.
    mTimerHint->stop();
    TMouseFloatFrm::mClose();
    QPalette pal = mTop->palette();
    // The bar turns grey while a security is set and black without one; mUnSelect also turns it
    // black.
    pal.setColor(QPalette::Window, security ? QColor(65, 65, 65) : QColor(Qt::black));
    mTop->setPalette(pal);
    mbShowLines = false;
    if (mFrameStyle == fsNormal) {
        mHideCursor();
        mTDGraphics->SetCommodity(security);
        mStkInfoGraphics.SetCommodity(security);
        if (security) mStkInfoGraphics.mDrawModeType = InfoDrawModeOf(*security);
        // The chart gets the frame's scaling mode back each time a security is set.
        mTDGraphics->SetCoordProperty(mCoordProperty);
        const bool has240 = security != nullptr && security->Has240Min();
        // Caption index 5 is the 240-minute label.
        mPeriodLabels[5]->setVisible(has240);
        if (mAct240) mAct240->setVisible(has240);
        mStkInfoGraphics.mMinIndex = -1;
        mTDGraphics->SetMinIndex(-1);
    } else {
        mTDGraphics->SetCommodity(security);
        mTDGraphics->SetCoordProperty(mCoordProperty);
        mTDGraphics->SetMinIndex(-1);
    }
    // Both styles finish with a full recompute and redraw of the chart for the new security.
    mTDGraphics->mRefreshTrend();
}

void TTrendGraphicsFrame::mDispDynaInfo(TCommodity* security) {
    if (security == nullptr || mTDGraphics->Commodity() == nullptr) return;
    // The chart is redrawn first, so an open info box is rebuilt from the new quote. The overlays
    // are then raised so they stay above the redrawn chart.
    mTDGraphics->mRefreshQuote();
    if (mbShowLines) mDrawInfoBox();
    mRaiseOverlays();
}

void TTrendGraphicsFrame::mDispTrendInfo(TCommodity* security) {
    (void)security;
    if (mTDGraphics->Commodity() == nullptr) return;
    mTDGraphics->mRefreshTrend();
    if (mbShowLines) mDrawInfoBox();
    mRaiseOverlays();
}

void TTrendGraphicsFrame::mRedrawAll() {
    // The scale must be computed before drawing; update() then shows the new image. Used after a
    // scaling-mode or overlay change.
    mTDGraphics->mCalcBeforeDraw();
    mTDGraphics->mDraw();
    mTDGraphics->update();
    mRaiseOverlays();
}

void TTrendGraphicsFrame::mRaiseOverlays() {
    // Raises nothing in other styles or while no cursor is placed.
    if (mFrameStyle != fsNormal || !mTagVisible) return;
    mShpV->raise();
    mShpH->raise();
    for (QLabel* r : mReadOut) r->raise();
    mInfoBox->raise();
}

void TTrendGraphicsFrame::resizeEvent(QResizeEvent* event) {
    TZtoBaseFrame::resizeEvent(event);
    if (mSelectDay && mShpLine) {
        const QPoint at = mSelectDay->mapTo(mTop, QPoint(0, 0));
        // Keeps the orange mark at a fixed height in the bar, horizontally under the day selector
        // wherever the layout puts it.
        mShpLine->move(at.x(), 24);
    }
}

void TTrendGraphicsFrame::showEvent(QShowEvent* event) {
    TZtoBaseFrame::showEvent(event);
    mRaiseOverlays();
}

void TTrendGraphicsFrame::mMarketInitalNotify(const std::vector<int32_t>& exchanges) {
    // The securities of a reloaded exchange are freed: keep their codes to find them again.
    for (size_t i = 0; i < mOverlyCommodities.size(); ++i) {
        TCommodity*& c = mOverlyCommodities[i];
        if (c != nullptr && mIsExistInInitalExt(c->miExc(), exchanges)) {
            mReloadCodes[i] = c->mstrFullCode();
            c = nullptr;
        }
    }
    TCommodity* shown = mTDGraphics->Commodity();
    if (shown != nullptr && mIsExistInInitalExt(shown->miExc(), exchanges)) {
        // The shown security of a reloaded exchange is dropped from the chart and the info box,
        // and the cursor goes.
        mTDGraphics->SetCommodity(nullptr);
        mStkInfoGraphics.SetCommodity(nullptr);
        mHideCursor();
    }
}

void TTrendGraphicsFrame::mMarketInitalHandledNotify(const std::vector<int32_t>&) {
    for (size_t i = 0; i < mOverlyCommodities.size(); ++i) {
        if (mReloadCodes[i].empty()) continue;
        // A slot is refilled only if nothing else took it meanwhile. A code that is no longer
        // found leaves the slot empty, and the saved code is dropped either way.
        if (mOverlyCommodities[i] == nullptr)
            mOverlyCommodities[i] = DS().mGetCommByCode(mReloadCodes[i]);
        mReloadCodes[i].clear();
    }
}

// ---- Day count ----

void TTrendGraphicsFrame::SetDaysCount(int days) {
    days = std::clamp(days, 1, 8);
    // An unchanged count returns early. Otherwise the cursor is hidden, because its minute index
    // belongs to the old span.
    if (days == DaysCount()) return;
    mHideCursor();
    mTDGraphics->SetDaysCount(days);
    mRefreshDayCaption();
    // All marks are cleared first so that only the new count ends up checked.
    for (QAction* a : mDayActions) {
        if (a) a->setChecked(false);
    }
    mCheckDayAction();
    mTDGraphics->mCalcXOffset();
}

void TTrendGraphicsFrame::mRefreshDayCaption() {
    const int days = DaysCount();
    // One day selects caption 0.
    mSelectDay->setText(kDayCaptions[days - 1]);
}

void TTrendGraphicsFrame::mCheckDayAction() {
    // The actions are null when the menus were never built (other styles).
    if (mDayActions[0] != nullptr)
        mDayActions[static_cast<size_t>(DaysCount() - 1)]->setChecked(true);
}

void TTrendGraphicsFrame::mChooseDays(int days) {
    if (days < 1 || days > 8) return;
    // With the count already shown, every mark stays cleared, which matches the optional-exclusive
    // group after such a click.
    for (QAction* a : mDayActions) {
        if (a) a->setChecked(false);
    }
    if (days != DaysCount()) {
        SetDaysCount(days);
        emit changeTrendDays(days);
        // The new count is announced, checked in the menu and saved; the caption is refreshed in
        // every case.
        mCheckDayAction();
        mSettingsChanged();
    }
    mRefreshDayCaption();
}

void TTrendGraphicsFrame::mStepDays(int step) {
    const int days = DaysCount() + step;
    // A step beyond 1-8, such as the plus label at 8 days, changes nothing but the caption
    // refresh.
    if (days >= 1 && days <= 8) {
        SetDaysCount(days);
        emit changeTrendDays(days);
        mCheckDayAction();
        mSettingsChanged();
    }
    mRefreshDayCaption();
}

// ---- Modes ----

void TTrendGraphicsFrame::mSetCoord(TZSGraphCoord coord) {
    // The menu mark always follows the request. Saving depends on the frame's stored mode, and
    // redrawing on the chart's current mode; these are two separate comparisons.
    if (mCoordActions[0]) mCoordActions[static_cast<size_t>(coord)]->setChecked(true);
    const bool changed = coord != mCoordProperty;
    mCoordProperty = coord;
    if (coord != mTDGraphics->CoordProperty()) {
        mTDGraphics->SetCoordProperty(coord);
        mRedrawAll();
    }
    if (changed) mSettingsChanged();
}

void TTrendGraphicsFrame::mToggleAuction() {
    // The layout is recomputed only when CanShowAuction's answer changes; the switch itself is
    // saved and signalled either way.
    const bool before = CanShowAuction();
    mbAuction = !mbAuction;
    if (mActAuction) mActAuction->setChecked(mbAuction);
    if (before != CanShowAuction()) {
        mTDGraphics->mCalcXOffset();
        mDispTrendInfo(Commodity());
    }
    mSettingsChanged();
    emit auctionSwitched(mbAuction);
}

void TTrendGraphicsFrame::mPeriodClick(const QString& caption) {
    int slot = 0;
    // Compares case-insensitively against the nine reacting captions. An unknown caption gives
    // slot 0, and caption index 6 gives slot 7.
    for (int i = 0; i < 9; ++i) {
        if (kPeriodCaptions[i].compare(caption, Qt::CaseInsensitive) == 0) slot = kPeriodSlots[i];
    }
    emit changeKLineType(slot);
}

// ---- Overlays ----

TCommodity* TTrendGraphicsFrame::mPickOverlay() {
    // A picker function, when set, replaces the modal security selector; a cancelled dialog yields
    // no overlay.
    if (mPicker) return mPicker();
    TCommSelForm picker(this, DS(), DS().Commands(), false, u"指数叠加"_s);
    if (picker.exec() != QDialog::Accepted) return nullptr;
    return picker.mCommodity;
}

void TTrendGraphicsFrame::mAddOverlay() {
    const bool full = std::all_of(mOverlyCommodities.begin(), mOverlyCommodities.end(),
                                  [](TCommodity* c) { return c != nullptr; });
    // Full slots block only while overlay is on; with overlay off, mAddOverlyCommodity clears the
    // saved slots first.
    if (mbOverlying && full) {
        mShowMessage(this, u"目前已有三个商品叠加，请删除一个后再叠加！"_s, u"指数叠加"_s);
        return;
    }
    // The mouse hook is off during the modal dialog and back on afterwards.
    ActiveMouseHook(false);
    TCommodity* chosen = mPickOverlay();
    ActiveMouseHook(true);
    if (chosen != nullptr) mAddOverlyCommodity(chosen);
}

bool TTrendGraphicsFrame::mAddOverlyCommodity(TCommodity* c) {
    if (c == nullptr) return false;
    if (!mbOverlying) mOverlyCommodities.fill(nullptr);  // saved of an overlay switched off
    const std::string code = c->mstrFullCode();
    // Slots are walked in order: a filled slot with the same full code stops with false, and the
    // first empty slot takes c. With no empty slot, the result is false. Nothing is redrawn here;
    // the signal tells the owner.
    for (TCommodity*& slot : mOverlyCommodities) {
        if (slot != nullptr && slot->mstrFullCode() == code) return false;
        if (slot == nullptr) {
            slot = c;
            mbOverlying = true;
            mSettingsChanged();
            emit addOverlyCommodity();
            return true;
        }
    }
    return false;
}

void TTrendGraphicsFrame::mDelOverlay() {
    if (!mbOverlying) return;
    // Every slot is emptied and overlay turned off, then the chart is rescaled, redrawn and the
    // change saved.
    mOverlyCommodities.fill(nullptr);
    mbOverlying = false;
    mRedrawAll();
    mSettingsChanged();
}

// ---- Watchlist actions ----

void TTrendGraphicsFrame::mUpdateZXActions() {
    bool inList = false;
    const TCommodity* c = Commodity();
    if (c != nullptr && !DS().ZXGs().empty()) {
        const std::string code = c->mstrFullCode();
        // Only the first watchlist group is searched. Without a security or any group, adding
        // stays enabled.
        for (const TZXMember& m : DS().ZXGs().front().mMembers) inList |= m.mstrCode == code;
    }
    mActAddZX->setEnabled(!inList);
    mActDelZX->setEnabled(inList);
}

// ---- Cursor ----

QWidget* TTrendGraphicsFrame::pnlStkInfo() const {
    return mInfoBox;
}

void TTrendGraphicsFrame::mHideCursor() {
    // Resets the minute on both the chart and the info graphics, so a later show starts with no
    // cursor.
    mTDGraphics->SetMinIndex(-1);
    mStkInfoGraphics.mMinIndex = -1;
    mbShowLines = false;
    mShpV->hide();
    mShpH->hide();
    for (QLabel* r : mReadOut) r->hide();
    mInfoBox->hide();
    // mTagVisible false means no cursor is placed. Home, End and Escape then stay with the window,
    // and mRaiseOverlays does nothing.
    mTagVisible = false;
}

void TTrendGraphicsFrame::mShowCursor() {
    // The lines and the info box follow mbShowLines; the read-outs were already shown or hidden by
    // mPlaceCursor.
    mShpV->setVisible(mbShowLines);
    mShpH->setVisible(mbShowLines);
    mInfoBox->setVisible(mbShowLines);
    if (mbShowLines) mDrawInfoBox();
    if (!mTagVisible) mTagVisible = true;
    mRaiseOverlays();
}

void TTrendGraphicsFrame::mPlaceCursor(const TTrendCursor& cur) {
    // A cursor without a minute hides everything instead of placing it.
    if (cur.minIndex < 0) {
        mHideCursor();
        return;
    }
    const QRect trend = mTDGraphics->CenterTrendRect();
    const QRect vol = mTDGraphics->CenterVolRect();
    const QPoint o = mTDGraphics->mapTo(mCenter, QPoint(0, 0));
    // The vertical line runs from the top of the trend area down through the volume area, or stops
    // at the trend area when there is no volume region.
    const int bottom = vol.isEmpty() ? trend.bottom() : vol.bottom();
    mShpV->setGeometry(o.x() + cur.pos.x(), o.y() + trend.top(), 1, bottom - trend.top() + 1);
    mShpH->setGeometry(o.x() + trend.left(), o.y() + cur.pos.y(), trend.width(), 1);
    // Chart coordinates are shifted by the chart's offset in the center widget. The 16-pixel
    // labels are centred on the horizontal line, 8 pixels above it.
    const int y = o.y() + cur.pos.y() - 8;
    const QString texts[3] = {cur.left, cur.right, cur.bottom};
    for (int i = 0; i < 3; ++i) {
        QLabel* l = mReadOut[static_cast<size_t>(i)];
        l->setText(texts[i]);
        // The left label fits its text; the others keep their width.
        const int w = i == 0 ? l->fontMetrics().horizontalAdvance(texts[i]) + 6 : 46;
        // A 40-pixel text gives a left label 46 pixels wide; no label is narrower than 20.
        l->setFixedWidth(std::max(w, 20));
    }
    mReadOut[0]->move(o.x() + 1, y);
    // The right read-out sits flush with the chart's right edge, and the clock is centred under
    // the vertical line at the chart's foot.
    mReadOut[1]->move(o.x() + mTDGraphics->width() - mReadOut[1]->width(), y);
    mReadOut[2]->move(o.x() + cur.pos.x() - mReadOut[2]->width() / 2,
                      o.y() + mTDGraphics->height() - mReadOut[2]->height());
    for (int i = 0; i < 3; ++i) mReadOut[static_cast<size_t>(i)]->setVisible(!texts[i].isEmpty());
    mShowCursor();
}

void TTrendGraphicsFrame::mDrawInfoBox() {
    if (!mbShowLines) return;
    // Takes the chart's current minute and resizes the box to the height of what it will draw.
    mStkInfoGraphics.mMinIndex = mTDGraphics->MinIndex();
    if (const TCommodity* c = mTDGraphics->Commodity())
        mStkInfoGraphics.mDrawModeType = InfoDrawModeOf(*c);
    mInfoBox->resize(TZtoStkTrendInfoGraphic::kWidth, mStkInfoGraphics.BoxHeight());
    mInfoBox->Redraw();
}

void TTrendGraphicsFrame::mLocateAt(QPoint chartPos) {
    const TCommodity* c = mTDGraphics->Commodity();
    // Securities without minutes, or those that answer mbIsRansom, get no mouse cursor.
    if (c == nullptr || c->MinAry.empty() || c->miMinNum <= 0 || c->mbIsRansom()) return;
    const QPoint inCenter = mTDGraphics->mapTo(mCenter, chartPos);
    // A mouse over the open info box leaves the cursor where it is.
    if (mInfoBox->isVisible() && mInfoBox->geometry().contains(inCenter)) return;
    mPlaceCursor(mTDGraphics->mLocate(chartPos));
    mHover(chartPos);
}

void TTrendGraphicsFrame::mHover(QPoint chartPos) {
    const TCommodity* c = mTDGraphics->Commodity();
    const int index = mTDGraphics->MinIndex();
    if (c == nullptr || index < 0) return;
    const uint16_t clock = mTDGraphics->mMinuteClock(index);
    // In the trend area, the price line takes precedence over the average line; away from both, no
    // hint is prepared and the timer stays stopped.
    if (mTDGraphics->CenterTrendRect().contains(chartPos)) {
        if (mTDGraphics->InPriceLine(chartPos)) {
            mLastHint = PriceLineHint(*c, index, clock);
        } else if (mTDGraphics->InAvgPriceLine(chartPos)) {
            mLastHint = AvgLineHint(*c, index, clock);
        } else {
            return;
        }
        TMouseFloatFrm::mFill(mLastHint.title, mLastHint.lines);
        mTimerHint->start();
    } else if (mTDGraphics->CenterVolRect().contains(chartPos)) {
        if (mTDGraphics->InVolume(chartPos)) {
            mLastHint = VolumeHint(*c, index, clock);
            TMouseFloatFrm::mFill(mLastHint.title, mLastHint.lines);
        }
        mTimerHint->start();
    }
}

void TTrendGraphicsFrame::mMouseMove(const QPoint& globalPos) {
    // Moves outside the chart, or in other styles, are ignored.
    if (mFrameStyle != fsNormal) return;
    mLastMouse = globalPos;
    const QPoint pos = mTDGraphics->mapFromGlobal(globalPos);
    if (!mTDGraphics->rect().contains(pos)) return;
    // A hint from an earlier rest goes as the mouse moves on.
    mTimerHint->stop();
    TMouseFloatFrm::mClose();
    mLocateAt(pos);
}

void TTrendGraphicsFrame::mDoubleClick(const QPoint& globalPos) {
    if (mFrameStyle != fsNormal) return;
    const QPoint pos = mTDGraphics->mapFromGlobal(globalPos);
    const QPoint inCenter = mTDGraphics->mapTo(mCenter, pos);
    if (mInfoBox->isVisible() && mInfoBox->geometry().contains(inCenter)) return;
    if (!mTDGraphics->rect().contains(pos)) return;
    // A double click turns the cursor lines on before placing the cursor, unless it lands on the
    // info box.
    mbShowLines = true;
    mPlaceCursor(mTDGraphics->mLocate(pos));
}

void TTrendGraphicsFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    if (mFrameStyle != fsNormal) return;
    // Shift is masked off, so only Ctrl and Alt select a combination. Setting key to 0 marks it as
    // consumed.
    const Qt::KeyboardModifiers mods = shift & (Qt::ControlModifier | Qt::AltModifier);
    if (mods == Qt::ControlModifier) {
        switch (key) {
            case Qt::Key_Q:
                emit doQuickMenu(2);
                key = 0;
                return;
            case Qt::Key_O:
                mAddOverlay();
                key = 0;
                return;
            case Qt::Key_G:
                mDelOverlay();
                key = 0;
                return;
            default:
                return;
        }
    }
    if (mods == Qt::AltModifier) {
        if (key >= Qt::Key_1 && key <= Qt::Key_8) {
            // Alt+3 gives 3 days; the count already shown is skipped but the key is still
            // consumed.
            const int days = key - Qt::Key_0;
            if (days != DaysCount()) mChooseDays(days);
            key = 0;
        } else if (key == Qt::Key_Z) {
            emit doQuickMenu(0);
            key = 0;
        }
        return;
    }
    if (mods != Qt::NoModifier) return;
    switch (key) {
        case Qt::Key_Escape:
            if (!mTagVisible) return;  // without a cursor Escape is the window's
            mTDGraphics->mCursorKey(key);
            mHideCursor();
            ActiveMouseHook(false);
            key = 0;
            return;
        // Home and End act only on a placed cursor, while Left and Right also start one.
        case Qt::Key_Home:
        case Qt::Key_End:
            if (!mTagVisible) return;
            [[fallthrough]];
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const bool before = mbShowLines;
            // Set before mCursorKey, because the chart requires the owner to report the lines
            // shown; restored if the chart refuses the key.
            mbShowLines = true;
            if (!mTDGraphics->mCursorKey(key)) {
                mbShowLines = before;
                return;
            }
            mPlaceCursor(mTDGraphics->mKeyCursor());
            // The mouse hook stays off so the mouse does not pull the keyboard cursor away, until
            // the next move over the chart turns it on in eventFilter.
            if (key == Qt::Key_Left || key == Qt::Key_Right) ActiveMouseHook(false);
            key = 0;
            return;
        }
        default:
            return;
    }
}

// ---- Input on the bar and the chart ----

void TTrendGraphicsFrame::mPopup(QMenu* menu, QPoint globalPos) {
    if (menu == nullptr) return;
    menu->popup(globalPos);
}

bool TTrendGraphicsFrame::eventFilter(QObject* watched, QEvent* event) {
    // Chart events are never consumed except a right-button release in the normal style, which
    // opens the context menu.
    if (watched == mTDGraphics) {
        if (event->type() == QEvent::MouseMove) {
            ActiveMouseHook(true);
        } else if (event->type() == QEvent::MouseButtonRelease && mFrameStyle == fsNormal) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) {
                mPopup(mRightMenu, me->globalPosition().toPoint());
                return true;
            }
        }
        return false;
    }
    // Bar labels react only to a left-button release. Any filtered label not named here is taken
    // as a period label by its text.
    if (event->type() != QEvent::MouseButtonRelease) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    auto* label = qobject_cast<QLabel*>(watched);
    if (label == nullptr) return false;
    if (label == mSelectDay || label == mImgSelectDay) {
        mPopup(mDayMenu, mSelectDay->mapToGlobal(QPoint(0, mSelectDay->height())));
    } else if (label == mLblAdd) {
        mStepDays(1);
    } else if (label == mLblSub) {
        mStepDays(-1);
    } else if (label == mLblAuction) {
        mToggleAuction();
    } else if (label == mLblOverlap) {
        mPopup(mOverlyMenu, mLblOverlap->mapToGlobal(QPoint(0, mLblOverlap->height())));
    } else if (label == mBtnVisible) {
        emit imgVisibleClick();
    } else {
        mPeriodClick(label->text());
    }
    return true;
}

// The host page owns the subscription and ends it; the frame only drops its hint.
void TTrendGraphicsFrame::mStopData() {
    // Only the pending and shown hints end here.
    mTimerHint->stop();
    TMouseFloatFrm::mClose();
}

void TTrendGraphicsFrame::mUnSelect() {
    TZtoBaseFrame::mUnSelect();
    // Undoes the grey bar that SetCommodity sets while a security is shown.
    QPalette pal = mTop->palette();
    pal.setColor(QPalette::Window, Qt::black);
    mTop->setPalette(pal);
}
