// The keyboard wizard's whole path on a key press: matching over the whole universe, copying
// the matches for the panel and laying out the ten rows shown (with the kind label of each
// security). It runs on every key typed, so it must stay well below a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "WizardUniverse.h"
#include "shell/KBWizList.h"

namespace {

void BM_WizardPanelKeyPress(benchmark::State& state, const char* input) {
    static TWizardUniverse universe;
    TKBWizList list(universe.commands,
                    [](const std::string& code) { return universe.Label(code); });
    for (auto _ : state) {
        list.mSetInput(input, TMatchType::mtNormal);
        benchmark::DoNotOptimize(list.mPageRows());
    }
}
BENCHMARK_CAPTURE(BM_WizardPanelKeyPress, one_digit, "6");
BENCHMARK_CAPTURE(BM_WizardPanelKeyPress, code_prefix, "6001");
BENCHMARK_CAPTURE(BM_WizardPanelKeyPress, pinyin, "PF");

}  // namespace
