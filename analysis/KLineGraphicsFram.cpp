/*
 * Hosts the K-line analysis view: a top bar of period and mode labels, three stacked
 * TAnalysisGraphics windows (price window 0 and assistant windows 1 and 2) split by draggable
 * bars, a time axis and a row of indicator buttons. The frame keeps the price-adjusted copy of the
 * bars in mCQKLDataAry, plus one copy per overlay slot, and mCalcCQKLData rebuilds them all.
 * Redraws go through mRefreshAll, which clamps the first drawn bar before each window
 * recalculates. mApplySettings creates the windows once, and most methods return early until
 * mWindowsMade is set. Requests for more bars leave through FAskKLine, and while one is
 * outstanding mHoldKeys keeps keys away for at most kAnswerWaitMs.
 */
#include "KLineGraphicsFram.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ASButtons.h"
#include "ASTimeGraphics.h"
#include "AnalysisGraphics.h"
#include "DrawingLayer.h"
#include "DrawingTools.h"
#include "PriceAdjust.h"
#include "ZBInterface.h"
#include "ZtoKLineDrawer.h"
#include "charts/InfoBox.h"
#include "charts/MouseFloatForm.h"
#include "core/Commodity.h"
#include "shell/ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

namespace {

// Captions of the period slots (slot 6 is not used).
constexpr std::array<const char16_t*, TKLineGraphicsFrame::kSlots> kPeriodCaptions = {
    u"1分钟",   u"5分钟", u"15分钟", u"30分钟", u"60分钟",
    u"240分钟", u"",      u"日线",   u"周线",   u"月线"};

// Background and text colours of the top bar's labels, fed into one shared stylesheet.
const QColor kBarBack(31, 31, 31);
const QColor kBarText(197, 197, 197);

QString Hex(const QColor& c) {
    return c.name(QColor::HexRgb);
}

// A label that reports clicks.
class TClickLabel : public QLabel {
  public:
    TClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), onClick_(std::move(onClick)) {
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    // Only a left press runs the callback, and an empty callback is ignored.
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton && onClick_) onClick_();
    }

  private:
    std::function<void()> onClick_;
};

// autoFillBackground makes the palette's Window colour paint the whole widget.
QWidget* Panel(QWidget* parent, const QColor& back) {
    auto* w = new QWidget(parent);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, back);
    w->setPalette(pal);
    return w;
}

// Starts hidden; the cursor code fills, places and shows it.
QLabel* ReadOut(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(
        u"QLabel{background:#1F1F1F;color:white;border:1px solid #C0C0C0;"
        "border-radius:5px;font:12px;}"_s);
    l->hide();
    return l;
}

}  // namespace

QString TKLineGraphicsFrame::TimeText(TDateTime t, int slot) {
    // A time of 0 or less has no bar behind it and shows dashes.
    if (t <= 0) return u"--:--"_s;
    int a = 0, b = 0, c = 0;
    // Slots below 7 are the minute periods and show hh:mm. Daily and longer show month/day.
    // Example: a daily bar on the 5th of March gives "03/05".
    if (slot < 7) {
        DecodeTime(t, &a, &b, &c);
        return QString::asprintf("%2.2d:%2.2d", a, b);
    }
    DecodeDate(t, &a, &b, &c);
    return QString::asprintf("%2.2d/%2.2d", b, c);
}

TKLineGraphicsFrame::TKLineGraphicsFrame(QWidget* parent, TZBInterface* engine, TDODoc* drawings,
                                         TListenerRegistry* hooks)
    : QWidget(parent), mEngine(engine), mDrawings(drawings), mHooks(hooks) {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    mBuildControls();
    mBuildMenus();
    // The drawing layer exists only with a drawing document; mTools is made in either case.
    if (mDrawings != nullptr) mLayer = std::make_unique<TDrawingLayer>(mDrawings);
    mTools = std::make_unique<TDrawingTools>(this, mHooks);
    mKeyTimer = new QTimer(this);
    mKeyTimer->setSingleShot(true);
    mKeyTimer->setInterval(kAnswerWaitMs);
    // The single-shot timer releases held keys after kAnswerWaitMs even if no answer arrives.
    connect(mKeyTimer, &QTimer::timeout, this, [this] { mHoldKeys(false); });
}

void TKLineGraphicsFrame::mHoldKeys(bool hold) {
    // Holding starts or restarts the timer and releasing stops it. The hook is told the opposite:
    // false while keys are held, true once released. KeysHeld reads the same timer.
    if (hold) {
        mKeyTimer->start();
    } else {
        mKeyTimer->stop();
    }
    if (FActiveKeyHook) FActiveKeyHook(!hold);
}

bool TKLineGraphicsFrame::KeysHeld() const {
    return mKeyTimer->isActive();
}

TKLineGraphicsFrame::~TKLineGraphicsFrame() {
    // The windows are Qt children, deleted by the QWidget base only after mLayer, a member, is
    // destroyed; clearing their layer pointer first keeps them from reaching a dead layer.
    mTools.reset();
    for (TAnalysisGraphics* w : mASGraphics) {
        if (w != nullptr) w->SetDrawingLayer(nullptr);
    }
}

void TKLineGraphicsFrame::mBuildControls() {
    pnlTop = Panel(this, Qt::black);
    const QString labelStyle =
        u"QLabel{background:%1;color:%2;font:12px \"宋体\";}"_s.arg(Hex(kBarBack), Hex(kBarText));
    lblKXT = new QLabel(u"K线图"_s, pnlTop);
    lblKXT->setAlignment(Qt::AlignCenter);
    lblKXT->setStyleSheet(u"QLabel{color:#FFFFFF;font:bold 12px;}"_s);
    lblSelectDay = new TClickLabel(u"分时"_s, pnlTop, [this] {
        if (popSelectDay != nullptr)
            popSelectDay->popup(lblSelectDay->mapToGlobal(QPoint(0, lblSelectDay->height())));
    });
    lblSelectDay->setStyleSheet(labelStyle);
    // Slot 6 has no period, so its label stays null; resizeEvent and mMarkPeriodLabel skip null
    // labels.
    for (int s = 0; s < kSlots; ++s) {
        if (s == 6) continue;
        auto* l = new TClickLabel(QString::fromUtf16(kPeriodCaptions[static_cast<size_t>(s)]),
                                  pnlTop, [this, s] { mChoosePeriod(s); });
        l->setStyleSheet(labelStyle);
        mPeriodLabels[static_cast<size_t>(s)] = l;
    }
    shpLine = Panel(pnlTop, QColor(255, 255, 255));
    lblFQ = new TClickLabel(u"复权"_s, pnlTop, [this] {
        if (popCQMenu != nullptr) popCQMenu->popup(lblFQ->mapToGlobal(QPoint(0, lblFQ->height())));
    });
    lblOverlap = new TClickLabel(u"叠加"_s, pnlTop, [this] { mOverlyExecute(); });
    lblDraw = new TClickLabel(u"画线"_s, pnlTop, [this] { mOpenDrawTools(); });
    // Toggles through SetHideInd, which also swaps this label's caption.
    lblHide = new TClickLabel(u"隐藏指标线"_s, pnlTop, [this] { SetHideInd(!mIsHideInd_); });
    for (QLabel* l : {lblFQ, lblOverlap, lblDraw, lblHide}) l->setStyleSheet(labelStyle);
    lblOverlap->hide();  // the overlay picker comes with the security picker

    pnlCenter = Panel(this, Qt::black);
    pnlTime = Panel(this, Qt::black);
    pnlBottom = Panel(this, Qt::black);
    // Each splitter bar is a plain panel; eventFilter turns its mouse events into a height drag.
    for (auto& s : mASSplitter) {
        s = Panel(pnlCenter, Qt::black);
        s->setCursor(Qt::SizeVerCursor);
        s->installEventFilter(this);
    }
    shpV = Panel(pnlCenter, Qt::white);
    pnlAsInfo = new TInfoBox(pnlCenter, mASInfo);
    // A start geometry only; mDrawInfoBox sets the height to the rows it shows.
    pnlAsInfo->setGeometry(69, 29, 74, 100);
    pnlAsInfo->hide();
    TimerHint = new QTimer(this);
    TimerHint->setSingleShot(true);
    TimerHint->setInterval(500);
    // The floating hint appears half a second after the last restart; mHoverCandle restarts this
    // timer on every move over a candle.
    connect(TimerHint, &QTimer::timeout, this, [this] { TMouseFloatFrm::mShowAt(mHintAt); });
    shpH = Panel(pnlCenter, Qt::white);
    shpV->hide();
    shpH->hide();
    // The cursor lines pass mouse events through, so the windows beneath keep receiving moves and
    // clicks.
    shpV->setAttribute(Qt::WA_TransparentForMouseEvents);
    shpH->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblLeft = ReadOut(pnlCenter);
    lblLeft->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblBottom = ReadOut(pnlTime);
    mASTimeGraphics = new TASTimeGraphics(pnlTime, this);
    // Lowered so the time read-out in the same panel draws above the axis.
    mASTimeGraphics->lower();
    mASTimeGraphics->installEventFilter(this);
    mASTimeGraphics->setCursor(Qt::SizeHorCursor);
    mASBtnControl = new TASButtonsControl(pnlBottom, [this](int index) { mOnButtonClick(index); });
}

