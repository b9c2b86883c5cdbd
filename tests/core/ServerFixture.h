// What core's integration tests run against: a real zentaro-server child process on a free
// loopback port with a small market, and a terminal's data service that reaches it through
// the real network library (libNetDLL.so loaded with TNetLibrary), its events pumped on the
// test's thread as the main window would. Waits are on conditions with a time limit.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "NetTerminal.h"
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

// What the server serves at this moment, asked over a connection of its own with the
// protocol codecs (independently of the data service), in the shape of the terminal's cache
// files. ok is false when an answer did not come.
struct TServedFile {
    uint32_t mark = 0;
    uint32_t version = 0;
    std::vector<uint8_t> bytes;
};
struct TServedMarket {
    bool ok = false;
    uint16_t typeMark = 0;
    std::string typeDocument;  // "classdict.xml"
    uint16_t baseMark = 0;
    std::vector<uint8_t> marketBase;  // "marketbase.dat"
    std::vector<uint16_t> prefixes;   // exchanges in market-base order
    std::vector<uint32_t> tableMarks;
    std::vector<std::vector<uint8_t>> tableFiles;  // "CD/<letters>.dat" of each exchange
    TServedFile finance, power;                    // "Finance/full.FIN", "Finance/full.PWR"
};
TServedMarket AskServedMarket(uint16_t port);

// A user name no other test of this process uses.
std::string NewUserName();
// Registers the account directly with the server; true when it was accepted.
bool RegisterAccount(uint16_t port, const std::string& name, const std::string& digest);

// The market a start-up built, as comparable text: every security by exchange in list
// order (full code, mwID, name, kind, boards), its finance records and rights events (as
// digests), the sets and the quote-board tabs.
struct TMarketShape {
    size_t codes = 0;
    std::string securities, finance, power, sets, tabs;
};
TMarketShape ShapeOf(const TDataService& ds);
// The first fault a start-up must never leave (a position and mwID that disagree, a lookup
// that misses or names another object, a security listed twice, a board listed twice for
// one security), or "" when there is none.
std::string UniverseFault(const TDataService& ds);

// "" when the texts are equal, else both texts around their first difference.
std::string FirstDifference(const std::string& a, const std::string& b);

// Regular files under `dir`, relative to it.
std::set<std::string> ListFiles(const std::string& dir);
std::vector<uint8_t> ReadBytes(const std::string& path);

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
