// The intraday chart at 1280 x 720: a full redraw of one day and of eight days (new minutes,
// a resize, a change of scale), and the redraw that follows a pushed quote. Targets: 4 ms,
// 10 ms and 2 ms, so that following the live market never holds up input.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>

#include "charts/TrendGraphics.h"
#include "shell/ZtTheme.h"
#include "tests/charts/TrendFixture.h"

namespace {

struct TTrendBench {
    std::unique_ptr<QApplication> app;  // first made, last gone
    TTrendMarket market;
    TFakeTrendOwner owner;
    std::unique_ptr<TTrendGraphics> chart;
    TCommodity* oneDay = nullptr;
    TCommodity* eightDays = nullptr;

    TTrendBench() {
        static int argc = 1;
        static char name[] = "zt_bench";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QApplication::instance() == nullptr) app = std::make_unique<QApplication>(argc, argv);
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

}  // namespace