void TKLineGraphicsFrame::mBuildMenus() {
    popSelectDay = new QMenu(this);
    // Entries 1 to 8 are trend days, 1 being the plain intraday chart; the choice is stored in
    // mSet.zsDay and passed on through FChangeTrendDaysEvent.
    for (int d = 1; d <= 8; ++d) {
        QAction* a = popSelectDay->addAction(d == 1 ? u"分时"_s : u"%1日"_s.arg(d));
        connect(a, &QAction::triggered, this, [this, d] {
            mSet.zsDay = d;
            lblSelectDay->setText(d == 1 ? u"分时"_s : u"%1日"_s.arg(d));
            if (FChangeTrendDaysEvent) FChangeTrendDaysEvent(d);
        });
    }
    popCQMenu = new QMenu(this);
    // An exclusive group: checking one adjustment mode unchecks the others. Action i sets TCQType
    // ordinal i.
    auto* cqGroup = new QActionGroup(this);
    const std::array<QString, 3> cqNames = {u"不复权"_s, u"前复权"_s, u"后复权"_s};
    for (int i = 0; i < 3; ++i) {
        QAction* a = popCQMenu->addAction(cqNames[static_cast<size_t>(i)]);
        a->setCheckable(true);
        cqGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { SetCQTag(static_cast<TCQType>(i)); });
        // Kept so SetCQTag and mApplySettings can check the active mode and copy its caption to
        // lblFQ; the same actions are added again to the right-click menu.
        mCQActions[static_cast<size_t>(i)] = a;
    }
    popRightDragMenu = new QMenu(this);
    mActZoom = popRightDragMenu->addAction(u"放大"_s);
    // The range comes from mOnRangeSelected, in drawn-bar indices.
    connect(mActZoom, &QAction::triggered, this,
            [this] { mZoomToSelection(mSelectBeginIndex, mSelectEndIndex); });
    QAction* stat = popRightDragMenu->addAction(u"区间统计"_s);
    connect(stat, &QAction::triggered, this, [this] {
        if (FInterStatEvent) FInterStatEvent(mSelectBeginIndex, mSelectEndIndex);
    });
    // However the drag menu closes, keys are handed back and the dashed selection box is cleared.
    connect(popRightDragMenu, &QMenu::aboutToHide, this, [this] {
        if (FActiveKeyHook) FActiveKeyHook(true);
        if (Window(0) != nullptr) Window(0)->mClearDashBlock();
    });

    popRightMenu = new QMenu(this);
    QMenu* mainInd = popRightMenu->addMenu(u"主图指标"_s);
    for (const char* name : {"MA", "BOLL", "BBI"}) {
        QAction* a = mainInd->addAction(QString::fromLatin1(name));
        a->setCheckable(true);
        // Each checkable action is paired with the catalogue name it chooses; mRefreshIndMenuItem
        // sets its check from what the windows show.
        mMainIndActions.emplace_back(a, name);
    }
    QMenu* assInd = popRightMenu->addMenu(u"副图指标"_s);
    const std::array<std::pair<const char16_t*, const char*>, 12> assNames = {{{u"成交量", "VOL"},
                                                                               {u"MACD", "MACD"},
                                                                               {u"KDJ", "KDJ"},
                                                                               {u"RSI", "RSI"},
                                                                               {u"BRAR", "BRAR"},
                                                                               {u"DMI", "DMI"},
                                                                               {u"CCI", "CCI"},
                                                                               {u"OBV", "OBV"},
                                                                               {u"CR", "CR"},
                                                                               {u"PSY", "PSY"},
                                                                               {u"KD", "KD"},
                                                                               {u"DMA", "DMA"}}};
    for (const auto& [caption, name] : assNames) {
        QAction* a = assInd->addAction(QString::fromUtf16(caption));
        a->setCheckable(true);
        mAssIndActions.emplace_back(a, name);
    }
    for (auto* list : {&mMainIndActions, &mAssIndActions}) {
        for (const auto& [a, name] : *list) {
            // A copy, so each lambda owns its name.
            const std::string n = name;
            // A checked entry is shown already: choosing it again changes nothing.
            connect(a, &QAction::triggered, this, [this, n] {
                mChooseIndicator(n);
                mRefreshIndMenuItem();
            });
        }
    }
    QMenu* fq = popRightMenu->addMenu(u"个股复权"_s);
    for (QAction* a : mCQActions) fq->addAction(a);
    QMenu* coord = popRightMenu->addMenu(u"K线坐标"_s);
    auto* coordGroup = new QActionGroup(this);
    const std::array<QString, 3> coordNames = {u"普通坐标"_s, u"百分比坐标"_s, u"对数坐标"_s};
    // Action i sets TASGraphCoord ordinal i.
    for (int i = 0; i < 3; ++i) {
        QAction* a = coord->addAction(coordNames[static_cast<size_t>(i)]);
        a->setCheckable(true);
        coordGroup->addAction(a);
        connect(a, &QAction::triggered, this,
                [this, i] { SetCoordProperty(static_cast<TASGraphCoord>(i)); });
        mCoordActions[static_cast<size_t>(i)] = a;
    }
    QMenu* period = popRightMenu->addMenu(u"分析周期"_s);
    QAction* trend = period->addAction(u"分时图"_s);
    connect(trend, &QAction::triggered, this, [this] {
        if (FChangeTrendDaysEvent) FChangeTrendDaysEvent(1);
    });
    auto* periodGroup = new QActionGroup(this);
    for (int s = 0; s < kSlots; ++s) {
        // Slot 6 is skipped here too, so mPeriodActions[6] stays null.
        if (s == 6) continue;
        QAction* a = period->addAction(QString::fromUtf16(kPeriodCaptions[static_cast<size_t>(s)]));
        a->setCheckable(true);
        periodGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, s] { mChoosePeriod(s); });
        mPeriodActions[static_cast<size_t>(s)] = a;
    }
    QAction* mark = popRightMenu->addAction(u"股票标记"_s);
    mark->setShortcut(QKeySequence(u"Ctrl+Q"_s));
    connect(mark, &QAction::triggered, this, [this] {
        if (FDoQuickMenuEvent) FDoQuickMenuEvent(2);
    });
    mActOverlay = popRightMenu->addAction(u"指数叠加"_s);
    mActOverlay->setShortcut(QKeySequence(u"Ctrl+O"_s));
    connect(mActOverlay, &QAction::triggered, this, [this] { mOverlyExecute(); });
    mActDelOverlay = popRightMenu->addAction(u"删除叠加"_s);
    mActDelOverlay->setShortcut(QKeySequence(u"Ctrl+G"_s));
    connect(mActDelOverlay, &QAction::triggered, this, [this] {
        if (mbOverlying) mDelOverlays();
    });
    // Overlay entries stay hidden until SetOverlayPicker installs a picker.
    mActOverlay->setVisible(false);
    mActDelOverlay->setVisible(false);
    QAction* draw = popRightMenu->addAction(u"画线工具"_s);
    draw->setShortcut(QKeySequence(u"Ctrl+2"_s));
    connect(draw, &QAction::triggered, this, [this] { mOpenDrawTools(); });
}

// ---- Settings ----

bool TKLineGraphicsFrame::mApplySettings(const TASSettings& s, float referenceWidth) {
    // The settings and reference width are stored on every call, but windows, modes and labels are
    // applied only on the first; later calls return true right after storing.
    mSet = s;
    mView.SetReferenceWidth(referenceWidth);
    if (mWindowsMade) return true;
    mCoordProperty = static_cast<TASGraphCoord>(s.coordProperty);
    mCoordActions[static_cast<size_t>(s.coordProperty)]->setChecked(true);
    mCQTag_ = static_cast<TCQType>(s.cqTag);
    mCQActions[static_cast<size_t>(s.cqTag)]->setChecked(true);
    lblFQ->setText(mCQActions[static_cast<size_t>(s.cqTag)]->text());
    mIsHideInd_ = s.isHideInd;
    lblHide->setText(mIsHideInd_ ? u"显示指标线"_s : u"隐藏指标线"_s);
    // A stored slot 6 has no period and falls back to daily slot 7.
    mKLineType_ = static_cast<uint8_t>(s.kLineType == 6 ? 7 : s.kLineType);
    lblSelectDay->setText(s.zsDay <= 1 ? u"分时"_s : u"%1日"_s.arg(s.zsDay));
    for (int w = 0; w < 3; ++w) {
        auto* g = new TAnalysisGraphics(pnlCenter, mEngine, this, w == 0);
        mASGraphics[static_cast<size_t>(w)] = g;
        g->setMouseTracking(true);
        g->installEventFilter(this);
        const TASWindowSetting& ws = s.windows[static_cast<size_t>(w)];
        // In the price window a type-0 entry adds the candles and type-1 entries add catalogue
        // indicators. Example: an assistant window saved with MACD then KDJ shows only MACD.
        for (const TASIndSetting& ind : ws.inds) {
            if (w == 0 && ind.type == 0) {
                g->mAddIndInGph(ditKline, "KLINE");
            } else if (ind.type == 1) {
                g->mAddIndInGph(ditComm, ind.name);
                if (w > 0) break;  // an assistant window shows one indicator
            }
        }
        // The price window always shows; assistant windows follow their saved flag.
        g->setVisible(w == 0 || ws.visible);
        connect(g, &TAnalysisGraphics::closed, this, [this, w] { mOnWindowClosed(w); });
        // Only the price window gets the coordinate mode, range selection and the drawing layer.
        if (w == 0) {
            g->SetCoordProperty(mCoordProperty);
            connect(g, &TAnalysisGraphics::rangeSelected, this,
                    &TKLineGraphicsFrame::mOnRangeSelected);
            if (mLayer) {
                g->SetDrawingLayer(mLayer.get());
                mTools->mAttach(g, mLayer.get());
            }
        }
    }
    // Raised above the windows just created, which would otherwise cover the cursor lines and
    // read-out.
    for (QWidget* w :
         {static_cast<QWidget*>(shpV), static_cast<QWidget*>(shpH), static_cast<QWidget*>(lblLeft)})
        w->raise();
    // Set before the calls below, which return early without it.
    mWindowsMade = true;
    mMarkPeriodLabel();
    mLayoutWindows();
    mRefreshCustomIndex();
    return true;
}

