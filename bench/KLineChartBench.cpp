// The K-line chart at 1920 x 1080 in the scene web charting libraries measure: 5,000 daily
// bars held, 200 drawn, volume and moving averages (the terminal's default windows: candles
// with MA, VOL and MACD, and the time axis). Targets: first frame (from the bars to the
// pixels, with the adjusted copy and every indicator calculated) 52 ms, redraw after the
// last candle changed 3.7 ms, a one-bar scroll 2.1 ms, a crosshair move 1 ms.
//
// "allocs" counts the heap allocations of one iteration; "allocs@400" the same with twice
// the bars drawn: drawing must allocate nothing per bar.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "BenchApp.h"
#include "analysis/ZBInterface.h"
#include "shell/ZtTheme.h"
#include "tests/analysis/KLineFixture.h"

namespace {

std::atomic<long> g_allocs{0};

}  // namespace

// Every allocation of the program passes here (operator new calls malloc). Not under the
// sanitizers, whose allocator must see every allocation; the counts are then 0.
#ifndef __SANITIZE_ADDRESS__
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

extern "C" void* malloc(size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, n);
}
#endif

namespace {

using namespace fullscreen;

struct TKLineBench {
    TKLineMarket market;
    std::unique_ptr<TKLineChart> chart;
    TCommodity* stock = nullptr;

    TKLineBench() {
        BenchApp();
        TZtTheme::Install();
        // A random walk around 10.00 with a dividend every year.
        std::vector<float> closes(kHeld);
        uint32_t seed = 12345;
        float price = 10;
        for (float& c : closes) {
            seed = seed * 1664525u + 1013904223u;
            price *= 1.0f + (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.04f;
            price = std::clamp(price, 3.0f, 40.0f);
            c = price;
        }
        stock = market.With("600000", "浦发银行", DailyBars(closes, 800000));
        for (size_t i = 200; i < closes.size(); i += 250) {
            TPower e;
            e.mDate = stock->mpKLineArys[kKLineDay][i].mTime;
            e.msProfit = 0.1f;
            stock->mpCommPower.mpPower.push_back(e);
        }
        market.sh.mcDate = 20991231;
        chart = std::make_unique<TKLineChart>(ShippedEngine(), kWidth, kMain, kAss);
        chart->owner.cq = TCQType::ctFront;
        // A first picture makes Qt set up its font caches before this object is complete, so
        // they are torn down after it at exit.
        chart->Show(stock, kDrawn);
    }
    ~TKLineBench() { chart.reset(); }

    void Show(int drawn) { chart->Show(stock, drawn); }
};

TKLineBench& Bench() {
    static TKLineBench bench;
    return bench;
}

// Runs `step` once per iteration and reports its allocations at 200 and at 400 drawn bars.
template <typename TStep>
void Measure(benchmark::State& state, TStep step) {
    TKLineBench& b = Bench();
    b.Show(kDrawn * 2);
    step();
    long before = g_allocs.load();
    step();
    const long allocs400 = g_allocs.load() - before;
    b.Show(kDrawn);
    step();
    before = g_allocs.load();
    step();
    const long allocs = g_allocs.load() - before;
    for (auto _ : state) {
        step();
        benchmark::DoNotOptimize(b.chart->main->Image().constBits());
    }
    state.counters["allocs"] = static_cast<double>(allocs);
    state.counters["allocs@400"] = static_cast<double>(allocs400);
}

// A security shown: the adjusted copy, every indicator, ranges, scales and all pixels.
void BM_KLineFirstFrame(benchmark::State& state) {
    TKLineBench& b = Bench();
    Measure(state, [&b] {
        TKLineChart& c = *b.chart;
        c.owner.Rebuild(*b.stock);
        for (TAnalysisGraphics* w : c.Windows()) w->SetCommodity(b.stock);
        c.time->SetCommodity(b.stock);
        c.Refresh(true);
    });
}
BENCHMARK(BM_KLineFirstFrame)->Unit(benchmark::kMillisecond);

// A quote moves the last candle: the copy is rebuilt, every indicator recalculated, all
// windows redrawn.
void BM_KLineLastCandle(benchmark::State& state) {
    TKLineBench& b = Bench();
    TKLineInfo& last = b.stock->mpKLineArys[kKLineDay].back();
    const float base = last.msClose;
    int tick = 0;
    Measure(state, [&] {
        last.msClose = base + 0.01f * static_cast<float>(tick++ % 7);
        last.msHigh = std::max(last.msHigh, last.msClose);
        last.mi64Volume += 100;
        b.chart->owner.Rebuild(*b.stock);
        b.chart->Refresh(true);
    });
    last.msClose = base;
}
BENCHMARK(BM_KLineLastCandle)->Unit(benchmark::kMillisecond);

// The view moves one bar (the bars themselves do not change): ranges, scales, all windows.
void BM_KLineScroll(benchmark::State& state) {
    TKLineBench& b = Bench();
    int32_t& first = b.stock->KLineDrawedIndex[kKLineDay];
    int dir = -1;
    Measure(state, [&] {
        first += dir;
        dir = -dir;
        b.chart->Refresh(false);
    });
}
BENCHMARK(BM_KLineScroll)->Unit(benchmark::kMillisecond);

// The crosshair moves to the next bar: every window's title reads its values.
void BM_KLineCrosshair(benchmark::State& state) {
    TKLineBench& b = Bench();
    TFakeASOwner& o = b.chart->owner;
    o.showLines = true;
    int bar = 0;
    Measure(state, [&] {
        o.barIndex = bar++ % kDrawn;
        int idx = 0;
        b.chart->main->mX2Idx(&idx, b.chart->main->mIdx2X(o.barIndex));
        for (TAnalysisGraphics* w : b.chart->Windows()) w->mRefreshTitle();
    });
    o.showLines = false;
    o.barIndex = -1;
}
BENCHMARK(BM_KLineCrosshair)->Unit(benchmark::kMillisecond);

// For comparison: the same windows with no bars held, so only their regions are cleared and
// their frames and titles drawn: what any full redraw of 1920 x 1080 costs on this machine.
void BM_KLineEmptyFrame(benchmark::State& state) {
    TKLineBench& b = Bench();
    std::vector<TKLineInfo> keep;
    keep.swap(b.chart->owner.bars);
    for (auto _ : state) {
        b.chart->Refresh(false);
        benchmark::DoNotOptimize(b.chart->main->Image().constBits());
    }
    keep.swap(b.chart->owner.bars);
}
BENCHMARK(BM_KLineEmptyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
