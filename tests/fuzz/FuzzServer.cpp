/*
 * Assembles the server's services without networking, in a folder under the system temp directory
 * named by process id. It sets up seeded options, an account store with one-round key derivation
 * and a huge registration limit, a sync store over it, and a simulated market started at a fixed
 * wire time. All of these are wired into the TServices that handlers read. Answer and Push build a
 * context from those services and the caller's session on each call.
 */
#include "FuzzServer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/BaseTypes.h"
#include "server/Handlers.h"
#include "server/ServerApp.h"

TFuzzServer::TFuzzServer(int universe) {
    dir_ =
        std::filesystem::temp_directory_path() / ("zt_fuzz_server_" + std::to_string(::getpid()));
    // Anything already in the folder is removed so the stores open empty.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    options_.seed = 7;
    options_.universe = universe;
    // A short history: intraday K-lines reach back up to sixty trading days, and building
    // them is most of a request's cost.
    options_.historyStart = 20261101;
    TAccountLimits limits;
    limits.kdfIterations = 1;
    limits.registerLimit = 1 << 30;
    // Nothing can run without the account store, so failure aborts.
    if (!TAccountStore::Open((dir_ / "accounts.db").string(), limits, &accounts_).ok()) {
        std::fprintf(stderr, "cannot open the account store in %s\n", dir_.c_str());
        std::abort();
    }
    sync_ = std::make_unique<TSyncStore>(accounts_.get());
    const TSimTime start = DateTimeToWireTime(EncodeDate(2026, 12, 10) + EncodeTime(10, 12, 0));
    market_ =
        std::make_unique<TMarketGate>(std::make_unique<TMarket>(MarketOptionsFor(options_), start));
    AddAllHandlers(dispatcher_);
    services_.options = &options_;
    services_.accounts = accounts_.get();
    services_.sync = sync_.get();
    services_.market = market_.get();
}

TFuzzServer::~TFuzzServer() {
    // The sync store was built from the account store's pointer, so it is released before the
    // account store.
    sync_.reset();
    accounts_.reset();
    // The error_code overload keeps a failed removal from throwing in a destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::vector<TOutMessage> TFuzzServer::Answer(TSession& session, const TRequest& request) {
    TReply reply(request.head);
    TContext ctx{services_, session};
    dispatcher_.Dispatch(ctx, request, reply);
    return std::move(reply.messages());
}

std::vector<TOutMessage> TFuzzServer::Push(TSession& session) {
    std::vector<TOutMessage> out;
    // A session with no subscriptions gets an empty list without a push round being built.
    if (session.subscriptions().all().empty()) return out;
    TPushRound round(&services_);
    TContext ctx{services_, session};
    dispatcher_.Push(ctx, round, &out);
    return out;
}
