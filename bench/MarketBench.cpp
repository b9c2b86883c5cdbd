// The market model: building the server's default market (the cost of every server start),
// stepping the default universe, building a full-market snapshot and a day's catch-up from
// the open. ZT_BENCH_MARKET_SIZE scales the universe (the smoke test uses a small one).
#include <benchmark/benchmark.h>

#include <cstdlib>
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
// moved to a time of the day (0 before the open, 1 mid-morning, 2 after the close).
void BM_MarketBuild(benchmark::State& state) {
    TMarketOptions o;
    o.size = BenchOptions().size;
    o.seed = 1;
    static const int kClock[] = {830, 1100, 1530};
    const TSimTime start = ChinaTime(20261210, kClock[state.range(0)]);
    for (auto _ : state) {
        TMarket m(o, start);
        benchmark::DoNotOptimize(m.ChangeSerial());
    }
}
BENCHMARK(BM_MarketBuild)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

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

void BM_MarketSnapshot(benchmark::State& state) {
    TMarket& m = SharedMarket();
    m.SeekTo(ChinaTime(20261210, 1000));
    for (auto _ : state) {
        m.AdvanceTo(m.Now() + 3);  // a fresh quote serial, so nothing is cached
        for (int exc = 0; exc < m.ExchangeCount(); ++exc) {
            uint32_t mark = 0;
            benchmark::DoNotOptimize(m.Snapshot(exc, &mark));
        }
    }
}
BENCHMARK(BM_MarketSnapshot)->Unit(benchmark::kMillisecond);

void BM_MarketDayCatchUp(benchmark::State& state) {
    TMarket& m = SharedMarket();
    for (auto _ : state) m.SeekTo(ChinaTime(20261210, 1500));
}
BENCHMARK(BM_MarketDayCatchUp)->Unit(benchmark::kMillisecond);

}  // namespace
