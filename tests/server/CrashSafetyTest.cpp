// The account server killed with SIGKILL at random moments while clients register, log in
// and upload watchlists and catalogue members: after each kill the database must open, pass
// SQLite's integrity check and hold every write the server acknowledged. The next trial
// serves the same database again, so each one also starts from a database that survived
// the kills before it.
//
// The server is a child process running the server's network layer, account and sync
// handlers and stores as zentaro-server runs them; the simulated market is left out, since
// it writes nothing and would take seconds to build for every trial. ZT_CRASH_TRIALS sets
// the number of trials (30 by default; hundreds by hand).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

#include "TestClient.h"
#include "core/ProtoAccount.h"
#include "core/ProtoSync.h"
#include "server/AccountRules.h"
#include "server/AccountStore.h"
#include "server/Dispatcher.h"
#include "server/Handlers.h"
#include "server/Log.h"
#include "server/Server.h"
#include "server/SyncStore.h"

namespace {

namespace fs = std::filesystem;

const std::string kDigest = "0123456789abcdef0123456789abcdef";

// Serves `db` in a child process until killed; the child's port, or 0.
uint16_t StartServer(const std::string& db, pid_t* child) {
    int fds[2];
    if (::pipe(fds) != 0) return 0;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        SetLogSink([](const std::string&) {});
        TAccountLimits limits;
        limits.kdfIterations = 1000;
        limits.registerLimit = 1 << 30;  // every trial registers from 127.0.0.1
        std::unique_ptr<TAccountStore> accounts;
        if (!TAccountStore::Open(db, limits, &accounts).ok()) ::_exit(3);
        TSyncStore sync(accounts.get());
        TDispatcher dispatcher;
        AddAccountHandlers(dispatcher);
        AddSyncHandlers(dispatcher);
        TServices services;
        services.accounts = accounts.get();
        services.sync = &sync;
        TServerOptions options;
        options.port = 0;
        TServer server(options, services, &dispatcher);
        if (!server.Start().ok()) ::_exit(4);
        const uint16_t port = server.port();
        if (::write(fds[1], &port, sizeof port) != sizeof port) ::_exit(5);
        for (;;) ::pause();
    }
    ::close(fds[1]);
    uint16_t port = 0;
    pollfd p{fds[0], POLLIN, 0};
    if (pid > 0 && ::poll(&p, 1, 20000) == 1 && ::read(fds[0], &port, sizeof port) != sizeof port) {
        port = 0;
    }
    ::close(fds[0]);
    *child = pid;
    return port;
}

// What the clients were told was stored, and everything they tried to store.
struct TLedger {
    struct TKey {
        std::string name;
        uint8_t object, group;
        auto operator<=>(const TKey&) const = default;
    };
    struct TStored {
        int64_t version = 0;
        std::vector<uint8_t> payload;
    };
    std::mutex mutex;
    std::condition_variable progressed;
    size_t operations = 0;                                 // GUARDED_BY(mutex)
    std::vector<std::string> registered;                   // GUARDED_BY(mutex)
    std::map<TKey, TStored> acknowledged;                  // GUARDED_BY(mutex)
    std::map<TKey, std::set<std::vector<uint8_t>>> tried;  // GUARDED_BY(mutex)
    size_t acknowledgedUploads = 0;                        // GUARDED_BY(mutex)
};

// One client's work until the server goes: register, log in, upload.
void Work(uint16_t port, int trial, int client, TLedger* ledger) {
    TTestClient c(port);
    std::vector<std::string> mine;
    for (int k = 0; k < 1000; ++k) {
        if (k > 0) {
            std::lock_guard lock(ledger->mutex);
            ++ledger->operations;
            ledger->progressed.notify_all();
        }
        std::optional<TAnswer> a;
        if (k % 4 == 0 || mine.empty()) {
            char name[16];
            std::snprintf(name, sizeof name, "u%04dc%dn%03d", trial % 10000, client, k);
            a = c.Ask(msg::kRegister, msg::kAttrAccount, 0, [&](TWireWriter& w) {
                TRegisterRequest q;
                q.userName = name;
                q.digest = kDigest;
                EncodeRegisterRequest(w, q);
            });
            if (!a) return;
            if (DecodeResultAnswer(a->body.data(), a->body.size()) == reg::kOk) {
                mine.push_back(name);
                std::lock_guard lock(ledger->mutex);
                ledger->registered.push_back(name);
            }
            continue;
        }
        const std::string& user = mine[static_cast<size_t>(k) % mine.size()];
        if (k % 4 == 1) {
            a = c.Ask(msg::kLogin, msg::kAttrAccount, 0, [&](TWireWriter& w) {
                TLoginRequest q;
                q.userName = user;
                q.digest = kDigest;
                EncodeLoginRequest(w, q);
            });
            if (!a) return;
            continue;
        }
        const bool catalog = k % 4 == 3;
        TSyncUploadRequest q;
        q.head.userName = user;
        q.head.password = kDigest;
        q.head.object = catalog ? soCatalog : soWatchlist;
        q.head.group = static_cast<uint8_t>(catalog ? 1 + k % 10 : k % 3);
        q.name = "list " + std::to_string(k);
        std::vector<uint8_t> payload;
        if (catalog) {
            q.text = "strategy " + std::to_string(trial) + "/" + std::to_string(k);
            payload.assign(q.text.begin(), q.text.end());
        } else {
            for (int m = 0; m <= k % 5; ++m) {
                q.members.push_back(MakeSyncMember("SH60000" + std::to_string(m), 20261210 + k,
                                                   10.0f + m, 100 * k));
            }
            const auto* p = reinterpret_cast<const uint8_t*>(q.members.data());
            payload.assign(p, p + q.members.size() * sizeof(TSyncMemberRecord));
        }
        const TLedger::TKey key{FoldKey(user), q.head.object, q.head.group};
        {
            std::lock_guard lock(ledger->mutex);
            ledger->tried[key].insert(payload);
        }
        const uint32_t tag = catalog ? kCatalogTagBase + q.head.group : q.head.group;
        a = c.Ask(msg::kSyncUpload, 0, tag, [&](TWireWriter& w) { EncodeSyncUploadRequest(w, q); });
        if (!a) return;
        const TSyncUploadAnswer ua =
            DecodeSyncUploadAnswer(a->body.data(), a->body.size(), catalog);
        if (ua.valid && ua.result == syncr::kOk) {
            std::lock_guard lock(ledger->mutex);
            TLedger::TStored& s = ledger->acknowledged[key];
            if (ua.version > s.version) s = {ua.version, payload};
            ++ledger->acknowledgedUploads;
        }
    }
}

