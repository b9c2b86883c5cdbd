#include "ServerFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <unordered_set>

#include "../server/TestClient.h"
#include "core/MarketFiles.h"
#include "core/ProtoAccount.h"
#include "core/ProtoStartup.h"

namespace {

using Clock = std::chrono::steady_clock;

// A market of about 100 securities at a fixed mid-morning of a trading day, running 20
// times as fast as real time so that quotes move every few hundred milliseconds.
const std::vector<std::string> kServerArgs = {
    "--port", "0", "--universe", "100", "--kdf-iterations", "1000",
    "--clock", "replay:2026-12-10T10:00@30", "--step-ms", "100", "--seed", "7",
    "--history-start", "20261101"};

// Starts `args` with stdout on a pipe (returned in *out_fd) and stderr into `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log, int* out_fd) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server must not outlive a test binary that crashed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(fds[1], STDOUT_FILENO);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        return -1;
    }
    *out_fd = fds[0];
    return pid;
}

// Reads from `fd` until `stop` returns true for what was read, end of file or the deadline.
std::string ReadUntil(int fd, Clock::time_point deadline,
                      const std::function<bool(const std::string&)>& stop) {
    std::string text;
    char buf[256];
    while (!stop(text)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

void WaitExit(pid_t pid, int ms) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace

TServerProcess::TServerProcess() = default;

TServerProcess::~TServerProcess() { Stop(); }

bool TServerProcess::Start(const std::vector<std::string>& extra) {
#ifdef ZT_SERVER_PATH
    Stop();
    std::vector<std::string> args = {ZT_SERVER_PATH, "--data", data_.path()};
    args.insert(args.end(), kServerArgs.begin(), kServerArgs.end());
    args.insert(args.end(), extra.begin(), extra.end());
    int out = -1;
    pid_ = Spawn(args, data_.File("server.log"), &out);
    if (pid_ < 0) {
        error_ = "cannot start " + args[0];
        return false;
    }
    // The first line of output is the port; building the market takes a few seconds.
    const std::string line = ReadUntil(out, Clock::now() + std::chrono::seconds(60),
                                       [](const std::string& t) { return t.find('\n') != std::string::npos; });
    ::close(out);
    port_ = static_cast<uint16_t>(std::atoi(line.c_str()));
    if (port_ == 0) {
        error_ = "the server gave no port; its log: " + data_.Read("server.log");
        Stop();
        return false;
    }
    return true;
#else
    (void)extra;
    error_ = "zentaro-server was not built";
    return false;
#endif
}

void TServerProcess::Stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    WaitExit(pid_, 10000);
    pid_ = -1;
    port_ = 0;
}

std::string TServerProcess::Control(const std::string& command) const {
#ifdef ZT_SERVER_PATH
    int out = -1;
    const pid_t pid = Spawn({ZT_SERVER_PATH, "--data", data_.path(), "--ctl", command},
                            data_.File("control.log"), &out);
    if (pid < 0) return "";
    const std::string reply = ReadUntil(out, Clock::now() + std::chrono::seconds(10),
                                        [](const std::string&) { return false; });
    ::close(out);
    WaitExit(pid, 5000);
    return reply;
#else
    (void)command;
    return "";
#endif
}

TServedMarket AskServedMarket(uint16_t port) {
    TServedMarket out;
    TTestClient client(port);
    if (!client.connected()) return out;
    const auto type = client.Ask(msg::kTypeXml, 0, 0, [](TWireWriter& w) {
        EncodeTypeXmlRequest(w, TTypeXmlRequest{0});
    });
    const auto base = client.Ask(msg::kMarketBase, 0, kMarketBaseTag,
                                 [](TWireWriter& w) { EncodeMarketBaseRequest(w); });
    if (!type || type->type() != msg::kTypeXml || !base || base->type() != msg::kMarketBase) {
        return out;
    }
    const TTypeXmlAnswer t = DecodeTypeXmlAnswer(type->body.data(), type->body.size());
    out.typeMark = t.mark;
    out.typeDocument.assign(reinterpret_cast<const char*>(t.document), t.documentLength);
    const TMarketBaseAnswer b = DecodeMarketBaseAnswer(base->body.data(), base->body.size());
    out.baseMark = b.mark;
    out.marketBase.assign(b.content, b.content + b.contentLength);
    std::vector<TExcInfo> exchanges;
    if (!DecodeMarketBase(out.marketBase.data(), out.marketBase.size(), &exchanges).ok()) return out;
    for (size_t i = 0; i < exchanges.size(); ++i) {
        const uint16_t prefix = exchanges[i].mwPrefix;
        const auto table = client.Ask(msg::kCodeTable, 0, CodeTableTag(static_cast<int>(i), false),
                                      [&](TWireWriter& w) {
                                          EncodeCodeTableRequest(w, TCodeTableRequest{prefix, 0});
                                      });
        if (!table || table->type() != msg::kCodeTable) return out;
        const TCodeTableAnswer a = DecodeCodeTableAnswer(table->body.data(), table->body.size());
        std::vector<TCODEITEM> items;
        for (size_t k = 0; k < a.items.size(); ++k) items.push_back(a.items[k]);
        out.prefixes.push_back(prefix);
        out.tableMarks.push_back(a.mark);
        out.tableFiles.push_back(EncodeCodeTableFile(items));
    }
    const auto file = [&](TDataUtilType kind, const char* name, TServedFile* f) {
        const auto answer = client.Ask(msg::kFile, 0, FileTag(kind), [&](TWireWriter& w) {
            EncodeFileRequest(w, TFileRequest{0, 0, name});
        });
        if (!answer || answer->type() != msg::kFile) return false;
        const TFileAnswer a = DecodeFileAnswer(answer->body.data(), answer->body.size());
        f->mark = a.mark;
        f->version = a.version;
        f->bytes.assign(a.content, a.content + a.contentLength);
        return a.hasHead;
    };
    out.ok = file(utFinance, "full.FIN", &out.finance) && file(utPower, "full.PWR", &out.power);
    return out;
}

std::string NewUserName() {
    static int serial = 0;
    return "u" + std::to_string(::getpid() % 100000) + "x" + std::to_string(++serial);
}

bool RegisterAccount(uint16_t port, const std::string& name, const std::string& digest) {
    TTestClient client(port);
    TRegisterRequest q;
    q.userName = name;
    q.digest = digest;
    const auto answer = client.Ask(msg::kRegister, msg::kAttrAccount, 0,
                                   [&](TWireWriter& w) { EncodeRegisterRequest(w, q); });
    return answer && answer->type() == msg::kRegister &&
           DecodeResultAnswer(answer->body.data(), answer->body.size()) == 0;
}

namespace {

std::string Digest(const void* data, size_t size) {
    return std::to_string(std::hash<std::string_view>{}(
        std::string_view(static_cast<const char*>(data), size)));
}

}  // namespace

TMarketShape ShapeOf(const TDataService& ds) {
    TMarketShape out;
    out.codes = ds.CodeCount();
    for (int32_t e = 0; e < ds.ExcCount(); ++e) {
        out.securities += "|";
        for (const auto& c : *ds.mGetCommList(e)) {
            const std::string code = c->mstrFullCode();
            out.securities += code + "#" + std::to_string(c->mwID()) + " " + c->mstrName() + " " +
                              std::to_string(c->meCommType());
            for (const TCommodity* b : c->Planks()) out.securities += " " + b->mstrFullCode();
            out.securities += ";";
            const auto& fin = c->CommFin()->mpFinance;
            if (!fin.empty()) {
                out.finance += code + ":" + std::to_string(fin.size()) + ":" +
                               Digest(fin.data(), fin.size() * sizeof fin[0]) + ";";
            }
            for (const TPower& p : c->CommPower()->mpPower) {
                out.power += code + ":" + std::to_string(p.mDate) + "," + std::to_string(p.msGive) +
                             "," + std::to_string(p.msPei) + "," + std::to_string(p.msPeiPrice) +
                             "," + std::to_string(p.msProfit) + ";";
            }
        }
    }
    for (const TCommSetRec& set : ds.CommSetList()) {
        out.sets += std::to_string(set.mcID) + " " + set.mstrCode + " " + set.mstrName + ";";
    }
    for (const auto& tab : ds.PLTabs()) {
        out.tabs += "|";
        for (int32_t set : tab) out.tabs += std::to_string(set) + ",";
    }
    return out;
}

std::string UniverseFault(const TDataService& ds) {
    size_t listed = 0;
    std::unordered_set<const TCommodity*> seen;
    for (int32_t e = 0; e < ds.ExcCount(); ++e) {
        const auto& list = *ds.mGetCommList(e);
        listed += list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            const TCommodity* c = list[i].get();
            const std::string code = c->mstrFullCode();
            if (c->mwID() != i) return code + " sits at " + std::to_string(i) + " with mwID " + std::to_string(c->mwID());
            if (ds.mGetCommByCode(code) != c) return "the lookup of " + code + " names another object";
            if (!seen.insert(c).second) return code + " is listed twice";
            std::unordered_set<const TCommodity*> boards(c->Planks().begin(), c->Planks().end());
            if (boards.size() != c->Planks().size()) return code + " lists a board twice";
        }
    }
    if (listed != ds.CodeCount()) {
        return std::to_string(listed) + " securities listed, " + std::to_string(ds.CodeCount()) + " codes";
    }
    return "";
}

