// Decoding a market's worth of quote items (packed quantities, scaled prices) beside a
// plain copy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "core/DynaCodec.h"

namespace {

// Number of quote items in the buffer; each occupies sizeof(TDYNAITEM) bytes, so both benchmarks
// work on the same kItems * sizeof(TDYNAITEM) bytes.
constexpr int kItems = 5000;

std::vector<uint8_t> MarketItems() {
    std::vector<uint8_t> bytes(kItems * sizeof(TDYNAITEM));
    for (int i = 0; i < kItems; ++i) {
        TDynamicInfo d;
        // The seconds cycle through 0..59 after 10:00, so item 61 gets 10:00:01.
        d.mTime = EncodeDate(2024, 5, 6) + EncodeTime(10, 0, i % 60);
        // Opens step by 0.01 through 10.00..10.99; for example, item 105 opens at 10.05.
        d.msOpen = 10.0f + i % 100 * 0.01f;
        d.msHigh = d.msOpen + 0.3f;
        d.msLow = d.msOpen - 0.2f;
        d.msNew = d.msOpen + 0.05f;
        d.mi64Volume = 1000 + i * 37;
        d.mi64Amount = d.mi64Volume * 1000;
        d.mi64InnerVol = d.mi64Volume / 2;
        for (int l = 0; l < 5; ++l) {
            // Bid levels sit below the last price and ask levels start at it; both sides carry
            // volumes 100, 200 ... 500.
            d.v.book.msBuyPrice[l] = d.msNew - 0.01f * (l + 1);
            d.v.book.msSellPrice[l] = d.msNew + 0.01f * l;
            d.v.book.mcBuyVol[l] = d.v.book.mcSellVol[l] = 100u * (l + 1);
        }
        const TDYNAITEM item = EncodeDynaItem(d, TDynaContext{2, 5, false, 0});
        // Items are packed back to back, so item i starts at byte i * sizeof item.
        std::memcpy(bytes.data() + i * sizeof item, &item, sizeof item);
    }
    return bytes;
}

void BM_DecodeQuoteItems(benchmark::State& state) {
    const std::vector<uint8_t> bytes = MarketItems();
    std::vector<TDynamicInfo> out(kItems);
    const TDynaContext ctx{2, 5, false, 10.0f};
    for (auto _ : state) {
        // The reader is rebuilt on every iteration so each pass decodes from the first byte again.
        TWireReader r(bytes.data(), bytes.size());
        for (int i = 0; i < kItems; ++i) {
            TDYNAITEM item;
            // If the reader runs short, the pass stops and later entries of out keep the previous
            // pass's values.
            if (!r.Record(&item)) break;
            DecodeDynaItem(item, ctx, true, &out[i]);
        }
        // These two calls keep the decoded writes from being optimized away.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeQuoteItems);

void BM_CopyQuoteBytes(benchmark::State& state) {
    const std::vector<uint8_t> bytes = MarketItems();
    std::vector<uint8_t> out(bytes.size());
    for (auto _ : state) {
        // Copying the same bytes gives a baseline to compare decode throughput against.
        std::memcpy(out.data(), bytes.data(), bytes.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    // Counted as kItems per pass so items per second line up with the decode benchmark.
    state.SetItemsProcessed(state.iterations() * kItems);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CopyQuoteBytes);

}  // namespace
