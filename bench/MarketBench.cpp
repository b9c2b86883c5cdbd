// The market model: building the server's default market (the cost of every server start),
// stepping the default universe, building a full-market snapshot, sorting a set and a
// day's catch-up from the open. ZT_BENCH_MARKET_SIZE scales the universe (the smoke test
// uses a small one).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "server/market/Market.h"
#include "server/market/Sessions.h"

namespace {

TMarketOptions BenchOptions() {
    TMarketOptions o;
    const char* size = std::getenv("ZT_BENCH_MARKET_SIZE");
    o.size = size != nullptr ? std::atof(size) : 1.0;
    o.historyStart = 20250102;
    return o;
}

TMarket& SharedMarket() {
    static std::unique_ptr<TMarket> market =
        std::make_unique<TMarket>(BenchOptions(), ChinaTime(20261210, 1000));
    return *market;
}

// What a server start pays: the default universe and its whole daily history from 2019,
// moved to a time of the day (0 before the open, 1 mid-morning, 2 after the close). Cold:
// no history cache; cached: the cache an earlier start of the day before wrote, as a server
// finds it in its data folder. CPU time is the whole process's (the model uses every core).
TMarketOptions BuildOptions() {
    TMarketOptions o;
    o.size = BenchOptions().size;
    o.seed = 1;
    return o;
}

TSimTime BuildTime(int at) {
    static const int kClock[] = {830, 1100, 1530};
    return ChinaTime(20261210, kClock[at]);
}

void BM_MarketBuild(benchmark::State& state) {
    const TMarketOptions o = BuildOptions();
    for (auto _ : state) {
        TMarket m(o, BuildTime(static_cast<int>(state.range(0))));
        benchmark::DoNotOptimize(m.ChangeSerial());
    }
}
BENCHMARK(BM_MarketBuild)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_MarketBuildCached(benchmark::State& state) {
    TMarketOptions o = BuildOptions();
    o.cacheFile =
        (std::filesystem::temp_directory_path() / ("zt_bench_cache_" + std::to_string(::getpid())))
            .string();
    std::filesystem::remove(o.cacheFile);
    { TMarket yesterday(o, ChinaTime(20261209, 1530)); }
    for (auto _ : state) {
        TMarket m(o, BuildTime(static_cast<int>(state.range(0))));
        benchmark::DoNotOptimize(m.ChangeSerial());
    }
    std::filesystem::remove(o.cacheFile);
}
BENCHMARK(BM_MarketBuildCached)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_MarketMinute(benchmark::State& state) {
    TMarket& m = SharedMarket();
    TSimTime t = ChinaTime(20261210, 1000);
    for (auto _ : state) {
        state.PauseTiming();
        m.SeekTo(t);
        state.ResumeTiming();
        m.AdvanceTo(t + 60);
    }
}
BENCHMARK(BM_MarketMinute)->Unit(benchmark::kMillisecond);

// One regular step of the market thread (three seconds of a trading morning), the part of
// every push round that comes before its answers.
void BM_MarketStep(benchmark::State& state) {
    TMarket& m = SharedMarket();
    m.SeekTo(ChinaTime(20261210, 1000));
    for (auto _ : state) m.AdvanceTo(m.Now() + 3);
}
BENCHMARK(BM_MarketStep)->Unit(benchmark::kMicrosecond);

// Time per security, as a counter.
benchmark::Counter PerSecurity(double securities) {
    return benchmark::Counter(
        securities, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Every exchange's snapshot and mark right after a step (not timed), so no quote is cached.
void BM_MarketSnapshot(benchmark::State& state) {
    TMarket& m = SharedMarket();
    m.SeekTo(ChinaTime(20261210, 1000));
    int securities = 0;
    for (int exc = 0; exc < m.ExchangeCount(); ++exc) securities += m.SecurityCount(exc);
    for (auto _ : state) {
        state.PauseTiming();
        m.AdvanceTo(m.Now() + 3);
        state.ResumeTiming();
        for (int exc = 0; exc < m.ExchangeCount(); ++exc) {
            uint32_t mark = 0;
            benchmark::DoNotOptimize(m.Snapshot(exc, &mark));
        }
    }
    state.counters["ns_per_sec"] = PerSecurity(securities);
}
BENCHMARK(BM_MarketSnapshot)->Unit(benchmark::kMillisecond);

// The A shares (set 3) sorted by a column right after a step (not timed): arg 0 by change,
// arg 1 by turnover, arg 2 by volume ratio (a field of the full quote).
void BM_MarketSortedSet(benchmark::State& state) {
    static const TFieldID kFields[] = {fidZhangFu, fidZE, fidLB};
    const TFieldID field = kFields[state.range(0)];
    TMarket& m = SharedMarket();
    m.SeekTo(ChinaTime(20261210, 1000));
    const size_t members = m.SetMembers(3).size();
    for (auto _ : state) {
        state.PauseTiming();
        m.AdvanceTo(m.Now() + 3);
        state.ResumeTiming();
        benchmark::DoNotOptimize(m.Sorted(m.SetMembers(3), field, true));
    }
    state.counters["ns_per_sec"] = PerSecurity(static_cast<double>(members));
}
BENCHMARK(BM_MarketSortedSet)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_MarketDayCatchUp(benchmark::State& state) {
    TMarket& m = SharedMarket();
    for (auto _ : state) m.SeekTo(ChinaTime(20261210, 1500));
}
BENCHMARK(BM_MarketDayCatchUp)->Unit(benchmark::kMillisecond);

}  // namespace
