// The terminal's start-up against an in-process server of the default universe, through the
// real network library: the whole chain from connecting to mAfterInit, cold (an empty
// program folder, so every file is downloaded) and warm (the caches are current), as time
// and as bytes received; and the keyboard wizard's match of a two-letter pinyin over the
// universe the start-up loaded.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "../tests/core/NetTerminal.h"
#include "BenchServer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStartTimeoutMs = 120000;

// One start over `dir`: its wall time, and the bytes and securities it received.
bool TimedStart(benchmark::State& state, const std::string& dir, uint64_t* bytes,
                size_t* securities) {
    TNetTerminal t(SharedBenchServer().port(), TTerminalOptions{dir});
    if (!t.status().ok()) {
        state.SkipWithError(t.status().ToString().c_str());
        return false;
    }
    const auto start = Clock::now();
    if (!t.Start(kStartTimeoutMs)) {
        state.SkipWithError("the start-up did not finish");
        return false;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    *bytes += t.bytesReceived();
    *securities = t.ds().CodeCount();
    return true;
}

void Report(benchmark::State& state, uint64_t bytes, size_t securities) {
    state.counters["bytes_received"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
    state.counters["securities"] = static_cast<double>(securities);
}

void BM_StartupCold(benchmark::State& state) {
    if (!SharedBenchServer().ok()) return state.SkipWithError("no server");
    uint64_t bytes = 0;
    size_t securities = 0;
    for (auto _ : state) {
        TTempProgramDir dir;
        if (!TimedStart(state, dir.path(), &bytes, &securities)) break;
    }
    Report(state, bytes, securities);
}
BENCHMARK(BM_StartupCold)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StartupWarm(benchmark::State& state) {
    if (!SharedBenchServer().ok()) return state.SkipWithError("no server");
    TTempProgramDir dir;
    uint64_t bytes = 0;
    size_t securities = 0;
    // A first start fills the caches; a warm start rewrites none of them.
    if (!TimedStart(state, dir.path(), &bytes, &securities)) return;
    bytes = 0;
    for (auto _ : state) {
        if (!TimedStart(state, dir.path(), &bytes, &securities)) break;
    }
    Report(state, bytes, securities);
}
BENCHMARK(BM_StartupWarm)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WizardPinyinOverUniverse(benchmark::State& state) {
    if (!SharedBenchServer().ok()) return state.SkipWithError("no server");
    TNetTerminal t(SharedBenchServer().port());
    if (!t.Start(kStartTimeoutMs)) return state.SkipWithError("the start-up did not finish");
    TCommandManager& commands = t.commands();
    for (auto _ : state) {
        commands.mPrepareMatchData("ZG", TMatchType::mtNormal);
        benchmark::DoNotOptimize(commands.miMatchNum());
    }
    state.counters["keys"] = commands.Count();
    state.counters["matches"] = commands.miMatchNum();
}
BENCHMARK(BM_WizardPinyinOverUniverse)->Unit(benchmark::kMicrosecond);

}  // namespace