TASSettings TKLineGraphicsFrame::mSettings() const {
    // Starts from the stored settings and overwrites what changes at run time; window lists are
    // rebuilt only once windows exist, in the form mApplySettings reads.
    TASSettings s = mSet;
    s.isOverly = mbOverlying;
    for (int slot = 0; slot < kOverlaySlots; ++slot) {
        const TCommodity* c = mOverlyCommodities[static_cast<size_t>(slot)];
        TASOverlySlot& o = s.overly[static_cast<size_t>(slot)];
        // An empty slot stores exchange and id 0.
        o.active = mbOverlying && c != nullptr;
        o.exchange = c != nullptr ? c->miExc() : 0;
        o.id = c != nullptr ? c->mwID() : 0;
    }
    s.coordProperty = static_cast<int>(mCoordProperty);
    s.cqTag = static_cast<int>(mCQTag_);
    s.isHideInd = mIsHideInd_;
    s.kLineType = mKLineType_;
    if (!mWindowsMade) return s;
    for (int w = 0; w < 3; ++w) {
        const TAnalysisGraphics* g = Window(w);
        TASWindowSetting& ws = s.windows[static_cast<size_t>(w)];
        ws.visible = w == 0 || !g->isHidden();
        ws.inds.clear();
        for (int slot = 0; slot < TAnalysisGraphics::kSlots; ++slot) {
            const TZtoIndDrawer* d = g->Drawer(slot);
            if (d == nullptr) continue;
            if (d->mIndType() == ditKline) {
                ws.inds.push_back({0, "KLINE"});
            } else {
                ws.inds.push_back({1, d->mstrIndName()});
                // Assistant windows keep one indicator, matching the one mApplySettings loads.
                if (w > 0) break;
            }
        }
    }
    return s;
}

// ---- Layout ----

void TKLineGraphicsFrame::resizeEvent(QResizeEvent* /*event*/) {
    const int w = width(), h = height();
    pnlTop->setGeometry(0, 0, w, kTopHeight);
    // Top bar and bottom row have fixed heights; the centre takes what is left, never below 0.
    const int centreH = std::max(0, h - kTopHeight - TASTimeGraphics::kHeight - kBottomHeight);
    pnlCenter->setGeometry(0, kTopHeight, w, centreH);
    pnlTime->setGeometry(0, kTopHeight + centreH, w, TASTimeGraphics::kHeight);
    pnlBottom->setGeometry(0, h - kBottomHeight, w, kBottomHeight);
    mASTimeGraphics->setGeometry(0, 0, w, TASTimeGraphics::kHeight);

    // Left-hand labels go left to right, skipping hidden ones so a hidden 240-minute label leaves
    // no gap.
    int x = 4;
    lblKXT->setGeometry(x, 1, 50, 26);
    x += 52;
    lblSelectDay->setGeometry(x, 1, 58, 26);
    x += 60;
    for (int s = 0; s < kSlots; ++s) {
        QLabel* l = mPeriodLabels[static_cast<size_t>(s)];
        if (l == nullptr || l->isHidden()) continue;
        l->setGeometry(x, 1, 60, 26);
        x += 61;
    }
    // Right-hand labels go right to left from the edge: hide 76 px, drawing and overlay 44 px
    // each, adjustment 90 px, with 2 px gaps.
    int rx = w - 4;
    for (QLabel* l : {lblHide, lblDraw, lblOverlap, lblFQ}) {
        if (l->isHidden()) continue;
        const int lw = l == lblHide ? 76 : (l == lblFQ ? 90 : 44);
        rx -= lw;
        l->setGeometry(rx, 1, lw, 26);
        rx -= 2;
    }
    // The underline follows the period label to its new place.
    mMarkPeriodLabel();
    mView.SetCentreWidth(w - TAnalysisGraphics::kCenterLeft);
    mLayoutWindows();
}

void TKLineGraphicsFrame::mLayoutWindows() {
    if (!mWindowsMade) return;
    const int W = pnlCenter->width(), H = pnlCenter->height();
    std::array<int, 3> hs{0, 0, 0};
    int rest = H;
    // Assistant windows take their saved fraction of the centre height, bottom one first, and each
    // costs a splitter. Example: H 600, fractions 0.2 and 0.25, both shown: window 2 gets 150,
    // window 1 gets 120, the price window 600 - 270 - 2 * kSplitter.
    for (int w = 2; w >= 1; --w) {
        if (Window(w)->isHidden()) continue;
        hs[static_cast<size_t>(w)] =
            static_cast<int>(std::trunc(mHeights[static_cast<size_t>(w - 1)] * H));
        rest -= hs[static_cast<size_t>(w)] + kSplitter;
    }
    // When the saved fractions leave a negative rest, each shown assistant window gets a fifth
    // instead.
    if (rest < 0) {
        // Saved heights that no longer fit: a fifth each.
        rest = H;
        for (int w = 2; w >= 1; --w) {
            if (Window(w)->isHidden()) continue;
            hs[static_cast<size_t>(w)] = static_cast<int>(std::trunc(0.2 * H));
            rest -= hs[static_cast<size_t>(w)] + kSplitter;
        }
    }
    hs[0] = std::max(rest, 0);
    int y = H;
    // Placed from the bottom up; a hidden window's splitter is hidden too.
    for (int w = 2; w >= 1; --w) {
        QWidget* split = mASSplitter[static_cast<size_t>(w - 1)];
        if (Window(w)->isHidden()) {
            split->hide();
            continue;
        }
        y -= hs[static_cast<size_t>(w)];
        Window(w)->setGeometry(0, y, W, hs[static_cast<size_t>(w)]);
        y -= kSplitter;
        split->setGeometry(0, y, W, kSplitter);
        split->show();
    }
    // The price window runs from the top down to the highest splitter, or fills the centre when
    // both assistant windows are hidden.
    Window(0)->setGeometry(0, 0, W, std::max(y, 0));
    mView.SetCentreWidth(W - TAnalysisGraphics::kCenterLeft);
    // A new geometry redraws everything, but only while a security is shown.
    if (FCommodity != nullptr) mRefreshAll(false);
}

void TKLineGraphicsFrame::mMarkPeriodLabel() {
    // A null label (slot 6) leaves the underline and menu checks as they were.
    QLabel* l = mPeriodLabels[mKLineType_];
    if (l == nullptr) return;
    shpLine->setGeometry(l->x(), kTopHeight - 2, l->width(), 2);
    shpLine->raise();
    if (QAction* a = mPeriodActions[mKLineType_]) a->setChecked(true);
}

// ---- The security and its bars ----

int TKLineGraphicsFrame::SlotFor(const TCommodity* c, int slot) {
    // Out-of-range slots and the unused slot 6 fall back to daily (7).
    if (slot < 0 || slot >= kSlots || slot == 6) return 7;
    // Slot 5 falls back to daily for a security without 240-minute bars; with no security it is
    // kept.
    if (slot == 5 && c != nullptr && !c->Has240Min()) return 7;
    return slot;
}

void TKLineGraphicsFrame::SetKLineType(int slot) {
    // Only records and marks the slot; unlike mChoosePeriod it neither recalculates nor reports
    // the change.
    mKLineType_ = static_cast<uint8_t>(SlotFor(FCommodity, slot));
    mMarkPeriodLabel();
}

void TKLineGraphicsFrame::SetCommodity(TCommodity* c) {
    FCommodity = c;
    // The top bar is grey while a security is shown, black otherwise.
    pnlTop->setPalette([&] {
        QPalette p = pnlTop->palette();
        p.setColor(QPalette::Window, c != nullptr ? QColor(65, 65, 65) : QColor(Qt::black));
        return p;
    }());
    // Cursor, overlay wait and viewport start afresh for each security.
    mHideCursor();
    mbNeedRefreshOverly = false;
    mView.Reset();
    mView.SetCentreWidth(pnlCenter->width() - TAnalysisGraphics::kCenterLeft);
    if (c != nullptr) mKLineType_ = static_cast<uint8_t>(SlotFor(c, mKLineType_));
    // The 240-minute label shows unless the security lacks those bars; the top bar is laid out
    // again only when that visibility actually changes.
    if (QLabel* l240 = mPeriodLabels[5]) {
        const bool has = c == nullptr || c->Has240Min();
        if (l240->isHidden() == has) {
            l240->setVisible(has);
            resizeEvent(nullptr);
        }
        if (mPeriodActions[5]) mPeriodActions[5]->setVisible(has);
    }
    mMarkPeriodLabel();
    for (TAnalysisGraphics* w : mASGraphics) {
        if (w != nullptr) w->SetCommodity(c);
    }
    mASTimeGraphics->SetCommodity(c);
    // The drawing layer switches to this security and period; with no security it gets an empty
    // code.
    if (mLayer) mLayer->mResetDODoc(c != nullptr ? c->mstrFullCode() : std::string(), mKLineType_);
    // A security without market volume hides window 1 if it was shown.
    if (mWindowsMade && c != nullptr && !c->HasMarketVOL() && !Window(1)->isHidden()) {
        Window(1)->hide();
        mLayoutWindows();
    }
    // The adjusted bars are rebuilt last, once the period slot is settled.
    mCalcCQKLData();
}

