/*
 * Runs a zentaro-server inside the benchmark process, on a fresh temporary data folder and with a
 * clock held in a shared atomic that only Advance and Rewind move; Advance also steps the market
 * driver. If creation or start fails, app_ stays null and ok() is false, and port, app, Advance
 * and Rewind must then not be called.
 */
#include "BenchServer.h"

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "core/BaseTypes.h"
#include "server/MarketDriver.h"
#include "server/MarketGate.h"

double MarketSize(double full) {
    const char* size = std::getenv("ZT_BENCH_MARKET_SIZE");
    return size != nullptr ? std::atof(size) : full;
}

TBenchServer::TBenchServer(double size) : now_(std::make_shared<std::atomic<int64_t>>(Morning())) {
    dir_ = std::filesystem::temp_directory_path() /
           ("zt_bench_" + std::to_string(::getpid()) + "_" + std::to_string(size));
    std::filesystem::remove_all(dir_);
    TServerOptions o;
    o.port = 0;
    o.dataDir = dir_.string();
    // Size scales a universe of 4000, so 0.05 gives 200 securities.
    o.universe = static_cast<int>(size * 4000);
    o.historyStart = 20260102;
    o.maxConnections = 2000;
    o.maxPerAddress = 2000;  // every benchmark terminal connects from loopback
    auto now = now_;
    if (TServerApp::Create(
            o, [now] { return now->load(); }, &app_)
            .ok()) {
        if (!app_->Start(false).ok()) app_.reset();
    }
}

// The server goes first, so it no longer uses its data folder when the folder is removed.
TBenchServer::~TBenchServer() {
    app_.reset();
    std::filesystem::remove_all(dir_);
}

int64_t TBenchServer::Morning() {
    return DateTimeToWireTime(EncodeDate(2026, 12, 10) + EncodeTime(10, 0, 0));
}

void TBenchServer::Advance(int64_t seconds) {
    *now_ += seconds;
    app_->driver().Step();
}

void TBenchServer::Rewind() {
    *now_ = Morning();
    app_->market().Write([](TMarket& m) {
        m.SeekTo(Morning());
        return 0;
    });
}

TBenchServer& SharedBenchServer() {
    static TBenchServer server(MarketSize(1.0));
    return server;
}
