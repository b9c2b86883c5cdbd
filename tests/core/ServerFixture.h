// What core's integration tests run against: a real zentaro-server child process on a free
// loopback port with a small market, and a terminal's data service that reaches it through
// the real network library (libNetDLL.so loaded with TNetLibrary), its events pumped on the
// test's thread as the main window would. Waits are on conditions with a time limit.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "core/DataService.h"
#include "core/NetEventQueue.h"
#include "core/NetLibrary.h"

// zentaro-server with its own data folder.
class TServerProcess {
public:
    TServerProcess();
    ~TServerProcess();
    TServerProcess(const TServerProcess&) = delete;
    TServerProcess& operator=(const TServerProcess&) = delete;

    // Starts the server on a free port with the fixture's small market; `extra` arguments
    // follow. False (with the reason in error()) when it did not come up.
    bool Start(const std::vector<std::string>& extra = {});
    void Stop();
    uint16_t port() const { return port_; }
    const std::string& error() const { return error_; }
    // Sends an operator command (see zentaro-server --help) and returns the reply.
    std::string Control(const std::string& command) const;

private:
    TTempProgramDir data_{false};
    pid_t pid_ = -1;
    uint16_t port_ = 0;
    std::string error_;
};

// One terminal: program folder, data service, network library and event pump.
class TNetTerminal {
public:
    explicit TNetTerminal(uint16_t port);
    ~TNetTerminal();
    TNetTerminal(const TNetTerminal&) = delete;
    TNetTerminal& operator=(const TNetTerminal&) = delete;

    const TStatus& status() const { return status_; }
    TDataService& ds() { return *ds_; }
    TRecordingNotify& notify() { return notify_; }

    // Hands queued network events to the data service until `done` holds or `timeout_ms`
    // passes; true when `done` held.
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000);
    // Connects and runs the start-up chain of a guest to its end (mAfterInit).
    bool StartGuest(int timeout_ms = 30000);
    bool connected() const { return connected_; }
    // Headers of every answer handed to the service, in order.
    const std::vector<TCMDHEAD>& received() const { return received_; }

private:
    void Handle(const TNetEvent& e);

    TTempProgramDir dir_;
    TManualHost host_;
    TRecordingNotify notify_;
    TNetLibrary lib_;
    TNetEventQueue queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;  // guarded by mutex_
    bool connected_ = false;
    bool initialStarted_ = false;
    std::vector<TCMDHEAD> received_;
    TStatus status_;
    std::unique_ptr<TDataService> ds_;
};

// A server shared by the tests of a suite and a fresh guest terminal per test, past its
// start-up chain. A suite that needs other server options defines its own SetUpTestSuite
// calling StartServer with them.
class ServerFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartServer({}); }
    static void TearDownTestSuite();
    static void StartServer(const std::vector<std::string>& extra);
    void SetUp() override;
    void TearDown() override { term_.reset(); }

    TDataService& ds() { return term_->ds(); }
    TRecordingNotify& notify() { return term_->notify(); }
    const std::vector<TCMDHEAD>& received() const { return term_->received(); }
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
        return term_->PumpUntil(done, timeout_ms);
    }

    static TServerProcess* server_;
    std::unique_ptr<TNetTerminal> term_;
};
