// TAccountStore (AccountStore.cpp, AccountCodes.cpp): the accounts of zentaro-server in SQLite:
// registration (limited per client address), availability of names, mobiles and e-mail
// addresses, login with throttling of repeated failures, verification codes and password
// reset.
//
// Throttling is built so that a guesser cannot lock out the users who share its address or
// the owner of the account it guesses at. Failures are counted three ways within the
// window (lockSeconds); reaching a limit locks for lockSeconds:
//   - one account from one address (accountFailLimit): that pair is locked, answered 3;
//   - one address, any accounts (addressFailLimit): the address is locked, answered 4;
//   - one account, any addresses (accountWideFailLimit): the account is locked, answered 3.
// An address from which the account logged in within trustSeconds is trusted for it: the
// address and account-wide locks do not apply to that pair, only its own.
//
// Owns its TDatabase handle (shared with TSyncStore through db()). Thread-safe: any I/O
// thread may call it; the database is used under mutex_, and the slow password derivation
// runs outside the lock. The client's digest is the secret: only a salted PBKDF2 hash of it
// is stored (PasswordHash.h). Codes are stored as salted SHA-256 hashes, never in clear.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "Database.h"
#include "PasswordHash.h"
#include "core/Status.h"

struct TAccountLimits {
    int kdfIterations = 200000;
    int accountFailLimit = 5;       // one account from one address
    int addressFailLimit = 20;      // one address, any accounts
    int accountWideFailLimit = 50;  // one account, any addresses
    int lockSeconds = 900;
    int64_t trustSeconds = 30 * 86400;
    int registerLimit = 20;  // accounts registered from one address per window
    int registerWindowSeconds = 3600;
    int codeTtlSeconds = 600;
    int codeResendSeconds = 60;
    int codeAttempts = 5;  // wrong codes before a code is void
};

// Login answer results, as the terminal reads them.
enum class TLoginResult : uint8_t { Accepted = 0, Wrong = 2, AccountLocked = 3, AddressLocked = 4 };

// Registration answer results.
namespace reg {
constexpr uint8_t kOk = 0;
constexpr uint8_t kNameTaken = 1;
constexpr uint8_t kKeyTaken = 2;  // mobile or e-mail already registered
constexpr uint8_t kTooMany = 3;   // registerLimit reached for the client's address
constexpr uint8_t kBadName = 97;
constexpr uint8_t kBadDigest = 98;
constexpr uint8_t kBadField = 99;  // mobile, e-mail or nickname malformed
constexpr uint8_t kStoreError = 100;
}  // namespace reg

// Verification code (34017) and reset (34020) results.
namespace code {
constexpr uint8_t kOk = 0;
constexpr uint8_t kUnknownKey = 1;  // no account has that mobile or e-mail
constexpr uint8_t kTooSoon = 2;     // a code for that key was issued moments ago
constexpr uint8_t kBadKind = 3;
constexpr uint8_t kWrongCode = 6;  // as the terminal names it
constexpr uint8_t kNoCode = 7;     // none issued, expired, or spent by wrong attempts
constexpr uint8_t kBadDigest = 8;
constexpr uint8_t kStoreError = 100;
}  // namespace code

struct TRegistration {
    std::string address;  // the client's network address; empty: not limited
    std::string userName, digest, mobile, email, nickname;
    uint8_t sex = 0;
    uint32_t birth = 0, referrer = 0;
};

class TAccountStore {
  public:
    using TClock = std::function<int64_t()>;  // seconds since 1970

    // Opens or creates "<path>"; `clock` defaults to the system clock.
    static TStatus Open(const std::string& path, const TAccountLimits& limits,
                        std::unique_ptr<TAccountStore>* out, TClock clock = nullptr);
    ~TAccountStore();
    TAccountStore(const TAccountStore&) = delete;
    TAccountStore& operator=(const TAccountStore&) = delete;

    uint8_t Register(const TRegistration& r);

    // Kind 0 name, 1 mobile, 2 e-mail: 0 free, 1 taken, 2 not a key of that kind.
    uint8_t KeyTaken(uint8_t kind, const std::string& key);

    // `address` is the client's network address as the server sees it. On acceptance
    // `user_id` and `rights` are set, the pair's failures are forgotten and the address
    // becomes trusted for the account.
    TLoginResult Login(const std::string& name, const std::string& digest,
                       const std::string& address, int64_t* user_id, int64_t* rights);

    // Issues a 6-digit code for the account with that mobile (1) or e-mail (2). The code
    // and the account name are given back for the server's log, the only way out.
    uint8_t IssueCode(uint8_t kind, const std::string& key, std::string* code_text,
                      std::string* user_name);

    // Sets a new password when the code matches; `user_name` is the account's name.
    uint8_t ResetPassword(uint8_t kind, const std::string& key, uint32_t code,
                          const std::string& new_digest, std::string* user_name);

    // The user id of a name, or 0.
    int64_t UserId(const std::string& name);

    // For TSyncStore, which keeps its tables in the same file; its calls are serialised by
    // the mutex it gets here.
    TDatabase* db() { return db_.get(); }
    std::mutex& mutex() { return mutex_; }

  private:
    TAccountStore(std::unique_ptr<TDatabase> db, const TAccountLimits& limits, TClock clock);

    // Failure counters: per account name, per client address, and per pair (PairKey).
    static constexpr const char* kScopeAccount = "account";
    static constexpr const char* kScopeAddress = "address";
    static constexpr const char* kScopePair = "pair";

    struct TFailState {
        int64_t count = 0, firstAt = 0, lockedUntil = 0;
    };
    TFailState ReadFailures(const char* scope, const std::string& key);  // REQUIRES: mutex_
    void CountFailure(const char* scope, const std::string& key, int limit,
                      int64_t now);                                       // REQUIRES: mutex_
    void ClearFailures(const char* scope, const std::string& key);        // REQUIRES: mutex_
    bool Locked(const char* scope, const std::string& key, int64_t now);  // REQUIRES: mutex_
    // Forgets every pair counter of an account.
    void ClearPairs(const std::string& name_key);  // REQUIRES: mutex_
    bool Trusted(const std::string& name_key, const std::string& address,
                 int64_t now);  // REQUIRES: mutex_
    void Trust(const std::string& name_key, const std::string& address,
               int64_t now);                                               // REQUIRES: mutex_
    bool RegistrationsExhausted(const std::string& address, int64_t now);  // REQUIRES: mutex_
    void CountRegistration(const std::string& address, int64_t now);       // REQUIRES: mutex_

    std::mutex mutex_;
    std::unique_ptr<TDatabase> db_;  // GUARDED_BY(mutex_)
    const TAccountLimits limits_;
    const TClock clock_;
    const TPasswordHash dummy_;  // checked against for names that do not exist
};
