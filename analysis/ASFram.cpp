#include "ASFram.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QVBoxLayout>

#include "ASEngine.h"
#include "DrawingDoc.h"
#include "charts/CommSelFrm.h"
#include "charts/HistoryZSFrm.h"
#include "charts/InterStatisticsFrm.h"
#include "core/Commodity.h"
#include "core/ConfigStore.h"
#include "core/DataService.h"
#include "core/ProtoSeries.h"
#include "core/SeriesStore.h"
#include "lists/StockInfoFram.h"
#include "shell/ProgramFolder.h"
#include "shell/ZtoHintDialogFrm.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int32_t kSinceLast = 65535;  // the bars since the last one held

}  // namespace

TASFrame::TASFrame(QWidget* parent, TViewHost& host) : TCommFrame(parent, ctKLine, host) {
    SetmstrName(u"GlobalASFrame"_s);
    mDrawings = std::make_unique<TDODoc>(TProgramFolder::File(u"CFG/ztocfg.dat"_s).toStdString());
    // The drawings are read once, after start-up (the page is made then); a damaged file
    // keeps what was read and is set aside before the next save.
    (void)mDrawings->mLoadFromFile();

    mKLineFrame = new TKLineGraphicsFrame(ContentArea(), &ProgramEngine(), mDrawings.get(),
                                          &DS().Listeners());
    auto* layout = new QVBoxLayout(ContentArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mKLineFrame);

    TASSettings s;
    if (!ReadASSettings(DS().Config().CustomXML(), &s)) {
        ::mShowHint(this, u"配置文件损坏！"_s);
    } else {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int screenW = screen != nullptr ? screen->geometry().width() : 1600;
        (void)mKLineFrame->mApplySettings(s, static_cast<float>(screenW - s.pkWidth - 99));
    }

    TKLineGraphicsFrame& f = *mKLineFrame;
    {
        // The assistant windows' heights, fractions of the chart's height.
        QSettings ini(TProgramFolder::File(u"Config.Ini"_s), QSettings::IniFormat);
        ini.beginGroup(u"K线图Height"_s);
        f.SetHeights(ini.value(u"1"_s, 0.2).toDouble(), ini.value(u"2"_s, 0.2).toDouble());
    }
    f.FHeightsChanged = [](double f1, double f2) {
        QSettings ini(TProgramFolder::File(u"Config.Ini"_s), QSettings::IniFormat);
        ini.beginGroup(u"K线图Height"_s);
        ini.setValue(u"1"_s, f1);
        ini.setValue(u"2"_s, f2);
    };
    f.mSetCommIndex(ReadCommIndex(DS().Config().ConfigXML()));
    // "加入自选", "删除自选" and "股票标记" are the information panel's buttons.
    f.FDoQuickMenuEvent = [this](int what) {
        if (StockInfoFrame() != nullptr) StockInfoFrame()->mDoQuickMenu(what);
    };
    f.FFindCommodity = [this](const std::string& code) { return DS().mGetCommByCode(code); };
    f.FAskKLine = [this](const TKLineAsk& a) { mSendAsk(a); };
    f.FActiveKeyHook = [this](bool on) { ActiveKeyHook(on); };
    f.FChangeKLineTypeEvent = [this](int slot) { mOnPeriodChanged(slot); };
    f.FChangeTrendDaysEvent = [this](int days) {
        if (Commodity() == nullptr) return;
        TGoToArgs a = mSecurityArgs(ctTrend, *Commodity());
        a.total = mwTotal;
        a.position = mwPos;
        a.period = days;
        Host().mGoTo(a);
    };
    f.FAddOverlyCommodityEvent = [this](int slot) { mOnOverlayAdded(slot); };
    f.FShowHistoryEvent = [this](int bar) { mShowHistory(bar); };
    f.FInterStatEvent = [this](int begin, int end) { mInterStat(begin, end); };
    if (f.HasWindows() && s.isOverly) {
        // The overlays of the last run, as far as this market still has them.
        for (int slot = 0; slot < kOverlaySlots; ++slot) {
            const TASOverlySlot& o = s.overly[static_cast<size_t>(slot)];
            if (!o.active || o.id < 0 || o.id > 0xFFFF) continue;
            f.mRestoreOverlay(slot,
                              DS().mGetCommByExcAndID(o.exchange, static_cast<uint16_t>(o.id)));
        }
    }
    // The chip tab of the information panel follows the cursor bar.
    FCMAnalysisHook = [this](TCMSource* source, int bars, float price) {
        if (TStockInfoFrame* panel = StockInfoFrame()) panel->mSetLinkFrame(source, bars, price);
    };
    f.FCallCalcCMAnalysisEvent = [this](int bars, float price) {
        if (FCMAnalysisHook) FCMAnalysisHook(mKLineFrame, bars, price);
    };
    f.SetOverlayPicker([this]() -> TCommodity* {
        TCommSelForm picker(this, DS(), DS().Commands(), false, u"指数叠加"_s);
        if (picker.exec() != QDialog::Accepted) return nullptr;
        return picker.mCommodity;
    });
}

