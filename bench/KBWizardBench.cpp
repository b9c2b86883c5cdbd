// Keyboard-wizard matching runs on every key press over the whole universe (each security
// by full code and by pinyin), so it must stay well below a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Commodity.h"
#include "core/KBWizard.h"

namespace {

struct TUniverse {
    TCommandManager commands;
    std::vector<std::unique_ptr<TCommodity>> securities;

    TUniverse() {
        const char* letters = "ABCDEFGHJKLMNPQRSTWXYZ";
        for (int i = 0; i < 12000; ++i) {
            auto c = std::make_unique<TCommodity>();
            c->SetmwExcPre(i % 2 ? kPrefixSZ : kPrefixSH);
            c->SetmiExc(i % 2);
            c->SetmwID(static_cast<uint16_t>(i / 2));
            c->SetmeCommType(i % 10 == 0 ? ctINDEX : ctSTOCK);
            c->SetmstrCode(std::to_string(600000 + i));
            std::string py;
            for (int k = 0; k < 4; ++k) py.push_back(letters[(i * 7 + k * 13) % 22]);
            c->SetmstrPY(py);
            commands.mAddCmd(cdtCommodity, c.get());
            securities.push_back(std::move(c));
        }
    }
};

void BM_WizardMatch(benchmark::State& state, const char* input) {
    static TUniverse universe;
    for (auto _ : state) {
        universe.commands.mPrepareMatchData(input, TMatchType::mtNormal);
        benchmark::DoNotOptimize(universe.commands.miMatchNum());
    }
}
BENCHMARK_CAPTURE(BM_WizardMatch, one_digit, "6");
BENCHMARK_CAPTURE(BM_WizardMatch, code_prefix, "6001");
BENCHMARK_CAPTURE(BM_WizardMatch, pinyin, "PF");

}  // namespace
