// The services of a running zentaro-server without its network layer, for the server's fuzz
// target and the seed generator: a small simulated market at a fixed time of a trading day,
// the account and sync stores in a temporary folder (password hashing reduced to one round
// and registration unlimited), and the full dispatch table. Answer() runs one request the
// way a connection does.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "server/AccountStore.h"
#include "server/Dispatcher.h"
#include "server/MarketGate.h"
#include "server/Options.h"
#include "server/Services.h"
#include "server/SyncStore.h"

class TFuzzServer {
  public:
    // `universe`: about that many securities (the model keeps its indexes and other
    // instruments whole).
    explicit TFuzzServer(int universe = 120);
    ~TFuzzServer();
    TFuzzServer(const TFuzzServer&) = delete;
    TFuzzServer& operator=(const TFuzzServer&) = delete;

    // The answers to one request (header and body) from `session`.
    std::vector<TOutMessage> Answer(TSession& session, const TRequest& request);
    // The pushes of one round for the session's subscriptions.
    std::vector<TOutMessage> Push(TSession& session);

    const TServerOptions& options() const { return options_; }

  private:
    std::filesystem::path dir_;
    TServerOptions options_;
    std::unique_ptr<TAccountStore> accounts_;
    std::unique_ptr<TSyncStore> sync_;
    std::unique_ptr<TMarketGate> market_;
    TDispatcher dispatcher_;
    TServices services_;
};