THistoryZSForm* TASFrame::mHistoryDialog(int bar) {
    TCommodity* c = Commodity();
    const std::span<const TKLineInfo> bars = mKLineFrame->Bars();
    if (c == nullptr || bar < 0 || bar >= static_cast<int>(bars.size())) return nullptr;
    if (mHistoryZSForm == nullptr) mHistoryZSForm = new THistoryZSForm(this, Host());
    // Days back from the latest trading day: the bars after it, one more when the last bar
    // is not of the quote's day. The day before's close from the bars as traded (the first
    // bar uses its own open).
    const auto& raw = c->mpKLineArys[7];
    const size_t i = static_cast<size_t>(bar);
    const bool lastIsToday =
        c->mTime() > 0 && std::floor(bars.back().mTime) == std::floor(c->mTime());
    const int day = static_cast<int>(bars.size()) - 1 - bar + (lastIsToday ? 0 : 1);
    const std::span<const TKLineInfo> traded =
        raw.size() == bars.size() ? std::span<const TKLineInfo>(raw) : bars;
    const TKLineInfo& shown = traded[i];
    const float lastClose = i == 0 ? shown.msOpen : traded[i - 1].msClose;
    mHistoryZSForm->SetDay(c, day, shown, lastClose, true);
    return mHistoryZSForm;
}

void TASFrame::mShowHistory(int bar) {
    THistoryZSForm* form = mHistoryDialog(bar);
    if (form == nullptr) return;
    form->mDoAskHistory();
    form->exec();
}

void TASFrame::mInterStat(int begin, int end) {
    TCommodity* c = Commodity();
    if (c == nullptr || begin < 0 || begin >= end) return;
    if (mInterStatForm == nullptr) mInterStatForm = new TInterStatisticsForm(this, DS());
    mInterStatForm->SetSource(mKLineFrame, c);
    mInterStatForm->SetRange(begin, end);
    mbInterStatPending = true;
    miBlockAskCount = 0;
    mTryInterStat(true);
}

void TASFrame::mTryInterStat(bool ask) {
    TCommodity* dp = nullptr;
    TCommodity* hy = nullptr;
    if (mInterStatForm->mPrePareData(&dp, &hy)) {
        mbInterStatPending = false;
        mInterStatForm->mDraw();
        if (FRunInterStat) {
            FRunInterStat(*mInterStatForm);
        } else {
            mInterStatForm->exec();
        }
        return;
    }
    if (!ask) {
        // Answered but still short of bars: nothing to compare with.
        mbInterStatPending = false;
        return;
    }
    // As many bars as the shown security holds, the newest first; the answers merge by time.
    const int bars = static_cast<int>(mKLineFrame->Bars().size());
    for (TCommodity* other : {dp, hy}) {
        if (other == nullptr) continue;
        DS().Series().mAskKLineInfo(other->mstrFullCode(), mKLineFrame->mKLineType(), 0, krtBlock,
                                    -bars, kNoStart);
        ++miBlockAskCount;
    }
    if (miBlockAskCount == 0) mbInterStatPending = false;
}

TASFrame::~TASFrame() {
    mWriteSettings();
    (void)DS().Config().mSaveCustomXML();
    if (mDrawings->LoadTried()) (void)mDrawings->mSaveToFile();
}

void TASFrame::mWriteSettings() {
    if (!mKLineFrame->HasWindows()) return;
    WriteASSettings(DS().Config().CustomXML(), mKLineFrame->mSettings());
}

int TASFrame::SlotOfNavPeriod(int period) {
    if (period >= 0 && period < 6) return period;
    if (period >= 6 && period <= 8) return period + 1;
    return 0;
}

int32_t TASFrame::mPeriod() const {
    return NavPeriodOfSlot(mKLineFrame->mKLineType());
}

