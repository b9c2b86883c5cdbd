// An in-process zentaro-server for the benchmarks, at a fixed morning and stepped only by
// them, and the market size they run at: ZT_BENCH_MARKET_SIZE scales the model (1.0, the
// default universe, is about four thousand securities; the smoke test uses a small one).
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "server/ServerApp.h"

double MarketSize(double full);

class TBenchServer {
  public:
    explicit TBenchServer(double size);
    ~TBenchServer();
    TBenchServer(const TBenchServer&) = delete;
    TBenchServer& operator=(const TBenchServer&) = delete;

    static int64_t Morning();
    bool ok() const { return app_ != nullptr; }
    uint16_t port() const { return app_->port(); }
    TServerApp& app() { return *app_; }
    void Advance(int64_t seconds);
    // Back to the morning, so a long run cycles through the same market states.
    void Rewind();

  private:
    std::filesystem::path dir_;
    std::shared_ptr<std::atomic<int64_t>> now_;
    std::unique_ptr<TServerApp> app_;
};

// The server of the default universe (scaled by ZT_BENCH_MARKET_SIZE), shared by the
// benchmarks of the process.
TBenchServer& SharedBenchServer();
