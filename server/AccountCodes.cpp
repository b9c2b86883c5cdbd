// Verification codes and password reset of TAccountStore.
#include <cstdio>

#include "AccountRules.h"
#include "AccountStore.h"
#include "PasswordHash.h"

namespace {

// The hash a verification code is kept under.
std::vector<uint8_t> CodeHash(const std::vector<uint8_t>& salt, uint32_t code) {
    // The salt is followed by the code's decimal digits without leading zeros: code 42 hashes the
    // salt plus "42", not "000042".
    std::vector<uint8_t> bytes = salt;
    const std::string text = std::to_string(code);
    bytes.insert(bytes.end(), text.begin(), text.end());
    return Sha256(bytes.data(), bytes.size());
}

// Mobiles are compared as typed; e-mail addresses without regard to ASCII case.
std::string CodeKey(uint8_t kind, const std::string& key) {
    return kind == 2 ? FoldKey(key) : key;
}

}  // namespace

// Checks the key, finds the account holding it, enforces the resend interval, and stores only the
// salted hash of a new code; the code text goes back to the caller alone.
uint8_t TAccountStore::IssueCode(uint8_t kind, const std::string& key, std::string* code_text,
                                 std::string* user_name) {
    if (kind != 1 && kind != 2) return code::kBadKind;
    // A malformed key gets the same answer as a key no account holds.
    if (kind == 1 ? !ValidMobile(key) : !ValidEmail(key)) return code::kUnknownKey;
    const std::string ckey = CodeKey(kind, key);
    const int64_t now = clock_();

    // The lookup, the resend check and the insert run under one lock, so two concurrent requests
    // cannot both pass the resend check.
    std::lock_guard lock(mutex_);
    TStatement user = db_->Prepare(kind == 1 ? "SELECT id, name FROM users WHERE mobile = ?1"
                                             : "SELECT id, name FROM users WHERE email_key = ?1");
    user.Bind(1, ckey);
    if (!user.Step()) return code::kUnknownKey;
    const int64_t id = user.Int(0);
    *user_name = user.Text(1);

    TStatement last = db_->Prepare("SELECT issued_at FROM codes WHERE kind = ?1 AND key = ?2");
    last.Bind(1, int64_t{kind}).Bind(2, ckey);
    // With codeResendSeconds at 60 and the last code issued 40 s ago, the request is refused with
    // kTooSoon.
    if (last.Step() && now - last.Int(0) < limits_.codeResendSeconds) return code::kTooSoon;

    // The code is a number from 0 to 999999.
    const uint32_t value = RandomBelow(1000000);
    const std::vector<uint8_t> salt = RandomBytes(16);
    // (kind, key) is the codes table's primary key, so a new code replaces the earlier one, which
    // stops verifying, and its attempts start again at 0.
    TStatus s = db_->Prepare(
                       "INSERT OR REPLACE INTO codes(kind, key, user_id, salt, hash, issued_at,"
                       " expires_at, attempts) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, 0)")
                    .Bind(1, int64_t{kind})
                    .Bind(2, ckey)
                    .Bind(3, id)
                    .Bind(4, salt)
                    .Bind(5, CodeHash(salt, value))
                    .Bind(6, now)
                    .Bind(7, now + limits_.codeTtlSeconds)
                    .Run();
    if (!s.ok()) return code::kStoreError;
    char text[8];
    // Padded to six digits, so 42 becomes "000042"; ResetPassword takes the number, and the hash
    // is made from the value, not from this text.
    std::snprintf(text, sizeof text, "%06u", value);
    *code_text = text;
    return code::kOk;
}

// Spends a code: it must exist, be unexpired and match; then the new digest is hashed and stored,
// and the account's failure counters are cleared.
uint8_t TAccountStore::ResetPassword(uint8_t kind, const std::string& key, uint32_t value,
                                     const std::string& new_digest, std::string* user_name) {
    if (kind != 1 && kind != 2) return code::kBadKind;
    if (!IsDigestText(new_digest)) return code::kBadDigest;
    const std::string ckey = CodeKey(kind, key);
    const int64_t now = clock_();
    int64_t id = 0;
    {
        std::lock_guard lock(mutex_);
        TStatement st = db_->Prepare(
            "SELECT user_id, salt, hash, expires_at, attempts FROM codes"
            " WHERE kind = ?1 AND key = ?2");
        st.Bind(1, int64_t{kind}).Bind(2, ckey);
        // No row means the code was never issued, was already spent, or was dropped after expiry
        // or too many wrong tries.
        if (!st.Step()) return code::kNoCode;
        id = st.Int(0);
        const std::vector<uint8_t> salt = st.Blob(1), hash = st.Blob(2);
        const int64_t expires = st.Int(3), attempts = st.Int(4);
        auto drop = [&] {
            return db_->Prepare("DELETE FROM codes WHERE kind = ?1 AND key = ?2")
                .Bind(1, int64_t{kind})
                .Bind(2, ckey)
                .Run();
        };
        // A code that cannot be spent or counted must not stay usable: a store that fails
        // here refuses the reset.
        if (expires <= now) return drop().ok() ? code::kNoCode : code::kStoreError;
        // With codeAttempts at 5 and 4 earlier wrong tries, 4 + 1 reaches the limit and the code
        // is deleted instead of counted.
        if (!ConstantTimeEqual(CodeHash(salt, value), hash)) {
            const TStatus counted = attempts + 1 >= limits_.codeAttempts
                                        ? drop()
                                        : db_->Prepare(
                                                 "UPDATE codes SET attempts = attempts + 1"
                                                 " WHERE kind = ?1 AND key = ?2")
                                              .Bind(1, int64_t{kind})
                                              .Bind(2, ckey)
                                              .Run();
            return counted.ok() ? code::kWrongCode : code::kStoreError;
        }
        // The code is deleted before the password changes, so two resets with one code cannot both
        // succeed.
        if (!drop().ok()) return code::kStoreError;  // a code serves once
    }

    // Hashing runs outside the lock because the key derivation is slow; the code is already spent,
    // so no other reset can use it meanwhile.
    const TPasswordHash h = HashSecret(FoldKey(new_digest), limits_.kdfIterations);
    std::lock_guard lock(mutex_);
    TStatement name = db_->Prepare("SELECT name, name_key FROM users WHERE id = ?1");
    name.Bind(1, id);
    // The account was deleted after the code was issued.
    if (!name.Step()) return code::kNoCode;
    *user_name = name.Text(0);
    const std::string name_key = name.Text(1);
    TStatus s = db_->Prepare("UPDATE users SET salt = ?1, hash = ?2, iterations = ?3 WHERE id = ?4")
                    .Bind(1, h.salt)
                    .Bind(2, h.hash)
                    .Bind(3, int64_t{h.iterations})
                    .Bind(4, id)
                    .Run();
    if (!s.ok()) return code::kStoreError;
    // Whoever holds the mobile or mailbox may log in again at once, from anywhere.
    ClearFailures(kScopeAccount, name_key);
    // Clears the pair counters of this account from every address.
    ClearPairs(name_key);
    return code::kOk;
}
