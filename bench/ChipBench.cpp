// The chip distribution's recompute, which runs on every move of the K-line chart's cursor:
// 1,500 bars that each span the whole price range (the costliest case: every bar touches
// every level), and 1,500 ordinary daily bars of a random walk. Target: 0.5 ms.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "charts/ChipCalc.h"

namespace {

constexpr int64_t kFloat = 500'000'000;

std::vector<TKLineInfo> WholeRangeBars() {
    std::vector<TKLineInfo> bars(1600);
    for (size_t i = 0; i < bars.size(); ++i) {
        TKLineInfo& b = bars[i];
        b.msLow = 5;
        b.msHigh = 25;
        b.msAvg = 5 + static_cast<float>(i % 200) * 0.1f;
        b.msClose = b.msAvg;
        b.mi64Volume = 3'000'000 + static_cast<int64_t>(i % 7) * 1'000'000;
    }
    return bars;
}

std::vector<TKLineInfo> WalkBars() {
    std::mt19937 rng(7);
    std::normal_distribution<float> step(0, 0.02f);
    std::uniform_real_distribution<float> range(0.005f, 0.05f);
    std::vector<TKLineInfo> bars(1600);
    float price = 10;
    for (TKLineInfo& b : bars) {
        price *= 1 + step(rng);
        const float r = range(rng);
        b.msLow = price * (1 - r);
        b.msHigh = price * (1 + r);
        b.msAvg = price;
        b.msClose = price;
        b.mi64Volume = 5'000'000;
    }
    return bars;
}

void Recompute(benchmark::State& state, const std::vector<TKLineInfo>& bars) {
    TChipCalc calc;
    TYDCM layer;
    int end = static_cast<int>(bars.size());
    for (auto _ : state) {
        // The cursor walks back and forth over the last hundred bars.
        layer.miCurIdx = end;
        calc.mCalc(bars, end, kFloat, &layer);
        benchmark::DoNotOptimize(layer.msNowHSNum);
        end = end > static_cast<int>(bars.size()) - 100 ? end - 1 : static_cast<int>(bars.size());
    }
}

void BM_ChipWholeRangeBars(benchmark::State& state) {
    Recompute(state, WholeRangeBars());
}
BENCHMARK(BM_ChipWholeRangeBars)->Unit(benchmark::kMicrosecond);

void BM_ChipDailyBars(benchmark::State& state) {
    Recompute(state, WalkBars());
}
BENCHMARK(BM_ChipDailyBars)->Unit(benchmark::kMicrosecond);

}  // namespace
