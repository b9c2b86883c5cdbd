// The K-line view as the page shows it at 1920 x 1080 (period bar, price window with MA, VOL
// and MACD, time axis, button row): 5,000 daily bars held, front-adjusted. Targets: a zoom
// step and a one-bar scroll by key, each with its recalculation and repaint, within the
// chart's one-bar scroll figure (2.1 ms); 2,000 older bars merged and redrawn within a frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "BenchApp.h"
#include "analysis/KLineGraphicsFram.h"
#include "analysis/ZBInterface.h"
#include "core/SeriesMerge.h"
#include "shell/ZtTheme.h"
#include "tests/analysis/KLineFixture.h"

namespace {

struct TPageBench {
    TKLineMarket market;
    std::unique_ptr<TKLineGraphicsFrame> frame;
    TCommodity* stock = nullptr;
    std::vector<TKLineInfo> all;

    TPageBench() {
        BenchApp();
        TZtTheme::Install();
        std::vector<float> closes(5000);
        uint32_t seed = 12345;
        float price = 10;
        for (float& c : closes) {
            seed = seed * 1664525u + 1013904223u;
            price *= 1.0f + (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.04f;
            c = std::clamp(price, 3.0f, 40.0f);
        }
        all = DailyBars(closes, 800000);
        stock = market.With("600000", "浦发银行", all);
        for (size_t i = 200; i < closes.size(); i += 250) {
            TPower e;
            e.mDate = all[i].mTime;
            e.msProfit = 0.1f;
            stock->mpCommPower.mpPower.push_back(e);
        }
        market.sh.mcDate = 20991231;
        stock->KLineReqFinished[kKLineDay] = true;
        frame = std::make_unique<TKLineGraphicsFrame>(nullptr, &ShippedEngine(), nullptr, nullptr);
        TASSettings s = TASSettings::Defaults();
        s.cqTag = 1;
        frame->resize(1920 - 250, 1080 - 120);
        (void)frame->mApplySettings(s, 1920 - 250 - 99);
        frame->SetCommodity(stock);
        frame->mRefreshAll(true);
        frame->mShowNewest();
        frame->mRefreshAll(false);
    }
    void Key(int key) {
        int k = key;
        frame->mFormKeyDown(k, Qt::NoModifier);
    }
};

TPageBench& Bench() {
    static TPageBench bench;
    return bench;
}

// Up and Down in turn: geometry, the newest bars, ranges, scales, every window repainted.
void BM_KLinePageZoomStep(benchmark::State& state) {
    TPageBench& b = Bench();
    int i = 0;
    for (auto _ : state) b.Key(i++ % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
    state.counters["drawn"] = b.frame->mViewport().miCouldDrawedBars;
}
BENCHMARK(BM_KLinePageZoomStep)->Unit(benchmark::kMillisecond);

// The cursor at the first drawn bar and Left, then Right at the last: the view moves a bar
// each press (the first drawn bar changes), everything redrawn.
void BM_KLinePageScrollStep(benchmark::State& state) {
    TPageBench& b = Bench();
    b.frame->mShowNewest();
    b.frame->mRefreshAll(false);
    b.Key(Qt::Key_Home);
    for (auto _ : state) b.Key(Qt::Key_Left);
    b.frame->mHideCursor();
}
BENCHMARK(BM_KLinePageScrollStep)->Unit(benchmark::kMillisecond);

// 2,000 older bars arrive in front of the 3,000 held (as the answer of a Left at the first
// held bar): merged, the first drawn bar moved by them, the copy rebuilt and redrawn.
void BM_KLinePageOlderBars(benchmark::State& state) {
    TPageBench& b = Bench();
    const std::span<const TKLineInfo> older(b.all.data(), 2000);
    const std::vector<TKLineInfo> newer(b.all.begin() + 2000, b.all.end());
    for (auto _ : state) {
        state.PauseTiming();
        b.stock->mSetKLineAry(kKLineDay, newer);
        b.stock->KLineDrawedIndex[kKLineDay] = 0;
        state.ResumeTiming();
        const TKLineMerge m = MergeKLineBars(*b.stock, kKLineDay, older);
        b.stock->KLineDrawedIndex[kKLineDay] += m.inFront;
        b.frame->mDispKLineInfo(b.stock, krtMove);
    }
    b.stock->mSetKLineAry(kKLineDay, b.all);
}
BENCHMARK(BM_KLinePageOlderBars)->Unit(benchmark::kMillisecond);

}  // namespace
