// zentaro-ind: prints a security's K-line bars (as traded, forward- and backward-adjusted)
// and any catalogued indicator's rows with their validity, as CSV. The bars come from a
// CSV file or from a running zentaro-server. It runs the terminal's own engine, so it is
// how a user or a reviewer checks the figures from outside.
#include <unistd.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "IndCsv.h"
#include "IndServerSource.h"
#include "analysis/PriceAdjust.h"
#include "analysis/ZBInterface.h"
#include "core/Commodity.h"
#include "core/KLineSynthesis.h"

namespace {

// Printed alone for --help or -h, and after the complaint when the arguments are wrong.
constexpr const char* kUsage = R"(Usage: zentaro-ind SOURCE [WHAT...] [OPTIONS]

SOURCE, one of:
  --csv FILE            bars: date[ time],open,high,low,close,volume[,amount], oldest first
  --server HOST:PORT    a running zentaro-server, with --code
With --csv:
  --events FILE         rights events: date,give,pei,pei_price,profit
  --index-csv FILE      the market index's bars, for 飞龙在天
  --date YYYYMMDD       trading date: later events are ignored (default: the last bar's)
  --is-index            the bars are an index's, which are never adjusted
With --server:
  --code CODE           the security, e.g. SH600000 (its market index is asked for 飞龙在天)
Both:
  --period P            1m 5m 15m 30m 60m 240m day week month (default day); week and
                        month bars are built from daily bars
  --count N             print only the newest N bars (from a server: ask for N bars)
WHAT (any number, in order):
  --bars MODE           the bars: raw, front, back or all
  --ind NAME            an indicator's rows and validity; "all" for every entry
  --list                the catalogue's entries and what loading it reported
OPTIONS:
  --adjust MODE         the prices indicators see: none (default), front or back
  --catalog FILE        the catalogue (default: Formula/indicator.xml beside the program)
)";

// The parsed command line. Empty strings, a zero date and a zero count mean the option was not
// given: date 0 falls back to the last bar's date, and count 0 prints every bar. A scalar option
// given twice keeps its last value.
struct TOptions {
    std::string csv, events, indexCsv, server, code, catalog;
    uint32_t date = 0;
    bool isIndex = false;
    int period = kKLineDay;
    int count = 0;
    TCQType adjust = TCQType::ctNone;
    // Kept in command-line order, because main prints the sections in exactly this order; a
    // repeated --bars or --ind prints its section again.
    std::vector<std::pair<std::string, std::string>> what;  // ("bars"|"ind"|"list", arg)
};

// Maps a period word to its K-line slot. The minute periods take slots 0 to 5 in the listed order,
// so "15m" gives 2, and the longer periods take the named constants. Any other word, case
// included, returns false and leaves *out untouched.
bool ParsePeriod(const std::string& s, int* out) {
    static const std::pair<const char*, int> kPeriods[] = {{"1m", 0},
                                                           {"5m", 1},
                                                           {"15m", 2},
                                                           {"30m", 3},
                                                           {"60m", 4},
                                                           {"240m", 5},
                                                           {"day", kKLineDay},
                                                           {"week", kKLineWeek},
                                                           {"month", kKLineMonth}};
    for (const auto& [name, slot] : kPeriods) {
        if (s == name) {
            *out = slot;
            return true;
        }
    }
    return false;
}

// Shared by --adjust and --bars, so both accept "none" and "raw" for the unadjusted mode.
bool ParseMode(const std::string& s, TCQType* out) {
    if (s == "none" || s == "raw") {
        *out = TCQType::ctNone;
    } else if (s == "front") {
        *out = TCQType::ctFront;
    } else if (s == "back") {
        *out = TCQType::ctBack;
    } else {
        return false;
    }
    return true;
}

// Reads a base-10 whole number within [min, max], so "5" with min 1 gives 5. Trailing text fails
// through *end, so "12x" is refused. The empty check is needed because strtol then leaves end at
// the start, where *end is already the terminator. *out changes only on success.
bool ParseCount(const std::string& s, long min, long max, long* out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != 0 || v < min || v > max) return false;
    *out = v;
    return true;
}

