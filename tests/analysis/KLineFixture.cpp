/*
 * Builds the market and charts the K-line tests draw. DailyBars lays out synthetic weekday bars.
 * TKLineMarket creates and owns securities that share one exchange record. TFakeASOwner holds the
 * frame state the windows read. TKLineChart wires three analysis windows and a time axis to that
 * owner over the shipped engine. Show runs Rebuild, then Fit, then hands the commodity to the
 * windows and refreshes; Fit sizes the view from the bars Rebuild made.
 */
#include "KLineFixture.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "analysis/PriceAdjust.h"
#include "core/NetTypes.h"

namespace {

// The trading day after `d`, weekends skipped.
TDateTime NextDay(TDateTime d) {
    // The loop always advances at least one day, then keeps going while DayOfWeek is 1 or 7.
    do {
        d += 1;
    } while (DayOfWeek(d) == 1 || DayOfWeek(d) == 7);
    return d;
}

// Trading day n from 2024-05-06 (a Monday).
TDateTime Day(int n) {
    TDateTime d = EncodeDate(2024, 5, 6);
    // For n of zero or less the loop does not run and the start date itself is returned.
    for (; n > 0; --n) d = NextDay(d);
    return d;
}

}  // namespace

std::vector<TKLineInfo> DailyBars(const std::vector<float>& closes, int64_t volume, int from) {
    std::vector<TKLineInfo> bars(closes.size());
    // The first bar opens at its own close. Empty `closes` give an empty vector.
    float prev = closes.empty() ? 0 : closes[0];
    TDateTime day = Day(from);
    for (size_t i = 0; i < closes.size(); ++i) {
        TKLineInfo& b = bars[i];
        if (i > 0) day = NextDay(day);
        b.mTime = day;
        b.msOpen = prev;
        b.msClose = closes[i];
        // With prev 10.0 and close 10.2: open 10.0, high 10.3, low 9.9, avg 10.1.
        b.msHigh = std::max(b.msOpen, b.msClose) + 0.1f;
        b.msLow = std::min(b.msOpen, b.msClose) - 0.1f;
        b.msAvg = (b.msOpen + b.msClose) / 2;
        // The volume grows per bar: i=0 adds 0, i=1 adds 7919, and i=7 adds 55433 % 50000 = 5433.
        // The amount is volume times avg, truncated to an integer.
        b.mi64Volume = volume + static_cast<int64_t>((i * 7919) % 50000);
        b.mi64Amount = static_cast<int64_t>(static_cast<double>(b.mi64Volume) * b.msAvg);
        prev = closes[i];
    }
    return bars;
}

void TFakeASOwner::Rebuild(const TCommodity& c) {
    // Without exchange info the trade date passed is 0.
    const uint32_t tradeDate = c.mExcInfo != nullptr ? c.mExcInfo->mcDate : 0;
    // Writes the adjusted bars for `kType` in mode `cq` into `bars`. It reads the period's bars,
    // the day bars and the power events, and passes whether `c` is not an index.
    CalcCQKLData(cq, kType, c.mpKLineArys[kType], c.mpKLineArys[kKLineDay], c.mpCommPower.mpPower,
                 tradeDate, c.meCommType() != ctINDEX, &bars);
}

void TFakeASOwner::Fit(TCommodity& c, int width, int visible) {
    const auto w = static_cast<float>(width);
    const int held = static_cast<int>(bars.size());
    // The viewport is reset first, so the else branch works from the default bar body and gap.
    vp = TASViewport{};
    int fit = 0;
    if (visible > 0) {
        // As zooming to a range of `visible` bars does.
        const float step = std::trunc(w * 100 / static_cast<float>(visible)) / 100;
        vp.msBarStart = (w - static_cast<float>(visible) * step) / 2;
        vp.msBarSpace = step / 3 * 2;
        vp.msBarOffset = step - vp.msBarSpace;
        fit = visible;
    } else {
        const float body = vp.msBarSpace, gap = vp.msBarOffset;
        // `fit` is the truncated (w - body) / (body + gap). The start then centres a run of `fit`
        // bodies with fit - 1 gaps between them.
        fit = static_cast<int>((w - body) / (body + gap));
        vp.msBarStart = (w - (body + gap) * static_cast<float>(fit - 1) - body) / 2;
    }
    // The drawn count is capped by the bars held, and the first drawn index makes the newest bar
    // the last one drawn. With 120 held: a fit of 200 draws 120 from index 0, and a fit of 50
    // draws from index 70.
    vp.miCouldDrawedBars = std::min(fit, held);
    c.KLineDrawedIndex[kType] = held - vp.miCouldDrawedBars;
}

