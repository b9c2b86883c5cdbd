// Applying quote answers in the data service, through mProcessData as the main window
// delivers them: a 33004 snapshot of a 5,000-security exchange and a 33009 answer of 255
// chart-subscription items. Each sits beside a plain copy of the same message bytes; the
// "per_item" counter gives the time per item of both, so they compare directly.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/DataService.h"
#include "core/DynaCodec.h"
#include "core/MarketFiles.h"
#include "core/ProtoQuotes.h"
#include "core/ProtoStartup.h"

namespace {

// The snapshot carries every SH security; the constructor aborts unless the code table holds
// exactly this many.
constexpr int kSnapshotItems = 5000;
// ListMessages stores each item's index as a uint8_t, so indices 0 to 254 fit.
constexpr int kListItems = 255;

// This host never runs work: its timers only record interval and active state and never call their
// function, and RunOnMainThread drops what it is given, so no timer or posted work runs during
// timing.
class TIdleHost : public TServiceHost {
    struct Timer : TServiceTimer {
        int interval = 0;
        bool active = false;
        void SetInterval(int ms) override { interval = ms; }
        int Interval() const override { return interval; }
        void Start() override { active = true; }
        void Stop() override { active = false; }
        bool IsActive() const override { return active; }
    };

  public:
    std::unique_ptr<TServiceTimer> CreateTimer(std::function<void()>) override {
        return std::make_unique<Timer>();
    }
    void RunOnMainThread(std::function<void()>) override {}
};

// lastClose is 10.00 + (i % 100) * 0.01, e.g. i = 137 gives 10.37.
TCODEITEM Stock(int i) {
    TCodeItemFields f;
    f.code = std::to_string(600000 + i);
    f.name = "股票" + std::to_string(i);
    f.commType = ctSTOCK;
    f.prec = 2;
    f.volUnit = 100;
    f.lastClose = 10.0f + i % 100 * 0.01f;
    return EncodeCodeItem(f);
}

// Fields move with round so the four rounds differ for each security. For i = 5 and round 2: open
// 10.05, new 10.07, volume 1000 + 185 + 200 = 1,385 and amount 1,385,000.
TDYNAITEM Quote(int i, int round) {
    TDynamicInfo d;
    d.mTime = EncodeDate(2024, 5, 6) + EncodeTime(10, 0, (i + round) % 60);
    d.msOpen = 10.0f + i % 100 * 0.01f;
    d.msHigh = d.msOpen + 0.3f;
    d.msLow = d.msOpen - 0.2f;
    d.msNew = d.msOpen + 0.01f * (round % 7);
    d.mi64Volume = 1000 + i * 37 + round * 100;
    d.mi64Amount = d.mi64Volume * 1000;
    d.mi64InnerVol = d.mi64Volume / 2;
    for (int l = 0; l < 5; ++l) {
        d.v.book.msBuyPrice[l] = d.msNew - 0.01f * (l + 1);
        d.v.book.msSellPrice[l] = d.msNew + 0.01f * l;
        d.v.book.mcBuyVol[l] = 100u * (l + 1) + round;
        d.v.book.mcSellVol[l] = 100u * (l + 1);
    }
    return EncodeDynaItem(d, TDynaContext{2, 5, false, 0});
}

std::vector<uint8_t> Message(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body) {
    return BuildMessage(type, 0, tag, body);
}

// A data service over a temporary program folder whose SH exchange lists 5,000 stocks.
class TBenchMarket {
  public:
    // The service is built over a copied program folder with a written marketbase.dat and
    // networking stubbed out, then fed type XML, market base and both code tables (5,000 SH
    // stocks, no SZ) through mProcessData, as a server would send them.
    TBenchMarket() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "zt_bench_XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
        std::filesystem::copy(ZT_INSTALL_DIR, dir_, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(ZT_CLASSDICT_FILE, dir_ + "/classdict.xml");
        std::vector<TExcInfo> exchanges;
        for (uint16_t prefix : {kPrefixSH, kPrefixSZ}) {
            TExcInfo e;
            e.mwPrefix = prefix;
            e.mwMarketAttr = 0x0003;
            e.mbyDynaBSNum = 5;
            TTradeTime tt;
            tt.mpFrag = {{930, 1130}, {1300, 1500}};
            e.mpTradeTime.push_back(tt);
            exchanges.push_back(e);
        }
        const std::vector<uint8_t> base = EncodeMarketBase(exchanges);
        std::ofstream(dir_ + "/marketbase.dat", std::ios::binary)
            .write(reinterpret_cast<const char*>(base.data()),
                   static_cast<std::streamsize>(base.size()));

        TDataServiceOptions o;
        o.programDir = dir_;
        o.host = &host_;
        // The network stubs send nothing and return 0, so answers reach the service only through
        // Deliver and the benchmarks' own mProcessData calls.
        o.initNet = [](const TMULSERVADDR*, TNetCallback) { return 0; };
        o.netAsk = [](const void*) { return 0; };
        o.randomSeed = 1;
        if (!TDataService::Create(std::move(o), &ds_).ok()) std::abort();
        ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
        ds_->mInitial();
        Deliver(msg::kTypeXml, 0, Body([&](TWireWriter& w) {
                    EncodeTypeXmlAnswer(w, ds_->Config().Marks().typeXml, "");
                }));
        Deliver(msg::kMarketBase, kMarketBaseTag, Body([&](TWireWriter& w) {
                    EncodeMarketBaseAnswer(w, ds_->Config().Marks().marketBase, base);
                }));
        std::vector<TCODEITEM> sh;
        for (int i = 0; i < kSnapshotItems; ++i) sh.push_back(Stock(i));
        Deliver(msg::kCodeTable, CodeTableTag(0, false), Body([&](TWireWriter& w) {
                    EncodeCodeTableAnswer(w, kPrefixSH, 1, 20240506, sh);
                }));
        Deliver(msg::kCodeTable, CodeTableTag(1, false), Body([&](TWireWriter& w) {
                    EncodeCodeTableAnswer(w, kPrefixSZ, 1, 20240506, {});
                }));
        // Aborting when an exchange is still initialising or the count is wrong keeps any
        // benchmark from running on a half-loaded service.
        if (ds_->InitialingExc().any() || ds_->CodeCount() != kSnapshotItems) std::abort();
    }
    // The service is destroyed before its program folder is removed, since it was created over
    // that folder.
    ~TBenchMarket() {
        ds_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    template <class F>
    static std::vector<uint8_t> Body(F&& encode) {
        std::vector<uint8_t> out;
        TWireWriter w(&out);
        encode(w);
        return out;
    }
    void Deliver(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body) {
        const std::vector<uint8_t> m = Message(type, tag, body);
        ds_->mProcessData(m.data(), static_cast<uint32_t>(m.size()));
    }
    TDataService& ds() { return *ds_; }

  private:
    std::string dir_;
    TIdleHost host_;
    std::unique_ptr<TDataService> ds_;
};

// Built once on first use and shared by every benchmark of the file, so later benchmarks see
// securities already changed by earlier ones.
TBenchMarket& Market() {
    static TBenchMarket market;
    return market;
}

// Rounds of messages that differ, so every application changes the securities.
constexpr int kRounds = 4;

// All kRounds messages are encoded before timing starts, each tagged with the SH prefix and
// numbered 100 + round.
std::vector<std::vector<uint8_t>> SnapshotMessages() {
    std::vector<std::vector<uint8_t>> out;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<TDYNAITEM> items;
        for (int i = 0; i < kSnapshotItems; ++i) items.push_back(Quote(i, round));
        out.push_back(Message(msg::kMktDyna, kPrefixSH, TBenchMarket::Body([&](TWireWriter& w) {
                                  EncodeMktDynaAnswer(w, kPrefixSH, 100 + round, items);
                              })));
    }
    return out;
}

// Item i is the quote of security i * 19, matching SubscribedCodes: i = 254 is SH604826.
std::vector<std::vector<uint8_t>> ListMessages(uint32_t tag) {
    std::vector<std::vector<uint8_t>> out;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<TListDynaItem> items;
        for (int i = 0; i < kListItems; ++i) {
            items.push_back(TListDynaItem{static_cast<uint8_t>(i), Quote(i * 19, round)});
        }
        out.push_back(Message(msg::kDynaList, tag, TBenchMarket::Body([&](TWireWriter& w) {
                                  EncodeDynaListAnswer(w, kListItems, items);
                              })));
    }
    return out;
}