// Empty on success, else the complaint.
std::string ParseArgs(int argc, char** argv, TOptions* o) {
    // Walks argv once. An option that takes a value consumes the next word through value(), which
    // moves i past it, so a following word that looks like an option ("--csv --list") is still
    // taken as the value.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        std::string v;
        long n = 0;
        if (a == "--csv" || a == "--events" || a == "--index-csv" || a == "--server" ||
            a == "--code" || a == "--catalog") {
            // The six path options share one value check; each assignment below fires only for its
            // own option name.
            if (!value(&v)) return a + " needs a value";
            if (a == "--csv") o->csv = v;
            if (a == "--events") o->events = v;
            if (a == "--index-csv") o->indexCsv = v;
            if (a == "--server") o->server = v;
            if (a == "--code") o->code = v;
            if (a == "--catalog") o->catalog = v;
        } else if (a == "--date") {
            // A date passes when it reads as a whole number from 19000101 to 99991231; 0 lies
            // below that range and so stays the not-given mark.
            if (!value(&v) || !ParseCount(v, 19000101, 99991231, &n))
                return "--date needs YYYYMMDD";
            o->date = static_cast<uint32_t>(n);
        } else if (a == "--is-index") {
            o->isIndex = true;
        } else if (a == "--period") {
            if (!value(&v) || !ParsePeriod(v, &o->period)) return "unknown --period";
        } else if (a == "--count") {
            if (!value(&v) || !ParseCount(v, 1, INT_MAX, &n))
                return "--count needs a positive number";
            o->count = static_cast<int>(n);
        } else if (a == "--adjust") {
            if (!value(&v) || !ParseMode(v, &o->adjust))
                return "--adjust takes none, front or back";
        } else if (a == "--bars") {
            // Here --bars only validates its word; main matches the mode again by name, and also
            // accepts "all" and "none".
            TCQType unused;
            if (!value(&v) || (v != "all" && !ParseMode(v, &unused))) {
                return "--bars takes raw, front, back or all";
            }
            o->what.emplace_back("bars", v);
        } else if (a == "--ind") {
            // The name is not looked up here; main checks it against the catalogue once the
            // catalogue has loaded, and stops there.
            if (!value(&v)) return "--ind needs a name";
            o->what.emplace_back("ind", v);
        } else if (a == "--list") {
            o->what.emplace_back("list", "");
        } else {
            return "unknown argument " + a;
        }
    }
    // True both when neither source is given and when both are, so exactly one is required.
    // --events, --index-csv, --date and --is-index are accepted with --server too, but only the
    // CSV loader reads them.
    if (o->csv.empty() == o->server.empty()) return "give one of --csv and --server";
    if (!o->server.empty() && o->code.empty()) return "--server needs --code";
    if (o->what.empty()) return "nothing to print: give --bars, --ind or --list";
    return {};
}

// Reads the whole file in binary mode, so its bytes reach the CSV readers unchanged; an empty file
// still succeeds, with empty text.
bool ReadFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Folder of the running executable, read from the Linux /proc/self/exe link, or "." when the link
// cannot be read or holds no slash. readlink adds no terminator, so the path is built from the
// returned length n, and one byte of the buffer is kept spare.
std::string ProgramDir() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Everything zentaro-ind prints from.
struct TSeries {
    std::vector<TKLineInfo> bars;   // the period's bars as delivered
    std::vector<TKLineInfo> daily;  // the daily bars weekly and monthly bars come from
    std::vector<TKLineInfo> index;  // the market index's bars of the same period
    std::vector<TPower> events;
    // yyyymmdd, taken from --date, from the last bar, or from the server's code table; rights
    // events after it are ignored.
    uint32_t tradeDate = 0;
    // When set, Adjusted passes false as the last argument to CalcCQKLData, marking the bars as an
    // index's.
    bool isIndex = false;
    // Whether times are written beside dates: set by the bar CSV, or by a server period shorter
    // than a day.
    bool withTime = false;
};

// Only an indicator section for "all" or for 飞龙在天 needs the market index's bars, so the server
// path fetches them just then.
bool NeedsIndex(const TOptions& o) {
    for (const auto& [kind, arg] : o.what) {
        if (kind == "ind" && (arg == "all" || arg == "飞龙在天")) return true;
    }
    return false;
}

// Fills the series from files: the bars, which are required, then events and index bars only when
// their options are given. The first failure sets *error with the file name and stops the load.
bool LoadCsvSource(const TOptions& o, TSeries* s, std::string* error) {
    std::string text;
    if (!ReadFile(o.csv, &text)) {
        *error = "cannot read " + o.csv;
        return false;
    }
    TStatus st = ReadBarsCsv(text, &s->bars, &s->withTime);
    if (!st.ok()) {
        *error = o.csv + ": " + st.message();
        return false;
    }
    if (!o.events.empty()) {
        if (!ReadFile(o.events, &text)) {
            *error = "cannot read " + o.events;
            return false;
        }
        st = ReadEventsCsv(text, &s->events);
        if (!st.ok()) {
            *error = o.events + ": " + st.message();
            return false;
        }
    }
    if (!o.indexCsv.empty()) {
        bool unused = false;
        if (!ReadFile(o.indexCsv, &text)) {
            *error = "cannot read " + o.indexCsv;
            return false;
        }
        st = ReadBarsCsv(text, &s->index, &unused);
        if (!st.ok()) {
            *error = o.indexCsv + ": " + st.message();
            return false;
        }
    }
    s->isIndex = o.isIndex;
    // Taken before the bars are moved below, while s->bars still holds the daily bars as read;
    // with no --date and no bars it is 0.
    s->tradeDate = o.date != 0 ? o.date : (s->bars.empty() ? 0 : DateToYmd(s->bars.back().mTime));
    // Weekly and monthly bars from daily bars, as the terminal builds them.
    if (o.period == kKLineWeek || o.period == kKLineMonth) {
        // With week or month the file's bars are treated as daily: they move into daily and the
        // longer bars are rebuilt from them. The index bars are rebuilt the same way, so both
        // series share the period.
        s->daily = std::move(s->bars);
        const bool week = o.period == kKLineWeek;
        s->bars = week ? BuildWeekBars(s->daily) : BuildMonthBars(s->daily);
        s->index = week ? BuildWeekBars(s->index) : BuildMonthBars(s->index);
    } else {
        // For other periods daily is a copy of the bars as read, minute bars included.
        s->daily = s->bars;
    }
    return true;
}

