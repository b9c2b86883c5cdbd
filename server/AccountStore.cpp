/*
 * Keeps the accounts in a database opened with the schema below and runs every statement under
 * mutex_, while slow password hashing runs outside it. Registration checks the fields and taken
 * keys, limits registrations per address, then inserts. Login checks failure locks in three scopes
 * (address, account-and-address pair, whole account), skipping two of them for an address trusted
 * after a recent login, verifies the digest, and then either clears and trusts or counts a failure
 * in all three scopes. Counters, trusts and registration windows are timestamped rows that later
 * calls prune, with time in seconds from the injected clock.
 */
#include "AccountStore.h"

#include <chrono>
#include <cstdio>

#include "AccountRules.h"
#include "PasswordHash.h"
#include "core/TextCodec.h"

namespace {

// The UNIQUE columns enforce distinct names, mobiles and e-mail keys on insert; NULL values never
// conflict, which lets many accounts have no mobile or e-mail.
const std::vector<const char*> kSchema = {
    "CREATE TABLE IF NOT EXISTS users("
    " id INTEGER PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " name_key TEXT NOT NULL UNIQUE,"
    " mobile TEXT UNIQUE,"
    " email TEXT,"
    " email_key TEXT UNIQUE,"
    " nickname TEXT NOT NULL DEFAULT '',"
    " sex INTEGER NOT NULL DEFAULT 0,"
    " birth INTEGER NOT NULL DEFAULT 0,"
    " referrer INTEGER NOT NULL DEFAULT 0,"
    " salt BLOB NOT NULL,"
    " hash BLOB NOT NULL,"
    " iterations INTEGER NOT NULL,"
    " rights INTEGER NOT NULL DEFAULT 1,"
    " created_at INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS failures("
    " scope TEXT NOT NULL, key TEXT NOT NULL, count INTEGER NOT NULL,"
    " first_at INTEGER NOT NULL, locked_until INTEGER NOT NULL,"
    " PRIMARY KEY(scope, key))",
    "CREATE TABLE IF NOT EXISTS codes("
    " kind INTEGER NOT NULL, key TEXT NOT NULL, user_id INTEGER NOT NULL,"
    " salt BLOB NOT NULL, hash BLOB NOT NULL, issued_at INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL, attempts INTEGER NOT NULL,"
    " PRIMARY KEY(kind, key))",
    "CREATE TABLE IF NOT EXISTS trusted("
    " name_key TEXT NOT NULL, address TEXT NOT NULL, last_at INTEGER NOT NULL,"
    " PRIMARY KEY(name_key, address))",
    "CREATE TABLE IF NOT EXISTS registrations("
    " address TEXT PRIMARY KEY, count INTEGER NOT NULL, first_at INTEGER NOT NULL)",
    // Expired counters and trusts are pruned by time at every failure, login and
    // registration; under a flood of guesses the tables hold many rows.
    "CREATE INDEX IF NOT EXISTS failures_by_time ON failures(first_at)",
    "CREATE INDEX IF NOT EXISTS trusted_by_time ON trusted(last_at)",
    "CREATE INDEX IF NOT EXISTS registrations_by_time ON registrations(first_at)",
};

// The pair counter's key: the account's name key, a separator no address contains, the
// address. Every pair of one account shares the prefix up to the separator.
constexpr char kPairSeparator = '\x1f';
// For the name key "bob" the key is "bob", the separator, then the address, so a range on the
// prefix finds every pair of one account.
std::string PairKey(const std::string& name_key, const std::string& address) {
    return name_key + kPairSeparator + address;
}

// Digests are folded like names, so a digest sent in either ASCII case verifies the same.
std::string Lower(const std::string& s) {
    return FoldKey(s);
}

}  // namespace

TStatus TAccountStore::Open(const std::string& path, const TAccountLimits& limits,
                            std::unique_ptr<TAccountStore>* out, TClock clock) {
    std::unique_ptr<TDatabase> db;
    if (TStatus s = TDatabase::Open(path, kSchema, &db); !s.ok()) return s;
    // The default clock gives seconds since the Unix epoch.
    if (!clock) {
        clock = [] {
            return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(
                                            std::chrono::system_clock::now().time_since_epoch())
                                            .count());
        };
    }
    out->reset(new TAccountStore(std::move(db), limits, std::move(clock)));
    return TStatus::OK();
}

