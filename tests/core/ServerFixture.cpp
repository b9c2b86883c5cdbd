/*
 * Runs the server binary as a child process for a test suite and gives each test a terminal
 * connected to it. TServerProcess::Start spawns it with fixed market arguments plus extras and
 * reads the port from the first line of its stdout. Stop sends SIGTERM and kills the process after
 * ten seconds. Control runs the same binary with --ctl and returns its stdout. ServerFixture
 * shares one TServerProcess across the suite: StartServer creates it, SetUp dereferences it and so
 * needs StartServer first, then opens a terminal when StartsTerminal says so, and
 * TearDownTestSuite deletes it.
 */
#include "ServerFixture.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A market of about 100 securities at a fixed mid-morning of a trading day, running 20
// times as fast as real time so that quotes move every few hundred milliseconds.
const std::vector<std::string> kServerArgs = {
    "--port",           "0",       "--universe", "100",
    "--kdf-iterations", "1000",    "--clock",    "replay:2026-12-10T10:00@30",
    "--step-ms",        "100",     "--seed",     "7",
    "--history-start",  "20261101"};

// Starts `args` with stdout on a pipe (returned in *out_fd) and stderr into `log`.
pid_t Spawn(const std::vector<std::string>& args, const std::string& log, int* out_fd) {
    int fds[2];
    if (::pipe(fds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server must not outlive a test binary that crashed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::dup2(fds[1], STDOUT_FILENO);
        // stderr is appended to the log, so successive runs accumulate there; if the open fails,
        // the child keeps the inherited stderr.
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (err >= 0) ::dup2(err, STDERR_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        std::vector<char*> argv;
        // The pointers refer to the child's own copy of args, which lives until execv replaces the
        // process.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    // The parent closed its write end first so that reads see end of file once the child exits; on
    // a failed fork, the read end is closed too.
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
    // stop is checked before each read, so the result can hold more than the stopping text, such
    // as bytes after the first newline.
    while (!stop(text)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        // A timeout or poll error ends the loop, as does end of file below.
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    return text;
}

// Polls every 10 ms without blocking; once ms has passed, it sends SIGKILL and does a blocking
// wait so the child is reaped either way.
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

TServerProcess::~TServerProcess() {
    Stop();
}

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
    const std::string line =
        ReadUntil(out, Clock::now() + std::chrono::seconds(60),
                  [](const std::string& t) { return t.find('\n') != std::string::npos; });
    ::close(out);
    // atoi reads the leading digits of the text; empty or non-numeric output gives 0, which is
    // treated as a failed start.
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
    // pid_ is -1 when no child runs, so repeated Stop calls and the destructor do nothing.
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
    // The predicate is never true, so this reads until the control process closes stdout or ten
    // seconds pass.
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
    // A failed Start leaves port 0, and its error text is shown here.
    ASSERT_NE(server_->port(), 0) << server_->error();
    if (!StartsTerminal()) return;
    Open();
    ASSERT_TRUE(term_->status().ok()) << term_->status().ToString();
    ASSERT_TRUE(term_->Start()) << "the guest start-up did not finish; status bits " << std::hex
                                << ds().miStatus();
}

TNetTerminal& ServerFixture::Open(const std::string& programDir) {
    // The event queue is one per process: the last terminal goes before the next comes.
    term_.reset();
    // The terminal is built against the shared server's port, with programDir as its program
    // folder.
    term_ = std::make_unique<TNetTerminal>(server_->port(), TTerminalOptions{programDir});
    EXPECT_TRUE(term_->status().ok()) << term_->status().ToString();
    return *term_;
}

void ServerFixture::LogInNewAccount(TNetTerminal& term) {
    std::string digest;
    // The digest comes from the terminal's own data service, so the account registered directly
    // matches what SetAccount later presents.
    ASSERT_TRUE(term.ds().mPasswordDigest("secret99", &digest).ok());
    const std::string name = NewUserName();
    ASSERT_TRUE(RegisterAccount(port(), name, digest)) << name;
    term.SetAccount(name, digest);
}
