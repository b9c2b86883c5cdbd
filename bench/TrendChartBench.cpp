// The intraday chart at 1280 x 720: a full redraw of one day and of eight days (new minutes,
// a resize, a change of scale), and the redraw that follows a pushed quote, by the chart
// alone and through the chart frame with its cursor and info box showing. Targets: 4 ms,
// 10 ms and 2 ms, so that following the live market never holds up input.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "BenchApp.h"
#include "BenchViewHost.h"
#include "charts/TrendGraphics.h"
#include "charts/TrendGraphicsFram.h"
#include "core/DataService.h"
#include "shell/ViewHost.h"
#include "shell/ZtTheme.h"
#include "tests/charts/TrendFixture.h"
#include "tests/core/ServiceFakes.h"

namespace {

struct TTrendBench {
    TTrendMarket market;
    TFakeTrendOwner owner;
    std::unique_ptr<TTrendGraphics> chart;
    TCommodity* oneDay = nullptr;
    TCommodity* eightDays = nullptr;

    TTrendBench() {
        BenchApp();
        TZtTheme::Install();
        oneDay = market.Stock();
        FillMinutes(*oneDay, 1, 241);
        eightDays = market.Stock("600036", "招商银行");
        FillMinutes(*eightDays, 8, 241);
        chart = std::make_unique<TTrendGraphics>(nullptr, &owner);
        chart->resize(1280, 720);
        chart->mCalcAllRects();
        // A first picture here makes Qt set up its font caches before this object is
        // complete, so that they are torn down after it and its application at exit.
        Show(oneDay, 1);
    }
    ~TTrendBench() { chart.reset(); }

    void Show(TCommodity* c, int days) {
        chart->SetDaysCount(days);
        chart->SetCommodity(c);
        chart->mRefreshTrend();
    }
};

TTrendBench& Bench() {
    static TTrendBench bench;
    return bench;
}

// What the chart does when new minutes arrive: width, scale, time marks, every region.
void FullRedraw(benchmark::State& state, int days) {
    TTrendBench& b = Bench();
    b.Show(days == 1 ? b.oneDay : b.eightDays, days);
    for (auto _ : state) {
        b.chart->mCalcXOffset();
        b.chart->mCalcBeforeDraw();
        b.chart->mCalcAllTimePoint();
        b.chart->mDraw();
        benchmark::DoNotOptimize(b.chart->Image().constBits());
    }
}

void BM_TrendFullRedrawOneDay(benchmark::State& state) {
    FullRedraw(state, 1);
}
BENCHMARK(BM_TrendFullRedrawOneDay)->Unit(benchmark::kMillisecond);

void BM_TrendFullRedrawEightDays(benchmark::State& state) {
    FullRedraw(state, 8);
}
BENCHMARK(BM_TrendFullRedrawEightDays)->Unit(benchmark::kMillisecond);

// A pushed quote moves the last minute of a full day: scale, then all but the time axis.
void BM_TrendQuoteRedraw(benchmark::State& state) {
    TTrendBench& b = Bench();
    b.Show(b.oneDay, 1);
    TMinInfo& last = b.oneDay->MinAry[240];
    const float base = last.msPrice;
    int tick = 0;
    for (auto _ : state) {
        last.msPrice = base + 0.01f * static_cast<float>(tick++ % 5);
        b.chart->mCalcBeforeDraw();
        b.chart->mDrawDynUpdate();
        benchmark::DoNotOptimize(b.chart->Image().constBits());
    }
    last.msPrice = base;
}
BENCHMARK(BM_TrendQuoteRedraw)->Unit(benchmark::kMillisecond);

// The chart frame of the trend page at 1280 x 747 (the chart 1280 x 720 under the period
// bar) over a program folder of its own, its cursor and info box showing.
struct TFrameBench {
    TBenchService svc{"zt_trendframe_bench", false};
    std::unique_ptr<TTrendGraphicsFrame> frame;

    TFrameBench() {
        Bench();  // the application and the market
        frame = std::make_unique<TTrendGraphicsFrame>(nullptr, *svc.views, fsNormal);
        frame->resize(1280, 720 + TTrendGraphicsFrame::kTopHeight);
        frame->show();
        frame->SetCommodity(Bench().oneDay);
        int key = Qt::Key_Left;  // the cursor on the last minute, lines and info box shown
        frame->mFormKeyDown(key, Qt::NoModifier);
    }
};

// A pushed quote through the chart frame: what the trend page does after merging it into
// the minute line.
void BM_TrendFrameQuoteRedraw(benchmark::State& state) {
    static TFrameBench fb;
    TCommodity* c = Bench().oneDay;
    TMinInfo& last = c->MinAry[240];
    const float base = last.msPrice;
    int tick = 0;
    for (auto _ : state) {
        last.msPrice = base + 0.01f * static_cast<float>(tick++ % 5);
        fb.frame->mDispDynaInfo(c);
        benchmark::DoNotOptimize(fb.frame->TDGraphics()->Image().constBits());
    }
    last.msPrice = base;
}
BENCHMARK(BM_TrendFrameQuoteRedraw)->Unit(benchmark::kMillisecond);

}  // namespace