// HOST:PORT is split at the last colon, so "localhost:7000" gives host "localhost" and port 7000,
// and a host with colons of its own keeps them. The port must be 1 to 65535.
bool LoadServerSource(const TOptions& o, TSeries* s, std::string* error) {
    const size_t colon = o.server.rfind(':');
    long port = 0;
    if (colon == std::string::npos || !ParseCount(o.server.substr(colon + 1), 1, 65535, &port)) {
        *error = "--server needs HOST:PORT";
        return false;
    }
    const std::string host = o.server.substr(0, colon);
    TServerSeries got;
    // Events come with the security (with_events is true), and count is passed on so the server
    // sends only the newest N bars.
    TStatus st =
        FetchServerSeries(host, static_cast<uint16_t>(port), o.code, o.period, o.count, true, &got);
    if (!st.ok()) {
        *error = o.code + ": " + st.ToString();
        return false;
    }
    s->bars = std::move(got.bars);
    s->daily = std::move(got.daily);
    s->events = std::move(got.events);
    s->tradeDate = got.tradeDate;
    s->isIndex = got.isIndex;
    // Times are printed only for the minute slots, which lie below the daily slot.
    s->withTime = o.period < kKLineDay;
    const std::string index = MarketIndexOf(got.fullCode);
    // An exchange without a headline index gives "", so no index is asked for and s->index stays
    // empty.
    if (NeedsIndex(o) && !index.empty()) {
        TServerSeries idx;
        // All of the index's bars, so that it covers the security's whole range.
        st = FetchServerSeries(host, static_cast<uint16_t>(port), index, o.period, 0, false, &idx);
        if (!st.ok()) {
            *error = index + ": " + st.ToString();
            return false;
        }
        s->index = std::move(idx.bars);
    }
    return true;
}

// Builds the bars for one price mode from the whole series on each call. main calls it once for
// the indicators' input and once for each printed bar mode.
std::vector<TKLineInfo> Adjusted(const TOptions& o, const TSeries& s, TCQType mode) {
    return CalcCQKLData(mode, o.period, s.bars, s.daily, s.events, s.tradeDate, !s.isIndex);
}

// A mode's name as --bars spells it and as section titles show it; ctNone and any other value read
// "raw".
const char* ModeName(TCQType mode) {
    switch (mode) {
        case TCQType::ctFront:
            return "front";
        case TCQType::ctBack:
            return "back";
        default:
            return "raw";
    }
}

// One CSV line per catalogue entry, in this column order: its position (the number --ind all
// walks), its name, and its main-chart flag. Next come its values as name:type and its parameters
// as name=default[min..max], each list space-separated inside its column, and last a 1 when the
// entry has a calculation. Load problems follow as # lines.
void PrintList(const TZBInterface& zb) {
    std::cout << "# catalogue\nindex,name,main,values,parameters,calculated\n";
    for (int i = 0; i < zb.mCount(); ++i) {
        const PTIndicator ind = zb.mIndicator(i);
        std::cout << i << ',' << ind->mstrIndName << ',' << (ind->mbMainAsis ? 1 : 0) << ',';
        for (int k = 0; k < ind->mbyValCount; ++k) {
            const TIndValInfo& v = ind->maVal[static_cast<size_t>(k)];
            std::cout << (k ? " " : "") << v.mstrValName << ':' << DataTypeName(v.mbyValType);
        }
        std::cout << ',';
        for (int k = 0; k < ind->mbyVarCount; ++k) {
            const TVarVal& v = ind->maDefVar[static_cast<size_t>(k)];
            std::cout << (k ? " " : "") << ind->maIndVarName[static_cast<size_t>(k)] << '='
                      << v.mwDefault << '[' << v.mwMin << ".." << v.mwMax << ']';
        }
        std::cout << ',' << (ind->meCalc != TIndCalc::None ? 1 : 0) << '\n';
    }
    for (const std::string& p : zb.mLoadProblems()) std::cout << "# problem: " << p << '\n';
}

}  // namespace

