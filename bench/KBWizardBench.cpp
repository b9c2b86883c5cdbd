// Keyboard-wizard matching runs on every key press over the whole universe (each security
// by full code and by pinyin), so it must stay well below a frame.
#include <benchmark/benchmark.h>

#include "WizardUniverse.h"

namespace {

void BM_WizardMatch(benchmark::State& state, const char* input) {
    static TWizardUniverse universe;
    for (auto _ : state) {
        universe.commands.mPrepareMatchData(input, TMatchType::mtNormal);
        benchmark::DoNotOptimize(universe.commands.miMatchNum());
    }
}
BENCHMARK_CAPTURE(BM_WizardMatch, one_digit, "6");
BENCHMARK_CAPTURE(BM_WizardMatch, code_prefix, "6001");
BENCHMARK_CAPTURE(BM_WizardMatch, pinyin, "PF");

}  // namespace