std::string FirstDifference(const std::string& a, const std::string& b) {
    if (a == b) return "";
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const size_t from = at > 120 ? at - 120 : 0;
    return "at byte " + std::to_string(at) + ":\n  " + a.substr(from, 240) + "\n  " +
           b.substr(from, 240);
}

std::set<std::string> ListFiles(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
        if (e.is_regular_file()) out.insert(std::filesystem::relative(e.path(), dir).string());
    }
    return out;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TServerProcess* ServerFixture::server_ = nullptr;

void ServerFixture::StartServer(const std::vector<std::string>& extra) {
    server_ = new TServerProcess;
    server_->Start(extra);
}

void ServerFixture::TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
}

void ServerFixture::SetUp() {
#ifndef ZT_SERVER_PATH
    GTEST_SKIP() << "zentaro-server was not built";
#endif
    ASSERT_NE(server_->port(), 0) << server_->error();
    if (!StartsTerminal()) return;
    Open();
    ASSERT_TRUE(term_->status().ok()) << term_->status().ToString();
    ASSERT_TRUE(term_->Start()) << "the guest start-up did not finish; status bits "
                                << std::hex << ds().miStatus();
}

TNetTerminal& ServerFixture::Open(const std::string& programDir) {
    // The event queue is one per process: the last terminal goes before the next comes.
    term_.reset();
    term_ = std::make_unique<TNetTerminal>(server_->port(), TTerminalOptions{programDir});
    EXPECT_TRUE(term_->status().ok()) << term_->status().ToString();
    return *term_;
}

void ServerFixture::LogInNewAccount(TNetTerminal& term) {
    std::string digest;
    ASSERT_TRUE(term.ds().mPasswordDigest("secret99", &digest).ok());
    const std::string name = NewUserName();
    ASSERT_TRUE(RegisterAccount(port(), name, digest)) << name;
    term.SetAccount(name, digest);
}
