// The terminal's data service killed with SIGKILL at random moments, while its start-up
// downloads the cached market files and while it saves the user's documents, over one
// program folder: after each kill every file in the folder is whole (documents parse,
// cached files decode), no save the service completed is lost, and a start that runs to
// its end and is then killed leaves the folder so that the next start downloads none of
// the cached files again.
//
// Each start runs in a child process (a terminal around the real network library, logged
// in to a zentaro-server child with a small market) that reports its progress on a pipe:
// one byte per answer handled, "S" at the end of start-up, then four bytes per completed
// round of saves. The kill comes after a random amount of that progress, so it lands in a
// random step. ZT_CRASH_TRIALS sets the number of trials (8 by default; hundreds by hand).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <random>

#include "NetTerminal.h"
#include "ServerChecks.h"
#include "ServerFixture.h"
#include "core/AccountAuth.h"
#include "core/MarketFiles.h"
#include "core/XmlDocument.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kXmlDocuments[] = {"config.xml",      "custom.xml",      "classdict.xml",
                                         "CD/CodeCRCs.xml", "CFG/catalog.dat", "CFG/PreAlert.dat"};
// The files a start downloads when their marks say the copy is stale.
constexpr const char* kCachedFiles[] = {"classdict.xml", "marketbase.dat", "CD/SH.dat",
                                        "CD/SZ.dat",     kFinanceFile,     kPowerFile};
constexpr const char* kTaggedCode = "SH600000";

int Trials() {
    const char* n = std::getenv("ZT_CRASH_TRIALS");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 8;
}

enum class TMode { StartUp, Saves };

struct TChild {
    pid_t pid = -1;
    int fd = -1;  // the progress pipe's reading end
};

// The child's side: a terminal over `dir`, logged in, started; in Saves mode it then saves
// the user's documents round after round. Never returns.
[[noreturn]] void RunChild(int out, uint16_t port, const std::string& dir, const std::string& name,
                           const std::string& digest, TMode mode) {
    const auto report = [out](const void* bytes, size_t n) {
        if (::write(out, bytes, n) != static_cast<ssize_t>(n)) ::_exit(9);
    };
    TNetTerminal term(port, TTerminalOptions{dir});
    if (!term.status().ok()) ::_exit(2);
    term.SetAccount(name, digest);
    if (!term.Connect()) ::_exit(3);
    size_t reported = 0;
    const bool started = term.PumpUntil(
        [&] {
            for (; reported < term.received().size(); ++reported) report("a", 1);
            return term.afterInits() > 0;
        },
        60000);
    if (!started) ::_exit(4);
    report("S", 1);
    if (mode == TMode::StartUp) {
        // Killed by the parent at its leisure.
        for (;;) ::pause();
    }
    TDataService& ds = term.ds();
    for (uint32_t round = 1;; ++round) {
        // A mark on a security, an alert document and the catalogue: each one saved whole.
        ds.Config().mSetTagInXML(kTaggedCode, static_cast<int32_t>(round));
        if (!ds.Config().mSaveCustomXML().ok()) ::_exit(5);
        SetAttr(ds.Config().PreAlertXML().root(), "round", int64_t{round});
        if (!ds.Config().PreAlertXML().Save().ok()) ::_exit(6);
        if (!ds.mSaveCtlgToXML().ok()) ::_exit(7);
        report(&round, sizeof round);
    }
}

TChild StartChild(uint16_t port, const std::string& dir, const std::string& name,
                  const std::string& digest, TMode mode) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        RunChild(fds[1], port, dir, name, digest, mode);
    }
    ::close(fds[1]);
    return TChild{pid, fds[0]};
}

// What the child reported until `enough` held, it ended, or a minute passed.
struct TProgress {
    size_t answers = 0;
    bool started = false;
    uint32_t savedRound = 0;  // the last round of saves the child completed
};

bool ReadProgress(int fd, TProgress* p, const std::function<bool(const TProgress&)>& enough) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    std::vector<uint8_t> round;
    while (!enough(*p)) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd pfd{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) {
            return false;
        }
        uint8_t c;
        if (::read(fd, &c, 1) != 1) return false;
        if (!p->started) {
            if (c == 'S') {
                p->started = true;
            } else {
                ++p->answers;
            }
            continue;
        }
        round.push_back(c);
        if (round.size() == sizeof(uint32_t)) {
            std::memcpy(&p->savedRound, round.data(), sizeof(uint32_t));
            round.clear();
        }
    }
    return true;
}

void Kill(const TChild& child) {
    ::kill(child.pid, SIGKILL);
    int status = 0;
    ::waitpid(child.pid, &status, 0);
    ::close(child.fd);
}

// Identity of each cached file: a download replaces the file (a new inode), an unchanged
// copy keeps it.
std::map<std::string, ino_t> CachedFileIds(const TTempProgramDir& dir) {
    std::map<std::string, ino_t> ids;
    for (const char* f : kCachedFiles) {
        struct stat st {};
        if (::stat(dir.File(f).c_str(), &st) == 0) ids[f] = st.st_ino;
    }
    return ids;
}

class TerminalCrashTest : public ServerFixture {
  protected:
    bool StartsTerminal() const override { return false; }

    void SetUp() override {
        ServerFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        PointConfigAtPort(dir_.path(), port());
        TXmlDocument config;
        ASSERT_TRUE(config.Load(dir_.File("config.xml")).ok());
        ASSERT_TRUE(
            PasswordDigest("secret99", AttrText(config.Child("Account"), "salt"), &digest_).ok());
        name_ = NewUserName();
        ASSERT_TRUE(RegisterAccount(port(), name_, digest_)) << name_;
    }