int TKLineGraphicsFrame::mISFirstDrawn() const {
    return FCommodity == nullptr ? 0 : FCommodity->KLineDrawedIndex[mKLineType_];
}

int TKLineGraphicsFrame::mISLastDrawn() const {
    // First drawn plus drawn count, capped at the bars held, minus one; -1 when nothing is held or
    // drawn.
    return std::min(mISFirstDrawn() + mView.vp.miCouldDrawedBars, Held()) - 1;
}

void TKLineGraphicsFrame::mISDrawDashBlock(int begin, int end) {
    if (!mWindowsMade) return;
    if (begin < 0 || end < 0) {
        Window(0)->mClearDashBlock();
    } else {
        Window(0)->mDrawDashBlock(begin, end);
    }
}

int& TKLineGraphicsFrame::FirstDrawn() {
    // The first drawn index lives on the security, one per period slot, and writes through this
    // reference change it there. Callers check FCommodity first.
    return FCommodity->KLineDrawedIndex[mKLineType_];
}

void TKLineGraphicsFrame::mCalcCQKLData() {
    if (FCommodity == nullptr) {
        mCQKLDataAry.clear();
        return;
    }
    const TCommodity& c = *FCommodity;
    // Trade date 0 when the exchange info is missing.
    const uint32_t tradeDate = c.mExcInfo != nullptr ? c.mExcInfo->mcDate : 0;
    // Builds the adjusted copy of the current period from that period's raw bars, the daily bars
    // and mpPower; the last flag is false for an index.
    CalcCQKLData(mCQTag_, mKLineType_, c.mpKLineArys[mKLineType_], c.mpKLineArys[kKLineDay],
                 c.mpCommPower.mpPower, tradeDate, c.meCommType() != ctINDEX, &mCQKLDataAry);
    // Each overlay slot is rebuilt the same way; an empty slot clears its copy.
    for (size_t s = 0; s < mOverlyCommodities.size(); ++s) {
        const TCommodity* o = mOverlyCommodities[s];
        if (o == nullptr) {
            mOverlyCQKLDataAry[s].clear();
            continue;
        }
        const uint32_t od = o->mExcInfo != nullptr ? o->mExcInfo->mcDate : 0;
        CalcCQKLData(mCQTag_, mKLineType_, o->mpKLineArys[mKLineType_], o->mpKLineArys[kKLineDay],
                     o->mpCommPower.mpPower, od, o->meCommType() != ctINDEX,
                     &mOverlyCQKLDataAry[s]);
    }
}

void TKLineGraphicsFrame::mHoldFirstDrawn() {
    if (FCommodity == nullptr) {
        mView.vp.miCouldDrawedBars = 0;
        return;
    }
    int& first = FirstDrawn();
    const int held = Held();
    // Clamps the first drawn bar into the bars held and draws what both fits and remains. Example:
    // held 100, first 120, 60 visible: first becomes 99 and one bar is drawn.
    first = std::clamp(first, 0, std::max(held - 1, 0));
    mView.vp.miCouldDrawedBars = std::max(0, std::min(mView.VisibleBars(), held - first));
}

void TKLineGraphicsFrame::mShowNewest() {
    if (FCommodity == nullptr) return;
    const int held = Held(), vis = mView.VisibleBars();
    // Puts the newest bar at the right edge. Example: held 500, 120 visible: first 380, 120 drawn;
    // held 80: first 0, 80 drawn.
    FirstDrawn() = vis >= held ? 0 : held - vis;
    mView.vp.miCouldDrawedBars = std::min(vis, held);
}

void TKLineGraphicsFrame::mRefreshAll(bool rebuild) {
    if (!mWindowsMade) return;
    if (rebuild) mCalcCQKLData();
    mHoldFirstDrawn();
    // Keeps the fixed cursor on a drawn bar; with nothing drawn it becomes -1.
    if (miBarIndex >= mView.vp.miCouldDrawedBars) miBarIndex = mView.vp.miCouldDrawedBars - 1;
    for (int w = 2; w >= 0; --w) {
        TAnalysisGraphics* g = Window(w);
        if (g->isHidden()) continue;
        g->mCalcAllRects();
        g->mRefresh(true);
    }
    mASTimeGraphics->mRefresh();
    // The fixed cursor is placed again on its bar after the windows redraw.
    if (mbShowLines && miBarIndex >= 0) mShowCursorAt(miBarIndex);
    mRaiseCM();
}

void TKLineGraphicsFrame::mDispKLineInfo(TCommodity* c, TKLineReqTpye kind) {
    if (c == nullptr || !mWindowsMade) return;
    if (c != FCommodity) {
        // An overlay's bars: every answer is drawn, whichever overlay it is for.
        const bool overlay = std::find(mOverlyCommodities.begin(), mOverlyCommodities.end(), c) !=
                             mOverlyCommodities.end();
        // Only overlay, live-add and live-update answers redraw; other kinds for an overlay are
        // dropped.
        if (overlay && (kind == krtOverly || kind == krtDynaAdd || kind == krtDynaOver)) {
            mbNeedRefreshOverly = false;
            mRefreshAll(true);
        }
        return;
    }
    // Every answer for the shown security rebuilds the adjusted bars before the view reacts.
    mCalcCQKLData();
    switch (kind) {
        // A block answer rebuilds the bars but draws nothing.
        case krtBlock:
            return;
        case krtMove:
            // An answer to a scroll request releases keys and keeps the first drawn bar, which
            // mRefreshAll clamps into the new bars.
            mHoldKeys(false);
            break;
        case krtZoom:
            // A zoom answer releases keys and jumps to the newest bars.
            mHoldKeys(false);
            mShowNewest();
            break;
        case krtDynaAdd:
            // A bar was added: the newest bars show (the cursor is drawn again at its bar).
            mShowNewest();
            break;
        // A live update of the last bar redraws in place.
        case krtDynaOver:
            break;
        case krtTypeChange:
        case krtCmdtChange:
            mShowNewest();
            break;
        case krtOverly:
            // The shown security overlaid on itself: drawn at once.
            mbNeedRefreshOverly = false;
            break;
    }
    mRefreshAll(false);
}

// ---- Viewport ----

void TKLineGraphicsFrame::mZoomKLine(bool zoomOut) {
    mHideCursor();
    // No zoom while mbIsRansom is set or no bars are held; the cursor is hidden either way.
    if (FCommodity == nullptr || FCommodity->mbIsRansom() || Held() == 0) return;
    const int held = Held();
    if (zoomOut) {
        const bool complete = FCommodity->KLineReqFinished[mKLineType_];
        // With every bar received, zooming out goes on while bars are left outside the view.
        if (complete) {
            if (mView.VisibleBars() < held) {
                mView.ZoomStep(true);
            } else if (mView.vp.msBarSpace > TKLineViewport::kStartBody + 0.000001f) {
                // All bars fit: never narrower than the start width.
                mView.ZoomStep(true);
            }
        } else {
            // Bars may remain on the server: zoom out first and, if the wider view needs more than
            // held, hold keys and ask for the shortfall. Example: 200 held, 260 visible after the
            // step: ask for -60.
            mView.ZoomStep(true);
            const int vis = mView.VisibleBars();
            if (held < vis) {
                mHoldKeys(true);
                mAskOlder(krtZoom, held - vis);
            }
        }
    } else {
        mView.ZoomStep(false);
    }
    // Any zoom ends showing the newest bars.
    mShowNewest();
    mRefreshAll(false);
}

void TKLineGraphicsFrame::mZoomToSelection(int begin, int end) {
    if (Window(0) != nullptr) Window(0)->mClearDashBlock();
    // Nothing happens for an empty or reversed range, or when the view already shows kMinRange
    // bars or fewer.
    if (FCommodity == nullptr || begin >= end || mView.VisibleBars() <= TKLineViewport::kMinRange)
        return;
    mView.ZoomToRange(end - begin);
    int& first = FirstDrawn();
    // begin counts from the first drawn bar, so the new first bar is the old one plus begin, then
    // clamped into the bars held.
    first += begin;
    first = std::clamp(first, 0, std::max(Held() - 1, 0));
    mView.vp.miCouldDrawedBars = std::min(Held() - first, mView.VisibleBars());
    mRefreshAll(false);
}

void TKLineGraphicsFrame::mAskOlder(TKLineReqTpye kind, int32_t count) {
    // Only negative counts go out; callers pass the shortfall of older bars as a negative number.
    if (!FAskKLine || FCommodity == nullptr || count >= 0) return;
    const auto& bars = FCommodity->mpKLineArys[mKLineType_];
    TKLineAsk a;
    a.security = FCommodity;
    a.period = mKLineType_;
    a.kind = kind;
    a.bars = count;
    // The start is the first held bar's wire time, 0xFFFFFFFF when none is held.
    a.start = bars.empty() ? 0xFFFFFFFF : DateTimeToWireTime(bars.front().mTime);
    FAskKLine(a);
}

void TKLineGraphicsFrame::mScrollLeft() {
    if (FCommodity == nullptr || Held() == 0 || FCommodity->mbIsRansom()) return;
    // Without a fixed cursor any stale index is dropped.
    if (!mbShowLines) miBarIndex = -1;
    // The first press fixes the cursor on the last drawn bar; later presses walk it left, and at
    // the first drawn bar move the view and keep the cursor at the left edge.
    if (miBarIndex < 0) {
        mShowCursorAt(std::max(mView.vp.miCouldDrawedBars - 1, 0));
        return;
    }
    if (miBarIndex > 0) {
        mShowCursorAt(miBarIndex - 1);
        return;
    }
    // At bar 0 with every bar received the cursor stays put.
    if (FCommodity->KLineReqFinished[mKLineType_] && FirstDrawn() == 0) return;
    mMoveView(-1);
    mShowCursorAt(0);
}

