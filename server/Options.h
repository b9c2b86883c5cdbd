// TServerOptions: every setting of zentaro-server, from its command line. The market
// settings (seed, universe size, clock) go to the market model unchanged; the rest shape the
// network layer, the account store and the operator controls.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Status.h"

struct TServerOptions {
    // Network.
    std::string bindAddress = "127.0.0.1";  // loopback unless told otherwise
    uint16_t port = 7709;                   // 0: pick a free port and print it
    int ioThreads = 2;
    int maxConnections = 1024;
    int maxPerAddress = 64;                 // connections from one client address (/64 for IPv6)
    uint32_t maxRequestBytes = 256 * 1024;  // body of one request
    int maxSubscriptions = 32;              // push subscriptions of one connection
    size_t maxQueuedBytes = 32u << 20;      // unsent answer bytes before a reader is dropped
    size_t maxQueuedTotal = 256u << 20;     // unsent bytes of all connections together
    int writeStallSeconds = 30;             // no byte written for this long: dropped
    int partialReadSeconds = 60;            // a message begun but not finished for this long
    int firstRequestSeconds = 60;           // a new connection must send a request within

    // Files and controls.
    std::string dataDir = "zentaro-data";
    std::string controlSocket;  // empty: <data>/control.sock
    std::string codesFile;      // empty: <data>/codes.log

    // Market model.
    uint64_t seed = 1;
    int universe = 0;            // about this many securities; 0 keeps the model's default
    uint32_t historyStart = 0;   // first day of the daily history (yyyymmdd); 0: the model's
    std::string clock = "open";  // "real", "open" (always open) or "replay:<start>@<speed>"
    int stepMillis = 500;        // wall time between market steps and push rounds

    // Accounts.
    int kdfIterations = 200000;     // PBKDF2-HMAC-SHA256 rounds per password check
    int accountFailLimit = 5;       // failed logins of one account from one address
    int addressFailLimit = 20;      // failed logins from one address, any accounts
    int accountWideFailLimit = 50;  // failed logins of one account from any addresses
    int lockSeconds = 900;          // how long a lock lasts; also the counting window
    int trustDays = 30;             // a login keeps its address trusted for the account
    int registerLimit = 20;         // accounts registered from one address per window
    int registerWindowSeconds = 3600;
    int codeTtlSeconds = 600;    // verification codes expire after this
    int codeResendSeconds = 60;  // one code per key in this interval

    // Control client: send this command to a running server's control socket and exit.
    std::string controlCommand;

    bool help = false;
};

// Parses argv[1..]. An unknown option, a missing value or a value out of range gives an
// InvalidArgument status naming it.
TStatus ParseOptions(const std::vector<std::string>& args, TServerOptions* out);

// The text of --help: every setting, its default and what it does.
std::string HelpText();

// The control socket path the options name.
std::string ControlSocketPath(const TServerOptions& o);
// The verification code file the options name.
std::string CodesFilePath(const TServerOptions& o);
