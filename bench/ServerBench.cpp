// zentaro-server end to end over loopback sockets: a full-market snapshot (33004), a sorted
// page over the A-share set, a push round to 200 subscribed connections, one minute of
// simulated market time with its push round, and a soak of terminals subscribing and
// leaving (ZT_SOAK_SECONDS, ten minutes by default) whose memory at the end must not exceed
// what it used after the first minute. The soak takes the market back to the same morning
// every minute, so what it measures is the server's memory, not a growing trading day.
// The same answers are also measured in process, as a market worker computes them (no
// sockets), once on an unchanged market and once right after a market change; those report
// the nanoseconds per security ("ns_per_sec") of the exchange or set.
// ZT_BENCH_MARKET_SIZE scales the market (the model's size; the smoke test uses a small one).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "../tests/server/TestClient.h"
#include "BenchServer.h"
#include "core/BaseTypes.h"
#include "core/ProtoQuotes.h"
#include "server/Dispatcher.h"
#include "server/MarketDriver.h"
#include "server/MarketGate.h"
#include "server/Server.h"
#include "server/ServerApp.h"
#include "server/Session.h"

namespace {

std::function<void(TWireWriter&)> ListOf(const std::vector<std::string>& codes) {
    return [codes](TWireWriter& w) {
        TDynaListRequest q;
        for (const std::string& c : codes) q.codes.push_back(TCodeEntry::FromFullCode(c));
        EncodeDynaListRequest(w, q);
    };
}

std::function<void(TWireWriter&)> PageOf(uint32_t set, uint8_t field, uint16_t start) {
    return [=](TWireWriter& w) {
        TTypeListRequest q;
        q.setId = set;
        q.start = start;
        q.count = 60;
        q.sortField = field;
        q.descending = 1;
        EncodeTypeListRequest(w, q);
    };
}

// Full codes of the first n members of a set.
std::vector<std::string> Members(TBenchServer& s, uint32_t set, size_t n) {
    return s.app().market().Read([&](const TMarket& m) {
        std::vector<std::string> out;
        for (const TSecKey& k : m.SetMembers(set)) {
            if (out.size() == n) break;
            out.push_back(PrefixLetters(m.Exchange(k.exc).mwPrefix) + m.Static(k)->mstrCode);
        }
        return out;
    });
}

// n codes from position `from` on, wrapping around (small markets have few members).
std::vector<std::string> Slice(const std::vector<std::string>& codes, size_t from, size_t n) {
    std::vector<std::string> out;
    for (size_t i = 0; i < n && !codes.empty(); ++i)
        out.push_back(codes[(from + i) % codes.size()]);
    return out;
}

// Time per security of the exchange or set, as a counter.
benchmark::Counter PerSecurity(double securities) {
    return benchmark::Counter(
        securities, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The server of the sorted-page benchmarks: about five thousand A shares in set 3 at full size.
TBenchServer& SortBenchServer() {
    static TBenchServer server(MarketSize(1.7));
    return server;
}

// A market request answered the way a market worker answers it, without a connection (an
// empty body when it fails).
TBody AnswerOf(TBenchServer& s, uint16_t type, const std::function<void(TWireWriter&)>& encode) {
    TRequest req;
    TWireWriter w(&req.body);
    encode(w);
    req.head.m_wCmdType = type;
    req.head.m_nLen = static_cast<uint32_t>(req.body.size());
    const THandlerEntry* e = s.app().server().dispatcher().Find(type);
    TBody body = e != nullptr && e->answer ? e->answer(s.app().server().services(), req) : nullptr;
    return body ? body : MakeBody({});
}

// A market change without a push round to any connection: what a market step does to the
// answers, apart from the step's own cost.
void ChangeMarket(TBenchServer& s, benchmark::State& state) {
    state.PauseTiming();
    s.Advance(3);
    state.ResumeTiming();
}

size_t ResidentBytes() {
    malloc_trim(0);
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

void BM_SnapshotSH(benchmark::State& state) {
    TBenchServer& s = SharedBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    TTestClient c(s.port());
    size_t items = 0;
    for (auto _ : state) {
        const auto a = c.Ask(msg::kMktDyna, 0, kPrefixSH, [](TWireWriter& w) {
            EncodeMarketMarkRequest(w, TMarketMarkRequest{kPrefixSH, 0});
        });
        items += (a->body.size() - 6) / sizeof(TDYNAITEM);
    }
    state.SetItemsProcessed(static_cast<int64_t>(items));
}
BENCHMARK(BM_SnapshotSH)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The 33004 answer of SH in process: arg 0 on an unchanged market (what every further
// terminal and push of the same state costs), arg 1 right after a market change (the first
// request of a state, which builds what the others share).
void BM_SnapshotAnswer(benchmark::State& state) {
    TBenchServer& s = SharedBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    const bool change = state.range(0) == 1;
    const int n = s.app().market().Read([](const TMarket& m) { return m.SecurityCount(0); });
    for (auto _ : state) {
        if (change) ChangeMarket(s, state);
        const auto body = AnswerOf(s, msg::kMktDyna, [](TWireWriter& w) {
            EncodeMarketMarkRequest(w, TMarketMarkRequest{kPrefixSH, 0});
        });
        if (body->size() != 6 + static_cast<size_t>(n) * sizeof(TDYNAITEM))
            return state.SkipWithError("short snapshot");
    }
    state.counters["ns_per_sec"] = PerSecurity(n);
}
BENCHMARK(BM_SnapshotAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A page of 60 rows of set 3 sorted by change, in process: arg 0 on an unchanged market, the
// start moving through the set as many terminals page through it; arg 1 right after a
// market change each time.
void BM_SortedPageAnswer(benchmark::State& state) {
    TBenchServer& s = SortBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    const bool change = state.range(0) == 1;
    const size_t rows =
        s.app().market().Read([](const TMarket& m) { return m.SetMembers(3).size(); });
    uint16_t start = 0;
    for (auto _ : state) {
        if (change) ChangeMarket(s, state);
        start = static_cast<uint16_t>((start + 60) % std::max<size_t>(rows, 1));
        const auto body = AnswerOf(s, msg::kTypeList, PageOf(3, fidZhangFu, start));
        if (DecodePageAnswer(body->data(), body->size()).total != rows)
            return state.SkipWithError("wrong page");
    }
    state.counters["ns_per_sec"] = PerSecurity(static_cast<double>(rows));
}
BENCHMARK(BM_SortedPageAnswer)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Over the socket, a market change before each page, so every request sorts a new state.
void BM_SortedPage(benchmark::State& state) {
    TBenchServer& s = SortBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    TTestClient c(s.port());
    size_t sorted = 0;
    uint8_t field = fidZhangFu;
    for (auto _ : state) {
        ChangeMarket(s, state);
        field = field == fidZhangFu ? fidZE : fidZhangFu;
        const auto a = c.Ask(msg::kTypeList, msg::kAttrPage, 0x04000000, PageOf(3, field, 600));
        sorted += DecodePageAnswer(a->body.data(), a->body.size()).total;
    }
    state.SetItemsProcessed(static_cast<int64_t>(sorted));
    state.counters["members"] =
        static_cast<double>(sorted) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SortedPage)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

void BM_PushRound200(benchmark::State& state) {
    TBenchServer& s = SharedBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    const std::vector<std::string> codes = Members(s, 3, 200);
    const size_t rows =
        s.app().market().Read([](const TMarket& m) { return m.SetMembers(3).size(); });
    std::vector<std::unique_ptr<TTestClient>> clients;
    for (int i = 0; i < 200; ++i) {
        clients.push_back(std::make_unique<TTestClient>(s.port()));
        // Half watch a quote list of 20 securities, half a page; ten different of each (a
        // small market's pages start inside the set, so that every page has rows that move).
        const size_t variant = static_cast<size_t>(i / 2 % 10);
        const auto a =
            i % 2 == 0
                ? clients.back()->Ask(msg::kDynaList, msg::kAttrPush, 0x05000000,
                                      ListOf(Slice(codes, variant * 20, 20)))
                : clients.back()->Ask(
                      msg::kTypeList, msg::kAttrPage | msg::kAttrPush, 0x04000000,
                      PageOf(3, fidZhangFu,
                             static_cast<uint16_t>(variant * 60 % std::max<size_t>(1, rows))));
        if (!a) return state.SkipWithError("subscription failed");
    }
    size_t pushes = 0;
    for (auto _ : state) {
        s.Advance(3);
        for (auto& c : clients) {
            if (c->Receive(5000)) ++pushes;
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(pushes));
}
BENCHMARK(BM_PushRound200)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The workers' share of that round in process: 200 sessions with the same subscriptions,
// a market change (not timed), then every session's pushes of one round.
void BM_PushRoundAnswers200(benchmark::State& state) {
    TBenchServer& s = SharedBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    const std::vector<std::string> codes = Members(s, 3, 200);
    const size_t rows =
        s.app().market().Read([](const TMarket& m) { return m.SetMembers(3).size(); });
    TServices& services = s.app().server().services();
    const TDispatcher& d = s.app().server().dispatcher();
    std::vector<std::unique_ptr<TSession>> sessions;
    for (int i = 0; i < 200; ++i) {
        sessions.push_back(std::make_unique<TSession>("127.0.0.1", 64));
        const size_t variant = static_cast<size_t>(i / 2 % 10);
        TRequest req;
        TWireWriter w(&req.body);
        if (i % 2 == 0) {
            ListOf(Slice(codes, variant * 20, 20))(w);
            req.head.m_wCmdType = msg::kDynaList;
            req.head.m_wAttr = msg::kAttrPush;
        } else {
            PageOf(3, fidZhangFu,
                   static_cast<uint16_t>(variant * 60 % std::max<size_t>(1, rows)))(w);
            req.head.m_wCmdType = msg::kTypeList;
            req.head.m_wAttr = msg::kAttrPage | msg::kAttrPush;
        }
        req.head.m_nLen = static_cast<uint32_t>(req.body.size());
        TContext ctx{services, *sessions.back()};
        TReply reply(req.head);
        d.Dispatch(ctx, req, reply);
        if (reply.rejected()) return state.SkipWithError("subscription failed");
    }
    size_t pushes = 0;
    for (auto _ : state) {
        ChangeMarket(s, state);
        TPushRound round(&services);
        for (auto& session : sessions) {
            TContext ctx{services, *session};
            std::vector<TOutMessage> out;
            d.Push(ctx, round, &out);
            pushes += out.size();
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(pushes));
}
BENCHMARK(BM_PushRoundAnswers200)->Unit(benchmark::kMillisecond);

void BM_MarketMinuteWithPushes(benchmark::State& state) {
    TBenchServer& s = SharedBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    TTestClient c(s.port());
    c.Ask(msg::kTypeList, msg::kAttrPage | msg::kAttrPush, 0x04000000, PageOf(3, fidZhangFu, 0));
    const int securities = s.app().market().Read([](const TMarket& m) {
        int n = 0;
        for (int e = 0; e < m.ExchangeCount(); ++e) n += m.SecurityCount(e);
        return n;
    });
    for (auto _ : state) {
        s.Advance(60);
        c.Receive(5000);
    }
    state.SetItemsProcessed(state.iterations() * securities);
}
BENCHMARK(BM_MarketMinuteWithPushes)->Unit(benchmark::kMillisecond)->UseRealTime();

// What `zentaro-server` pays before it listens: the default market of the default history
// (from 2019), its account database, sockets and threads. Cold: a new data folder; warm: the
// folder of an earlier start, whose market.cache keeps the daily history.
void BM_ServerStart(benchmark::State& state) {
    const bool warm = state.range(0) == 1;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zt_bench_start_" + std::to_string(::getpid()));
    TServerOptions o;
    o.port = 0;
    o.dataDir = dir.string();
    o.universe = static_cast<int>(MarketSize(1.0) * 4000);
    o.kdfIterations = 1000;
    const int64_t now = TBenchServer::Morning();
    auto start = [&] {
        std::unique_ptr<TServerApp> app;
        if (!TServerApp::Create(
                 o, [now] { return now; }, &app)
                 .ok() ||
            !app->Start(false).ok())
            return false;
        app.reset();
        return true;
    };
    std::filesystem::remove_all(dir);
    if (warm && !start()) return state.SkipWithError("the server did not start");
    for (auto _ : state) {
        if (!warm) {
            state.PauseTiming();
            std::filesystem::remove_all(dir);
            state.ResumeTiming();
        }
        if (!start()) return state.SkipWithError("the server did not start");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_ServerStart)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

void BM_Soak(benchmark::State& state) {
    TBenchServer& s = SharedBenchServer();
    if (!s.ok()) return state.SkipWithError("no server");
    const char* env = std::getenv("ZT_SOAK_SECONDS");
    const double seconds = env != nullptr ? std::atof(env) : 600;
    const std::vector<std::string> codes = Members(s, 3, 100);
    for (auto _ : state) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto minute = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(std::min(60.0, seconds / 10)));
        const auto end = start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(seconds));
        auto next_rewind = start + minute;
        std::vector<std::unique_ptr<TTestClient>> clients;
        size_t rss_first = 0, sessions = 0;
        for (uint32_t round = 0; Clock::now() < end; ++round) {
            // Ten terminals arrive and subscribe; the oldest ten leave.
            for (int i = 0; i < 10; ++i) {
                auto c = std::make_unique<TTestClient>(s.port());
                const size_t at = (round * 10 + static_cast<uint32_t>(i)) % 80;
                c->Ask(msg::kDynaList, msg::kAttrPush, 0x05000000, ListOf(Slice(codes, at, 20)));
                c->Ask(msg::kTypeList, msg::kAttrPage | msg::kAttrPush, 0x04000000,
                       PageOf(1 + round % 3, fidZhangFu, static_cast<uint16_t>(i * 30)));
                clients.push_back(std::move(c));
                ++sessions;
            }
            if (clients.size() > 60) clients.erase(clients.begin(), clients.begin() + 10);
            s.Advance(3);
            for (auto& c : clients) c->Receive(50);
            if (Clock::now() >= next_rewind) {
                s.Rewind();
                next_rewind += minute;
                if (rss_first == 0) rss_first = ResidentBytes();
            }
        }
        s.Rewind();
        clients.clear();
        while (s.app().server().connectionCount() > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const size_t rss_end = ResidentBytes();
        state.counters["sessions"] = static_cast<double>(sessions);
        state.counters["rss_first_MB"] = static_cast<double>(rss_first) / (1 << 20);
        state.counters["rss_end_MB"] = static_cast<double>(rss_end) / (1 << 20);
        // A few pages of allocator slack are not growth. Under AddressSanitizer freed memory
        // sits in its quarantine, so the resident size says nothing there.
#if defined(__SANITIZE_ADDRESS__)
        constexpr bool kJudgeMemory = false;
#else
        constexpr bool kJudgeMemory = true;
#endif
        if (kJudgeMemory && rss_first != 0 && rss_end > rss_first + (4u << 20)) {
            state.SkipWithError("memory grew between the first minute and the end of the soak");
        }
    }
}
BENCHMARK(BM_Soak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