void TKLineGraphicsFrame::mMoveView(int dir) {
    if (FCommodity == nullptr || Held() == 0) return;
    int& first = FirstDrawn();
    if (dir > 0) {
        // One newer bar per call, unless the newest is already drawn.
        if (first + mView.vp.miCouldDrawedBars >= Held()) return;  // the newest bar shows
        ++first;
        mRefreshAll(false);
        return;
    }
    // With every bar received, step back one bar until bar 0.
    if (FCommodity->KLineReqFinished[mKLineType_]) {
        if (first == 0) return;
        --first;
        mRefreshAll(false);
        return;
    }
    // Older bars may be on the server: step back faster the narrower the bars, and ask
    // for more when the first held bar comes near.
    const float gap = mView.vp.msBarOffset;
    // Example: offset 0.5 steps back 28 bars, offset 2 steps 12, offset 3 or wider steps 1.
    const int back = gap <= 1 ? 28 : (gap < 3 ? 12 : 1);
    first = std::max(first - back, 0);
    // Near the start of the held bars, ask once for 255 older ones: held keys block a second
    // request until the answer or the timer. The view is only clamped here; mDispKLineInfo redraws
    // on the krtMove answer.
    if (first < 30 && !KeysHeld()) {
        mHoldKeys(true);
        mAskOlder(krtMove, -255);
        mHoldFirstDrawn();
    } else {
        mRefreshAll(false);
    }
}

void TKLineGraphicsFrame::mScrollRight() {
    if (FCommodity == nullptr || Held() == 0 || FCommodity->mbIsRansom()) return;
    if (!mbShowLines) miBarIndex = -1;
    // The first press fixes the cursor on the first drawn bar; later presses walk it right, and at
    // the last drawn bar move the view one bar newer and keep the cursor at the right edge.
    if (miBarIndex < 0) {
        mShowCursorAt(0);
        return;
    }
    const int drawn = mView.vp.miCouldDrawedBars;
    if (miBarIndex + 1 < drawn) {
        mShowCursorAt(miBarIndex + 1);
        return;
    }
    if (FirstDrawn() + drawn >= Held()) return;  // already at the newest bar
    mMoveView(1);
    mShowCursorAt(mView.vp.miCouldDrawedBars - 1);
}

// ---- Cursor ----

void TKLineGraphicsFrame::mHideCursor() {
    // Titles are refreshed only if a cursor was showing.
    const bool was = mbShowLines;
    miBarIndex = -1;
    mbShowLines = false;
    shpV->hide();
    shpH->hide();
    pnlAsInfo->hide();
    TimerHint->stop();
    TMouseFloatFrm::mClose();
    lblLeft->hide();
    lblBottom->hide();
    if (was && mWindowsMade) {
        for (TAnalysisGraphics* g : mASGraphics) g->mRefreshTitle();
    }
}

void TKLineGraphicsFrame::mShowCursorAt(int k) {
    if (!mWindowsMade || FCommodity == nullptr) return;
    const int drawn = mView.vp.miCouldDrawedBars;
    if (drawn <= 0) return;
    // k counts drawn bars and is clamped to them; the bar in the held bars is first drawn plus k.
    k = std::clamp(k, 0, drawn - 1);
    miBarIndex = k;
    mbShowLines = true;
    const int bar = FirstDrawn() + k;
    // Past the held bars the index is recorded but nothing is placed.
    if (bar < 0 || bar >= Held()) return;
    const TKLineInfo& b = mCQKLDataAry[static_cast<size_t>(bar)];
    TAnalysisGraphics* g = Window(0);
    // x of the candle centre in the centre panel; the vertical line spans all windows below the
    // title strip.
    const int x = g->mCenterRect().left() + g->mIdx2X(k);
    shpV->setGeometry(x, TAnalysisGraphics::kTitleHeight, 1,
                      pnlCenter->height() - TAnalysisGraphics::kTitleHeight);
    shpV->show();
    // The horizontal line sits at the bar's adjusted close, in price-window coordinates.
    const int y = g->mCenterRect().top() + static_cast<int>(std::lround(g->mLPtoDP(b.msClose)));
    mPlaceCursorLines(0, y);
    // Time read-out under the vertical line.
    const QString t = TimeText(b.mTime, mKLineType_);
    mPlaceTimeReadOut(x, t);
    for (TAnalysisGraphics* w : mASGraphics) w->mRefreshTitle();
    // Info box and chip distribution follow the fixed bar.
    mDrawInfoBox(bar);
    mCursorMoved();
}

void TKLineGraphicsFrame::mSetInfoBar(TZtoStkASInfoGraphic& g, TKLineInfo& copy, int bar) {
    // The info graphic keeps a pointer to the caller's copy, not into mCQKLDataAry, so a rebuild
    // of the bars cannot leave it dangling; the copy must outlive g's use.
    copy = mCQKLDataAry[static_cast<size_t>(bar)];
    g.mKLine = &copy;
    // The day before's close; the very first bar its own open.
    g.msYesClose = bar > 0 ? mCQKLDataAry[static_cast<size_t>(bar) - 1].msClose : copy.msOpen;
    // Slots below 7 are the minute periods.
    g.mbMinutePeriod = mKLineType_ < 7;
    g.mDrawModeType = DrawModeOf(*FCommodity);
    g.SetCommodity(FCommodity);
}

void TKLineGraphicsFrame::mDrawInfoBox(int bar) {
    mSetInfoBar(mASInfo, mASInfoBar, bar);
    const size_t rows = KLineInfoRows(*FCommodity, &mASInfoBar, mASInfo.msYesClose,
                                      mASInfo.mDrawModeType, mASInfo.mbMinutePeriod)
                            .size();
    // Two text lines per row plus 4 px. Example: 9 rows give 18 row heights plus 4.
    pnlAsInfo->resize(74, static_cast<int>(rows) * 2 * TZtoStkASInfoGraphic::kRowHeight + 4);
    pnlAsInfo->Redraw();
    pnlAsInfo->show();
    pnlAsInfo->raise();
}

void TKLineGraphicsFrame::mPlaceTimeReadOut(int x, const QString& text) {
    lblBottom->setText(text);
    const int bw = 44;
    // Flipped to the left of the line near the right edge.
    int bx = x + bw > pnlTime->width() ? x - bw : x - bw / 2;
    // Kept inside the time panel. Example: panel 800 wide, x 780: 780 + 44 > 800, so bx = 736; x
    // 400 gives 378.
    bx = std::clamp(bx, 0, std::max(0, pnlTime->width() - bw));
    lblBottom->setGeometry(bx, 0, bw, TASTimeGraphics::kHeight);
    lblBottom->show();
    lblBottom->raise();
}

void TKLineGraphicsFrame::mPlaceCursorLines(int w, int y) {
    TAnalysisGraphics* g = Window(w);
    // y is relative to window w; adding the window's top places the line in centre-panel
    // coordinates, starting right of the axis.
    const int top = g->y() + y;
    shpH->setGeometry(TAnalysisGraphics::kAxisWidth, top,
                      pnlCenter->width() - TAnalysisGraphics::kAxisWidth, 1);
    shpH->show();
    // The read-out converts y relative to the window's centre rect.
    mSetLeftReadOut(w, static_cast<float>(y - g->mCenterRect().top()));
    // Centred on the line but kept inside the centre panel.
    lblLeft->move(1, std::clamp(top - lblLeft->height() / 2, 0,
                                std::max(0, pnlCenter->height() - lblLeft->height())));
    lblLeft->show();
    shpV->raise();
    shpH->raise();
    lblLeft->raise();
}

void TKLineGraphicsFrame::mSetLeftReadOut(int w, float y) {
    TAnalysisGraphics* g = Window(w);
    // Converts the pixel back to a value.
    const float v = g->mDPToLp2(y);
    // Percent only in the price window; otherwise the security's price decimals, 2 without a
    // security.
    const bool percent = w == 0 && mCoordProperty == cordPercent;
    const int prec = FCommodity != nullptr ? FCommodity->mbyPrec() : 2;
    lblLeft->setText(percent ? QString::asprintf("%.2f%%", v) : QString::number(v, 'f', prec));
    const int width =
        std::max(percent ? 50 : 46, lblLeft->fontMetrics().horizontalAdvance(lblLeft->text()) + 6);
    lblLeft->resize(width, 16);
}

QString TKLineGraphicsFrame::LeftReadOut() const {
    return lblLeft->isVisible() || !lblLeft->isHidden() ? lblLeft->text() : QString();
}

QString TKLineGraphicsFrame::BottomReadOut() const {
    return !lblBottom->isHidden() ? lblBottom->text() : QString();
}

void TKLineGraphicsFrame::mCursorMoved() {
    mRaiseCM();
}

void TKLineGraphicsFrame::mRaiseCM() {
    if (!FCallCalcCMAnalysisEvent || FCommodity == nullptr || Held() == 0) return;
    const int drawn = mView.vp.miCouldDrawedBars;
    // Uses the cursor bar, or the newest drawn bar without a cursor, clamped into the held bars;
    // the bar goes out 1-based. Example: first 380, 120 drawn, no cursor: bar 499, sent as 500.
    const int k = miBarIndex >= 0 ? miBarIndex : drawn - 1;
    const int bar = std::clamp(FirstDrawn() + k, 0, Held() - 1);
    FCallCalcCMAnalysisEvent(bar + 1, mCQKLDataAry[static_cast<size_t>(bar)].msClose);
}