TKLineMarket::TKLineMarket() {
    sh.mwPrefix = kPrefixSH;
    sh.mwMarketAttr = 0x3;
    TTradeTime tt;
    tt.mpFrag = {{930, 1130}, {1300, 1500}};
    sh.mpTradeTime.push_back(tt);
    sh.mcDate = 20241231;
}

TCommodity* TKLineMarket::With(const char* code, const char* name, std::vector<TKLineInfo> bars,
                               int prec, TCommodityType type) {
    auto c = std::make_unique<TCommodity>();
    c->mExcInfo = &sh;
    // The commodity keeps pointers into `sh` and its first trade-time entry. The market must
    // outlive its commodities, and mpTradeTime must not grow after commodities are made.
    c->mTradeTime = &sh.mpTradeTime[0];
    c->SetmwExcPre(sh.mwPrefix);
    c->SetmstrCode(code);
    c->SetmstrName(name);
    c->SetmeCommType(type);
    c->SetmbyPrec(static_cast<uint8_t>(prec));
    c->SetmwVolUnit(100);
    if (!bars.empty()) {
        // The last close is set to the last bar's open, which DailyBars makes the previous bar's
        // close.
        c->SetmsLastClose(bars.back().msOpen);
        c->SetmsNew(bars.back().msClose);
    }
    c->mSetKLineAry(kKLineDay, std::move(bars));
    // The market owns every commodity. Each call makes a new one, even for a repeated code.
    owned.push_back(std::move(c));
    return owned.back().get();
}

TCommodity* TKLineMarket::Stock() {
    std::vector<float> closes(kBars);
    for (int i = 0; i < kBars; ++i)
        closes[static_cast<size_t>(i)] =
            10.0f + 0.8f * std::sin(static_cast<float>(i) / 8.0f) + 0.004f * static_cast<float>(i);
    std::vector<TKLineInfo> bars = DailyBars(closes);
    // `set` overwrites only open, close, high and low. Time, avg, volume and amount stay as
    // DailyBars made them.
    auto set = [&bars](int i, float open, float close, float high, float low) {
        TKLineInfo& b = bars[static_cast<size_t>(i)];
        b.msOpen = open, b.msClose = close, b.msHigh = high, b.msLow = low;
    };
    set(kRisingBar, 10.20f, 10.80f, 10.90f, 10.10f);
    set(kRisingBar + 1, 10.80f, 10.82f, 10.95f, 10.70f);
    set(kRisingBar + 2, 10.82f, 10.80f, 10.90f, 10.75f);
    set(kFallingBar, 10.80f, 10.10f, 10.85f, 10.00f);
    set(kFallingBar + 1, 10.10f, 10.30f, 10.40f, 10.05f);
    // The doji opens and closes at the previous close. The loop after it re-chains every later
    // open to the preceding close and rebuilds the 0.1 margins.
    const float prev = bars[kDojiBar - 1].msClose;
    set(kDojiBar, prev, prev, prev + 0.2f, prev - 0.2f);
    for (int i = kDojiBar + 1; i < kBars; ++i) {
        TKLineInfo& b = bars[static_cast<size_t>(i)];
        b.msOpen = bars[static_cast<size_t>(i - 1)].msClose;
        b.msHigh = std::max(b.msOpen, b.msClose) + 0.1f;
        b.msLow = std::min(b.msOpen, b.msClose) - 0.1f;
    }
    // Read before `bars` is moved into With.
    const TDateTime eventDay = bars[kEventBar].mTime;
    TCommodity* c = With("600000", "浦发银行", std::move(bars));
    TPower e;
    e.mDate = eventDay;
    // The event is stored on the commodity's power list, where Rebuild's adjustment reads it.
    e.msGive = 0.3f;
    e.msProfit = 0.2f;
    c->mpCommPower.mpPower.push_back(e);
    return c;
}

