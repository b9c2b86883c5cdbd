// A hostile network against a running server, every attack at once: a thousand connections
// that never send a request, readers that never read while asking for big answers, clients
// that vanish in the middle of a message, oversized length fields, and login and
// registration floods from one address and from many (loopback addresses 127.0.0.x stand
// for machines). Meanwhile a well-behaved terminal keeps asking for quotes and logging in:
// it must be served throughout within its usual latency, the bytes waiting to be sent must
// stay under their bound, and throttling must stop the guessers without locking out the
// users who share their address.
//
// The test command runs a few seconds of it; ZT_HOSTILE_SECONDS and ZT_HOSTILE_SCALE
// (connections and floods multiplied) make a longer and heavier run by hand, for example
//   ZT_HOSTILE_SECONDS=120 ZT_HOSTILE_SCALE=4 server_tests --gtest_filter='HostileNetwork*'
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>

#include "TestApp.h"
#include "TestClient.h"
#include "core/ProtoAccount.h"
#include "core/ProtoQuotes.h"
#include "server/AccountStore.h"
#include "server/Server.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kDigest = "0123456789abcdef0123456789abcdef";
const std::string kWrong = "fedcba9876543210fedcba9876543210";

int EnvInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v != nullptr && std::atoi(v) > 0 ? std::atoi(v) : def;
}

size_t RssBytes() {
    std::ifstream in("/proc/self/statm");
    size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Descriptors for both ends of every connection; fewer connections when the system allows
// fewer.
int FitConnections(int wanted) {
    rlimit lim{};
    ::getrlimit(RLIMIT_NOFILE, &lim);
    const rlim_t need = static_cast<rlim_t>(2 * wanted + 512);
    if (lim.rlim_cur < need) {
        lim.rlim_cur = std::min(need, lim.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &lim);
        ::getrlimit(RLIMIT_NOFILE, &lim);
    }
    return std::min<int>(wanted, static_cast<int>((lim.rlim_cur - 512) / 2));
}

std::string Loopback(int host) {
    return "127.0.0." + std::to_string(host);
}

uint8_t Login(TTestClient& c, const std::string& name, const std::string& digest) {
    const auto a = c.Ask(
        msg::kLogin, msg::kAttrAccount, 0,
        [&](TWireWriter& w) {
            TLoginRequest q;
            q.userName = name;
            q.digest = digest;
            EncodeLoginRequest(w, q);
        },
        20000);
    return a && a->type() == msg::kLogin ? DecodeLoginAnswer(a->body.data(), a->body.size()).result
                                         : 0xFF;
}

int Register(TTestClient& c, const std::string& name) {
    const auto a = c.Ask(
        msg::kRegister, msg::kAttrAccount, 0,
        [&](TWireWriter& w) {
            TRegisterRequest q;
            q.userName = name;
            q.digest = kDigest;
            EncodeRegisterRequest(w, q);
        },
        20000);
    return a && a->type() == msg::kRegister ? DecodeResultAnswer(a->body.data(), a->body.size())
                                            : -1;
}

// Latencies of a well-behaved terminal's requests, in milliseconds.
struct TLatencies {
    std::vector<double> ms;
    int failures = 0;
    double Percentile(double p) {
        if (ms.empty()) return 0;
        std::sort(ms.begin(), ms.end());
        return ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
    }
};

class HostileNetworkTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        app_ = new TTestApp("hostile", 7, TestMorning(), [](TServerOptions& o) {
            // Short time-outs and small queues, so a few seconds of attack reach every bound.
            o.firstRequestSeconds = 1;
            o.partialReadSeconds = 2;
            o.writeStallSeconds = 3;
            o.maxQueuedBytes = 2u << 20;
            o.maxQueuedTotal = 24u << 20;
        });
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    static uint16_t port() { return app_->port(); }
    static TServer& server() { return app_->app().server(); }

    // Quote lists of a few securities, one at a time, for as long as `running`.
    static void Terminal(const std::atomic<bool>& running, TLatencies* out) {
        TTestClient c(port());
        TDynaListRequest q;
        q.fieldWord = kCommListFieldWord;
        for (const char* code : {"600000", "600519", "000001"})
            q.codes.push_back({kPrefixSH, code});
        do {
            const auto start = Clock::now();
            const auto a = c.Ask(
                msg::kDynaList, 0, 0x05010000, [&](TWireWriter& w) { EncodeDynaListRequest(w, q); },
                10000);
            if (!a || a->type() != msg::kDynaList) {
                ++out->failures;
                continue;
            }
            out->ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        } while (running.load());
    }

    static TTestApp* app_;
};

TTestApp* HostileNetworkTest::app_ = nullptr;

