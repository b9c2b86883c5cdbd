// Securities with daily bars laid out as the series code fills them, a K-line frame as
// plain fields, and the three windows and time axis the frame stacks, for the K-line chart's
// tests and benchmarks: a stock with a rising and a falling day and an ex-rights date, a
// fund near 1.00, a security with one bar, the Shanghai composite.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "analysis/ASOwner.h"
#include "analysis/ASTimeGraphics.h"
#include "analysis/AnalysisGraphics.h"
#include "analysis/ZBInterface.h"
#include "core/BaseTypes.h"
#include "core/Commodity.h"

// The frame's state, as plain fields; Rebuild makes the adjusted copy as the frame does.
struct TFakeASOwner : TASOwner {
    uint8_t kType = kKLineDay;
    TCQType cq = TCQType::ctNone;
    TASViewport vp;
    std::vector<TKLineInfo> bars;
    bool overlying = false;
    std::array<TCommodity*, 4> overlays{};
    std::array<std::vector<TKLineInfo>, 4> overlayBars;
    bool hideInd = false;
    bool showLines = false;
    int32_t barIndex = -1;
    std::string indexAsked;

    uint8_t mKLineType() const override { return kType; }
    TCQType mCQTag() const override { return cq; }
    const TASViewport& mViewport() const override { return vp; }
    std::span<const TKLineInfo> mCQKLData() const override { return bars; }
    bool mOverlying() const override { return overlying; }
    TCommodity* mOverlyCommodity(int slot) const override {
        return overlays[static_cast<size_t>(slot)];
    }
    std::span<const TKLineInfo> mOverlyCQKLData(int slot) const override {
        return overlayBars[static_cast<size_t>(slot)];
    }
    bool mIsHideInd() const override { return hideInd; }
    bool mShowLines() const override { return showLines; }
    int32_t mBarIndex() const override { return barIndex; }
    void mSetIndexOverlay(std::string_view code) override { indexAsked = std::string(code); }

    // The shown period's bars of `c`, adjusted for the mode.
    void Rebuild(const TCommodity& c);
    // Zoom state for a centre `width` pixels wide at the start width, showing the newest
    // bars of `c` (as many as fit, at most `visible` when given).
    void Fit(TCommodity& c, int width, int visible = 0);
};

// Daily bars from trading day `from` on (weekends skipped), one per entry of `closes`:
// each opens at the previous close, spans 0.1 beyond, trades `volume` (varied per bar).
std::vector<TKLineInfo> DailyBars(const std::vector<float>& closes, int64_t volume = 120000,
                                  int from = 0);

struct TKLineMarket {
    TExcInfo sh;
    std::vector<std::unique_ptr<TCommodity>> owned;

    TKLineMarket();
    TKLineMarket(const TKLineMarket&) = delete;
    TKLineMarket& operator=(const TKLineMarket&) = delete;

    // "600000 浦发银行": 120 daily bars around 10.00 with bar kRisingBar a rising day
    // (10.20 -> 10.80), kFallingBar a falling one (10.80 -> 10.10), kDojiBar opening and
    // closing at the previous close, and an ex-rights event (0.3 bonus shares, 0.2 dividend)
    // on the day of bar kEventBar.
    TCommodity* Stock();
    // "510050 上证50ETF": three decimals, 80 bars within 0.995..1.005 (all exactly 1.000
    // when `flat`).
    TCommodity* Fund(bool flat = false);
    // A stock with a single bar.
    TCommodity* OneBar();
    // "SH000001 上证指数" with bars on the same days as Stock().
    TCommodity* Index();
    // A security with `bars` as its daily bars.
    TCommodity* With(const char* code, const char* name, std::vector<TKLineInfo> bars, int prec = 2,
                     TCommodityType type = ctSTOCK);

    static constexpr int kBars = 120;
    static constexpr int kRisingBar = 110;
    static constexpr int kFallingBar = 113;
    static constexpr int kDojiBar = 115;
    static constexpr int kEventBar = 105;
};

// The shipped catalogue (install/Formula/indicator.xml).
TZBInterface& ShippedEngine();

// A price window over VOL and MACD windows and the time axis, as the frame stacks them.
// The K-line frame at full screen (1920 x 1080), as the benchmarks draw it: 27 pixels for
// the period bar, 22 for the buttons, the time axis; assistant windows a fifth of the rest
// each, 3-pixel splitters. 5,000 bars held, 200 on screen.
namespace fullscreen {
constexpr int kHeld = 5000;
constexpr int kDrawn = 200;
constexpr int kWidth = 1920;
constexpr int kCentre = 1080 - 27 - 22 - TASTimeGraphics::kHeight;
constexpr int kAss = kCentre / 5;
constexpr int kMain = kCentre - 2 * (kAss + 3);
}  // namespace fullscreen

struct TKLineChart {
    TFakeASOwner owner;
    std::unique_ptr<TAnalysisGraphics> main, vol, macd;
    std::unique_ptr<TASTimeGraphics> time;

    // Windows `width` wide, the price window `mainHeight` tall, the others `assHeight`.
    TKLineChart(TZBInterface& engine, int width = 900, int mainHeight = 420, int assHeight = 150);
    ~TKLineChart();
    // Shows `c`: every window takes it, the adjusted copy is made, the zoom state fits the
    // width (at most `visible` bars when given), everything is calculated and drawn.
    void Show(TCommodity* c, int visible = 0);
    // Recalculates (or only rescans) and redraws every window and the time axis.
    void Refresh(bool recalc = true);
    // The windows and the time axis stacked as the frame shows them, 3-pixel splitters
    // between the windows.
    QImage Picture() const;
    std::array<TAnalysisGraphics*, 3> Windows() const {
        return {main.get(), vol.get(), macd.get()};
    }
};
