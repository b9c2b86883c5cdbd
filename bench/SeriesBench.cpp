// The series merges at the sizes charts meet: a day of 241 minutes decoded and merged, one
// live quote merged into an open chart's minute line and last bar, and a full daily
// history of 6,000 bars decoded, merged and turned into weeks and months.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/KLineSynthesis.h"
#include "core/SeriesMerge.h"

namespace {

constexpr uint32_t kToday = 20261210;

struct TBenchSecurity {
    TTradeTime tt;
    TExcInfo exc;
    TCommodity c;
    TBenchSecurity() {
        tt.mpFrag = {{930, 1130}, {1300, 1500}};
        exc.mwPrefix = kPrefixSH;
        exc.mwMarketAttr = 0x0003;
        exc.mcDate = kToday;
        c.mTradeTime = &tt;
        c.mExcInfo = &exc;
        c.SetmstrCode("600000");
        c.SetmwExcPre(kPrefixSH);
        c.SetmeCommType(ctSTOCK);
        c.SetmbyPrec(2);
        c.SetmwVolUnit(100);
        c.SetmsLastClose(10);
    }
};

std::vector<uint8_t> TrendBody(int minutes) {
    std::vector<TTrendMinute> m;
    for (int i = 0; i < minutes; ++i) {
        m.push_back(TTrendMinute{PriceToScaled(10 + (i % 17) * 0.01, 2),
                                 PackQuantity(1000 * (i + 1)),
                                 PackQuantity(int64_t{1000000} * (i + 1)), 0});
    }
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeTrendAnswer(w, DateTimeToWireTime(YmdToDate(kToday)), 1, m);
    return body;
}

void BM_DecodeTrendDay(benchmark::State& state) {
    TBenchSecurity s;
    const std::vector<uint8_t> body = TrendBody(241);
    for (auto _ : state) {
        MergeTrendDay(s.c, 0, DecodeTrendAnswer(body.data(), body.size()));
        benchmark::DoNotOptimize(s.c.MinAry.data());
    }
}
BENCHMARK(BM_DecodeTrendDay);

// One quote into a chart showing the minute line and 5-minute bars: most quotes update the
// current minute, one in a few dozen opens the next.
void BM_LiveQuoteMerge(benchmark::State& state) {
    TBenchSecurity s;
    const std::vector<uint8_t> body = TrendBody(31);
    MergeTrendDay(s.c, 0, DecodeTrendAnswer(body.data(), body.size()));
    std::vector<TKLineInfo> bars(200);
    for (size_t i = 0; i < bars.size(); ++i) {
        bars[i].mTime = YmdToDate(kToday) - 10 + static_cast<double>(i) / 20;
        bars[i].msOpen = bars[i].msHigh = bars[i].msLow = bars[i].msClose = 10;
    }
    MergeKLineBars(s.c, 1, bars);
    FinishFirstKLineRequest(s.c, 1);
    const TLiveRules rules{925};
    s.c.SetmsOpen(10);
    int64_t volume = s.c.MinAry[30].mi64Volume;
    int second = 0;
    for (auto _ : state) {
        // Quotes three seconds apart through the day's first fragment, then again.
        second = (second + 3) % 7200;
        s.c.SetmTime(YmdToDate(kToday) + EncodeTime(10, 0, 0) + second / 86400.0);
        s.c.SetmsNew(10 + (second % 11) * 0.01f);
        volume += 100;
        s.c.Setmi64Volume(volume);
        s.c.Setmi64Amount(volume * 1000);
        benchmark::DoNotOptimize(FollowQuoteTrend(s.c, rules));
        benchmark::DoNotOptimize(FollowQuoteKLine(s.c, 1, rules));
        if (second == 0) {
            // A new day: drop the live part so the arrays stay their size.
            MergeTrendDay(s.c, 0, DecodeTrendAnswer(body.data(), body.size()));
            s.c.mpKLineArys[1].resize(200);
        }
    }
}
BENCHMARK(BM_LiveQuoteMerge);

// A full daily history arrives (three packets), then weeks and months are built.
void BM_DailyHistoryReady(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    std::vector<TKLineBar> wire;
    for (int d = 0; d < n; ++d) {
        const double date = YmdToDate(20020104) + d / 5 * 7 + d % 5;
        wire.push_back(TKLineBar{DateTimeToWireTime(date + 8.0 / 24), 1000, 1100, 900, 1050,
                                 PackQuantity(100000 + d), PackQuantity(int64_t{100000000} + d), 0,
                                 0});
    }
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeKLineAnswer(w, kKLineDay, wire);
    TBenchSecurity s;
    for (auto _ : state) {
        s.c.mInitial();
        const TKLineAnswer a = DecodeKLineAnswer(body.data(), body.size());
        std::vector<TKLineInfo> bars;
        bars.reserve(a.bars.size());
        for (size_t i = 0; i < a.bars.size(); ++i)
            bars.push_back(KLineBarToInfo(a.bars[i], 2, 100));
        const size_t third = bars.size() / 3;
        MergeKLineBars(s.c, kKLineDay, std::span(bars).subspan(0, third));
        MergeKLineBars(s.c, kKLineDay, std::span(bars).subspan(third, third));
        MergeKLineBars(s.c, kKLineDay, std::span(bars).subspan(2 * third));
        FinishFirstKLineRequest(s.c, kKLineDay);
        BuildLongerKLines(s.c);
        benchmark::DoNotOptimize(s.c.mpKLineArys[kKLineMonth].data());
    }
    state.counters["bars"] = n;
}
BENCHMARK(BM_DailyHistoryReady)->Arg(6000)->Unit(benchmark::kMicrosecond);

}  // namespace
