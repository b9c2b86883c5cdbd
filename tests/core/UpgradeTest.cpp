/*
 * Tests ApplyPendingUpgrade over a temporary program folder, where a program staged under upgrade/
 * must replace the installed one only when its signature file verifies against the configured
 * public key. Each test gets its own folder holding an "old program" and a fresh Ed25519 key pair.
 * The raw public key is passed in Base64Lines form, and Sign produces signatures in that same
 * form. Tests can therefore stage good, tampered, missing or malformed signatures and check the
 * installed file, its mode bits and whether the staged copy survives.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AccountAuth.h"
#include "core/Upgrade.h"

namespace {

namespace fs = std::filesystem;

class UpgradeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and test name keep concurrent runs and separate tests out of each other's
        // folders.
        dir_ = fs::temp_directory_path() /
               ("zt_upgrade_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_ / "upgrade");
        Write("zentaro", "old program");
        // A failed ASSERT here ends SetUp with a fatal failure, so gtest skips the test body and
        // no test signs with a null key.
        key_ = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
        ASSERT_NE(key_, nullptr);
        unsigned char pub[32];
        size_t n = sizeof pub;
        // An Ed25519 raw public key is 32 bytes, and n comes back as the count actually written.
        ASSERT_EQ(EVP_PKEY_get_raw_public_key(key_, pub, &n), 1);
        publicKey_ = Base64Lines(std::string(reinterpret_cast<char*>(pub), n));
    }
    void TearDown() override {
        // EVP_PKEY_free does nothing on null, so teardown also works when key generation failed.
        EVP_PKEY_free(key_);
        fs::remove_all(dir_);
    }
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string Sign(const std::string& data) {
        EVP_MD_CTX* ctx = EVP_MD_CTX_new();
        // Ed25519 hashes internally, so no digest is named and EVP_DigestSign signs the whole
        // message in one call, giving a 64-byte signature.
        EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_);
        unsigned char sig[64];
        size_t n = sizeof sig;
        EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size());
        EVP_MD_CTX_free(ctx);
        return Base64Lines(std::string(reinterpret_cast<char*>(sig), n));
    }

    fs::path dir_;
    EVP_PKEY* key_ = nullptr;
    std::string publicKey_;
};

TEST_F(UpgradeTest, SignedUpgradeReplacesTheProgram) {
    Write("upgrade/zentaro", "new program");
    Write("upgrade/zentaro.sig", Sign("new program"));
    const TUpgradeResult r = ApplyPendingUpgrade(dir_.string(), publicKey_);
    EXPECT_EQ(r.status, TUpgradeResult::Applied) << r.message;
    EXPECT_EQ(Read("zentaro"), "new program");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "zentaro").c_str(), &st), 0);
    // The installed program must end up with mode 0755, whatever mode the staged file was written
    // with.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    // The staged program is consumed, so a second call finds nothing pending and reports None.
    EXPECT_FALSE(fs::exists(dir_ / "upgrade/zentaro"));
    EXPECT_EQ(ApplyPendingUpgrade(dir_.string(), publicKey_).status, TUpgradeResult::None);
}

TEST_F(UpgradeTest, UnverifiedUpgradesAreRefusedAndKept) {
    const struct {
        const char* what;
        std::string program, signature, key;
    } cases[] = {
        {"tampered", "new program!", Sign("new program"), publicKey_},
        {"no signature", "new program", "", publicKey_},
        {"garbled signature", "new program", "***", publicKey_},
        {"no key configured", "new program", Sign("new program"), ""},
        {"short key", "new program", Sign("new program"), "AAAA"},
    };
    // Each case restages the program and deletes the previous signature, so no signature leaks
    // into the next case.
    for (const auto& c : cases) {
        Write("upgrade/zentaro", c.program);
        fs::remove(dir_ / "upgrade/zentaro.sig");
        // An empty signature means no .sig file at all, which differs from the garbled "***" case.
        if (!c.signature.empty()) Write("upgrade/zentaro.sig", c.signature);
        EXPECT_EQ(ApplyPendingUpgrade(dir_.string(), c.key).status, TUpgradeResult::Refused)
            << c.what;
        EXPECT_EQ(Read("zentaro"), "old program") << c.what;
        EXPECT_TRUE(fs::exists(dir_ / "upgrade/zentaro")) << c.what;
    }
}

}  // namespace
