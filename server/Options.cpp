/*
 * Parses command-line arguments into TServerOptions through a table of setters keyed by option
 * name. Each setter checks the form or range of its value before storing it. The file also derives
 * default file paths inside the data folder. It builds the help text from a default-constructed
 * TServerOptions, so the defaults it prints are the ones the code uses.
 */
#include "Options.h"

#include <charconv>
#include <functional>
#include <map>

#include "core/NetTypes.h"

namespace {

// from_chars must consume the whole text, so "12x", " 12", "+12" and an empty string fail. A
// number too large for T fails with result_out_of_range, and one outside [min, max] fails the
// range test. *out changes only on success.
template <class T>
bool ParseNumber(const std::string& text, T min, T max, T* out) {
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < min || v > max) return false;
    *out = v;
    return true;
}

// Accepts "real", "open", or "replay:" followed by some text, an "@" and a speed in (0, 100000].
bool ValidClock(const std::string& c) {
    if (c == "real" || c == "open") return true;
    // replay:<yyyy-mm-ddThh:mm>@<speed>
    if (c.rfind("replay:", 0) != 0) return false;
    const size_t at = c.find('@');
    // at == 7 means "@" directly follows "replay:", leaving no start time. find takes the first
    // "@", so "replay:x@2@3" gets the speed text "2@3", which fails the whole-text test.
    if (at == std::string::npos || at == 7) return false;
    double speed = 0;
    const std::string s = c.substr(at + 1);
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), speed);
    // Any comparison with NaN is false, so a speed of "nan" fails the test against 0.
    return ec == std::errc() && end == s.data() + s.size() && speed > 0 && speed <= 100000;
}

}  // namespace

// Returns OK with *o holding its starting values plus every option given. --help or -h only sets
// o->help, leaves parsing to go on, and leaves printing HelpText to the caller.
TStatus ParseOptions(const std::vector<std::string>& args, TServerOptions* o) {
    using Setter = std::function<bool(const std::string&)>;
    // Casts the bounds to the field's own type, so plain literals such as 0 and 65535 compare in
    // that type. For --port, "65536" is refused.
    auto integer = [](auto* field, auto min, auto max) {
        return Setter([=](const std::string& v) {
            return ParseNumber(v, static_cast<std::remove_pointer_t<decltype(field)>>(min),
                               static_cast<std::remove_pointer_t<decltype(field)>>(max), field);
        });
    };
    // Stores the value as given, but refuses an empty value unless allow_empty is true.
    auto text = [](std::string* field, bool allow_empty) {
        return Setter([=](const std::string& v) {
            if (v.empty() && !allow_empty) return false;
            *field = v;
            return true;
        });
    };
    // Names are matched exactly, in both the "--name value" and "--name=value" forms. A name
    // missing from this table is an unknown option.
    const std::map<std::string, Setter> setters = {
        {"--bind", text(&o->bindAddress, false)},
        {"--port", integer(&o->port, 0, 65535)},
        {"--io-threads", integer(&o->ioThreads, 1, 64)},
        {"--max-connections", integer(&o->maxConnections, 1, 100000)},
        {"--max-per-address", integer(&o->maxPerAddress, 1, 100000)},
        {"--max-request", integer(&o->maxRequestBytes, 64, kMaxMessageBody)},
        {"--max-subscriptions", integer(&o->maxSubscriptions, 1, 4096)},
        {"--max-queue", integer(&o->maxQueuedBytes, size_t{64 * 1024}, size_t{1} << 32)},
        {"--max-queue-total", integer(&o->maxQueuedTotal, size_t{1} << 20, size_t{1} << 40)},
        {"--write-timeout", integer(&o->writeStallSeconds, 1, 86400)},
        {"--read-timeout", integer(&o->partialReadSeconds, 1, 86400)},
        {"--first-request-timeout", integer(&o->firstRequestSeconds, 1, 86400)},
        {"--data", text(&o->dataDir, false)},
        {"--control-socket", text(&o->controlSocket, false)},
        {"--codes-file", text(&o->codesFile, false)},
        {"--seed", integer(&o->seed, uint64_t{0}, UINT64_MAX)},
        {"--universe", integer(&o->universe, 0, 1000000)},
        {"--history-start", Setter([o](const std::string& v) {
             uint32_t ymd = 0;
             // After the range test, the day must be 01 to 31 and the month 01 to 12. Example:
             // 20230100 fails on its day and 20231301 on its month; 20230115 passes.
             if (!ParseNumber(v, 19900101u, 21001231u, &ymd) || ymd % 100 == 0 || ymd % 100 > 31 ||
                 ymd / 100 % 100 == 0 || ymd / 100 % 100 > 12) {
                 return false;
             }
             o->historyStart = ymd;
             return true;
         })},
        {"--clock", Setter([o](const std::string& v) {
             // Only the form of the mode is checked here, and it is stored as text.
             if (!ValidClock(v)) return false;
             o->clock = v;
             return true;
         })},
        {"--step-ms", integer(&o->stepMillis, 10, 60000)},
        {"--kdf-iterations", integer(&o->kdfIterations, 1000, 100000000)},
        {"--account-fail-limit", integer(&o->accountFailLimit, 1, 1000)},
        {"--address-fail-limit", integer(&o->addressFailLimit, 1, 100000)},
        {"--account-wide-fail-limit", integer(&o->accountWideFailLimit, 1, 100000)},
        {"--lock-seconds", integer(&o->lockSeconds, 1, 86400 * 30)},
        {"--trust-days", integer(&o->trustDays, 0, 3650)},
        {"--register-limit", integer(&o->registerLimit, 1, 1000000)},
        {"--register-window", integer(&o->registerWindowSeconds, 1, 86400 * 30)},
        {"--code-ttl", integer(&o->codeTtlSeconds, 10, 86400)},
        {"--code-resend", integer(&o->codeResendSeconds, 0, 86400)},
        {"--ctl", text(&o->controlCommand, false)},
    };

    // An option may be given more than once; each use overwrites the value of the one before.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        if (name == "--help" || name == "-h") {
            o->help = true;
            continue;
        }
        std::string value;
        bool has_value = false;
        // Only an argument starting with "--" is split, at its first "=". "--port=0" gives the
        // name "--port" and the value "0". The value may be empty or hold further "=" signs.
        // "-x=1" stays whole and is then unknown.
        if (const size_t eq = name.find('='); eq != std::string::npos && name.rfind("--", 0) == 0) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            has_value = true;
        }
        const auto it = setters.find(name);
        // Parsing stops at the first unknown name, missing value or bad value; options before it
        // are already written into *o.
        if (it == setters.end()) return TStatus::InvalidArgument("unknown option " + name);
        if (!has_value) {
            if (i + 1 >= args.size()) return TStatus::InvalidArgument(name + " needs a value");
            // The next argument is taken as the value even if it starts with "--", so "--bind
            // --port" sets bindAddress to "--port".
            value = args[++i];
        }
        if (!it->second(value)) {
            return TStatus::InvalidArgument("bad value for " + name + ": '" + value + "'");
        }
    }
    return TStatus::OK();
}

