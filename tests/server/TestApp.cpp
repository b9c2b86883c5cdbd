/*
 * Starts an in-process server whose clock reads a shared counter that the test advances by hand,
 * so market time moves only when Advance steps it.
 */
#include "TestApp.h"

#include <unistd.h>

#include <cstdio>

#include "core/BaseTypes.h"
#include "server/MarketDriver.h"

int64_t TestMorning() {
    return DateTimeToWireTime(EncodeDate(2026, 12, 10) + EncodeTime(10, 12, 0));
}

TTestApp::TTestApp(const std::string& name, uint64_t seed, int64_t start,
                   const std::function<void(TServerOptions&)>& tune)
    : now_(std::make_shared<std::atomic<int64_t>>(start)) {
    dir_ =
        std::filesystem::temp_directory_path() / ("zt_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    TServerOptions o;
    o.port = 0;
    o.dataDir = dir_.string();
    o.seed = seed;
    o.universe = 120;
    o.historyStart = 20260601;
    o.kdfIterations = 1000;
    o.ioThreads = 2;
    if (tune) tune(o);
    auto now = now_;
    const TStatus s = TServerApp::Create(
        o, [now] { return now->load(); }, &app_);
    if (s.ok()) {
        const TStatus started = app_->Start(false);
        if (!started.ok()) {
            std::fprintf(stderr, "test server: %s\n", started.ToString().c_str());
            // A failed create or start leaves app_ null, which ok() reports.
            app_.reset();
        }
    } else {
        std::fprintf(stderr, "test server: %s\n", s.ToString().c_str());
        app_.reset();
    }
}

TTestApp::~TTestApp() {
    // The server is destroyed first, so its files are closed before the folder is removed. Removal
    // errors are ignored.
    app_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void TTestApp::Advance(int64_t seconds) {
    *now_ += seconds;
    app_->driver().Step();
}
