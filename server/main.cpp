// zentaro-server: the market simulator and quote server. Parses the command line, answers
// --help and --ctl, or runs a TServerApp until SIGINT or SIGTERM.
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>

#include "Control.h"
#include "Log.h"
#include "Options.h"
#include "ServerApp.h"

namespace {

int Fail(const TStatus& s) {
    std::fprintf(stderr, "zentaro-server: %s\n", s.ToString().c_str());
    return 1;
}

// Each connection takes a descriptor: raise the soft limit as far as the hard one allows,
// and serve no more connections than it leaves room for.
void FitDescriptorLimit(TServerOptions* o) {
    constexpr rlim_t kSpare = 64;  // database, log, control socket, listener, clients of --ctl
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return;
    const rlim_t want = static_cast<rlim_t>(o->maxConnections) + kSpare;
    if (lim.rlim_cur < want) {
        lim.rlim_cur = lim.rlim_max == RLIM_INFINITY ? want : std::min(want, lim.rlim_max);
        setrlimit(RLIMIT_NOFILE, &lim);
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    if (lim.rlim_cur < want) {
        const int fit = lim.rlim_cur > 2 * kSpare ? static_cast<int>(lim.rlim_cur - kSpare) : 1;
        LogLine("the descriptor limit (" + std::to_string(lim.rlim_cur) + ") allows " +
                std::to_string(fit) + " connections, not --max-connections " +
                std::to_string(o->maxConnections));
        o->maxConnections = fit;
    }
}

}  // namespace

int main(int argc, char** argv) {
    TServerOptions options;
    if (TStatus s = ParseOptions(std::vector<std::string>(argv + 1, argv + argc), &options);
        !s.ok()) {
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
        const TStatus s = ControlClient(ControlSocketPath(options), options.controlCommand, &reply);
        if (!s.ok()) return Fail(s);
        std::puts(reply.c_str());
        return reply.rfind("ok", 0) == 0 ? 0 : 1;
    }

    // Signals are taken by sigwait on this thread only; every other thread inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    FitDescriptorLimit(&options);

    std::unique_ptr<TServerApp> app;
    if (TStatus s = TServerApp::Create(options, nullptr, &app); !s.ok()) return Fail(s);
    if (TStatus s = app->Start(); !s.ok()) return Fail(s);
    // The first line of output is the port, so scripts can start the server on port 0.
    std::cout << app->port() << std::endl;

    int sig = 0;
    sigwait(&signals, &sig);
    LogLine("stopping");
    app->Stop();
    return 0;
}
