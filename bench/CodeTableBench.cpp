// Applying a code table of 5,000 securities (33003) in the data service, through
// mProcessData as the main window delivers it, with the keyboard wizard's list fed as in the
// terminal and the cache file written: into an exchange that is still empty (a first start),
// and as a changed table over the same securities, one listed in the middle and then gone
// again (every position after it moves).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../tests/core/ServiceFakes.h"
#include "core/DataService.h"
#include "core/KBWizard.h"
#include "core/MarketFiles.h"
#include "core/ProtoStartup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kItems = 5000;

// A stock with code `code`; i varies its name and prices.
TCODEITEM Stock(int code, int i) {
    TCodeItemFields f;
    f.code = std::to_string(code);
    f.name = "股票" + std::to_string(i);
    f.pinyin = "GP" + std::to_string(i % 1000);
    f.commType = ctSTOCK;
    f.prec = 2;
    f.volUnit = 100;
    f.lastClose = 10.0f + i % 100 * 0.01f;
    f.advStop = f.lastClose * 1.1f;
    f.decStop = f.lastClose * 0.9f;
    return EncodeCodeItem(f);
}

std::vector<uint8_t> TableMessage(const std::vector<TCODEITEM>& items, uint32_t mark) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCodeTableAnswer(w, kPrefixSH, mark, 20261210, items);
    return BuildMessage(msg::kCodeTable, 0, CodeTableTag(0, false), body);
}

// A data service over a program folder with SH and SZ, waiting for their code tables.
class TWaitingService {
  public:
    TWaitingService() {
        std::filesystem::copy_file(ZT_CLASSDICT_FILE, dir_.File("classdict.xml"));
        dir_.Write("marketbase.dat", EncodeMarketBase({SmallMarket()[0], SmallMarket()[1]}));
        TDataServiceOptions o;
        o.programDir = dir_.path();
        o.host = &host_;
        o.commands = &commands_;
        o.initNet = [](const TMULSERVADDR*, TNetCallback) { return 0; };
        o.netAsk = [](const void*) { return 0; };
        o.randomSeed = 1;
        if (!TDataService::Create(std::move(o), &ds_).ok()) std::abort();
        ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
        ds_->mInitial();
        Deliver(msg::kTypeXml, 0,
                [&](TWireWriter& w) { EncodeTypeXmlAnswer(w, ds_->Config().Marks().typeXml, ""); });
        const std::vector<uint8_t> base = EncodeMarketBase({SmallMarket()[0], SmallMarket()[1]});
        Deliver(msg::kMarketBase, kMarketBaseTag, [&](TWireWriter& w) {
            EncodeMarketBaseAnswer(w, ds_->Config().Marks().marketBase, base);
        });
        if (ds_->ExcCount() != 2 || !ds_->InitialingExc().test(0)) std::abort();
    }
    // Hands one message to the service and returns the time it took.
    double Apply(const std::vector<uint8_t>& message) {
        const auto start = Clock::now();
        ds_->mProcessData(message.data(), static_cast<uint32_t>(message.size()));
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    TDataService& ds() { return *ds_; }

  private:
    template <class F>
    void Deliver(uint16_t type, uint32_t tag, F&& encode) {
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        encode(w);
        const std::vector<uint8_t> m = BuildMessage(type, 0, tag, body);
        ds_->mProcessData(m.data(), static_cast<uint32_t>(m.size()));
    }

    TTempProgramDir dir_;
    TManualHost host_;
    TCommandManager commands_;
    std::unique_ptr<TDataService> ds_;
};

std::vector<TCODEITEM> Table() {
    std::vector<TCODEITEM> items;
    for (int i = 0; i < kItems; ++i) items.push_back(Stock(600000 + 2 * i, i));
    return items;
}

void BM_ApplyCodeTableFirst(benchmark::State& state) {
    const std::vector<uint8_t> message = TableMessage(Table(), 1);
    for (auto _ : state) {
        TWaitingService service;
        state.SetIterationTime(service.Apply(message));
        if (service.ds().CodeCount() != kItems) state.SkipWithError("the table was not applied");
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ApplyCodeTableFirst)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ApplyCodeTableChanged(benchmark::State& state) {
    TWaitingService service;
    const std::vector<TCODEITEM> plain = Table();
    std::vector<TCODEITEM> listed = plain;
    listed.insert(listed.begin() + kItems / 2, Stock(600000 + kItems - 1, kItems));
    service.Apply(TableMessage(plain, 1));
    uint32_t mark = 1;
    for (auto _ : state) {
        ++mark;
        const std::vector<uint8_t> message = TableMessage(mark % 2 == 0 ? listed : plain, mark);
        state.SetIterationTime(service.Apply(message));
    }
    if (service.ds().mcCodeTableCRCs()[0] != mark)
        state.SkipWithError("the tables were not applied");
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_ApplyCodeTableChanged)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