// An iteration-invariant rate inverted gives seconds per item, e.g. 5 ms per iteration over 5,000
// items reads as 1 µs.
void PerItem(benchmark::State& state, int items) {
    state.SetItemsProcessed(state.iterations() * items);
    state.counters["per_item"] = benchmark::Counter(
        items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The same four-message rotation as the apply benchmarks; DoNotOptimize and ClobberMemory keep the
// compiler from dropping the copy.
void Copy(benchmark::State& state, const std::vector<std::vector<uint8_t>>& messages, int items) {
    std::vector<uint8_t> out(messages[0].size());
    int round = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& m = messages[round++ % kRounds];
        std::memcpy(out.data(), m.data(), m.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    PerItem(state, items);
}

void BM_ApplySnapshot(benchmark::State& state) {
    TDataService& ds = Market().ds();
    const auto messages = SnapshotMessages();
    int round = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& m = messages[round++ % kRounds];
        ds.mProcessData(m.data(), static_cast<uint32_t>(m.size()));
        benchmark::ClobberMemory();
    }
    PerItem(state, kSnapshotItems);
}
BENCHMARK(BM_ApplySnapshot);

void BM_CopySnapshot(benchmark::State& state) {
    Copy(state, SnapshotMessages(), kSnapshotItems);
}
BENCHMARK(BM_CopySnapshot);

std::vector<std::string> SubscribedCodes() {
    std::vector<std::string> codes;
    for (int i = 0; i < kListItems; ++i) codes.push_back("SH" + std::to_string(600000 + i * 19));
    return codes;
}

// kind utDynaInfo: a list of quotes as a board of securities shows it; utTrend: a chart
// subscription, the heaviest path, with saved records and order-book changes.
void BM_ApplyQuoteList(benchmark::State& state) {
    TDataService& ds = Market().ds();
    const auto kind = static_cast<TDataUtilType>(state.range(0));
    // The tag for the answers is read after the subscription, so they carry whatever tag the ask
    // left in the quotes.
    ds.mAskDynaInfo(kind, SubscribedCodes(), true);
    const auto messages = ListMessages(MakeTag(kind, ds.Quotes().mbyTag(), 0));
    int round = 0;
    for (auto _ : state) {
        const std::vector<uint8_t>& m = messages[round++ % kRounds];
        ds.mProcessData(m.data(), static_cast<uint32_t>(m.size()));
        benchmark::ClobberMemory();
    }
    PerItem(state, kListItems);
}
BENCHMARK(BM_ApplyQuoteList)->Arg(utDynaInfo)->Arg(utTrend);

void BM_CopyQuoteList(benchmark::State& state) {
    // The tag does not matter for a plain copy, so 0 is used.
    Copy(state, ListMessages(0), kListItems);
}
BENCHMARK(BM_CopyQuoteList);

}  // namespace
