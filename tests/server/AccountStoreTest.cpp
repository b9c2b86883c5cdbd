/*
 * Drives TAccountStore directly against a clock the fixture owns: Open takes a lambda returning
 * now_, so advancing now_ moves time without reopening. Reopen closes and reopens the same
 * database file, which shows that locks, registration counts and hashes persist across restarts.
 * Small limits make each lock, window and rate reachable in a few calls: three failures per
 * account and address, five per address, six per account across addresses, two registrations per
 * address in 1800 seconds, codes living 300 seconds and resent after 60.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/AccountStore.h"

namespace {

const std::string kDigest = "0123456789abcdef0123456789abcdef";
const std::string kOther = "fedcba9876543210fedcba9876543210";

class AccountStoreTest : public testing::Test {
  protected:
    // Each test gets a fresh directory named by process id and test name, then opens the store
    // through Reopen.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zt_accounts_" + std::to_string(::getpid()) + "_" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        limits_.kdfIterations = 1000;  // the real default is slow on purpose
        limits_.accountFailLimit = 3;
        limits_.addressFailLimit = 5;
        limits_.accountWideFailLimit = 6;
        limits_.lockSeconds = 600;
        limits_.trustSeconds = 3600;
        limits_.registerLimit = 2;
        limits_.registerWindowSeconds = 1800;
        limits_.codeTtlSeconds = 300;
        limits_.codeResendSeconds = 60;
        Reopen();
    }
    void TearDown() override {
        store_.reset();
        std::filesystem::remove_all(dir_);
    }
    // The lambda captures this, so the store reads now_ at each call, not the value at open.
    void Reopen() {
        store_.reset();
        ASSERT_TRUE(TAccountStore::Open((dir_ / "a.db").string(), limits_, &store_, [this] {
                        return now_;
                    }).ok());
    }
    // Empty mobile, email and address are the defaults; the digest defaults to kDigest.
    uint8_t Register(const std::string& name, const std::string& mobile = "",
                     const std::string& email = "", const std::string& digest = kDigest,
                     const std::string& address = "") {
        TRegistration r;
        r.address = address;
        r.userName = name;
        r.digest = digest;
        r.mobile = mobile;
        r.email = email;
        return store_->Register(r);
    }
    // The user id and rights are discarded; tests needing them call the store directly.
    TLoginResult Login(const std::string& name, const std::string& digest,
                       const std::string& addr = "10.0.0.1") {
        int64_t user = 0, rights = 0;
        return store_->Login(name, digest, addr, &user, &rights);
    }

    std::filesystem::path dir_;
    TAccountLimits limits_;
    // A fixed start keeps every timed boundary in these tests the same from run to run.
    int64_t now_ = 1700000000;
    std::unique_ptr<TAccountStore> store_;
};

}  // namespace

TEST_F(AccountStoreTest, RegistrationValidatesAndKeepsNamesUnique) {
    EXPECT_EQ(Register("trader01", "13812345678", "Li@Example.com"), reg::kOk);
    EXPECT_EQ(Register("TRADER01"), reg::kNameTaken);  // names ignore ASCII case
    // A mobile already used by another account answers kKeyTaken, not kNameTaken.
    EXPECT_EQ(Register("trader02", "13812345678"), reg::kKeyTaken);
    EXPECT_EQ(Register("trader03", "", "li@example.COM"), reg::kKeyTaken);
    EXPECT_EQ(Register("abc"), reg::kBadName);
    EXPECT_EQ(Register("trader04", "", "", "not-a-digest"), reg::kBadDigest);
    EXPECT_EQ(Register("trader05", "1234"), reg::kBadField);
    EXPECT_EQ(Register("trader06", "", "nobody"), reg::kBadField);

    EXPECT_EQ(store_->KeyTaken(0, "Trader01"), 1);
    EXPECT_EQ(store_->KeyTaken(0, "trader09"), 0);
    EXPECT_EQ(store_->KeyTaken(1, "13812345678"), 1);
    EXPECT_EQ(store_->KeyTaken(2, "LI@example.com"), 1);
    EXPECT_EQ(store_->KeyTaken(2, "other@example.com"), 0);
    // KeyTaken answers 2 for a malformed key or an unknown kind such as 7.
    EXPECT_EQ(store_->KeyTaken(1, "not a mobile"), 2);
    EXPECT_EQ(store_->KeyTaken(7, "x"), 2);
}

// The store is closed first, then every file in the directory is read raw: the name is found,
// which proves the scan sees the data, while the digest is not.
TEST_F(AccountStoreTest, StoresNeitherDigestNorPassword) {
    ASSERT_EQ(Register("trader01"), reg::kOk);
    store_.reset();
    std::vector<char> bytes;
    for (const auto& f : std::filesystem::directory_iterator(dir_)) {
        std::ifstream in(f.path(), std::ios::binary);
        bytes.insert(bytes.end(), std::istreambuf_iterator<char>(in), {});
    }
    const std::string all(bytes.begin(), bytes.end());
    EXPECT_NE(all.find("trader01"), std::string::npos);
    EXPECT_EQ(all.find(kDigest), std::string::npos);
}

TEST_F(AccountStoreTest, LoginResultsAndRights) {
    ASSERT_EQ(Register("trader01"), reg::kOk);
    int64_t user = 0, rights = -1;
    EXPECT_EQ(
        store_->Login("Trader01", "0123456789ABCDEF0123456789ABCDEF", "10.0.0.1", &user, &rights),
        TLoginResult::Accepted);  // digest hex digits in either case
    EXPECT_NE(user, 0);
    EXPECT_EQ(rights, 1);
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Wrong);
    EXPECT_EQ(Login("nobody99", kDigest), TLoginResult::Wrong);
    EXPECT_EQ(Login("trader01", "short"), TLoginResult::Wrong);
}

// Reopen proves the lock survived a restart; exactly lockSeconds later the address is accepted
// again.
TEST_F(AccountStoreTest, FailuresFromOneAddressLockOnlyThatAddressForThatAccount) {
    ASSERT_EQ(Register("trader01"), reg::kOk);
    for (int i = 0; i < limits_.accountFailLimit; ++i) {
        EXPECT_EQ(Login("trader01", kOther, "10.0.0.1"), TLoginResult::Wrong);
    }
    // Locked for that address, even with the right digest, and across a restart; the owner
    // elsewhere logs in.
    Reopen();
    EXPECT_EQ(Login("trader01", kDigest, "10.0.0.1"), TLoginResult::AccountLocked);
    EXPECT_EQ(Login("trader01", kDigest, "10.0.0.2"), TLoginResult::Accepted);
    now_ += limits_.lockSeconds;
    EXPECT_EQ(Login("trader01", kDigest, "10.0.0.1"), TLoginResult::Accepted);
}

// A success clears the two failures; after lockSeconds + 1 seconds the next two no longer count
// with a third, so it answers Wrong, not locked.
TEST_F(AccountStoreTest, SuccessForgetsEarlierFailuresButFailuresOutsideTheWindowDoNotAddUp) {
    ASSERT_EQ(Register("trader01"), reg::kOk);
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Wrong);
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Wrong);
    EXPECT_EQ(Login("trader01", kDigest), TLoginResult::Accepted);
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Wrong);
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Wrong);
    now_ += limits_.lockSeconds + 1;
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Wrong);
    EXPECT_EQ(Login("trader01", kDigest), TLoginResult::Accepted);
}

// Five wrong logins to unknown names from one address reach addressFailLimit 5.
TEST_F(AccountStoreTest, GuessingFromOneAddressLocksItOnlyForAccountsThatNeverLoggedInThere) {
    ASSERT_EQ(Register("trader01"), reg::kOk);
    ASSERT_EQ(Register("trader02"), reg::kOk);
    EXPECT_EQ(Login("trader02", kDigest, "10.9.9.9"), TLoginResult::Accepted);
    for (int i = 0; i < limits_.addressFailLimit; ++i) {
        EXPECT_EQ(Login("guess" + std::to_string(1000 + i), kDigest, "10.9.9.9"),
                  TLoginResult::Wrong);
    }
    EXPECT_EQ(Login("trader01", kDigest, "10.9.9.9"), TLoginResult::AddressLocked);
    EXPECT_EQ(Login("trader01", kDigest, "10.9.9.8"), TLoginResult::Accepted);
    // A user who logged in from behind that address before is not locked out with it ...
    EXPECT_EQ(Login("trader02", kDigest, "10.9.9.9"), TLoginResult::Accepted);
    // ... until that login is older than the trust lasts.
    now_ += limits_.trustSeconds;
    // trustSeconds exceeds lockSeconds, so the first address lock has run out and five new guesses
    // set it again.
    for (int i = 0; i < limits_.addressFailLimit; ++i) {
        Login("guess" + std::to_string(2000 + i), kDigest, "10.9.9.9");
    }
    EXPECT_EQ(Login("trader02", kDigest, "10.9.9.9"), TLoginResult::AddressLocked);
}

TEST_F(AccountStoreTest, GuessingOneAccountFromManyAddressesSparesItsOwnersAddress) {
    ASSERT_EQ(Register("trader01"), reg::kOk);
    EXPECT_EQ(Login("trader01", kDigest, "10.0.0.1"), TLoginResult::Accepted);
    for (int i = 0; i < limits_.accountWideFailLimit; ++i) {
        EXPECT_EQ(Login("trader01", kOther, "10.1.0." + std::to_string(i)), TLoginResult::Wrong);
    }
    EXPECT_EQ(Login("trader01", kDigest, "10.2.0.1"), TLoginResult::AccountLocked);
    EXPECT_EQ(Login("trader01", kDigest, "10.0.0.1"), TLoginResult::Accepted);
}

TEST_F(AccountStoreTest, ResettingThePasswordLiftsTheAccountsLocks) {
    ASSERT_EQ(Register("trader01", "13812345678"), reg::kOk);
    for (int i = 0; i < limits_.accountFailLimit; ++i) Login("trader01", kOther, "10.0.0.1");
    for (int i = 0; i < limits_.accountWideFailLimit; ++i) {
        Login("trader01", kOther, "10.1.0." + std::to_string(i));
    }
    std::string code_text, user;
    ASSERT_EQ(store_->IssueCode(1, "13812345678", &code_text, &user), code::kOk);
    ASSERT_EQ(store_->ResetPassword(1, "13812345678", std::stoul(code_text), kOther, &user),
              code::kOk);
    EXPECT_EQ(Login("trader01", kOther, "10.0.0.1"), TLoginResult::Accepted);
    EXPECT_EQ(Login("trader01", kOther, "10.2.0.1"), TLoginResult::Accepted);
}

// The limit is two successful registrations per address; a refused one is not counted.
TEST_F(AccountStoreTest, RegistrationsAreLimitedPerAddressAndWindow) {
    EXPECT_EQ(Register("trader01", "", "", kDigest, "10.0.0.1"), reg::kOk);
    EXPECT_EQ(Register("trader01", "", "", kDigest, "10.0.0.1"), reg::kNameTaken);  // not counted
    EXPECT_EQ(Register("trader02", "", "", kDigest, "10.0.0.1"), reg::kOk);
    EXPECT_EQ(Register("trader03", "", "", kDigest, "10.0.0.1"), reg::kTooMany);
    EXPECT_EQ(Register("trader03", "", "", kDigest, "10.0.0.2"), reg::kOk);
    // After Reopen the count still holds: at 1799 seconds the address is refused, at 1800 it
    // registers.
    Reopen();
    now_ += limits_.registerWindowSeconds - 1;
    EXPECT_EQ(Register("trader04", "", "", kDigest, "10.0.0.1"), reg::kTooMany);
    now_ += 1;
    EXPECT_EQ(Register("trader04", "", "", kDigest, "10.0.0.1"), reg::kOk);
}

TEST_F(AccountStoreTest, VerificationCodeResetsThePasswordOnce) {
    ASSERT_EQ(Register("trader01", "13812345678", "li@example.com"), reg::kOk);
    std::string code_text, user;
    ASSERT_EQ(store_->IssueCode(1, "13812345678", &code_text, &user), code::kOk);
    EXPECT_EQ(user, "trader01");
    ASSERT_EQ(code_text.size(), 6u);
    const uint32_t value = static_cast<uint32_t>(std::stoul(code_text));

    // Neither a wrong code nor a bad digest spends the code; asking by email finds no code issued
    // for the mobile.
    EXPECT_EQ(store_->ResetPassword(1, "13812345678", (value + 1) % 1000000, kOther, &user),
              code::kWrongCode);
    EXPECT_EQ(store_->ResetPassword(1, "13812345678", value, "bad", &user), code::kBadDigest);
    EXPECT_EQ(store_->ResetPassword(2, "li@example.com", value, kOther, &user), code::kNoCode);
    EXPECT_EQ(store_->ResetPassword(1, "13812345678", value, kOther, &user), code::kOk);
    EXPECT_EQ(user, "trader01");
    // The used code is gone, so a second reset answers kNoCode.
    EXPECT_EQ(store_->ResetPassword(1, "13812345678", value, kDigest, &user), code::kNoCode);
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Accepted);
    EXPECT_EQ(Login("trader01", kDigest), TLoginResult::Wrong);
}

TEST_F(AccountStoreTest, CodesExpireAreRateLimitedAndDieAfterWrongAttempts) {
    ASSERT_EQ(Register("trader01", "", "li@example.com"), reg::kOk);
    std::string code_text, user;
    EXPECT_EQ(store_->IssueCode(2, "nobody@example.com", &code_text, &user), code::kUnknownKey);
    // Kind 0, the user name, cannot receive a code.
    EXPECT_EQ(store_->IssueCode(0, "trader01", &code_text, &user), code::kBadKind);
    ASSERT_EQ(store_->IssueCode(2, "LI@example.com", &code_text, &user), code::kOk);
    // A second issue within codeResendSeconds answers kTooSoon.
    EXPECT_EQ(store_->IssueCode(2, "li@example.com", &code_text, &user), code::kTooSoon);

    // At exactly codeTtlSeconds the code is expired; 300 exceeds the 60-second resend wait, so a
    // new one can be issued.
    now_ += limits_.codeTtlSeconds;
    uint32_t value = static_cast<uint32_t>(std::stoul(code_text));
    EXPECT_EQ(store_->ResetPassword(2, "li@example.com", value, kOther, &user), code::kNoCode);

    ASSERT_EQ(store_->IssueCode(2, "li@example.com", &code_text, &user), code::kOk);
    value = static_cast<uint32_t>(std::stoul(code_text));
    // Five distinct wrong values, value + 1 to value + 5 modulo 1000000.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(
            store_->ResetPassword(2, "li@example.com", (value + 1 + i) % 1000000, kOther, &user),
            code::kWrongCode);
    }
    // Five wrong guesses spend the code: the right one no longer works.
    EXPECT_EQ(store_->ResetPassword(2, "li@example.com", value, kOther, &user), code::kNoCode);
}

// The hash stored under 1000 iterations still verifies after reopening with 2000, keeps verifying
// on a second login, and a wrong digest still fails.
TEST_F(AccountStoreTest, RaisingTheIterationCountRehashesOnLogin) {
    ASSERT_EQ(Register("trader01"), reg::kOk);
    limits_.kdfIterations = 2000;
    Reopen();
    EXPECT_EQ(Login("trader01", kDigest), TLoginResult::Accepted);
    EXPECT_EQ(Login("trader01", kDigest), TLoginResult::Accepted);
    EXPECT_EQ(Login("trader01", kOther), TLoginResult::Wrong);
}
