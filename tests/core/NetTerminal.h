// TNetTerminal: a terminal around one data service for integration tests and benchmarks.
// It owns the program folder (a fresh copy of install/, or uses a given one so that a second
// start finds the first one's files), the real network library with its event queue, a
// manual clock for the service's timers and the keyboard wizard's command list.
//
// It plays the main window and the login window around the service: answers go to
// mProcessData; a new connection starts the start-up (mInitial for a guest, the login first
// for an account, mInitial once it is accepted); mAfterInit ends the login attempt; a lost
// connection disconnects the service. Unlike the login window it keeps the account after a
// lost connection, as a user who logs in again would.
//
// Every request the service hands to the library is recorded with its body. A hold rule
// keeps requests from the server from a chosen one on, so a test can drop the connection at
// an exact step of the chain.
//
// Thread: the caller's (the "main thread"); the library's callbacks only queue events. One
// terminal at a time per process (the event queue is process-wide).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ServiceFakes.h"
#include "core/DataService.h"
#include "core/KBWizard.h"
#include "core/NetEventQueue.h"
#include "core/NetLibrary.h"

struct TTerminalOptions {
    std::string programDir;  // empty: a fresh copy of install/, removed with the terminal
};

class TNetTerminal {
  public:
    explicit TNetTerminal(uint16_t port, TTerminalOptions options = {});
    ~TNetTerminal();
    TNetTerminal(const TNetTerminal&) = delete;
    TNetTerminal& operator=(const TNetTerminal&) = delete;

    // Why the library or the service could not be set up (OK when both were).
    const TStatus& status() const { return status_; }
    TDataService& ds() { return *ds_; }
    TRecordingNotify& notify();
    TManualHost& host() { return host_; }
    TCommandManager& commands() { return commands_; }
    const std::string& programDir() const { return dir_; }

    // The account to log in with at every connection; an empty name is a guest.
    void SetAccount(std::string userName, std::string digest);
    const std::string& userName() const { return userName_; }
    const std::string& digest() const { return digest_; }

    // Hands queued network events to the service until `done` holds or `timeout_ms`
    // passes; true when `done` held.
    bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 10000);
    // Hands events over for `ms` milliseconds, whatever arrives.
    void PumpFor(int ms);
    // Offers the server to the library; the start-up follows the connection on its own.
    bool Connect();
    // Connects and runs the start-up chain to its end (one more mAfterInit).
    bool Start(int timeout_ms = 30000);
    bool connected() const { return connected_; }
    int afterInits() const;

    // Headers of every answer handed to the service, in order.
    const std::vector<TCMDHEAD>& received() const { return received_; }
    size_t Received(uint16_t type) const;
    // Bytes of every answer message (header and body) handed over.
    uint64_t bytesReceived() const { return bytesReceived_; }
    // Every request the service sent, held ones included, in order.
    const std::vector<TSentRequest>& sent() const { return sent_; }
    std::vector<TSentRequest> SentOf(uint16_t type) const;
    void ClearLog();

    // From the (pass + 1)-th request of `type` on (counted from now), no request reaches
    // the server; they are still recorded.
    void HoldFrom(uint16_t type, size_t pass);
    // Forgets the rule; requests held so far are lost, as with a dropped connection.
    void ReleaseHold();
    bool holding() const { return holding_; }

  private:
    class TNotify;
    void Handle(const TNetEvent& e);
    int32_t Ask(const void* request);
    void OnLogin(int32_t result);

    std::unique_ptr<TTempProgramDir> ownDir_;
    std::string dir_;
    std::string userName_, digest_;
    TManualHost host_;
    TCommandManager commands_;
    std::unique_ptr<TNotify> notify_;
    TListenerToken notifyToken_;
    TNetLibrary lib_;
    TNetEventQueue queue_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool woken_ = false;  // guarded by mutex_
    bool connected_ = false;
    std::vector<TCMDHEAD> received_;
    uint64_t bytesReceived_ = 0;
    std::vector<TSentRequest> sent_;
    uint16_t holdType_ = 0;
    size_t holdPass_ = 0;
    bool holdArmed_ = false;
    bool holding_ = false;
    TStatus status_;
    std::unique_ptr<TDataService> ds_;
};

// Tells the terminal's program folder to reach the server on `port` (config.xml).
void PointConfigAtPort(const std::string& programDir, uint16_t port);
