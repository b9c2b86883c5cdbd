// zentaro-ind end to end: the program is run as a user runs it, on a CSV file and against
// an in-process zentaro-server, and what it prints is checked against bars decoded here
// and the independent model of the formulas.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "IndFixture.h"
#include "TestClient.h"
#include "core/KLineSynthesis.h"
#include "core/MarketFiles.h"
#include "core/ProtoSeries.h"
#include "core/ProtoStartup.h"
#include "core/Protocol.h"
#include "server/ServerApp.h"

// Passed to posix_spawn so the child runs with this process's environment.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Holds one run of the tool: its exit code (-1 when the spawn failed or the child did not exit
// normally) and the full text it wrote to stdout and stderr.
struct TRun {
    int code = -1;
    std::string out, err;
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The directory is named after the process id and is created once, on the first call, through
// static initialisation. Every later call and every test reuses it.
fs::path TempDir() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("zt_ind_" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

// Spawns the tool with the given arguments and redirects descriptors 1 and 2 to files that each
// run truncates. It waits for the child, then reads both files back.
TRun RunTool(const std::vector<std::string>& args) {
    const fs::path out = TempDir() / "out.txt", err = TempDir() / "err.txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv[0] is the tool's own path, and the caller's arguments follow it.
    std::vector<std::string> all = {ZT_IND_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // posix_spawn needs non-const char pointers, which data() supplies. all must outlive the spawn
    // call.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    TRun r;
    if (posix_spawn(&pid, ZT_IND_PATH, &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by a signal is reported as -1 rather than as an exit status.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&fa);
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

using TTable = std::vector<std::vector<std::string>>;  // header, then the lines

// "# title" sections of the output, each a table of comma-separated cells.
std::map<std::string, TTable> Sections(const std::string& text) {
    // Lines before the first "# " heading are dropped because cur is still null. Blank lines are
    // skipped, and a repeated heading appends to the same table.
    std::map<std::string, TTable> out;
    TTable* cur = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("# ", 0) == 0) {
            // The pointer stays valid across later insertions because std::map never moves its
            // elements.
            cur = &out[line.substr(2)];
        } else if (!line.empty() && cur != nullptr) {
            std::vector<std::string> cells;
            std::string cell;
            std::istringstream ls(line);
            while (std::getline(ls, cell, ',')) cells.push_back(cell);
            // getline drops a trailing empty field, so one is added back. For example, "x,1,"
            // yields {"x","1",""} and keeps the column count.
            if (line.back() == ',') cells.emplace_back();
            cur->push_back(cells);
        }
    }
    return out;
}

// std::stod throws on an empty or non-numeric cell, which fails the test.
double Num(const std::string& s) {
    return std::stod(s);
}

// The table of an indicator against the model: per row value (or top and bottom) and
// validity.
void ExpectTableMatches(const TTable& t, const std::string& name, const std::vector<TRefRow>& want,
                        size_t first, const std::string& label) {
    // The header has one date column, then two columns for each plain row (value, validity) and
    // three for each marker row (top, bottom, validity). For example, two plain rows and one
    // marker give 1+2+2+3=8 columns.
    ASSERT_GE(t.size(), 1u) << label;
    size_t columns = 1;
    for (const TRefRow& r : want) columns += r.marker ? 3 : 2;
    ASSERT_EQ(t[0].size(), columns) << label << " header";
    // There is one printed line per model bar, minus the first `first` bars, which are not
    // printed.
    ASSERT_EQ(t.size() - 1, want[0].ok.size() - first) << label;
    int failures = 0;
    // Checking stops after five mismatches so a wrong indicator does not flood the output.
    for (size_t line = 1; line < t.size() && failures < 5; ++line) {
        const size_t i = first + line - 1;
        ASSERT_EQ(t[line].size(), columns) << label << " line " << line;
        size_t c = 1;
        for (size_t k = 0; k < want.size(); ++k) {
            const TRefRow& w = want[k];
            const std::string where =
                label + " " + name + " row " + std::to_string(k) + " bar " + std::to_string(i);
            auto near = [&](const std::string& cell, double e) {
                const double g = Num(cell);
                // The tolerance is 1e-3 absolute plus 1e-4 relative. For example, an expected 2000
                // accepts anything within 0.201.
                const bool ok = std::fabs(g - e) <= 1e-3 + 1e-4 * std::fabs(e);
                EXPECT_TRUE(ok) << where << ": " << g << " vs " << e;
                failures += !ok;
            };
            if (w.marker) {
                // A marker's cell is empty exactly when the model has no mark on that bar. The
                // columns are still consumed when it is empty.
                EXPECT_EQ(!t[line][c].empty(), static_cast<bool>(w.has[i])) << where;
                if (w.has[i] && !t[line][c].empty()) {
                    near(t[line][c], w.value[i]);
                    near(t[line][c + 1], w.bottom[i]);
                }
                c += 2;
            } else {
                near(t[line][c++], w.value[i]);
            }
            // Only the literal "1" counts as valid, and any other text counts as invalid.
            const bool valid = t[line][c++] == "1";
            EXPECT_EQ(valid, static_cast<bool>(w.ok[i])) << where;
            failures += valid != w.ok[i];
        }
    }
}

// "%.9g" prints enough digits for every float to read back as the same float, which the exact
// close comparison below relies on.
void WriteBars(const fs::path& p, const std::vector<TKLineInfo>& bars) {
    std::ofstream out(p);
    out << "date,open,high,low,close,volume\n";
    for (const TKLineInfo& b : bars) {
        int y, m, d;
        DecodeDate(b.mTime, &y, &m, &d);
        char line[160];
        std::snprintf(line, sizeof line, "%04d-%02d-%02d,%.9g,%.9g,%.9g,%.9g,%lld\n", y, m, d,
                      b.msOpen, b.msHigh, b.msLow, b.msClose, static_cast<long long>(b.mi64Volume));
        out << line;
    }
}

// Bars and rights events of a CSV file: every indicator as the model has it, and the
// adjusted bars by the events' own definitions.
TEST(ZentaroIndTest, CsvRoundTrip) {
    std::vector<TKLineInfo> bars = SmallFixture();
    // The file carries dates only, so the time part is dropped here too, keeping the model's bar
    // times equal to what the tool reads.
    for (TKLineInfo& b : bars) b.mTime = std::floor(b.mTime);  // dates only in the file
    WriteBars(TempDir() / "bars.csv", bars);
    std::vector<TKLineInfo> index = bars;
    // The index file lacks the date of bar 40, and its prices are 300 times the stock's.
    index.erase(index.begin() + 40);
    for (TKLineInfo& b : index) b.msClose *= 300, b.msHigh *= 300, b.msLow *= 300, b.msOpen *= 300;
    WriteBars(TempDir() / "index.csv", index);
    // A 10-for-10 bonus with 0.5 cash on bar 20; a future event that must be ignored.
    int y, m, d;
    DecodeDate(bars[20].mTime, &y, &m, &d);
    char events[128];
    // give 1 is one bonus share per share held and profit 0.5 is the cash. The second row's date
    // lies beyond every bar.
    std::snprintf(events, sizeof events,
                  "date,give,pei,pei_price,profit\n%04d%02d%02d,1,0,0,0.5\n20991231,1,0,0,0\n", y,
                  m, d);
    std::ofstream(TempDir() / "events.csv") << events;

    const TRun r = RunTool({"--csv", (TempDir() / "bars.csv").string(), "--events",
                            (TempDir() / "events.csv").string(), "--index-csv",
                            (TempDir() / "index.csv").string(), "--bars", "all", "--ind", "all"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto sections = Sections(r.out);
    ASSERT_TRUE(sections.count("bars raw") && sections.count("bars front") &&
                sections.count("bars back"));
    const TTable& raw = sections.at("bars raw");
    const TTable& front = sections.at("bars front");
    const TTable& back = sections.at("bars back");
    ASSERT_EQ(raw.size(), bars.size() + 1);
    for (size_t i = 0; i < bars.size(); ++i) {
        EXPECT_EQ(static_cast<float>(Num(raw[i + 1][4])), bars[i].msClose);
        const double c = bars[i].msClose;
        // For example, a close of 10.5 becomes (10.5-0.5)/2 = 5 forward before bar 20, and
        // 10.5*2+0.5 = 21.5 backward from bar 20 on.
        EXPECT_NEAR(Num(front[i + 1][4]), i < 20 ? (c - 0.5) / 2 : c, 1e-4) << i;
        EXPECT_NEAR(Num(back[i + 1][4]), i >= 20 ? c * 2 + 0.5 : c, 1e-4) << i;
        // Column 5 is the volume, which adjustment leaves untouched.
        EXPECT_EQ(front[i + 1][5], raw[i + 1][5]);  // volumes unchanged
    }
    // Every catalogue indicator must print a "raw" section. It is compared with the model computed
    // on the same bars, its parameters, period 7 and the index series.
    TZBInterface& zb = ShippedCatalog();
    for (int i = 0; i < zb.mCount(); ++i) {
        const PTIndicator ind = zb.mIndicator(i);
        const std::string title = ind->mstrIndName + " raw";
        ASSERT_TRUE(sections.count(title)) << title;
        ExpectTableMatches(sections.at(title), ind->mstrIndName,
                           RefIndicator(ind->mstrIndName, bars, Params(ind), 7, index), 0, "csv");
    }
}

TEST(ZentaroIndTest, BadInputIsReportedNotComputed) {
    std::ofstream(TempDir() / "bad.csv")
        << "date,open,high,low,close,volume\n2024-01-02,1,2,1,1.5,100\n2024-01-03,1,2,x,1.5,100\n";
    TRun r = RunTool({"--csv", (TempDir() / "bad.csv").string(), "--ind", "MA"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    // The file has no header and its dates descend, and the tool rejects it for that order.
    std::ofstream(TempDir() / "order.csv")
        << "2024-01-03,1,2,1,1.5,100\n2024-01-02,1,2,1,1.5,100\n";
    r = RunTool({"--csv", (TempDir() / "order.csv").string(), "--bars", "raw"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("ascending"), std::string::npos) << r.err;

    WriteBars(TempDir() / "ok.csv", SmallFixture());
    r = RunTool({"--csv", (TempDir() / "ok.csv").string(), "--ind", "NOSUCH"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("not in the catalogue"), std::string::npos) << r.err;
    // Exit code 2 is expected when neither --bars nor --ind is requested.
    EXPECT_EQ(RunTool({"--csv", (TempDir() / "ok.csv").string()}).code, 2);
    EXPECT_EQ(RunTool({"--server", "127.0.0.1:1", "--bars", "raw"}).code, 2);  // no --code
    r = RunTool({"--csv", (TempDir() / "ok.csv").string(), "--bars", "raw", "--count", "5"});
    ASSERT_EQ(r.code, 0) << r.err;
    // --count 5 leaves the header plus five bar lines.
    EXPECT_EQ(Sections(r.out).at("bars raw").size(), 6u);
}

// A zentaro-server with four and a half years of history, shared by the server tests.
class ZentaroIndServerTest : public ::testing::Test {
  protected:
    // One server is shared by the whole suite. Port 0 takes any free port, read back through
    // port(), and the injected clock returns a fixed time, so the server's current moment does not
    // depend on when the suite runs.
    static void SetUpTestSuite() {
        TServerOptions o;
        o.port = 0;
        o.dataDir = (TempDir() / "server").string();
        o.seed = 11;
        o.universe = 120;
        o.historyStart = 20220103;
        o.kdfIterations = 1000;
        o.ioThreads = 1;
        const int64_t now = DateTimeToWireTime(EncodeDate(2026, 7, 15) + EncodeTime(15, 30, 0));
        ASSERT_TRUE(TServerApp::Create(
                        o, [now] { return now; }, &app_)
                        .ok());
        ASSERT_TRUE(app_->Start(false).ok());
    }
    // The server is destroyed after the last test of the suite.
    static void TearDownTestSuite() { app_.reset(); }

    std::string Address() const { return "127.0.0.1:" + std::to_string(app_->port()); }

    // The code table of an exchange, decoded here.
    static std::vector<TCodeItemFields> CodeTable(TTestClient& c, uint16_t prefix, uint32_t* date) {
        const auto a = c.Ask(msg::kCodeTable, 0, CodeTableTag(0, false), [&](TWireWriter& w) {
            EncodeCodeTableRequest(w, {prefix, 0});
        });
        std::vector<TCodeItemFields> items;
        if (!a) return items;
        const TCodeTableAnswer t = DecodeCodeTableAnswer(a->body.data(), a->body.size());
        *date = t.date;
        for (size_t i = 0; i < t.items.size(); ++i) {
            TCodeItemFields f;
            if (DecodeCodeItem(t.items[i], &f).ok()) items.push_back(f);
        }
        return items;
    }

    // Daily bars as the data layer decodes them.
    static std::vector<TKLineInfo> DailyBars(TTestClient& c, uint16_t prefix,
                                             const TCodeItemFields& item) {
        TKLineRequest q;
        q.period = 7;
        q.bars = kAllBars;
        q.code = TCodeEntry{prefix, item.code};
        std::vector<TKLineInfo> out;
        // The answer can arrive in several packets, and their bars are appended in arrival order.
        for (const TAnswer& a : c.AskPackets(msg::kKLine, 0, 0x07000007,
                                             [&](TWireWriter& w) { EncodeKLineRequest(w, q); })) {
            const TKLineAnswer k = DecodeKLineAnswer(a.body.data(), a.body.size());
            for (size_t i = 0; i < k.bars.size(); ++i) {
                const TKLineBar b = k.bars[i];
                TKLineInfo info;
                info.mTime = WireTimeToDateTime(b.time);
                // Prices arrive as scaled integers and are turned back into prices with the item's
                // precision.
                info.msOpen = ScaledToPrice(b.open, item.prec);
                info.msHigh = ScaledToPrice(b.high, item.prec);
                info.msLow = ScaledToPrice(b.low, item.prec);
                info.msClose = ScaledToPrice(b.close, item.prec);
                info.mi64Volume = UnpackQuantity(b.volume);
                info.mi64Amount = UnpackQuantity(b.amount);
                out.push_back(info);
            }
        }
        return out;
    }

    static std::unique_ptr<TServerApp> app_;
};
std::unique_ptr<TServerApp> ZentaroIndServerTest::app_;

// Real bars from the server: zentaro-ind prints exactly the bars the server sends, adjusts
// them for the security's rights events, and every indicator matches the model on them.
TEST_F(ZentaroIndServerTest, BarsAndEveryIndicatorOfAStockWithRightsEvents) {
    TTestClient c(app_->port());
    ASSERT_TRUE(c.connected());
    uint32_t date = 0;
    const std::vector<TCodeItemFields> sh = CodeTable(c, kPrefixSH, &date);
    ASSERT_FALSE(sh.empty());
    const auto file = c.Ask(msg::kFile, 0, FileTag(utPower), [](TWireWriter& w) {
        EncodeFileRequest(w, {0, 0, "full.PWR"});
    });
    ASSERT_TRUE(file);
    const TFileAnswer fa = DecodeFileAnswer(file->body.data(), file->body.size());
    std::vector<TPowerFileRecord> records;
    ASSERT_TRUE(DecodePowerFile(fa.content, fa.contentLength, &records).ok());
    // The first Shanghai stock with a rights event inside its history.
    const TCodeItemFields* stock = nullptr;
    std::vector<TPower> events;
    for (const TCodeItemFields& item : sh) {
        // Once a stock is found, the remaining items are skipped, so events keeps that stock's
        // list. Each new candidate clears the list first.
        if (item.commType != ctSTOCK || stock != nullptr) continue;
        events.clear();
        bool mine = false;
        for (const TPowerFileRecord& r : records) {
            // Each security record starts a run of event records that belong to it, and mine
            // tracks whether the current run is the candidate's.
            if (r.isSecurity) {
                mine = r.fullCode == "SH" + item.code;
            } else if (mine && DateToYmd(WireTimeToDateTime(r.time)) <= date &&
                       DateToYmd(WireTimeToDateTime(r.time)) > 20220301) {
                TPower p;
                p.mDate = WireTimeToDateTime(r.time);
                p.msGive = r.give, p.msPei = r.pei, p.msPeiPrice = r.peiPrice,
                p.msProfit = r.profit;
                events.push_back(p);
            }
        }
        if (!events.empty()) stock = &item;
    }
    ASSERT_NE(stock, nullptr) << "no Shanghai stock with rights events";
    const std::vector<TKLineInfo> bars = DailyBars(c, kPrefixSH, *stock);
    ASSERT_GT(bars.size(), 800u);
    const auto index_item = std::find_if(
        sh.begin(), sh.end(), [](const TCodeItemFields& f) { return f.code == "000001"; });
    ASSERT_NE(index_item, sh.end());
    // The index's daily bars serve as the index series that indicators needing one are computed
    // against.
    const std::vector<TKLineInfo> index = DailyBars(c, kPrefixSH, *index_item);

    const TRun r = RunTool(
        {"--server", Address(), "--code", "SH" + stock->code, "--bars", "all", "--ind", "all"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto sections = Sections(r.out);
    const TTable& raw = sections.at("bars raw");
    const TTable& front = sections.at("bars front");
    const TTable& back = sections.at("bars back");
    ASSERT_EQ(raw.size(), bars.size() + 1);

    // Forward: each later event applied by its own definition, earliest first; backward:
    // each earlier one undone, latest first.
    auto forward = [&](double p, TDateTime t) {
        for (const TPower& e : events) {
            if (std::floor(e.mDate) > std::floor(t)) {
                p = (p - e.msProfit + e.msPei * e.msPeiPrice) / (1 + e.msGive + e.msPei);
            }
        }
        return p;
    };
    auto backward = [&](double p, TDateTime t) {
        // Events up to and including the bar's day are undone, latest first.
        for (auto e = events.rbegin(); e != events.rend(); ++e) {
            if (std::floor(e->mDate) <= std::floor(t)) {
                p = p * (1 + e->msGive + e->msPei) + e->msProfit - e->msPei * e->msPeiPrice;
            }
        }
        return p;
    };
    int adjusted = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        const std::vector<std::string>& line = raw[i + 1];
        int y, m, d;
        DecodeDate(bars[i].mTime, &y, &m, &d);
        char day[16];
        std::snprintf(day, sizeof day, "%04d-%02d-%02d", y, m, d);
        ASSERT_EQ(line[0], day);
        EXPECT_EQ(static_cast<float>(Num(line[1])), bars[i].msOpen);
        EXPECT_EQ(static_cast<float>(Num(line[4])), bars[i].msClose);
        EXPECT_EQ(line[5], std::to_string(bars[i].mi64Volume));
        const double c0 = bars[i].msClose;
        // The tolerance is 2e-5 relative plus 1e-4. For example, a close of 50 allows 0.0011.
        EXPECT_NEAR(Num(front[i + 1][4]), forward(c0, bars[i].mTime), 2e-5 * c0 + 1e-4) << i;
        EXPECT_NEAR(Num(back[i + 1][4]), backward(c0, bars[i].mTime), 2e-5 * c0 + 1e-4) << i;
        // The printed forward close is compared as text with the raw close, and at least one bar
        // must differ.
        adjusted += front[i + 1][4] != line[4];
    }
    EXPECT_GT(adjusted, 0);

    TZBInterface& zb = ShippedCatalog();
    for (int i = 0; i < zb.mCount(); ++i) {
        const PTIndicator ind = zb.mIndicator(i);
        ExpectTableMatches(sections.at(ind->mstrIndName + " raw"), ind->mstrIndName,
                           RefIndicator(ind->mstrIndName, bars, Params(ind), 7, index), 0,
                           "server");
    }
}

// Weekly bars of an index from the server, the newest 30 printed; indexes are not adjusted.
TEST_F(ZentaroIndServerTest, WeeklyIndexBars) {
    TTestClient c(app_->port());
    uint32_t date = 0;
    const std::vector<TCodeItemFields> sz = CodeTable(c, kPrefixSZ, &date);
    const auto item = std::find_if(sz.begin(), sz.end(),
                                   [](const TCodeItemFields& f) { return f.code == "399001"; });
    ASSERT_NE(item, sz.end());
    // The weeks are synthesised locally from the server's daily bars, independently of the tool.
    const std::vector<TKLineInfo> weeks = BuildWeekBars(DailyBars(c, kPrefixSZ, *item));
    const TRun r =
        RunTool({"--server", Address(), "--code", "SZ399001", "--period", "week", "--count", "30",
                 "--bars", "all", "--ind", "MACD", "--adjust", "front"});
    ASSERT_EQ(r.code, 0) << r.err;
    const auto sections = Sections(r.out);
    const TTable& raw = sections.at("bars raw");
    ASSERT_EQ(raw.size(), 31u);
    for (size_t k = 1; k <= 30; ++k) {
        // For k from 1 to 30, this picks the newest 30 weeks in order.
        const TKLineInfo& w = weeks[weeks.size() - 31 + k];
        EXPECT_EQ(static_cast<float>(Num(raw[k][2])), w.msHigh);
        // An index is not adjusted, so each front line must equal the raw line cell for cell.
        EXPECT_EQ(sections.at("bars front")[k], raw[k]);
    }
    // first = weeks.size()-30 skips the older model bars that the tool did not print. Period 8 is
    // weekly, and 12, 26, 9 are the MACD parameters.
    ExpectTableMatches(sections.at("MACD front"), "MACD",
                       RefIndicator("MACD", weeks, {12, 26, 9}, 8), weeks.size() - 30, "weekly");
}

}  // namespace
