// zentaro-server: the market simulator and quote server. Parses the command line, answers
// --help and --ctl, or runs a TServerApp until SIGINT or SIGTERM.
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