namespace {

// A "/" is added only when the folder lacks one, so "data" and "data/" both give "data/codes.log".
// An empty folder gives the bare name, relative to the working directory.
std::string InDataDir(const TServerOptions& o, const char* name) {
    std::string dir = o.dataDir;
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir + name;
}

}  // namespace

std::string ControlSocketPath(const TServerOptions& o) {
    // An explicitly set path wins; the empty default falls back into the data folder.
    return o.controlSocket.empty() ? InDataDir(o, "control.sock") : o.controlSocket;
}

std::string CodesFilePath(const TServerOptions& o) {
    return o.codesFile.empty() ? InDataDir(o, "codes.log") : o.codesFile;
}

// The defaults printed come from a fresh TServerOptions, so changing a default in the struct
// changes the text with it.
std::string HelpText() {
    const TServerOptions d;
    // Turns each numeric default into decimal text; string defaults are inserted as they are.
    auto n = [](auto v) { return std::to_string(v); };
    return "Usage: zentaro-server [options]\n"
           "\n"
           "A deterministic Shanghai/Shenzhen market simulator that speaks the Zentaro terminal's\n"
           "quote-server protocol and keeps its accounts and cloud watchlists.\n"
           "\n"
           "Network:\n"
           "  --port N               TCP port of the protocol (default " +
           n(d.port) +
           "); 0 picks a free\n"
           "                         port and prints it on the first line of output\n"
           "  --bind ADDR            address to listen on (default " +
           d.bindAddress +
           ", loopback only)\n"
           "  --io-threads N         threads serving connections (default " +
           n(d.ioThreads) +
           ")\n"
           "  --max-connections N    connections served at once (default " +
           n(d.maxConnections) +
           "); when full, a new\n"
           "                         connection replaces the oldest one that has not sent a\n"
           "                         request yet, or is closed\n"
           "  --max-per-address N    connections from one client address, an IPv6 client\n"
           "                         counted by its /64 network (default " +
           n(d.maxPerAddress) +
           ")\n"
           "  --max-request BYTES    largest request body; a larger one is refused with 0x8002\n"
           "                         and the connection closed (default " +
           n(d.maxRequestBytes) +
           ")\n"
           "  --max-subscriptions N  push subscriptions one connection may hold (default " +
           n(d.maxSubscriptions) +
           ")\n"
           "  --max-queue BYTES      unsent answer bytes of one connection before it is dropped\n"
           "                         as a slow reader (default " +
           n(d.maxQueuedBytes) +
           ")\n"
           "  --max-queue-total BYTES\n"
           "                         unsent bytes of all connections together; above it the\n"
           "                         connection with the most waiting is dropped (default " +
           n(d.maxQueuedTotal) +
           ")\n"
           "  --write-timeout S      drop a connection that accepts no bytes for S seconds while\n"
           "                         answers wait (default " +
           n(d.writeStallSeconds) +
           ")\n"
           "  --read-timeout S       drop a connection that leaves a message unfinished for S\n"
           "                         seconds (default " +
           n(d.partialReadSeconds) +
           ")\n"
           "  --first-request-timeout S\n"
           "                         drop a connection that sends no whole request within S\n"
           "                         seconds of connecting (default " +
           n(d.firstRequestSeconds) +
           ")\n"
           "\n"
           "Data:\n"
           "  --data DIR             folder of the account database and generated files, created\n"
           "                         when missing (default " +
           d.dataDir +
           "); DIR/market.cache keeps\n"
           "                         the market's daily history for the next start\n"
           "  --control-socket PATH  operator control socket (default DIR/control.sock)\n"
           "  --codes-file PATH      file the verification codes are written to, readable by\n"
           "                         the server's user only (default DIR/codes.log)\n"
           "\n"
           "Market:\n"
           "  --seed N               seed of the simulated market; one seed gives the same market\n"
           "                         on every machine (default " +
           n(d.seed) +
           ")\n"
           "  --universe N           about N securities (0 = the model's default of about four\n"
           "                         thousand); indexes, futures, metals and rates stay whole\n"
           "  --history-start DATE   first day (YYYYMMDD) of the simulated daily history "
           "(default:\n"
           "                         the model's); a later date builds the market faster\n"
           "  --clock MODE           real: the real China time, closed outside sessions;\n"
           "                         open: always open, the current time when a session runs,\n"
           "                         else 10:00 of the latest trading day, running through the\n"
           "                         sessions only (default); replay:YYYY-MM-DDTHH:MM@SPEED:\n"
           "                         simulated time starts at that China time and runs SPEED\n"
           "                         times as fast\n"
           "  --step-ms N            wall milliseconds between market steps and push rounds\n"
           "                         (default " +
           n(d.stepMillis) +
           ")\n"
           "\n"
           "Accounts:\n"
           "  --kdf-iterations N     PBKDF2-HMAC-SHA256 rounds of stored password hashes\n"
           "                         (default " +
           n(d.kdfIterations) +
           ")\n"
           "  --account-fail-limit N failed logins of one account from one address that lock\n"
           "                         that pair (default " +
           n(d.accountFailLimit) +
           ")\n"
           "  --address-fail-limit N failed logins from one address, any accounts, that lock the\n"
           "                         address (default " +
           n(d.addressFailLimit) +
           ")\n"
           "  --account-wide-fail-limit N\n"
           "                         failed logins of one account from any addresses that lock\n"
           "                         the account (default " +
           n(d.accountWideFailLimit) +
           ")\n"
           "  --lock-seconds S       lock time and failure counting window (default " +
           n(d.lockSeconds) +
           ")\n"
           "  --trust-days D         after a login, its address is trusted for that account\n"
           "                         for D days: the address and account locks spare it, so a\n"
           "                         guesser cannot lock the owner out (default " +
           n(d.trustDays) +
           ")\n"
           "  --register-limit N     accounts registered from one address per window (default " +
           n(d.registerLimit) +
           ")\n"
           "  --register-window S    that window in seconds (default " +
           n(d.registerWindowSeconds) +
           ")\n"
           "  --code-ttl S           lifetime of verification codes (default " +
           n(d.codeTtlSeconds) +
           ")\n"
           "  --code-resend S        least time between two codes for one key (default " +
           n(d.codeResendSeconds) +
           ")\n"
           "  Verification codes are written to the --codes-file, never sent; the log only says\n"
           "  that one was issued.\n"
           "\n"
           "Operator control (tests and demos):\n"
           "  --ctl 'COMMAND'        send COMMAND to the running server of --data (or\n"
           "                         --control-socket), print its reply and exit. Commands:\n"
           "                           reinit SH [SZ ...]     push a re-initialisation (33011) of\n"
           "                                                  those exchanges to every terminal\n"
           "                           list FULLCODE [NAME [PRICE]]  list a new SH/SZ share\n"
           "                           delist FULLCODE        delist a security (follow a listing\n"
           "                                                  change with reinit to tell "
           "terminals)\n"
           "                           drop                   close every connection\n"
           "                           pause / resume         hold answers and pushes / release "
           "them\n"
           "                           advance MINUTES        move the simulated clock ahead\n"
           "                           status                 connections, subscriptions, time\n"
           "  The same commands are accepted, one per line, on the control socket.\n"
           "\n"
           "  -h, --help             this text\n";
}
