/*
 * Assembles a server from its options and runs it. Create builds the parts in dependency order,
 * with later parts taking pointers to earlier ones: the private data folder, the clock, the code
 * log, the account store and the sync store over it, the market behind its gate, the dispatch
 * table, the services, the listener, the market driver and the controls. A failing step returns
 * its status, and the partly built app is destroyed. Start brings up the listener, the control
 * socket and the market thread, and Stop takes them down in the opposite order.
 */
#include "ServerApp.h"

#include <chrono>

#include "AccountStore.h"
#include "CodeLog.h"
#include "Control.h"
#include "Dispatcher.h"
#include "Handlers.h"
#include "Log.h"
#include "MarketDriver.h"
#include "MarketGate.h"
#include "PrivateFiles.h"
#include "Server.h"
#include "Services.h"
#include "SimClock.h"
#include "SyncStore.h"
#include "TypeDocument.h"

namespace {

// Copies the account settings over; trust is kept in days in the options and in seconds here, so
// 30 days become 2,592,000 seconds.
TAccountLimits Limits(const TServerOptions& o) {
    TAccountLimits l;
    l.kdfIterations = o.kdfIterations;
    l.accountFailLimit = o.accountFailLimit;
    l.addressFailLimit = o.addressFailLimit;
    l.accountWideFailLimit = o.accountWideFailLimit;
    l.lockSeconds = o.lockSeconds;
    l.trustSeconds = int64_t{o.trustDays} * 86400;
    l.registerLimit = o.registerLimit;
    l.registerWindowSeconds = o.registerWindowSeconds;
    l.codeTtlSeconds = o.codeTtlSeconds;
    l.codeResendSeconds = o.codeResendSeconds;
    return l;
}

}  // namespace

TMarketOptions MarketOptionsFor(const TServerOptions& o) {
    TMarketOptions m;
    m.seed = o.seed;
    // The model's size 1.0 is about four thousand securities.
    if (o.universe > 0) m.size = o.universe / 4000.0;
    if (o.historyStart != 0) m.historyStart = o.historyStart;
    m.typeDocument = std::string(BuiltInTypeDocument());
    // The daily history of the market survives restarts: a start then only steps the days
    // since the last one.
    m.cacheFile = o.dataDir + "/market.cache";
    return m;
}

TServerApp::TServerApp(const TServerOptions& options) : options_(options) {}

// Stop checks each part before using it, so destroying an app whose Create failed part way through
// is also covered.
TServerApp::~TServerApp() {
    Stop();
}

TStatus TServerApp::Create(const TServerOptions& options, std::function<TSimTime()> clock,
                           std::unique_ptr<TServerApp>* out) {
    std::unique_ptr<TServerApp> app(new TServerApp(options));
    // The folder holds the account database and the verification codes: the server's user
    // alone may enter it.
    if (TStatus s = MakePrivateFolder(options.dataDir); !s.ok()) return s;
    // A clock handed in takes the place of the --clock setting.
    if (!clock) {
        if (TStatus s = MakeSimClock(options.clock, &clock); !s.ok()) return s;
    }
    if (TStatus s = TCodeLog::Open(CodesFilePath(options), &app->codes_); !s.ok()) return s;
    if (TStatus s =
            TAccountStore::Open(options.dataDir + "/accounts.db", Limits(options), &app->accounts_);
        !s.ok()) {
        return s;
    }
    app->sync_ = std::make_unique<TSyncStore>(app->accounts_.get());

    LogLine("building the market (seed " + std::to_string(options.seed) + ")");
    const auto building = std::chrono::steady_clock::now();
    // The market is built at the present simulated time, and its build is timed on the steady
    // clock for the log line.
    auto market = std::make_unique<TMarket>(MarketOptionsFor(options), clock());
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - building);
    LogLine("market ready in " + std::to_string(ms.count()) + " ms" +
            (market->BuiltFromCache() ? " (daily history from market.cache)" : ""));
    app->gate_ = std::make_unique<TMarketGate>(std::move(market));

    app->dispatcher_ = std::make_unique<TDispatcher>();
    AddAllHandlers(*app->dispatcher_);
    app->services_ = std::make_unique<TServices>();
    // Points at the app's own copy of the options, which lives as long as the app, not at the
    // caller's argument.
    app->services_->options = &app->options_;
    app->services_->accounts = app->accounts_.get();
    app->services_->sync = app->sync_.get();
    app->services_->market = app->gate_.get();
    app->services_->codes = app->codes_.get();

    app->server_ =
        std::make_unique<TServer>(app->options_, *app->services_, app->dispatcher_.get());
    app->driver_ = std::make_unique<TMarketDriver>(app->gate_.get(), app->server_.get(), clock,
                                                   options.stepMillis);
    app->control_ =
        std::make_unique<TControl>(app->server_.get(), app->gate_.get(), app->driver_.get());
    *out = std::move(app);
    return TStatus::OK();
}

TStatus TServerApp::Start(bool run_market) {
    if (TStatus s = server_->Start(); !s.ok()) return s;
    controlSocket_ = std::make_unique<TControlSocket>(server_->io(), control_.get());
    if (TStatus s = controlSocket_->Open(ControlSocketPath(options_)); !s.ok()) return s;
    started_ = true;
    // One step runs here on the owner's thread whether or not the market thread is started, so a
    // caller that never starts it still begins from a stepped market.
    driver_->Step();
    if (run_market) driver_->Start();
    LogLine("listening on " + options_.bindAddress + ":" + std::to_string(server_->port()) +
            ", control socket " + ControlSocketPath(options_));
    return TStatus::OK();
}

void TServerApp::Stop() {
    // The driver stops first, so no further step calls PushRound on a server being stopped; the
    // control socket closes next, as it runs on the server's io context.
    if (driver_) driver_->Stop();
    if (controlSocket_) controlSocket_->Close();
    if (server_) server_->Stop();
    started_ = false;
}

uint16_t TServerApp::port() const {
    return server_->port();
}