// dummy_ is hashed once at the configured cost so that logins for unknown names can verify against
// it.
TAccountStore::TAccountStore(std::unique_ptr<TDatabase> db, const TAccountLimits& limits,
                             TClock clock)
    : db_(std::move(db)),
      limits_(limits),
      clock_(std::move(clock)),
      dummy_(HashSecret("", limits.kdfIterations)) {}

TAccountStore::~TAccountStore() = default;

uint8_t TAccountStore::Register(const TRegistration& r) {
    if (!ValidUserName(r.userName)) return reg::kBadName;
    if (!IsDigestText(r.digest)) return reg::kBadDigest;
    if (!r.mobile.empty() && !ValidMobile(r.mobile)) return reg::kBadField;
    if (!r.email.empty() && !ValidEmail(r.email)) return reg::kBadField;
    // The nickname limit counts bytes.
    if (r.nickname.size() > 32) return reg::kBadField;

    const std::string name_key = FoldKey(r.userName);
    const std::string email_key = FoldKey(r.email);
    auto taken = [&]() -> uint8_t {
        if (UserId(r.userName) != 0) return reg::kNameTaken;
        if (!r.mobile.empty() && KeyTaken(1, r.mobile) == 1) return reg::kKeyTaken;
        if (!r.email.empty() && KeyTaken(2, r.email) == 1) return reg::kKeyTaken;
        return reg::kOk;
    };
    // Refuse taken names before paying for the hash; check again when inserting.
    if (const uint8_t t = taken(); t != reg::kOk) return t;
    const int64_t now = clock_();
    // A registration with no address is not limited or counted.
    if (!r.address.empty()) {
        std::lock_guard lock(mutex_);
        if (RegistrationsExhausted(r.address, now)) return reg::kTooMany;
    }
    // Hashed with the current iteration count; the stored iterations let Login upgrade the hash
    // later.
    const TPasswordHash h = HashSecret(Lower(r.digest), limits_.kdfIterations);

    std::lock_guard lock(mutex_);
    TStatement st = db_->Prepare(
        "INSERT INTO users(name, name_key, mobile, email, email_key, nickname, sex, birth,"
        " referrer, salt, hash, iterations, created_at)"
        " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
    st.Bind(1, r.userName).Bind(2, name_key);
    // NULL rather than an empty string so that accounts without a mobile do not collide on the
    // UNIQUE column.
    if (r.mobile.empty()) {
        st.BindNull(3);
    } else {
        st.Bind(3, r.mobile);
    }
    if (r.email.empty()) {
        st.BindNull(4).BindNull(5);
    } else {
        st.Bind(4, r.email).Bind(5, email_key);
    }
    st.Bind(6, SanitizeUtf8(r.nickname)).Bind(7, int64_t{r.sex}).Bind(8, int64_t{r.birth});
    st.Bind(9, int64_t{r.referrer}).Bind(10, h.salt).Bind(11, h.hash);
    st.Bind(12, int64_t{h.iterations}).Bind(13, now);
    if (!st.Run().ok()) {
        // A concurrent registration took the name or key between the checks.
        return db_->Prepare("SELECT 1 FROM users WHERE name_key = ?1").Bind(1, name_key).Step()
                   ? reg::kNameTaken
                   : reg::kKeyTaken;
    }
    // Only successful registrations count toward the address's limit.
    if (!r.address.empty()) CountRegistration(r.address, now);
    return reg::kOk;
}

// Returns 1 when taken, 0 when free, and 2 when the kind is unknown or the key fails its check.
uint8_t TAccountStore::KeyTaken(uint8_t kind, const std::string& key) {
    const char* sql = nullptr;
    std::string value;
    switch (kind) {
        case 0:
            if (key.empty()) return 2;
            sql = "SELECT 1 FROM users WHERE name_key = ?1";
            value = FoldKey(key);
            break;
        case 1:
            if (!ValidMobile(key)) return 2;
            sql = "SELECT 1 FROM users WHERE mobile = ?1";
            value = key;
            break;
        case 2:
            if (!ValidEmail(key)) return 2;
            sql = "SELECT 1 FROM users WHERE email_key = ?1";
            value = FoldKey(key);
            break;
        default:
            return 2;
    }
    std::lock_guard lock(mutex_);
    return db_->Prepare(sql).Bind(1, value).Step() ? 1 : 0;
}

// Returns 0 when no account has the name.
int64_t TAccountStore::UserId(const std::string& name) {
    std::lock_guard lock(mutex_);
    TStatement st = db_->Prepare("SELECT id FROM users WHERE name_key = ?1");
    st.Bind(1, FoldKey(name));
    return st.Step() ? st.Int(0) : 0;
}

TLoginResult TAccountStore::Login(const std::string& name, const std::string& digest,
                                  const std::string& address, int64_t* user_id, int64_t* rights) {
    const int64_t now = clock_();
    const std::string name_key = FoldKey(name);
    const std::string pair = PairKey(name_key, address);
    TPasswordHash stored;
    int64_t id = 0, user_rights = 0;
    {
        std::lock_guard lock(mutex_);
        // Trust skips the address and account-wide locks but not the pair lock, so failures from
        // other addresses cannot keep a trusted address out.
        const bool trusted = Trusted(name_key, address, now);
        if (!trusted && Locked(kScopeAddress, address, now)) return TLoginResult::AddressLocked;
        if (Locked(kScopePair, pair, now)) return TLoginResult::AccountLocked;
        if (!trusted && Locked(kScopeAccount, name_key, now)) return TLoginResult::AccountLocked;
        TStatement st = db_->Prepare(
            "SELECT id, salt, hash, iterations, rights FROM users WHERE name_key = ?1");
        st.Bind(1, name_key);
        if (st.Step()) {
            id = st.Int(0);
            stored.salt = st.Blob(1);
            stored.hash = st.Blob(2);
            stored.iterations = static_cast<int>(st.Int(3));
            user_rights = st.Int(4);
        }
    }
    bool ok = false;
    // A digest that is not digest text is treated like an unknown name and can never succeed.
    if (id != 0 && IsDigestText(digest)) {
        ok = VerifySecret(Lower(digest), stored);
    } else {
        // Same work for unknown names, so timing does not tell which names exist.
        VerifySecret(Lower(digest), dummy_);
    }

    if (ok && stored.iterations < limits_.kdfIterations) {
        // The iteration count was raised since this hash was made: store a stronger one.
        const TPasswordHash h = HashSecret(Lower(digest), limits_.kdfIterations);
        std::lock_guard lock(mutex_);
        // A failed upgrade keeps the old hash, which still verifies: nothing to undo.
        (void)db_->Prepare("UPDATE users SET salt = ?1, hash = ?2, iterations = ?3 WHERE id = ?4")
            .Bind(1, h.salt)
            .Bind(2, h.hash)
            .Bind(3, int64_t{h.iterations})
            .Bind(4, id)
            .Run();
    }

    // The lock is taken again to record the outcome; the hashing above ran without it.
    std::lock_guard lock(mutex_);
    if (ok) {
        ClearFailures(kScopePair, pair);
        Trust(name_key, address, now);
        *user_id = id;
        *rights = user_rights;
        return TLoginResult::Accepted;
    }
    // Failures count in all three scopes even for unknown names, so guessing names also exhausts
    // the address.
    CountFailure(kScopeAddress, address, limits_.addressFailLimit, now);
    CountFailure(kScopePair, pair, limits_.accountFailLimit, now);
    CountFailure(kScopeAccount, name_key, limits_.accountWideFailLimit, now);
    return TLoginResult::Wrong;
}

bool TAccountStore::Trusted(const std::string& name_key, const std::string& address, int64_t now) {
    TStatement st =
        db_->Prepare("SELECT last_at FROM trusted WHERE name_key = ?1 AND address = ?2");
    st.Bind(1, name_key).Bind(2, address);
    // With trustSeconds at 3600 and the last login 1000 s ago, the address is trusted.
    return st.Step() && now - st.Int(0) < limits_.trustSeconds;
}

void TAccountStore::Trust(const std::string& name_key, const std::string& address, int64_t now) {
    // Trust that cannot be stored only means the next login from here is throttled as usual.
    (void)db_
        ->Prepare("INSERT OR REPLACE INTO trusted(name_key, address, last_at) VALUES(?1, ?2, ?3)")
        .Bind(1, name_key)
        .Bind(2, address)
        .Bind(3, now)
        .Run();
    (void)db_->Prepare("DELETE FROM trusted WHERE last_at <= ?1")
        .Bind(1, now - limits_.trustSeconds)
        .Run();
}

void TAccountStore::ClearPairs(const std::string& name_key) {
    // Every key from "name<sep>" up to, not including, "name<sep + 1>".
    // Pairs left behind expire with their window; they never lock out a right answer for long.
    (void)db_->Prepare("DELETE FROM failures WHERE scope = ?1 AND key >= ?2 AND key < ?3")
        .Bind(1, std::string(kScopePair))
        .Bind(2, name_key + kPairSeparator)
        .Bind(3, name_key + static_cast<char>(kPairSeparator + 1))
        .Run();
}

bool TAccountStore::RegistrationsExhausted(const std::string& address, int64_t now) {
    TStatement st = db_->Prepare("SELECT count, first_at FROM registrations WHERE address = ?1");
    st.Bind(1, address);
    // With registerLimit 3 and registerWindowSeconds 3600, a fourth registration within the hour
    // of the first is refused; after the hour the old window no longer counts.
    return st.Step() && now - st.Int(1) < limits_.registerWindowSeconds &&
           st.Int(0) >= limits_.registerLimit;
}

void TAccountStore::CountRegistration(const std::string& address, int64_t now) {
    // A window starts with the first registration after the last one ended.
    // A count that cannot be stored lets one more registration through; the next one counts again.
    (void)db_
        ->Prepare(
            "INSERT INTO registrations(address, count, first_at) VALUES(?1, 1, ?2)"
            " ON CONFLICT(address) DO UPDATE SET"
            "  count = CASE WHEN ?2 - first_at >= ?3 THEN 1 ELSE count + 1 END,"
            "  first_at = CASE WHEN ?2 - first_at >= ?3 THEN ?2 ELSE first_at END")
        .Bind(1, address)
        .Bind(2, now)
        .Bind(3, int64_t{limits_.registerWindowSeconds})
        .Run();
    (void)db_->Prepare("DELETE FROM registrations WHERE first_at <= ?1")
        .Bind(1, now - limits_.registerWindowSeconds)
        .Run();
}

// With no row, the default TFailState is returned.
TAccountStore::TFailState TAccountStore::ReadFailures(const char* scope, const std::string& key) {
    TFailState f;
    TStatement st = db_->Prepare(
        "SELECT count, first_at, locked_until FROM failures WHERE scope = ?1 AND key = ?2");
    st.Bind(1, std::string(scope)).Bind(2, key);
    if (st.Step()) {
        f.count = st.Int(0);
        f.firstAt = st.Int(1);
        f.lockedUntil = st.Int(2);
    }
    return f;
}

bool TAccountStore::Locked(const char* scope, const std::string& key, int64_t now) {
    // A key is locked only while lockedUntil is later than now.
    return ReadFailures(scope, key).lockedUntil > now;
}

void TAccountStore::CountFailure(const char* scope, const std::string& key, int limit,
                                 int64_t now) {
    TFailState f = ReadFailures(scope, key);
    // A counter restarts when there is none, its window has passed, or its lock has ended; e.g.
    // with lockSeconds 600 and the first failure 700 s ago, this failure counts as the first.
    const bool fresh = f.count == 0 || now - f.firstAt >= limits_.lockSeconds ||
                       (f.lockedUntil != 0 && f.lockedUntil <= now);
    if (fresh) {
        f = TFailState{1, now, 0};
    } else {
        ++f.count;
    }
    // With a limit of 5 and four failures in the window, the fifth sets lockedUntil to now plus
    // lockSeconds.
    if (f.count >= limit) {
        f.lockedUntil = now + limits_.lockSeconds;
        // The count is reset so that, once the lock has passed, the next failure starts a fresh
        // window.
        f.count = 0;
    }
    // A counter that cannot be stored leaves the earlier one; the caller refuses either way.
    (void)db_
        ->Prepare(
            "INSERT OR REPLACE INTO failures(scope, key, count, first_at, locked_until)"
            " VALUES(?1, ?2, ?3, ?4, ?5)")
        .Bind(1, std::string(scope))
        .Bind(2, key)
        .Bind(3, f.count)
        .Bind(4, f.firstAt)
        .Bind(5, f.lockedUntil)
        .Run();
    // Forget counters whose window and lock have both passed, so guessed names do not pile up.
    (void)db_->Prepare("DELETE FROM failures WHERE first_at <= ?1 AND locked_until <= ?2")
        .Bind(1, now - limits_.lockSeconds)
        .Bind(2, now)
        .Run();
}

void TAccountStore::ClearFailures(const char* scope, const std::string& key) {
    // A counter left behind only expires later; it never locks out a right answer for long.
    (void)db_->Prepare("DELETE FROM failures WHERE scope = ?1 AND key = ?2")
        .Bind(1, std::string(scope))
        .Bind(2, key)
        .Run();
}