// ---- Modes ----

void TKLineGraphicsFrame::SetCQTag(TCQType t) {
    const auto i = static_cast<size_t>(t);
    // Menu and label are brought in line even when the mode is unchanged; only a change rebuilds
    // the adjusted bars.
    mCQActions[i]->setChecked(true);
    lblFQ->setText(mCQActions[i]->text());
    if (t == mCQTag_) return;
    mCQTag_ = t;
    mRefreshAll(true);
}

void TKLineGraphicsFrame::SetCoordProperty(TASGraphCoord c) {
    mCoordActions[static_cast<size_t>(c)]->setChecked(true);
    // The mode is kept before windows exist; the price window redraws without recalculating only
    // on a change.
    mCoordProperty = c;
    if (!mWindowsMade || Window(0)->CoordProperty() == c) return;
    Window(0)->SetCoordProperty(c);
    Window(0)->mRefresh(false);
}

void TKLineGraphicsFrame::SetHideInd(bool hide) {
    mIsHideInd_ = hide;
    lblHide->setText(hide ? u"显示指标线"_s : u"隐藏指标线"_s);
    if (mWindowsMade) Window(0)->mRefresh(false);
}

// ---- Keys ----

void TKLineGraphicsFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    const bool ctrl = shift & Qt::ControlModifier;
    // A handled key is set to 0 at the end; cases that return leave it for the caller.
    switch (key) {
        case Qt::Key_Escape:
            // Escape is left alone when neither a cursor nor a read-out shows.
            if (!mbShowLines && lblLeft->isHidden()) return;
            mHideCursor();
            break;
        case Qt::Key_Home:
            if (mView.vp.miCouldDrawedBars > 0) mShowCursorAt(0);
            break;
        case Qt::Key_End:
            if (mView.vp.miCouldDrawedBars > 0) mShowCursorAt(mView.vp.miCouldDrawedBars - 1);
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            // With a drawing selected that takes the arrow, the arrow moves it; otherwise Left and
            // Right scroll.
            if (mLayer && mLayer->mHasSelection() && mWindowsMade &&
                mLayer->mKeyDown(key, *Window(0))) {
                Window(0)->update();
                break;
            }
            key == Qt::Key_Left ? mScrollLeft() : mScrollRight();
            break;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (mLayer && mLayer->mHasSelection() && mWindowsMade &&
                mLayer->mKeyDown(key, *Window(0))) {
                Window(0)->update();
                break;
            }
            // Down zooms out, Up zooms in.
            mZoomKLine(key == Qt::Key_Down);
            break;
        case Qt::Key_Delete: {
            // Delete removes the first that applies: the selected drawing, a selected overlay, or
            // the selected indicator of the first visible window that has one.
            if (mLayer && mLayer->mDelCurObj()) {
                Window(0)->mRefresh(false);
                break;
            }
            if (!mWindowsMade) return;
            if (const int slot = Window(0)->mRmvOverlyBySelected(); slot >= 0) {
                mOverlyCommodities[static_cast<size_t>(slot)] = nullptr;
                mOverlyCQKLDataAry[static_cast<size_t>(slot)].clear();
                // Overlaying ends with the last overlay removed.
                if (OverlayCount() == 0) mbOverlying = false;
                Window(0)->mRefresh(true);
                break;
            }
            bool removed = false;
            for (int w = 0; w < 3 && !removed; ++w) {
                std::string name;
                if (Window(w)->isHidden() || Window(w)->mRmvIndBySelected(&name) < 0) continue;
                removed = true;
                mASBtnControl->mSelectButton(name, false);
                Window(w)->mRefresh(true);
            }
            if (!removed) return;
            mRefreshIndMenuItem();
            break;
        }
        case Qt::Key_2:
            if (!ctrl) return;
            mOpenDrawTools();
            break;
        case Qt::Key_B:
        case Qt::Key_V:
            if (!ctrl) return;
            // Ctrl+B sets ctBack, Ctrl+V ctFront.
            SetCQTag(key == Qt::Key_B ? TCQType::ctBack : TCQType::ctFront);
            break;
        case Qt::Key_G:
            if (!ctrl || !mbOverlying) return;
            mDelOverlays();
            break;
        case Qt::Key_O:
            if (!ctrl || !FPickOverlay) return;
            mOverlyExecute();
            break;
        case Qt::Key_Q:
            if (!ctrl) return;
            if (FDoQuickMenuEvent) FDoQuickMenuEvent(2);
            break;
        default:
            return;
    }
    key = 0;
}

// ---- Mouse ----