void TASFrame::mSetComm(TCommodity* security, int32_t setIndex, int32_t period, TSortType sortType,
                        TFieldID sortField, uint16_t total, uint16_t position) {
    TCommFrame::mSetComm(security, setIndex, period, sortType, sortField, total, position);
    if (security == nullptr) return;
    const int slot = TKLineGraphicsFrame::SlotFor(
        security, period == -1 ? mKLineFrame->mKLineType() : SlotOfNavPeriod(period));
    mKLineFrame->SetKLineType(slot);
    miPeriod = NavPeriodOfSlot(slot);
    security->mKLineType = static_cast<uint8_t>(slot);
    mKLineFrame->SetCommodity(security);
    const std::string code = security->mstrFullCode();
    mAskQuotes();
    if (security->meCommType() == ctSTOCK) {
        DS().Series().mAskCurMine(code);
        DS().Series().mAskHistoryMine(code);
    }
    mAskOverlays();
    mAskBars(security, krtCmdtChange);
}

void TASFrame::mAskQuotes() {
    // The page's quotes, pushed: the last bars follow them.
    std::vector<std::string> codes;
    if (Commodity() != nullptr) codes.push_back(Commodity()->mstrFullCode());
    for (int slot = 0; slot < kOverlaySlots; ++slot) {
        if (const TCommodity* o = mKLineFrame->mOverlyCommodity(slot))
            codes.push_back(o->mstrFullCode());
    }
    if (!codes.empty()) DS().mAskDynaInfo(utKLine, codes, true);
}

void TASFrame::mAskOverlays() {
    const int slot = mKLineFrame->mKLineType();
    for (int s = 0; s < kOverlaySlots; ++s) {
        TCommodity* o = mKLineFrame->mOverlyCommodity(s);
        if (o == nullptr || o == Commodity()) continue;
        o->mKLineType = static_cast<uint8_t>(slot);
        const auto& bars = o->mpKLineArys[static_cast<size_t>(slot)];
        if (bars.empty()) {
            o->KLineDrawedIndex[static_cast<size_t>(slot)] = 0;
            DS().Series().mAskKLineInfo(o->mstrFullCode(), slot, 0, krtOverly,
                                        -mKLineFrame->Viewport().VisibleBars(), kNoStart);
        } else if (slot < 6) {
            DS().Series().mAskKLineInfo(o->mstrFullCode(), slot, 0, krtOverly, kSinceLast,
                                        DateTimeToWireTime(bars.back().mTime));
        }
    }
}

void TASFrame::mOnOverlayAdded(int added) {
    // The quote subscription now names every overlay. Bar answers carry the subscription's
    // tag, so those of overlays asked under the one it replaced are dropped: every overlay
    // still short of bars is asked again, not only the new one.
    mAskQuotes();
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    const int slot = mKLineFrame->mKLineType();
    const auto shown = static_cast<int32_t>(c->mpKLineArys[static_cast<size_t>(slot)].size());
    for (int s = 0; s < kOverlaySlots; ++s) {
        TCommodity* o = mKLineFrame->mOverlyCommodity(s);
        if (o == nullptr) continue;
        if (o == c) {
            mKLineFrame->mDispKLineInfo(c, krtOverly);
            continue;
        }
        o->mKLineType = static_cast<uint8_t>(slot);
        const auto& bars = o->mpKLineArys[static_cast<size_t>(slot)];
        const std::string code = o->mstrFullCode();
        if (bars.empty()) {
            DS().Series().mAskKLineInfo(code, slot, 0, krtOverly, -std::max(shown, 1), kNoStart);
            continue;
        }
        const auto held = static_cast<int32_t>(bars.size());
        if (o->KLineReqFinished[static_cast<size_t>(slot)] || held >= shown) {
            if (s == added) mKLineFrame->mDispKLineInfo(o, krtOverly);
        } else {
            // As far back as the shown security's bars.
            DS().Series().mAskKLineInfo(code, slot, 0, krtOverly, held - shown,
                                        DateTimeToWireTime(bars.front().mTime));
        }
        if (slot < 6 && s == added)
            DS().Series().mAskKLineInfo(code, slot, 0, krtOverly, kSinceLast,
                                        DateTimeToWireTime(bars.back().mTime));
    }
}

void TASFrame::mAskBars(TCommodity* c, TKLineReqTpye kind) {
    const int slot = mKLineFrame->mKLineType();
    const auto& bars = c->mpKLineArys[static_cast<size_t>(slot)];
    const std::string code = c->mstrFullCode();
    if (bars.empty()) {
        c->KLineDrawedIndex[static_cast<size_t>(slot)] = 0;
        mKLineFrame->mRefreshAll(true);
        DS().Series().mAskKLineInfo(code, slot, 0, kind, -mKLineFrame->Viewport().VisibleBars(),
                                    kNoStart);
        return;
    }
    mKLineFrame->mDispKLineInfo(c, kind);
    if (slot < 6) {
        // Minute bars: the bars since the last one held.
        DS().Series().mAskKLineInfo(code, slot, 0, krtCmdtChange, kSinceLast,
                                    DateTimeToWireTime(bars.back().mTime));
    }
}

