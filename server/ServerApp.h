// TServerApp: a whole zentaro-server assembled from its options: the data folder, account
// and sync stores, the market model behind its gate, the dispatch table, the listener, the
// market thread and the operator controls. main() runs one; tests run several in-process.
// Services are created in dependency order and freed in reverse.
//
// Thread: Create/Start/Stop from one owner thread; the parts document their own threads.
#pragma once

#include <functional>
#include <memory>

#include "Options.h"
#include "core/Status.h"
#include "server/market/MarketTypes.h"

class TAccountStore;
class TSyncStore;
class TMarketGate;
class TDispatcher;
class TServer;
class TMarketDriver;
class TControl;
class TControlSocket;
class TCodeLog;
struct TServices;

class TServerApp {
  public:
    // `clock` gives the simulated time (MakeSimClock of the --clock setting when null).
    static TStatus Create(const TServerOptions& options, std::function<TSimTime()> clock,
                          std::unique_ptr<TServerApp>* out);
    ~TServerApp();
    TServerApp(const TServerApp&) = delete;
    TServerApp& operator=(const TServerApp&) = delete;

    // Listens, opens the control socket and, with `run_market`, starts the market thread
    // (tests step the market themselves).
    TStatus Start(bool run_market = true);
    void Stop();

    uint16_t port() const;
    const TServerOptions& options() const { return options_; }
    TServer& server() { return *server_; }
    TMarketGate& market() { return *gate_; }
    TMarketDriver& driver() { return *driver_; }
    TControl& control() { return *control_; }
    TAccountStore& accounts() { return *accounts_; }

  private:
    explicit TServerApp(const TServerOptions& options);

    const TServerOptions options_;
    std::unique_ptr<TCodeLog> codes_;
    std::unique_ptr<TAccountStore> accounts_;
    std::unique_ptr<TSyncStore> sync_;
    std::unique_ptr<TMarketGate> gate_;
    std::unique_ptr<TDispatcher> dispatcher_;
    std::unique_ptr<TServices> services_;
    std::unique_ptr<TServer> server_;
    std::unique_ptr<TMarketDriver> driver_;
    std::unique_ptr<TControl> control_;
    std::unique_ptr<TControlSocket> controlSocket_;
    bool started_ = false;
};

// The market model's options for the server's settings.
TMarketOptions MarketOptionsFor(const TServerOptions& options);
