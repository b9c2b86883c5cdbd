// The indicator engine and price adjustment: nanoseconds per bar for every indicator at
// 2,500 and 16,384 bars, the window functions alone, the chart's default set (MA, VOL,
// MACD) over 5,000 bars, all 23 indicators at once, and adjusting 5,000 bars for 20 rights
// events. The "ns/bar" counter is the figure to compare.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "analysis/IndFunctions.h"
#include "analysis/PriceAdjust.h"
#include "analysis/ZBInterface.h"

namespace {

// Daily bars of a random walk around 10 with moves up to 3 %, the same on every run.
std::vector<TKLineInfo> Bars(int n) {
    std::vector<TKLineInfo> out;
    // The state is a linear congruential generator with a fixed seed, so every call with the same
    // n yields the same bars. That is why `bars` and `market` in BM_Indicator come out identical.
    uint32_t state = 2024;
    // Takes the top 24 bits of the state and divides by 2^24, giving a value in [0, 1).
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    double c = 10;
    TDateTime t = EncodeDate(1990, 1, 2) + EncodeTime(8, 0, 0);
    for (int i = 0; i < n; ++i) {
        TKLineInfo b;
        // The open is the previous close moved by up to ±1.5 %, and the close is the open moved by
        // as much again.
        const double o = c * (1 + (next() - 0.5) * 0.03);
        c = o * (1 + (next() - 0.5) * 0.03);
        b.mTime = t;
        b.msOpen = static_cast<float>(o);
        b.msClose = static_cast<float>(c);
        // High sits up to 1 % above the larger of open and close, and low up to 1 % below the
        // smaller, so low ≤ open, close ≤ high on every bar.
        b.msHigh = static_cast<float>(std::max(o, c) * (1 + next() * 0.01));
        b.msLow = static_cast<float>(std::min(o, c) * (1 - next() * 0.01));
        b.msAvg = b.msClose;
        b.mi64Volume = 1000 + static_cast<int64_t>(next() * 1e7);
        // Amount is priced as if every share traded at 10.
        b.mi64Amount = b.mi64Volume * 10;
        out.push_back(b);
        // Steps are whole days, so every bar keeps the 08:00 time of the first one.
        t += DayOfWeek(t) == 6 ? 3 : 1;
    }
    return out;
}

TZBInterface& Engine() {
    // Built once on first call; any failed load or an indicator count other than 23 aborts the
    // run.
    static TZBInterface* zb = [] {
        auto* z = new TZBInterface(ZT_INSTALL_DIR);
        if (!z->mInitial().ok() || z->mCount() != 23) std::abort();
        return z;
    }();
    return *zb;
}

void PerBar(benchmark::State& state, int64_t bars_per_iteration) {
    // kIsRate divides the bar count by the elapsed seconds, and kInvert turns that into seconds
    // per bar. For example, 2.5e6 bars in 0.5 s gives 2e-7 s, shown as 200 ns.
    state.counters["ns/bar"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(bars_per_iteration),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One indicator over n bars, into rows sized once (as a drawer holds them).
void BM_Indicator(benchmark::State& state, int index) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<TKLineInfo> bars = Bars(n);
    // A second series from the same seed, passed as the market series.
    const std::vector<TKLineInfo> market = Bars(n);
    TZBInterface& zb = Engine();
    TIndValues values;
    // Rows are sized before the loop, so the timed part is calculation only, with no allocation.
    values.mSetCount(zb.mIndicator(index), n);
    const TIndRows rows = values.mRows();
    for (auto _ : state) {
        zb.mGetIndValsEx(nullptr, 7, static_cast<uint16_t>(index), bars.data(), n, rows, indRight,
                         market.data(), n);
        // Makes the writes into the rows count as observed, so the calculation cannot be dropped.
        benchmark::ClobberMemory();
    }
    PerBar(state, n);
}

// Several indicators over the same bars, one call each.
void BM_IndicatorSet(benchmark::State& state, std::vector<std::string> names) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<TKLineInfo> bars = Bars(n);
    TZBInterface& zb = Engine();
    // An empty list stands for every indicator the engine holds, taken by name.
    if (names.empty()) {
        for (int i = 0; i < zb.mCount(); ++i) names.push_back(zb.mIndicator(i)->mstrIndName);
    }
    std::vector<TIndValues> values(names.size());
    std::vector<uint16_t> index;
    std::vector<TIndRows> rows;
    for (size_t k = 0; k < names.size(); ++k) {
        // Names are resolved to indices outside the timed loop.
        index.push_back(zb.mGetIndIndex(names[k]));
        values[k].mSetCount(zb.mIndicator(index.back()), n);
        rows.push_back(values[k].mRows());
    }
    for (auto _ : state) {
        for (size_t k = 0; k < names.size(); ++k) {
            // Here the bars themselves also serve as the market series.
            zb.mGetIndValsEx(nullptr, 7, index[k], bars.data(), n, rows[k], indRight, bars.data(),
                             n);
        }
        benchmark::ClobberMemory();
    }
    PerBar(state, n);
}

// A window function alone over closes, with a window of 30.
void BM_Function(benchmark::State& state,
                 std::function<void(const float*, int, float*, bool*)> fn) {
    const int n = static_cast<int>(state.range(0));
    std::vector<float> x, out(static_cast<size_t>(n));
    for (const TKLineInfo& b : Bars(n)) x.push_back(b.msClose);
    // A plain bool array, because std::vector<bool> offers no bool* to pass.
    std::unique_ptr<bool[]> ok(new bool[static_cast<size_t>(n)]);
    for (auto _ : state) {
        fn(x.data(), n, out.data(), ok.get());
        benchmark::ClobberMemory();
    }
    PerBar(state, n);
}

void BM_Adjust(benchmark::State& state, TCQType mode) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<TKLineInfo> bars = Bars(n);
    // 20 events spread over the history, the kinds mixed.
    std::vector<TPower> events;
    for (int k = 0; k < 20; ++k) {
        TPower p;
        // Event k lands on bar (k+1)·n/21; for n = 5000 that is bar 238 for k = 0 and bar 4761 for
        // k = 19. floor drops the 08:00 time of day.
        p.mDate = std::floor(bars[static_cast<size_t>((k + 1) * n / 21)].mTime);
        // Bonus shares go to k = 0, 3, …, 18 and rights to k = 1, 5, 9, 13, 17, so k = 9 carries
        // both; every event also carries a cash profit of 0.15.
        p.msGive = k % 3 == 0 ? 0.3f : 0;
        p.msPei = k % 4 == 1 ? 0.2f : 0;
        p.msPeiPrice = 6;
        p.msProfit = 0.15f;
        events.push_back(p);
    }
    // The adjustment is made as of the last bar's date.
    const uint32_t date = DateToYmd(bars.back().mTime);
    std::vector<TKLineInfo> out;
    for (auto _ : state) {
        CalcCQKLData(mode, 7, bars, bars, events, date, true, &out);
        benchmark::DoNotOptimize(out.data());
    }
    PerBar(state, n);
}