    TChild Start(TMode mode) { return StartChild(port(), dir_.path(), name_, digest_, mode); }

    // A start that reaches its end and is then killed, as a user's terminal may be.
    void StartToTheEndAndKill(TProgress* p) {
        const TChild child = Start(TMode::StartUp);
        ASSERT_GT(child.pid, 0);
        const bool ok = ReadProgress(child.fd, p, [](const TProgress& q) { return q.started; });
        Kill(child);
        ASSERT_TRUE(ok) << "the start-up did not finish";
    }

    // Every file the folder holds is whole.
    void ExpectWholeFiles() {
        for (const char* f : kXmlDocuments) {
            if (!dir_.Exists(f)) continue;
            TXmlDocument doc;
            const TStatus s = doc.Load(dir_.File(f));
            EXPECT_TRUE(s.ok()) << s.ToString();
        }
        const auto bytes = [&](const char* f) {
            const std::string text = dir_.Read(f);
            return std::vector<uint8_t>(text.begin(), text.end());
        };
        if (dir_.Exists("marketbase.dat")) {
            std::vector<TExcInfo> market;
            const std::vector<uint8_t> b = bytes("marketbase.dat");
            EXPECT_TRUE(DecodeMarketBase(b.data(), b.size(), &market).ok());
        }
        for (const char* f : {"CD/SH.dat", "CD/SZ.dat"}) {
            if (!dir_.Exists(f)) continue;
            std::vector<TCODEITEM> items;
            const std::vector<uint8_t> b = bytes(f);
            EXPECT_TRUE(DecodeCodeTableFile(b.data(), b.size(), &items).ok()) << f;
        }
        if (dir_.Exists(kFinanceFile)) {
            std::vector<TBASIC_FINANCE> records;
            const std::vector<uint8_t> b = bytes(kFinanceFile);
            EXPECT_TRUE(DecodeFinanceFile(b.data(), b.size(), &records).ok());
        }
        if (dir_.Exists(kPowerFile)) {
            std::vector<TPowerFileRecord> records;
            const std::vector<uint8_t> b = bytes(kPowerFile);
            EXPECT_TRUE(DecodePowerFile(b.data(), b.size(), &records).ok());
        }
    }

    // The user's saves up to the last one completed are all there.
    void ExpectSavesKept(uint32_t round) {
        TXmlDocument custom, alerts;
        ASSERT_TRUE(custom.Load(dir_.File("custom.xml")).ok());
        ASSERT_TRUE(alerts.Load(dir_.File("CFG/PreAlert.dat")).ok());
        const pugi::xml_node tag = ChildByAttr(custom.Child("StockTags"), "code", kTaggedCode);
        EXPECT_GE(AttrInt(tag, "id", 0), round);
        EXPECT_GE(AttrInt(alerts.root(), "round", 0), round);
        // The marks kept beside the user's settings are still there.
        EXPECT_TRUE(custom.Child("CRCs"));
    }

    TTempProgramDir dir_;
    std::string name_, digest_;
};

TEST_F(TerminalCrashTest, KilledDuringDownloadsAndSavesKeepsWholeFilesAndItsMarks) {
    // A cold start downloads everything; killed after it, the next start downloads nothing.
    TProgress cold;
    ASSERT_NO_FATAL_FAILURE(StartToTheEndAndKill(&cold));
    ASSERT_GT(cold.answers, 0u);
    const std::map<std::string, ino_t> first = CachedFileIds(dir_);
    ASSERT_EQ(first.size(), std::size(kCachedFiles)) << "a cached file was not written";
    TProgress warm;
    ASSERT_NO_FATAL_FAILURE(StartToTheEndAndKill(&warm));
    EXPECT_EQ(CachedFileIds(dir_), first) << "a killed terminal's next start downloaded again";

    std::mt19937 rng(20261215);
    const int trials = Trials();
    int startKills = 0, saveKills = 0;
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        // Every third trial makes the cached files stale first, so the kill can land in the
        // middle of their downloads and the writes of their marks.
        if (trial % 3 == 0) {
            for (const char* f : kCachedFiles) dir_.Remove(f);
        }
        const TMode mode = trial % 2 == 0 ? TMode::StartUp : TMode::Saves;
        const TChild child = Start(mode);
        ASSERT_GT(child.pid, 0);
        TProgress p;
        uint32_t killAt = 0;
        if (mode == TMode::StartUp) {
            // Somewhere between the first answer and the end of start-up.
            const size_t at = std::uniform_int_distribution<size_t>(1, cold.answers)(rng);
            ReadProgress(child.fd, &p,
                         [at](const TProgress& q) { return q.answers >= at || q.started; });
            ++startKills;
        } else {
            killAt = std::uniform_int_distribution<uint32_t>(1, 40)(rng);
            const bool saved = ReadProgress(
                child.fd, &p, [killAt](const TProgress& q) { return q.savedRound >= killAt; });
            EXPECT_TRUE(saved) << "the child did not get to its saves";
            ++saveKills;
        }
        Kill(child);
        ExpectWholeFiles();
        if (mode == TMode::Saves) ExpectSavesKept(p.savedRound);
        if (HasFailure()) break;
    }
    std::printf("terminal crash test: %d kills during start-up, %d during saves\n", startKills,
                saveKills);

    // After all that, one start brings the copies up to date and the one after it downloads
    // nothing again.
    TProgress again;
    ASSERT_NO_FATAL_FAILURE(StartToTheEndAndKill(&again));
    const std::map<std::string, ino_t> settled = CachedFileIds(dir_);
    ASSERT_NO_FATAL_FAILURE(StartToTheEndAndKill(&again));
    EXPECT_EQ(CachedFileIds(dir_), settled);
    ExpectWholeFiles();
}

}  // namespace
