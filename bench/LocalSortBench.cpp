// A local list (a watchlist, a selection result) sorted again on the terminal when its
// sort column is clicked or its quotes move: 5,000 securities with Chinese names, by name
// (pinyin initials) and by last price. BM_LocalSortComparer is std::stable_sort with a
// comparer made for the sort, BM_LocalSort the sort the lists use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/CommComparer.h"
#include "core/Commodity.h"

namespace {

constexpr int kSecurities = 5000;

struct TLocalList {
    std::vector<std::unique_ptr<TCommodity>> owned;
    std::vector<TCommodity*> shuffled;

    TLocalList() {
        // Common characters of A-share names, so the initials repeat as real ones do.
        static const char* const kChars[] = {"中", "国", "银", "行", "科", "技", "电", "子",
                                             "华", "新", "能", "源", "股", "份", "药", "业",
                                             "东", "方", "海", "天", "金", "融", "通", "信"};
        constexpr int kCharCount = sizeof kChars / sizeof kChars[0];
        std::mt19937 random(7);
        for (int i = 0; i < kSecurities; ++i) {
            auto c = std::make_unique<TCommodity>();
            c->SetmstrCode(std::to_string(600000 + i));
            std::string name;
            for (int k = 0; k < 4; ++k) name += kChars[random() % kCharCount];
            c->SetmstrName(name);
            c->SetmsLastClose(10);
            c->SetmsNew(5.0f + static_cast<float>(random() % 1000) / 100.0f);
            shuffled.push_back(c.get());
            owned.push_back(std::move(c));
        }
        std::shuffle(shuffled.begin(), shuffled.end(), random);
    }
};

const TLocalList& List() {
    static const TLocalList list;
    return list;
}

void BM_LocalSortComparer(benchmark::State& state) {
    const auto field = static_cast<TFieldID>(state.range(0));
    std::vector<TCommodity*> v;
    for (auto _ : state) {
        v = List().shuffled;
        std::stable_sort(v.begin(), v.end(), TCommComparer(field, stAscend));
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_LocalSortComparer)->Arg(fidName)->Arg(fidXJ)->Unit(benchmark::kMicrosecond);

void BM_LocalSort(benchmark::State& state) {
    const auto field = static_cast<TFieldID>(state.range(0));
    std::vector<TCommodity*> v;
    for (auto _ : state) {
        v = List().shuffled;
        SortCommodities(&v, field, stAscend);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_LocalSort)->Arg(fidName)->Arg(fidXJ)->Unit(benchmark::kMicrosecond);

}  // namespace