int Register() {
    // Runs during static initialization, so the engine loads, or aborts, before any benchmark
    // starts.
    TZBInterface& zb = Engine();
    for (int i = 0; i < zb.mCount(); ++i) {
        benchmark::RegisterBenchmark(("Indicator/" + zb.mIndicator(i)->mstrIndName).c_str(),
                                     BM_Indicator, i)
            ->Arg(2500)
            ->Arg(16384);
    }
    // Each lambda adapts a window function to one signature with a window of 30; only MA fills the
    // validity flags.
    const std::pair<const char*, std::function<void(const float*, int, float*, bool*)>> fns[] = {
        {"MA", [](const float* x, int n, float* o, bool* ok) { mFnMA(x, n, 30, o, ok); }},
        {"EMA", [](const float* x, int n, float* o, bool*) { mFnEMA(x, n, 30, o); }},
        {"SMA", [](const float* x, int n, float* o, bool*) { mFnSMA(x, n, 30, 1, o); }},
        {"SUM", [](const float* x, int n, float* o, bool*) { mFnSUM(x, n, 30, o); }},
        {"LLV", [](const float* x, int n, float* o, bool*) { mFnLLV(x, n, 30, o); }},
        {"HHV", [](const float* x, int n, float* o, bool*) { mFnHHV(x, n, 30, o); }},
        {"STD", [](const float* x, int n, float* o, bool*) { mFnSTD(x, n, 30, o); }},
    };
    for (const auto& [name, fn] : fns) {
        benchmark::RegisterBenchmark((std::string("Function/") + name).c_str(), BM_Function, fn)
            ->Arg(2500)
            ->Arg(16384);
    }
    benchmark::RegisterBenchmark("DefaultSet/MA+VOL+MACD", BM_IndicatorSet,
                                 std::vector<std::string>{"MA", "VOL", "MACD"})
        ->Arg(5000);
    benchmark::RegisterBenchmark("AllIndicators", BM_IndicatorSet, std::vector<std::string>{})
        ->Arg(2500)
        ->Arg(16384);
    benchmark::RegisterBenchmark("Adjust/front", BM_Adjust, TCQType::ctFront)->Arg(5000);
    benchmark::RegisterBenchmark("Adjust/back", BM_Adjust, TCQType::ctBack)->Arg(5000);
    return 0;
}

// Exists only so that Register runs at static initialization and the benchmarks are registered
// before the library's main lists them.
const int kRegistered = Register();

}  // namespace
