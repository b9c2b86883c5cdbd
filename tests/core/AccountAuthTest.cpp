/*
 * Tests the account helpers: MD5 hex digests and the salted password digest, the required salt
 * form, Base64 split into 76-character lines with CRLF breaks, form URL encoding, the auth string
 * built from a name and a digest, and the two-line auth file with owner-only permissions.
 * AuthFileTest gives each test its own temporary folder, which is removed afterwards. It reads the
 * file back as raw bytes, so line breaks and code-page bytes are compared exactly.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/AccountAuth.h"

namespace {

constexpr const char* kSalt = "ztko:2718";
// MD5("abc123ztko:2718"), computed independently.
constexpr const char* kDigest = "d308c356689ee8b4a99eaea2ed524dd1";

TEST(AccountAuthTest, Md5AndDigest) {
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    std::string digest;
    ASSERT_TRUE(PasswordDigest("abc123", kSalt, &digest).ok());
    EXPECT_EQ(digest, kDigest);
}

TEST(AccountAuthTest, SaltMustHaveTheContractForm) {
    // As these cases bound it, the accepted form is four lowercase letters, a colon and four
    // digits. Each bad case is empty or breaks one part of that form.
    for (const char* good : {"ztko:2718", "abcd:0000"}) EXPECT_TRUE(IsValidSalt(good)) << good;
    for (const char* bad :
         {"", "ztko2718", "Ztko:2718", "ztk0:2718", "ztko:27a8", "ztko:27180", "ztko;2718"}) {
        EXPECT_FALSE(IsValidSalt(bad)) << bad;
    }
    // A rejected salt must leave the output string as it was, so the preset value is checked after
    // the failure.
    std::string digest = "kept";
    EXPECT_FALSE(PasswordDigest("abc123", "", &digest).ok());
    EXPECT_EQ(digest, "kept");
}

TEST(AccountAuthTest, Base64AndUrlEncoding) {
    EXPECT_EQ(Base64Lines(""), "");
    // The three bytes split into the 6-bit values 62, 63, 62 and 63. Only the two symbol
    // characters appear, and no padding is needed.
    EXPECT_EQ(Base64Lines("\xfb\xff\xbf"), "+/+/");
    EXPECT_EQ(Base64Lines("ab"), "YWI=");
    // 57 input bytes fill exactly one line: no trailing break.
    EXPECT_EQ(Base64Lines(std::string(57, 'a')).size(), 76u);
    // 58 bytes give one full 76-character line, a CRLF, then the one leftover byte as four
    // characters with padding: 76 + 2 + 4 = 82.
    const std::string two = Base64Lines(std::string(58, 'a'));
    EXPECT_EQ(two.substr(76, 2), "\r\n");
    EXPECT_EQ(two.size(), 76u + 2 + 4);
    // Letters, digits, '-', '.' and '_' pass unchanged, and a space becomes '+'. Every other byte,
    // '~' and '*' included, becomes '%' followed by two uppercase hex digits.
    EXPECT_EQ(UrlEncode("aZ09-._ b+/=~*\r\n"), "aZ09-._+b%2B%2F%3D%7E%2A%0D%0A");
    EXPECT_EQ(UrlEncode("\xe5"), "%E5");
}

// Expected strings computed independently (GBK round trip, Base64 in 76-character lines,
// form URL encoding).
TEST(AccountAuthTest, AuthStringWorkedExamples) {
    struct Case {
        std::string name, expected;
    } cases[] = {
        {"张三", "5byg5LiJOmQzMDhjMzU2Njg5ZWU4YjRhOTllYWVhMmVkNTI0ZGQx"},
        {"ab", "YWI6ZDMwOGMzNTY2ODllZThiNGE5OWVhZWEyZWQ1MjRkZDE%3D"},
        // A character the ANSI code page lacks becomes "?".
        {"x\xF0\x9F\x98\x80y", "eD95OmQzMDhjMzU2Njg5ZWU4YjRhOTllYWVhMmVkNTI0ZGQx"},
        {std::string(60, 'a'),
         "YWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFhYWFh%0D%0A"
         "YWFhOmQzMDhjMzU2Njg5ZWU4YjRhOTllYWVhMmVkNTI0ZGQx"},
    };
    // In the long case, 60 name bytes plus ':' and the 32-character digest make 93 bytes. The line
    // break after the first 57 bytes therefore shows up URL-encoded as %0D%0A.
    for (const auto& c : cases) EXPECT_EQ(AuthString(c.name, kDigest), c.expected) << c.name;
}

class AuthFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zt_auth_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string Read() const {
        std::ifstream in(dir_ / kAuthFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path dir_;
};

TEST_F(AuthFileTest, ContentsAndPermissions) {
    ASSERT_TRUE(WriteAuthFile(dir_.string(), " 张三 ", kDigest).ok());
    // The name is trimmed for line 2 and written in code page 936 ("张三" = D5 C5 C8 FD).
    EXPECT_EQ(Read(), std::string("5byg5LiJOmQzMDhjMzU2Njg5ZWU4YjRhOTllYWVhMmVkNTI0ZGQx\r\n") +
                          "\xD5\xC5\xC8\xFD\r\n");
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / kAuthFileName).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A guest (or a blank name) empties both lines; no temporary is left behind.
    ASSERT_TRUE(WriteAuthFile(dir_.string(), "  ", kDigest).ok());
    EXPECT_EQ(Read(), "\r\n\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(AuthFileTest, UnwritableFolderIsAnError) {
    EXPECT_FALSE(WriteAuthFile((dir_ / "missing").string(), "ab", kDigest).ok());
}

}  // namespace
