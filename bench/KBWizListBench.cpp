// The keyboard wizard's whole path on a key press: matching over the whole universe, copying
// the matches for the panel and laying out the ten rows shown (with the kind label of each
// security). It runs on every key typed, so it must stay well below a frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Commodity.h"
#include "shell/KBWizList.h"

namespace {

struct TPanelUniverse {
    TCommandManager commands;
    std::vector<std::unique_ptr<TCommodity>> securities;
    std::unordered_map<std::string, const TCommodity*> byCode;

    TPanelUniverse() {
        const char* letters = "ABCDEFGHJKLMNPQRSTWXYZ";
        for (int i = 0; i < 12000; ++i) {
            auto c = std::make_unique<TCommodity>();
            c->SetmwExcPre(i % 2 ? kPrefixSZ : kPrefixSH);
            c->SetmiExc(i % 2);
            c->SetmwID(static_cast<uint16_t>(i / 2));
            c->SetmeCommType(i % 10 == 0 ? ctINDEX : ctSTOCK);
            c->SetmstrCode(std::to_string(600000 + i));
            c->SetmstrName("测试股份");
            std::string py;
            for (int k = 0; k < 4; ++k) py.push_back(letters[(i * 7 + k * 13) % 22]);
            c->SetmstrPY(py);
            commands.mAddCmd(cdtCommodity, c.get());
            byCode[c->mstrFullCode()] = c.get();
            securities.push_back(std::move(c));
        }
    }
    // What the data service's kind label does: a lookup by full code, then the kind.
    std::string Label(const std::string& code) const {
        const auto it = byCode.find(code);
        if (it == byCode.end()) return {};
        return it->second->meCommType() == ctSTOCK ? (code[1] == 'H' ? "沪A" : "深A") : "指数";
    }
};

void BM_WizardPanelKeyPress(benchmark::State& state, const char* input) {
    static TPanelUniverse universe;
    TKBWizList list(universe.commands, [](const std::string& code) { return universe.Label(code); });
    for (auto _ : state) {
        list.mSetInput(input, TMatchType::mtNormal);
        benchmark::DoNotOptimize(list.mPageRows());
    }
}
BENCHMARK_CAPTURE(BM_WizardPanelKeyPress, one_digit, "6");
BENCHMARK_CAPTURE(BM_WizardPanelKeyPress, code_prefix, "6001");
BENCHMARK_CAPTURE(BM_WizardPanelKeyPress, pinyin, "PF");

}  // namespace
