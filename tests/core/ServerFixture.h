// What core's integration tests run against: a real zentaro-server child process on a free
// loopback port with a small market, and a terminal's data service that reaches it through
// the real network library (libNetDLL.so loaded with TNetLibrary), its events pumped on the
// test's thread as the main window would. Waits are on conditions with a time limit.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "NetTerminal.h"
#include "ServerChecks.h"
#include "ServiceFakes.h"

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

// A server shared by the tests of a suite and a fresh guest terminal per test, past its
// start-up chain. A suite that needs other server options defines its own SetUpTestSuite
// calling StartServer with them; one that opens its own terminals overrides
// StartsTerminal() and uses Open().
class ServerFixture : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { StartServer({}); }
    static void TearDownTestSuite();
    static void StartServer(const std::vector<std::string>& extra);
    void SetUp() override;
    void TearDown() override { term_.reset(); }
    virtual bool StartsTerminal() const { return true; }
    uint16_t port() const { return server_->port(); }
    // A terminal over `programDir` ("" for a fresh copy of install/), replacing the last one.
    TNetTerminal& Open(const std::string& programDir = "");
    // Registers a new account with the server and makes `term` log in with it.
    void LogInNewAccount(TNetTerminal& term);

    TDataService& ds() { return term_->ds(); }
    TRecordingNotify& notify() { return term_->notify(); }
    const std::vector<TCMDHEAD>& received() const { return term_->received(); }
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000) {
        return term_->PumpUntil(done, timeout_ms);
    }

    static TServerProcess* server_;
    std::unique_ptr<TNetTerminal> term_;
};