void TASFrame::mOnPeriodChanged(int slot) {
    TCommodity* c = Commodity();
    if (c == nullptr) return;
    c->mKLineType = static_cast<uint8_t>(slot);
    miPeriod = NavPeriodOfSlot(slot);
    mKLineFrame->SetCommodity(c);
    mAskOverlays();
    mAskBars(c, krtTypeChange);
    mWriteSettings();
}

void TASFrame::mSendAsk(const TKLineAsk& a) {
    if (a.security == nullptr) return;
    DS().Series().mAskKLineInfo(a.security->mstrFullCode(), a.period, 0, a.kind, a.bars, a.start);
}

void TASFrame::mFormKeyDown(int& key, Qt::KeyboardModifiers shift) {
    TCommFrame::mFormKeyDown(key, shift);
    if (key == 0) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // Enter opens the day's minutes of the daily bar under the cursor, else the intraday
        // view of the security.
        if (mKLineFrame->CanShowHistroy()) {
            mKLineFrame->mShowHistory();
        } else if (Commodity() != nullptr && mKLineFrame->FChangeTrendDaysEvent) {
            mKLineFrame->FChangeTrendDaysEvent(1);
        }
        key = 0;
        return;
    }
    mKLineFrame->mFormKeyDown(key, shift);
}

bool TASFrame::mClaimsKey(int key, Qt::KeyboardModifiers /*shift*/) const {
    // Escape hides the cursor first; Home goes to the first drawn bar.
    if (key == Qt::Key_Escape) return mKLineFrame->mShowLines();
    return false;
}

void TASFrame::mShowIndicator(const QString& name) {
    mKLineFrame->mChooseIndicator(name.toStdString());
}

void TASFrame::mSelect() {
    if (Commodity() == nullptr) return;
    // A market loaded anew while the page was off screen freed the securities it held: show
    // the security again by its code.
    TCommodity* live = mLiveCommodity();
    if (live == nullptr) {
        mKLineFrame->SetCommodity(nullptr);
        SetCommodity(nullptr);
        return;
    }
    if (live != Commodity()) {
        mSetComm(live, SetIndex(), -1, SortType(), SortField(), mwTotal, mwPos);
        return;
    }
    // The bars may have changed while the view was off screen.
    mKLineFrame->mRefreshAll(true);
}

void TASFrame::mUnSelect() {
    mKLineFrame->mLeaveView();
    mWriteSettings();
}

void TASFrame::mStopData() {
    TCommFrame::mStopData();
}

void TASFrame::mDispKLineInfo(TCommodity* security, TKLineReqTpye kind) {
    mKLineFrame->mDispKLineInfo(security, kind);
    // The comparison bars of the interval statistics: the dialog shows after the last one.
    if (kind == krtBlock && security != Commodity() && miBlockAskCount > 0 &&
        --miBlockAskCount == 0 && mbInterStatPending) {
        mTryInterStat(false);
    }
}

void TASFrame::mDispDynaInfo(TCommodity* security, const TSavedCmdtRecord& /*before*/) {
    mDispDynaInfo(security);
}

void TASFrame::mDispDynaInfo(TCommodity* security) {
    if (security == nullptr) return;
    if (security != Commodity()) {
        // An overlay's last bar follows its quote too.
        for (int s = 0; s < kOverlaySlots; ++s) {
            if (mKLineFrame->mOverlyCommodity(s) != security) continue;
            const int r = DS().Series().mKLineFollowQuote(security, mKLineFrame->mKLineType());
            if (r == 3 || r == 4)
                mKLineFrame->mDispKLineInfo(security, r == 3 ? krtDynaAdd : krtDynaOver);
            break;
        }
        return;
    }
    const int slot = mKLineFrame->mKLineType();
    // Adjusted weekly and monthly bars are built from the adjusted daily bars, so the daily
    // bar follows the quote too.
    if ((slot == kKLineWeek || slot == kKLineMonth) && !security->mpKLineArys[kKLineDay].empty())
        (void)DS().Series().mKLineFollowQuote(security, kKLineDay);
    const int r = DS().Series().mKLineFollowQuote(security, slot);
    if (r == 3) {
        mKLineFrame->mDispKLineInfo(security, krtDynaAdd);
    } else if (r == 4) {
        mKLineFrame->mDispKLineInfo(security, krtDynaOver);
    }
}