TCommodity* TKLineMarket::Fund(bool flat) {
    std::vector<float> closes(80);
    for (size_t i = 0; i < closes.size(); ++i)
        closes[i] = flat ? 1.0f : 1.0f + 0.004f * std::sin(static_cast<float>(i) / 5.0f);
    std::vector<TKLineInfo> bars = DailyBars(closes, 5000000);
    for (TKLineInfo& b : bars) {
        // Fund prices move in thousandths.
        b.msHigh = std::max(b.msOpen, b.msClose) + (flat ? 0 : 0.001f);
        b.msLow = std::min(b.msOpen, b.msClose) - (flat ? 0 : 0.001f);
    }
    return With("510050", "上证50ETF", std::move(bars), 3, ctETF);
}

TCommodity* TKLineMarket::OneBar() {
    std::vector<TKLineInfo> bars = DailyBars({8.50f});
    // The open is lowered from 8.50, so With sets the last close to 8.20 and the new price to
    // 8.50.
    bars[0].msOpen = 8.20f;
    bars[0].msHigh = 8.60f;
    bars[0].msLow = 8.10f;
    return With("603999", "新股上市", std::move(bars));
}

TCommodity* TKLineMarket::Index() {
    std::vector<float> closes(kBars);
    for (int i = 0; i < kBars; ++i)
        closes[static_cast<size_t>(i)] = 3000.0f + 60.0f * std::sin(static_cast<float>(i) / 11.0f);
    // Same bar count from day 0 as Stock, so the dates line up.
    return With("000001", "上证指数", DailyBars(closes, 300000000), 2, ctINDEX);
}

TZBInterface& ShippedEngine() {
    // Function-local statics: one engine per process, built and initialised on the first call. The
    // result of mInitial is not checked here.
    static TZBInterface engine(ZT_INSTALL_DIR);
    static const bool loaded = engine.mInitial().ok();
    (void)loaded;
    return engine;
}

TKLineChart::TKLineChart(TZBInterface& engine, int width, int mainHeight, int assHeight) {
    // Only the price window is built with `true`.
    main = std::make_unique<TAnalysisGraphics>(nullptr, &engine, &owner, true);
    vol = std::make_unique<TAnalysisGraphics>(nullptr, &engine, &owner, false);
    macd = std::make_unique<TAnalysisGraphics>(nullptr, &engine, &owner, false);
    time = std::make_unique<TASTimeGraphics>(nullptr, &owner);
    main->resize(width, mainHeight);
    vol->resize(width, assHeight);
    macd->resize(width, assHeight);
    time->resize(width, TASTimeGraphics::kHeight);
    // The price window shows candles plus MA; each other window shows one common indicator.
    main->mAddIndInGph(ditKline, "KLINE");
    main->mAddIndInGph(ditComm, "MA");
    vol->mAddIndInGph(ditComm, "VOL");
    macd->mAddIndInGph(ditComm, "MACD");
    // Rects are computed after the resizes, since Fit reads the centre width.
    for (TAnalysisGraphics* w : Windows()) w->mCalcAllRects();
}

TKLineChart::~TKLineChart() = default;

void TKLineChart::Show(TCommodity* c, int visible) {
    owner.Rebuild(*c);
    owner.Fit(*c, main->mCenterRect().width(), visible);
    for (TAnalysisGraphics* w : Windows()) w->SetCommodity(c);
    time->SetCommodity(c);
    Refresh(true);
}

void TKLineChart::Refresh(bool recalc) {
    for (TAnalysisGraphics* w : Windows()) w->mRefresh(recalc);
    time->mRefresh();
}

QImage TKLineChart::Picture() const {
    // The total is each window plus a 3-pixel splitter, plus the axis, less the trailing 3. With
    // defaults: 420 + 150 + 150 + 9 + axis - 3.
    int h = time->height();
    for (const TAnalysisGraphics* w : Windows()) h += w->height() + 3;
    QImage img(main->width(), h - 3, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    int y = 0;
    for (const TAnalysisGraphics* w : Windows()) {
        p.drawImage(0, y, w->Image());
        y += w->height() + 3;
    }
    // The axis goes directly under the last window, with no splitter.
    p.drawImage(0, y - 3, time->Image());
    return img;
}
