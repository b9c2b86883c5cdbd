// zentaro-server: the market simulator and quote server. Parses the command line, opens the
// data folder, builds the market, and runs the listener, the market thread and the control
// socket until SIGINT or SIGTERM. Global services are created here and freed in reverse.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "AccountStore.h"
#include "Control.h"
#include "Dispatcher.h"
#include "Handlers.h"
#include "Log.h"
#include "MarketDriver.h"
#include "MarketGate.h"
#include "Options.h"
#include "Server.h"
#include "SimClock.h"
#include "SyncStore.h"
#include "TypeDocument.h"

namespace {

int Fail(const TStatus& s) {
    std::fprintf(stderr, "zentaro-server: %s\n", s.ToString().c_str());
    return 1;
}

TAccountLimits Limits(const TServerOptions& o) {
    TAccountLimits l;
    l.kdfIterations = o.kdfIterations;
    l.accountFailLimit = o.accountFailLimit;
    l.addressFailLimit = o.addressFailLimit;
    l.lockSeconds = o.lockSeconds;
    l.codeTtlSeconds = o.codeTtlSeconds;
    l.codeResendSeconds = o.codeResendSeconds;
    return l;
}

}  // namespace

int main(int argc, char** argv) {
    TServerOptions options;
    if (TStatus s = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options); !s.ok()) {
        std::fprintf(stderr, "zentaro-server: %s\nTry 'zentaro-server --help'.\n",
                     s.message().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(HelpText().c_str(), stdout);
        return 0;
    }
    if (!options.controlCommand.empty()) {
        std::string reply;
        if (TStatus s = ControlClient(ControlSocketPath(options), options.controlCommand, &reply);
            !s.ok()) {
            return Fail(s);
        }
        std::puts(reply.c_str());
        return reply.rfind("ok", 0) == 0 ? 0 : 1;
    }

    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) return Fail(TStatus::IOError("cannot create " + options.dataDir + ": " + ec.message()));

    // Signals are taken by sigwait on this thread only; every other thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    std::unique_ptr<TAccountStore> accounts;
    if (TStatus s = TAccountStore::Open(options.dataDir + "/accounts.db", Limits(options), &accounts);
        !s.ok()) {
        return Fail(s);
    }
    TSyncStore sync(accounts.get());

    std::function<TSimTime()> clock;
    if (TStatus s = MakeSimClock(options.clock, &clock); !s.ok()) return Fail(s);

    TMarketOptions market_options;
    market_options.seed = options.seed;
    if (options.universe > 0) market_options.size = options.universe / 4000.0;
    market_options.typeDocument = std::string(BuiltInTypeDocument());
    LogLine("building the market (seed " + std::to_string(options.seed) + ")");
    TMarketGate gate(std::make_unique<TMarket>(market_options, clock()));

    TDispatcher dispatcher;
    AddAllHandlers(dispatcher);
    TServices services;
    services.options = &options;
    services.accounts = accounts.get();
    services.sync = &sync;
    services.market = &gate;

    TServer server(options, services, &dispatcher);
    if (TStatus s = server.Start(); !s.ok()) return Fail(s);
    TMarketDriver driver(&gate, &server, clock, options.stepMillis);
    TControl control(&server, &gate, &driver);
    TControlSocket control_socket(server.io(), &control);
    if (TStatus s = control_socket.Open(ControlSocketPath(options)); !s.ok()) return Fail(s);

    // The first line of output is the port, so scripts can start the server on port 0.
    std::cout << server.port() << std::endl;
    LogLine("listening on " + options.bindAddress + ":" + std::to_string(server.port()) +
            ", control socket " + ControlSocketPath(options));
    driver.Start();

    int sig = 0;
    sigwait(&signals, &sig);
    LogLine("stopping");
    driver.Stop();
    control_socket.Close();
    server.Stop();
    return 0;
}