TEST_F(HostileNetworkTest, ServesWellBehavedClientsThroughEveryAttackAtOnce) {
    ASSERT_TRUE(app_->ok());
    const int scale = EnvInt("ZT_HOSTILE_SCALE", 1);
    const auto duration = std::chrono::seconds(EnvInt("ZT_HOSTILE_SECONDS", 4));
    const int silent = FitConnections(1000 * scale);
    const TServerOptions& options = app_->app().options();

    // Accounts: the owner of the account the guessers want, from its usual address; a user
    // behind the address the guessers use, who logged in from there before.
    {
        TTestClient c(port());
        ASSERT_EQ(Register(c, "victim01"), reg::kOk);
        ASSERT_EQ(Register(c, "behind01"), reg::kOk);
        ASSERT_EQ(Login(c, "victim01", kDigest), 0);
        TTestClient shared(port(), Loopback(40).c_str());
        ASSERT_EQ(Login(shared, "behind01", kDigest), 0);
    }

    // The terminal's usual latency, before any attack.
    TLatencies usual;
    {
        std::atomic<bool> once{false};
        for (int i = 0; i < 30; ++i) Terminal(once, &usual);
    }
    const size_t rss_before = RssBytes();

    std::atomic<bool> running{true};
    std::vector<std::thread> threads;
    TLatencies during;
    threads.emplace_back(Terminal, std::cref(running), &during);

    // A thousand connections that never send a request, from twenty addresses, opened again
    // as the server drops them.
    std::atomic<int> silentDropped{0};
    threads.emplace_back([&] {
        std::vector<std::unique_ptr<TTestClient>> horde;
        for (int i = 0; i < silent; ++i) {
            horde.push_back(std::make_unique<TTestClient>(port(), Loopback(100 + i % 20).c_str()));
        }
        while (running.load()) {
            for (auto& c : horde) {
                if (!running.load()) break;
                pollfd p{c->fd(), POLLIN, 0};
                if (::poll(&p, 1, 0) == 1) {  // dropped: the server closed it
                    ++silentDropped;
                    c = std::make_unique<TTestClient>(port(),
                                                      Loopback(100 + silentDropped % 20).c_str());
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    // Readers that never read, each asking for many market snapshots and a pushed one.
    threads.emplace_back([&] {
        std::vector<std::unique_ptr<TTestClient>> slow;
        for (int i = 0; i < 40 * scale; ++i) {
            slow.push_back(
                std::make_unique<TTestClient>(port(), Loopback(30 + i % 4).c_str(), 4096));
            for (int r = 0; r < 500; ++r) {
                slow.back()->Send(msg::kMktDyna, r == 0 ? msg::kAttrPush : 0, kPrefixSH,
                                  [](TWireWriter& w) {
                                      EncodeMarketMarkRequest(w, {kPrefixSH, 0});
                                  });
            }
        }
        while (running.load()) {
            app_->Advance(3);  // the market moves, so pushes follow
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });

    // Clients that vanish in the middle of a message, some with a reset.
    threads.emplace_back([&] {
        const std::vector<uint8_t> m =
            BuildMessage(msg::kDynaList, 0, 1, std::vector<uint8_t>(64, 7));
        for (int i = 0; running.load(); ++i) {
            TTestClient c(port(), Loopback(34).c_str());
            c.SendRaw(m.data(), 1 + static_cast<size_t>(i) % (m.size() - 1));
            if (i % 2) {
                const linger reset{1, 0};
                ::setsockopt(c.fd(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });

    // Oversized length fields: refused with 0x8002 and hung up on.
    std::atomic<int> oversizedRefused{0}, oversizedSent{0};
    threads.emplace_back([&] {
        for (uint32_t i = 0; running.load(); ++i) {
            TTestClient c(port(), Loopback(35).c_str());
            const TCMDHEAD head{msg::kKLine, 0, i % 2 ? 0xFFFFFFFFu : options.maxRequestBytes + 1,
                                i};
            c.SendRaw(&head, sizeof head);
            ++oversizedSent;
            const auto a = c.Receive(10000);
            if (a && a->type() == msg::kReject && a->tag() == i && c.WaitClosed(10000)) {
                ++oversizedRefused;
            }
        }
    });

    // Guessing: from one address, at the victim and at names; from forty addresses, at the
    // victim only, a few tries each.
    threads.emplace_back([&] {
        TTestClient c(port(), Loopback(40).c_str());
        for (int i = 0; running.load() && i < 200 * scale; ++i) {
            Login(c, i % 2 ? "victim01" : "guess" + std::to_string(1000 + i), kWrong);
        }
    });
    std::atomic<int> spreadGuesses{0};
    threads.emplace_back([&] {
        for (int round = 0; round < 3; ++round) {
            for (int host = 50; host < 90; ++host) {
                TTestClient c(port(), Loopback(host).c_str());
                if (Login(c, "victim01", kWrong) != 0xFF) ++spreadGuesses;
            }
        }
    });

    // Registration floods: many from one address, two from each of ten others.
    std::atomic<int> floodAccepted{0}, floodLimited{0}, spreadAccepted{0};
    threads.emplace_back([&] {
        TTestClient c(port(), Loopback(41).c_str());
        for (int i = 0; running.load() && i < 60 * scale; ++i) {
            const int r = Register(c, "flood" + std::to_string(1000 + i));
            if (r == reg::kOk) ++floodAccepted;
            if (r == reg::kTooMany) ++floodLimited;
        }
    });
    threads.emplace_back([&] {
        for (int host = 60; host < 70; ++host) {
            TTestClient c(port(), Loopback(host).c_str());
            for (int i = 0; i < 2; ++i) {
                if (Register(c, "spread" + std::to_string(host) + "x" + std::to_string(i)) ==
                    reg::kOk) {
                    ++spreadAccepted;
                }
            }
        }
    });

    // The bounds, sampled while it all runs.
    size_t maxQueued = 0, maxRss = rss_before, maxConnections = 0;
    const auto end = Clock::now() + duration;
    while (Clock::now() < end) {
        maxQueued = std::max(maxQueued, server().queuedBytes());
        maxRss = std::max(maxRss, RssBytes());
        maxConnections = std::max(maxConnections, server().connectionCount());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // The owner logs in from the usual address while the guessing goes on.
    {
        TTestClient c(port());
        EXPECT_EQ(Login(c, "victim01", kDigest), 0);
    }
    running = false;
    for (std::thread& t : threads) t.join();

    const double p50 = usual.Percentile(0.5), during50 = during.Percentile(0.5),
                 during99 = during.Percentile(0.99);
    std::printf(
        "terminal: %zu requests, median %.1f ms (%.1f ms before), 99th percentile %.1f ms, "
        "%d failed\n",
        during.ms.size(), during50, p50, during99, during.failures);
    std::printf("silent connections: %d, %d dropped and replaced; most connections at once %zu\n",
                silent, silentDropped.load(), maxConnections);
    std::printf("guesses at the victim from forty addresses: %d answered\n", spreadGuesses.load());
    std::printf(
        "oversized: %d sent, %d refused; most bytes waiting %zu; resident memory %zu MB "
        "before, %zu MB at most\n",
        oversizedSent.load(), oversizedRefused.load(), maxQueued, rss_before >> 20, maxRss >> 20);

    // Served throughout, at about the usual pace.
    EXPECT_EQ(during.failures, 0);
    EXPECT_GT(during.ms.size(), 10u);
    EXPECT_LT(during50, 10 * p50 + 250);
    EXPECT_LT(during99, 2000);
    // Every bound held.
    EXPECT_GT(silentDropped.load(), 0);
    EXPECT_LE(maxQueued, options.maxQueuedTotal + 2 * options.maxQueuedBytes);
    EXPECT_GT(oversizedSent.load(), 0);
    EXPECT_EQ(oversizedRefused.load(), oversizedSent.load());
    EXPECT_LT(maxRss - rss_before, size_t{1} << 30);

    // Throttling held without locking out anyone it should not.
    TTestClient home(port()), shared(port(), Loopback(40).c_str()),
        elsewhere(port(), Loopback(200).c_str());
    EXPECT_EQ(Login(home, "victim01", kDigest), 0);    // the owner, from the usual place
    EXPECT_EQ(Login(shared, "behind01", kDigest), 0);  // a user behind the guessing address
    EXPECT_EQ(Login(shared, "spread60x0", kDigest),
              static_cast<uint8_t>(TLoginResult::AddressLocked));  // no trust there yet
    EXPECT_EQ(Login(elsewhere, "victim01", kDigest),
              static_cast<uint8_t>(TLoginResult::AccountLocked));  // guessed at from everywhere
    EXPECT_EQ(floodAccepted.load(), options.registerLimit);
    EXPECT_GT(floodLimited.load(), 0);
    EXPECT_EQ(spreadAccepted.load(), 20);
    EXPECT_EQ(spreadGuesses.load(), 120);

    // Once the attackers are gone, their connections go too.
    for (int i = 0; i < 500 && (server().connectionCount() > 3 || server().queuedBytes() > 0);
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LE(server().connectionCount(), 3u);
    EXPECT_EQ(server().queuedBytes(), 0u);
    // (The sanitizer build's allocator holds freed memory in quarantine; the release build
    // shows what goes back to the system.)
    std::printf("resident memory once the attackers are gone: %zu MB\n", RssBytes() >> 20);
}

}  // namespace