bool TKLineGraphicsFrame::eventFilter(QObject* watched, QEvent* event) {
    // Splitter bars: a left press starts a drag and paints the bar white, moves drag it with the
    // pointer, and the release hands the final y to mDragSplitter.
    for (int i = 0; i < 2; ++i) {
        if (watched != mASSplitter[static_cast<size_t>(i)]) continue;
        const QEvent::Type t = event->type();
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove &&
            t != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        QWidget* split = mASSplitter[static_cast<size_t>(i)];
        if (event->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton) {
            mDragSplit = i;
            split->setPalette(QPalette(Qt::white));
            return true;
        }
        if (event->type() == QEvent::MouseMove && mDragSplit == i) {
            // Mapped into the centre panel, the splitter's parent.
            const int y = split->mapToParent(me->position().toPoint()).y();
            split->move(0, y);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mDragSplit == i) {
            mDragSplit = -1;
            mDragSplitter(i, split->mapToParent(me->position().toPoint()).y());
            return true;
        }
        return false;
    }
    // On the time axis a left drag scrolls the bars.
    if (watched == mASTimeGraphics) {
        const auto* me = dynamic_cast<QMouseEvent*>(event);
        if (me == nullptr) return false;
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                if (me->button() == Qt::LeftButton) {
                    mbLeftMouseDown = true;
                    mnStartX = static_cast<int>(me->position().x());
                }
                return true;
            case QEvent::MouseMove: {
                if (!mbLeftMouseDown) return false;
                // One bar per gap the pointer moved: right shows older bars, left newer.
                const int x = static_cast<int>(me->position().x());
                // Example: offset 3 px moves one bar per 3 px dragged; the start resets after each
                // step, so one event moves at most one bar.
                const float gap = std::max(mView.vp.msBarOffset, 1.0f);
                if (static_cast<float>(std::abs(x - mnStartX)) >= gap) {
                    mMoveView(x > mnStartX ? -1 : 1);
                    mnStartX = x;
                }
                return true;
            }
            case QEvent::MouseButtonRelease:
                mbLeftMouseDown = false;
                return true;
            default:
                return false;
        }
    }
    // The windows' events are watched, and most still fall through to QWidget.
    for (int w = 0; w < 3; ++w) {
        if (watched != Window(w)) continue;
        switch (event->type()) {
            case QEvent::MouseMove:
                mMouseMoveIn(w, static_cast<QMouseEvent*>(event)->position().toPoint());
                break;
            case QEvent::MouseButtonPress: {
                // A click on a candle fixes the cursor on it.
                auto* me = static_cast<QMouseEvent*>(event);
                const QPoint pt = me->position().toPoint();
                if (w == 0 && me->button() == Qt::LeftButton && FCommodity != nullptr &&
                    Window(0)->mSelectedKLine(pt)) {
                    int idx = 0;
                    // mX2Idx gives an index into the held bars; subtracting the first drawn bar
                    // gives the drawn index mShowCursorAt takes.
                    Window(0)->mX2Idx(&idx, pt.x() - Window(0)->mCenterRect().left());
                    mShowCursorAt(idx - FirstDrawn());
                }
                break;
            }
            case QEvent::MouseButtonDblClick:
                mDoubleClickIn(w, static_cast<QMouseEvent*>(event)->position().toPoint());
                return true;
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(event);
                // A right release opens the context menu, except in the price window while a
                // dashed range box is drawn.
                if (me->button() == Qt::RightButton &&
                    !(w == 0 && Window(0)->NeedDrawDashBlock())) {
                    Window(w)->mMouseUp(Qt::RightButton, me->position().toPoint());
                    popRightMenu->popup(me->globalPosition().toPoint());
                    return true;
                }
                break;
            }
            case QEvent::Leave:
                // Leaving a window hides the pointer's line and read-out unless a cursor is fixed.
                if (!mbShowLines) {
                    shpH->hide();
                    lblLeft->hide();
                }
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TKLineGraphicsFrame::mMouseMoveIn(int w, QPoint pt) {
    if (!mWindowsMade || FCommodity == nullptr || Held() == 0) return;
    TAnalysisGraphics* g = Window(w);
    const QRect c = g->mCenterRect();
    // Only the centre rect reacts; the title and axis strips are ignored.
    if (pt.y() < c.top() || pt.y() > c.bottom()) return;
    // The horizontal line and the value read-out follow the pointer; without a fixed bar
    // the time read-out names the bar under it.
    mPlaceCursorLines(w, pt.y());
    mHoverCandle(w, pt);
    if (mbShowLines) return;
    shpV->hide();
    int idx = 0;
    g->mX2Idx(&idx, pt.x() - c.left());
    // Without a fixed cursor the time read-out names the held bar under the pointer, at the x of
    // its drawn index.
    if (idx >= 0 && idx < Held()) {
        const int k = idx - FirstDrawn();
        mPlaceTimeReadOut(g->mCenterRect().left() + g->mIdx2X(k),
                          TimeText(mCQKLDataAry[static_cast<size_t>(idx)].mTime, mKLineType_));
    }
}

void TKLineGraphicsFrame::mHoverCandle(int w, QPoint pt) {
    // Only a candle under the pointer in the price window arms the hint; elsewhere the timer stops
    // and the hint closes. Each move refills the hint and restarts the timer, so it appears only
    // once the pointer rests.
    int idx = -1;
    if (w == 0 && Window(0)->mSelectedKLine(pt))
        Window(0)->mX2Idx(&idx, pt.x() - Window(0)->mCenterRect().left());
    if (idx < 0 || idx >= Held()) {
        TimerHint->stop();
        TMouseFloatFrm::mClose();
        return;
    }
    mSetInfoBar(mMouseAsInfo, mHintBar, idx);
    TMouseFloatFrm::mFill(QString::fromStdString(FCommodity->mstrName()), mMouseAsInfo.Lines());
    mHintAt = Window(0)->mapToGlobal(pt);
    TimerHint->start();
}

void TKLineGraphicsFrame::mDoubleClickIn(int w, QPoint pt) {
    if (!mWindowsMade || FCommodity == nullptr) return;
    TAnalysisGraphics* g = Window(w);
    int idx = 0;
    g->mX2Idx(&idx, pt.x() - g->mCenterRect().left());
    // The cursor moves first, so mShowHistory reads the clicked bar from miBarIndex.
    mShowCursorAt(idx - FirstDrawn());
    // On a daily candle of the price window: that day's minutes.
    if (w == 0 && g->mSelectedKLine(pt)) mShowHistory();
}

void TKLineGraphicsFrame::mShowHistory() {
    if (!CanShowHistroy() || !FShowHistoryEvent) return;
    // The held-bar index of the fixed cursor.
    const int bar = FirstDrawn() + miBarIndex;
    if (bar >= 0 && bar < Held()) FShowHistoryEvent(bar);
}

void TKLineGraphicsFrame::mOnRangeSelected(Qt::MouseButton /*button*/, QPoint begin, QPoint end) {
    if (FCommodity == nullptr) return;
    const int x0 = std::min(begin.x(), end.x()), x1 = std::max(begin.x(), end.x());
    // Bars under both ends, an end past the drawn bars counting as the last drawn bar.
    int b0 = 0, b1 = 0;
    Window(0)->mX2Idx(&b0, x0);
    Window(0)->mX2Idx(&b1, x1);
    // Converted to drawn indices, never below 0.
    mSelectBeginIndex = std::max(b0 - FirstDrawn(), 0);
    mSelectEndIndex = std::max(b1 - FirstDrawn(), 0);
    // A range of one bar or less clears the box and shows no menu.
    if (mSelectBeginIndex >= mSelectEndIndex) {
        Window(0)->mClearDashBlock();
        return;
    }
    // Keys go to the menu until it hides; its aboutToHide hands them back.
    if (FActiveKeyHook) FActiveKeyHook(false);
    const QPoint at = Window(0)->mapToGlobal(
        QPoint(Window(0)->mCenterRect().left() + x1, Window(0)->mCenterRect().top() + begin.y()));
    popRightDragMenu->popup(at);
}

// ---- Drawing ----

void TKLineGraphicsFrame::mOpenDrawTools() {
    mHideCursor();
    mTools->mOpenPalette(lblDraw->mapToGlobal(QPoint(0, lblDraw->height())));
}

void TKLineGraphicsFrame::mLeaveView() {
    mTools->mHidePalette();
    // Drawings are saved only once a load has been tried.
    if (mDrawings != nullptr && mDrawings->LoadTried()) (void)mDrawings->mSaveToFile();
    if (Window(0) != nullptr) Window(0)->mClearDashBlock();
}

// ---- Overlays ----

TCommodity* TKLineGraphicsFrame::mOverlyCommodity(int slot) const {
    // The index overlay slot is included in the range.
    if (slot < 0 || slot > kIndexOverlaySlot) return nullptr;
    return mOverlyCommodities[static_cast<size_t>(slot)];
}

std::span<const TKLineInfo> TKLineGraphicsFrame::mOverlyCQKLData(int slot) const {
    if (slot < 0 || slot > kIndexOverlaySlot) return {};
    return mOverlyCQKLDataAry[static_cast<size_t>(slot)];
}

void TKLineGraphicsFrame::mSetIndexOverlay(std::string_view fullCode) {
    TCommodity* idx = FFindCommodity ? FFindCommodity(std::string(fullCode)) : nullptr;
    auto& slot = mOverlyCommodities[kIndexOverlaySlot];
    // The same security does nothing; a lookup that finds none clears the slot.
    if (idx == slot) return;
    slot = idx;
    if (idx == nullptr) return;
    // The index is switched to this period. With no bars held it asks for as many as the shown
    // security holds, at least 1, and mbNeedRefreshOverly marks the wait.
    idx->mKLineType = mKLineType_;
    if (idx->mpKLineArys[mKLineType_].empty() && FAskKLine) {
        mbNeedRefreshOverly = true;
        TKLineAsk a;
        a.security = idx;
        a.period = mKLineType_;
        a.kind = krtOverly;
        a.bars = -std::max(Held(), 1);
        FAskKLine(a);
    } else {
        mCalcCQKLData();
    }
}

// ---- Chip distribution ----

const std::vector<TKLineInfo>* TKLineGraphicsFrame::mCMBars() const {
    // Null while no adjusted bars exist.
    return mCQKLDataAry.empty() ? nullptr : &mCQKLDataAry;
}

int TKLineGraphicsFrame::mCMMainHeight() const {
    return mWindowsMade ? Window(0)->mCenterRect().height() : 0;
}

std::optional<int> TKLineGraphicsFrame::mCMMainTopOnScreen() const {
    // No screen position while the price window is missing or not visible.
    if (!mWindowsMade || !Window(0)->isVisible()) return std::nullopt;
    return Window(0)->mapToGlobal(QPoint(0, Window(0)->mCenterRect().top())).y();
}

void TKLineGraphicsFrame::mCMPriceRange(double* myMin, double* myMax) const {
    *myMin = mWindowsMade ? Window(0)->MyMin() : 0;
    *myMax = mWindowsMade ? Window(0)->MyMax() : 0;
}

void TKLineGraphicsFrame::mChoosePeriod(int slot) {
    slot = SlotFor(FCommodity, slot);
    // Choosing the current period only marks its label again.
    if (slot == mKLineType_) {
        mMarkPeriodLabel();
        return;
    }
    // The drawing layer switches before the period; the change is then reported through
    // FChangeKLineTypeEvent, and no bars are rebuilt here.
    if (mLayer) mLayer->mResetDODoc(FCommodity ? FCommodity->mstrFullCode() : "", slot);
    mKLineType_ = static_cast<uint8_t>(slot);
    mMarkPeriodLabel();
    if (FChangeKLineTypeEvent) FChangeKLineTypeEvent(slot);
}

// ---- Indicators ----

void TKLineGraphicsFrame::mSetCommIndex(std::vector<TCommIndexEntry> entries) {
    mCommIndex = std::move(entries);
    mRefreshCustomIndex();
}

std::vector<std::string> TKLineGraphicsFrame::ShownIndicators() const {
    // Catalogue indicators in visible windows, price window first; the candles are left out.
    std::vector<std::string> out;
    if (!mWindowsMade) return out;
    for (int w = 0; w < 3; ++w) {
        if (Window(w)->isHidden()) continue;
        for (int slot = 0; slot < TAnalysisGraphics::kSlots; ++slot) {
            const TZtoIndDrawer* d = Window(w)->Drawer(slot);
            if (d != nullptr && d->mIndType() != ditKline) out.push_back(d->mstrIndName());
        }
    }
    return out;
}

void TKLineGraphicsFrame::mRefreshCustomIndex() {
    const std::vector<std::string> shown = ShownIndicators();
    mASBtnControl->mClear();
    // Button 0 always restores defaults; catalogue entries follow at 1, 2, ..., selected when
    // their name is shown.
    mASBtnControl->mAddButton(u"恢复默认"_s, std::string(), false, 0);
    int index = 1;
    for (const TCommIndexEntry& e : mCommIndex) {
        const bool selected = std::find(shown.begin(), shown.end(), e.name) != shown.end();
        mASBtnControl->mAddButton(QString::fromStdString(e.title), e.name, selected, index++);
    }
    mASBtnControl->mUpdateAllState();
    mRefreshIndMenuItem();
}

void TKLineGraphicsFrame::mOnButtonClick(int index) {
    if (index < 0 || index >= mASBtnControl->Count()) return;
    const TASButton* b = mASBtnControl->Button(index);
    // A selected button does nothing; button 0 restores the defaults.
    if (b->mbSelected) return;
    if (index == 0) {
        mRestoreDefaults();
        return;
    }
    mChooseIndicator(b->msName);
}

void TKLineGraphicsFrame::mDeselectWindow(int w) {
    // Unselects the buttons of every indicator in window w; called before that window's indicators
    // are replaced or hidden.
    for (int slot = 0; slot < TAnalysisGraphics::kSlots; ++slot) {
        if (const TZtoIndDrawer* d = Window(w)->Drawer(slot); d && d->mIndType() != ditKline)
            mASBtnControl->mSelectButton(d->mstrIndName(), false);
    }
}

void TKLineGraphicsFrame::mShowWindow(int w, bool show) {
    // Acts only on a change: isHidden() differing from show means the window is already as asked.
    if (Window(w)->isHidden() != show) return;
    if (!show) mDeselectWindow(w);
    Window(w)->setVisible(show);
    mLayoutWindows();
}

bool TKLineGraphicsFrame::mChooseIndicator(const std::string& name) {
    if (!mWindowsMade) return false;
    const PTIndicator rec = mEngine != nullptr ? mEngine->mGetPIndByName(name) : nullptr;
    if (rec == nullptr) {
        mShowHint(this, u"当前指标不存在"_s);
        return false;
    }
    const std::vector<std::string> shown = ShownIndicators();
    // An indicator already shown anywhere succeeds without change.
    if (std::find(shown.begin(), shown.end(), name) != shown.end()) return true;
    if (rec->mbMainAsis) {
        // The price window's indicators give way; the chosen one takes a free slot.
        TAnalysisGraphics* g = Window(0);
        // Slots from the top down to 1 are emptied and their buttons unselected; slot 0 is kept.
        for (int slot = TAnalysisGraphics::kSlots - 1; slot >= 1; --slot) {
            const TZtoIndDrawer* d = g->Drawer(slot);
            if (d == nullptr) continue;
            mASBtnControl->mSelectButton(d->mstrIndName(), false);
            g->mRmvInd(slot);
        }
        g->mAddIndInGph(ditComm, name);
        g->mRefresh(true);
    } else {
        // VOL goes to window 1 and every other assistant indicator to window 2, replacing what was
        // there; a hidden window is shown and the layout redone.
        const int w = name == "VOL" ? 1 : 2;
        TAnalysisGraphics* g = Window(w);
        mDeselectWindow(w);
        g->mChangeIndGph(ditComm, name);
        if (g->isHidden()) {
            g->show();
            mLayoutWindows();
        }
        g->mRefresh(true);
    }
    mASBtnControl->mSelectButton(name, true);
    mRefreshIndMenuItem();
    return true;
}

void TKLineGraphicsFrame::mRestoreDefaults() {
    if (!mWindowsMade) return;
    std::string text;
    // Shown names are joined: MA then VOL gives "MAVOL".
    for (const std::string& n : ShownIndicators()) text += n;
    const bool hasVol = FCommodity == nullptr || FCommodity->HasMarketVOL();
    const std::string wanted = hasVol ? "MAVOL" : "MA";
    // Exact comparison: "MA" and "VOL" alone, in that order, are the defaults.
    if (text == wanted) return;
    TAnalysisGraphics* g = Window(0);
    mDeselectWindow(0);
    g->mClearIndGph();
    g->mAddIndInGph(ditKline, "KLINE");
    g->mAddIndInGph(ditComm, "MA");
    // The volume window shows VOL when the security has market volume; otherwise it is hidden.
    if (hasVol) {
        mDeselectWindow(1);
        Window(1)->mChangeIndGph(ditComm, "VOL");
        Window(1)->show();
    } else {
        mDeselectWindow(1);
        Window(1)->hide();
    }
    mDeselectWindow(2);
    Window(2)->hide();
    mLayoutWindows();
    mRefreshAll(false);
    mRefreshCustomIndex();
    // After mRefreshCustomIndex, which makes every button anew.
    if (!hasVol) mASBtnControl->mDisVisibleButton("VOL");
}

void TKLineGraphicsFrame::mRefreshIndMenuItem() {
    // Names compare case-insensitively; main entries look in the price window, assistant entries
    // in windows 1 and 2, hidden windows skipped.
    const auto in = [this](int from, int to, const std::string& name) {
        for (int w = from; w <= to; ++w) {
            if (!mWindowsMade || Window(w)->isHidden()) continue;
            for (int slot = 0; slot < TAnalysisGraphics::kSlots; ++slot) {
                const TZtoIndDrawer* d = Window(w)->Drawer(slot);
                if (d != nullptr &&
                    QString::fromStdString(d->mstrIndName())
                            .compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                    return true;
            }
        }
        return false;
    };
    for (const auto& [a, name] : mMainIndActions) a->setChecked(in(0, 0, name));
    for (const auto& [a, name] : mAssIndActions) a->setChecked(in(1, 2, name));
}

void TKLineGraphicsFrame::mOnWindowClosed(int w) {
    mDeselectWindow(w);
    mRefreshIndMenuItem();
    mLayoutWindows();
}

// ---- Window heights ----

void TKLineGraphicsFrame::SetHeights(double f1, double f2) {
    // A fraction outside (0, 1) becomes 0.2.
    const auto ok = [](double f) { return f > 0 && f < 1 ? f : 0.2; };
    mHeights = {ok(f1), ok(f2)};
    mLayoutWindows();
}

void TKLineGraphicsFrame::mDragSplitter(int i, int y) {
    if (!mWindowsMade) return;
    QWidget* split = mASSplitter[static_cast<size_t>(i)];
    // Back to black after the white drag colour.
    split->setPalette(QPalette(Qt::black));
    const int H = pnlCenter->height();
    if (H <= 0) return;
    // Every window keeps a tenth of the centre.
    const int min = H * 10 / 100;
    const bool w1 = !Window(1)->isHidden(), w2 = !Window(2)->isHidden();
    int lo = 0, hi = H;
    // Splitter 0 stays between min and min above splitter 1 (or the bottom); splitter 1 between
    // min below window 1's top (or the top) and min above the bottom.
    if (i == 0) {
        lo = min;
        hi = (w2 ? mASSplitter[1]->y() : H) - min;
    } else {
        lo = (w1 ? Window(1)->y() : 0) + min;
        hi = H - min;
    }
    // When the limits cross, y sits at lo.
    y = std::clamp(y, lo, std::max(lo, hi));
    if (i == 0) {
        const int bottom = w2 ? mASSplitter[1]->y() : H;
        // Window 1 fills the gap down to the next splitter. Example: H 600, y 300, splitter 1 at
        // 450: (450 - 300 - kSplitter) / 600.
        mHeights[0] = static_cast<double>(bottom - (y + kSplitter)) / H;
    } else {
        // The neighbours are window 1 above and window 2 below.
        mHeights[1] = static_cast<double>(H - (y + kSplitter)) / H;
        // Window 1 keeps its top and ends at the splitter.
        if (w1) mHeights[0] = static_cast<double>(y - Window(1)->y()) / H;
    }
    mLayoutWindows();
    // The new fractions are reported through FHeightsChanged.
    if (FHeightsChanged) FHeightsChanged(mHeights[0], mHeights[1]);
}

// ---- Overlays ----

int TKLineGraphicsFrame::OverlayCount() const {
    int n = 0;
    for (int s = 0; s < kOverlaySlots; ++s)
        n += mOverlyCommodities[static_cast<size_t>(s)] != nullptr;
    return n;
}

int TKLineGraphicsFrame::mAddOverlay(TCommodity* c) {
    if (c == nullptr || !mWindowsMade) return -1;
    int slot = -1;
    // A security already overlaid reuses its slot; otherwise the first empty slot is taken.
    for (int s = 0; s < kOverlaySlots; ++s) {
        TCommodity* held = mOverlyCommodities[static_cast<size_t>(s)];
        if (held == c) {
            slot = s;
            break;
        }
        if (held == nullptr && slot < 0) slot = s;
    }
    if (slot < 0) {
        mShowMessage(this, u"目前已有三个商品叠加，请删除一个后再叠加！"_s, u"指数叠加"_s);
        return -1;
    }
    mOverlyCommodities[static_cast<size_t>(slot)] = c;
    Window(0)->mAddOverlyKLine(slot);
    mbOverlying = true;
    mbNeedRefreshOverly = true;
    // Overlays switch the price window to the percent scale, where securities of different price
    // levels share one axis.
    SetCoordProperty(cordPercent);
    mCalcCQKLData();
    if (FAddOverlyCommodityEvent) FAddOverlyCommodityEvent(slot);
    return slot;
}

void TKLineGraphicsFrame::mRestoreOverlay(int slot, TCommodity* c) {
    if (slot < 0 || slot >= kOverlaySlots || c == nullptr || !mWindowsMade) return;
    // Puts a saved overlay back without rebuilding bars or asking for any.
    mOverlyCommodities[static_cast<size_t>(slot)] = c;
    Window(0)->mAddOverlyKLine(slot);
    mbOverlying = true;
}

void TKLineGraphicsFrame::mDelOverlays() {
    if (!mWindowsMade) return;
    mbOverlying = false;
    mbNeedRefreshOverly = false;
    for (int s = 0; s < kOverlaySlots; ++s) {
        mOverlyCommodities[static_cast<size_t>(s)] = nullptr;
        mOverlyCQKLDataAry[static_cast<size_t>(s)].clear();
    }
    Window(0)->mDelAllOverlyKLine();
    Window(0)->mRefresh(true);
}

void TKLineGraphicsFrame::SetOverlayPicker(std::function<TCommodity*()> picker) {
    FPickOverlay = std::move(picker);
    // The overlay label and menu entries show only with a picker; the top bar is laid out again so
    // the label takes or gives up its place.
    const bool on = static_cast<bool>(FPickOverlay);
    lblOverlap->setVisible(on);
    mActOverlay->setVisible(on);
    mActDelOverlay->setVisible(on);
    resizeEvent(nullptr);
}

void TKLineGraphicsFrame::mOverlyExecute() {
    if (!FPickOverlay || !mWindowsMade) return;
    // Refuses at kOverlaySlots overlays before asking the picker; a picker returning null adds
    // nothing.
    if (OverlayCount() >= kOverlaySlots) {
        mShowMessage(this, u"目前已有三个商品叠加，请删除一个后再叠加！"_s, u"指数叠加"_s);
        return;
    }
    if (TCommodity* c = FPickOverlay()) (void)mAddOverlay(c);
}