// The database after a kill: opens, passes the integrity check, holds what was acknowledged.
void Verify(const std::string& path, TLedger& ledger) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> closer(db, sqlite3_close);
    auto query = [db](const char* sql, const std::function<void(sqlite3_stmt*)>& bind,
                      const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        if (bind) bind(st);
        while (sqlite3_step(st) == SQLITE_ROW) row(st);
        sqlite3_finalize(st);
    };
    std::vector<std::string> check;
    query("PRAGMA integrity_check", nullptr, [&](sqlite3_stmt* st) {
        check.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    });
    ASSERT_EQ(check, std::vector<std::string>{"ok"});

    std::lock_guard lock(ledger.mutex);
    for (const std::string& name : ledger.registered) {
        bool found = false;
        query(
            "SELECT 1 FROM users WHERE name_key = ?1",
            [&](sqlite3_stmt* st) {
                sqlite3_bind_text(st, 1, FoldKey(name).c_str(), -1, SQLITE_TRANSIENT);
            },
            [&](sqlite3_stmt*) { found = true; });
        EXPECT_TRUE(found) << "acknowledged registration of " << name << " lost";
    }
    for (const auto& [key, acked] : ledger.acknowledged) {
        int64_t version = 0;
        std::vector<uint8_t> payload;
        query(
            "SELECT s.version, s.payload FROM sync_objects s JOIN users u ON u.id = s.user_id"
            " WHERE u.name_key = ?1 AND s.object = ?2 AND s.grp = ?3",
            [&](sqlite3_stmt* st) {
                sqlite3_bind_text(st, 1, key.name.c_str(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 2, key.object);
                sqlite3_bind_int(st, 3, key.group);
            },
            [&](sqlite3_stmt* st) {
                version = sqlite3_column_int64(st, 0);
                const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(st, 1));
                payload.assign(p, p + sqlite3_column_bytes(st, 1));
            });
        const std::string what = key.name + " object " + std::to_string(key.object) + " group " +
                                 std::to_string(key.group);
        // A later upload may have been stored without its answer getting out: a newer
        // version holding one of the payloads tried.
        ASSERT_GE(version, acked.version) << "acknowledged upload lost: " << what;
        if (version == acked.version) {
            EXPECT_EQ(payload, acked.payload) << what;
        } else {
            EXPECT_TRUE(ledger.tried[key].count(payload)) << what;
        }
    }
}

int Trials() {
    const char* n = std::getenv("ZT_CRASH_TRIALS");
    return n != nullptr && std::atoi(n) > 0 ? std::atoi(n) : 30;
}

TEST(CrashSafetyTest, KilledDuringAccountAndSyncWritesLosesNothingAcknowledged) {
    const fs::path dir = fs::temp_directory_path() / ("zt_crash_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string db = (dir / "accounts.db").string();
    std::mt19937 rng(20261214);
    TLedger ledger;
    const int trials = Trials();
    for (int trial = 0; trial < trials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        pid_t child = -1;
        const uint16_t port = StartServer(db, &child);
        ASSERT_NE(port, 0) << "the server did not start on the database the last kill left";
        std::vector<std::thread> clients;
        // The kill comes after a random number of the trial's operations, a random fraction
        // of a millisecond into the next ones.
        size_t start = 0;
        {
            std::lock_guard lock(ledger.mutex);
            start = ledger.operations;
        }
        for (int c = 0; c < 3; ++c) clients.emplace_back(Work, port, trial, c, &ledger);
        const size_t target = start + 1 + rng() % 60;
        {
            std::unique_lock lock(ledger.mutex);
            ledger.progressed.wait_for(lock, std::chrono::seconds(20),
                                       [&] { return ledger.operations >= target; });
        }
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(rng() % 1000);
        while (std::chrono::steady_clock::now() < until) {
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        for (std::thread& t : clients) t.join();
        Verify(db, ledger);
        if (HasFatalFailure()) break;
    }
    std::lock_guard lock(ledger.mutex);
    std::printf("%d kills: %zu registrations and %zu uploads acknowledged, none lost\n", trials,
                ledger.registered.size(), ledger.acknowledgedUploads);
    EXPECT_GT(ledger.registered.size(), 0u);
    EXPECT_GT(ledger.acknowledgedUploads, 0u);
    fs::remove_all(dir);
}

}  // namespace
