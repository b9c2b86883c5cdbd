// An in-process zentaro-server for integration tests: a small market (about 120 securities,
// history from June 2026) at a fixed simulated time that only the test moves, listening on
// a free loopback port, with its data folder in a fresh temporary directory.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "server/ServerApp.h"

// Thursday 2026-12-10 10:12 China time, mid-morning of a trading day.
int64_t TestMorning();

class TTestApp {
  public:
    // Builds and starts the server (the market thread is not run: tests step it). `tune`
    // may change the options first.
    explicit TTestApp(const std::string& name, uint64_t seed = 7, int64_t start = TestMorning(),
                      const std::function<void(TServerOptions&)>& tune = nullptr);
    ~TTestApp();

    bool ok() const { return app_ != nullptr; }
    uint16_t port() const { return app_->port(); }
    TServerApp& app() { return *app_; }
    // Moves the simulated clock ahead and steps the market (a push round follows a change).
    void Advance(int64_t seconds);
    const std::filesystem::path& dir() const { return dir_; }

  private:
    std::filesystem::path dir_;
    std::shared_ptr<std::atomic<int64_t>> now_;
    std::unique_ptr<TServerApp> app_;
};