// Exit status: 0 on success and 2 for a bad command line. It is 1 when the catalogue, the data or
// an --ind name fails, or when standard output could not be written.
int main(int argc, char** argv) {
    TOptions o;
    // Help is shown only when it is the sole argument; anywhere else, -h is an unknown argument.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    if (const std::string complaint = ParseArgs(argc, argv, &o); !complaint.empty()) {
        std::cerr << "zentaro-ind: " << complaint << "\n\n" << kUsage;
        return 2;
    }

    // The catalogue loads before the data, so a bad catalogue stops the run before any bars are
    // read. Without --catalog, mInitial works from the program folder given here; with it, the
    // file's text is handed over instead.
    TZBInterface zb(ProgramDir());
    TStatus st;
    if (o.catalog.empty()) {
        st = zb.mInitial();
    } else {
        std::string text;
        st = ReadFile(o.catalog, &text) ? zb.mInitialFromText(text)
                                        : TStatus::NotFound("cannot read " + o.catalog);
    }
    if (!st.ok()) {
        std::cerr << "zentaro-ind: indicator catalogue: " << st.ToString() << '\n';
        return 1;
    }

    TSeries s;
    std::string error;
    if (!(o.csv.empty() ? LoadServerSource(o, &s, &error) : LoadCsvSource(o, &s, &error))) {
        std::cerr << "zentaro-ind: " << error << '\n';
        return 1;
    }

    // Every --ind section sees this one series, adjusted as --adjust says.
    const std::vector<TKLineInfo> input = Adjusted(o, s, o.adjust);
    // Index of the first bar printed: with 500 bars and --count 100 it is 400; with --count 600,
    // or no count, it is 0. From a server the count has already limited the bars, so this matters
    // mostly for week and month, which are built from every daily bar.
    const size_t first = o.count > 0 && input.size() > static_cast<size_t>(o.count)
                             ? input.size() - static_cast<size_t>(o.count)
                             : 0;
    bool gap = false;
    // Heads each section with "# title" and puts a blank line before every section but the first;
    // the list prints its own heading and sets gap by hand.
    auto section = [&](const std::string& title) {
        std::cout << (gap ? "\n" : "") << "# " << title << '\n';
        gap = true;
    };
    for (const auto& [kind, arg] : o.what) {
        if (kind == "list") {
            if (gap) std::cout << '\n';
            PrintList(zb);
            gap = true;
        } else if (kind == "bars") {
            // Modes go in the fixed order raw, front, back. "all" prints all three, a single mode
            // matches by name, and "none" is taken as raw.
            for (TCQType mode : {TCQType::ctNone, TCQType::ctFront, TCQType::ctBack}) {
                if (arg != "all" && arg != ModeName(mode) &&
                    !(arg == "none" && mode == TCQType::ctNone)) {
                    continue;
                }
                section(std::string("bars ") + ModeName(mode));
                // Each printed mode is recomputed here, independent of --adjust.
                const std::vector<TKLineInfo> bars = Adjusted(o, s, mode);
                WriteBarsCsv(std::cout, bars, first, s.withTime);
            }
        } else {
            std::vector<int> chosen;
            if (arg == "all") {
                for (int i = 0; i < zb.mCount(); ++i) chosen.push_back(i);
            } else if (const uint16_t i = zb.mGetIndIndex(arg); i != kNoIndIndex) {
                chosen.push_back(i);
            } else {
                std::cerr << "zentaro-ind: " << arg << " is not in the catalogue\n";
                return 1;
            }
            for (int i : chosen) {
                const PTIndicator ind = zb.mIndicator(i);
                TIndValues values;
                // Values are sized for and computed over every input bar, then written only from
                // `first` on, so the bars before `first` still feed the indicator's history.
                values.mSetCount(ind, static_cast<int>(input.size()));
                // The index bars are passed for every indicator; they are empty when none were
                // read or fetched.
                zb.mGetIndValsEx(nullptr, static_cast<uint8_t>(o.period), static_cast<uint16_t>(i),
                                 input.data(), static_cast<int>(input.size()), values.mRows(),
                                 indRight, s.index.data(), static_cast<int>(s.index.size()));
                section(ind->mstrIndName + " " + ModeName(o.adjust));
                WriteRowsCsv(std::cout, *ind, values, input, first, s.withTime);
            }
        }
    }
    // Flushed before the stream is tested, so a write that fails only at the flush still gives
    // status 1.
    std::cout.flush();
    return std::cout ? 0 : 1;
}
