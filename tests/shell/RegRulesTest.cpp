/*
 * Table-driven checks of the regrules functions behind the registration window: account names,
 * password length and characters, mobile and email formats, the strength score and
 * verification-code parsing. Each check streams its input into the failure message, so a failing
 * row names itself.
 */
#include <gtest/gtest.h>

#include "shell/RegRules.h"

namespace {

using namespace regrules;

// Length is counted in UTF-8 bytes and must be 6 to 12: "abcde" (5) fails, "abcdef" (6) passes,
// "张三" (6 bytes) passes, and "abcdefghijklm" (13) fails. The first character must be a letter or
// an ideograph, and the name must not end with an underscore.
TEST(RegRulesTest, AccountNames) {
    const struct {
        const char* name;
        bool ok;
    } cases[] = {
        {"abcde", false},  // five ASCII letters
        {"abcdef", true},
        {"张三", true},         // two ideographs are 6 UTF-8 bytes
        {"张三丰李四", false},  // 15 bytes
        {"abc_de_", false},     // ends with "_"
        {"abc_de1", true},
        {"1abcdef", false},  // starts with a digit
        {"_abcdef", false},
        {"abcdefghijkl", true},  // 12 bytes
        {"abcdefghijklm", false},
        {"abc def", false},
        {"abc-def", false},
        {"ａｂｃｄｅｆ", false},  // full-width letters are not letters here
        {"张abc1", true},
        {"\xff\xfe"
         "abcdef",
         false},  // malformed UTF-8
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidAccount(c.name), c.ok) << c.name;
}

// Length is counted in characters and checked before the character set. "密码" is 2 characters, so
// it fails as BadLength even though it is 6 bytes. "密码密码密码" is 6 characters, so it passes the
// length check and then fails as BadCharacters. The range is 6 to 16.
TEST(RegRulesTest, Passwords) {
    EXPECT_EQ(CheckPassword("abc12"), TPasswordCheck::BadLength);
    EXPECT_EQ(CheckPassword("abc123"), TPasswordCheck::Ok);
    EXPECT_EQ(CheckPassword("abcdefgh12345678"), TPasswordCheck::Ok);
    EXPECT_EQ(CheckPassword("abcdefgh123456789"), TPasswordCheck::BadLength);
    EXPECT_EQ(CheckPassword("abc 123"), TPasswordCheck::BadCharacters);
    EXPECT_EQ(CheckPassword("密码密码密码"), TPasswordCheck::BadCharacters);
    EXPECT_EQ(CheckPassword("密码"), TPasswordCheck::BadLength);
}

TEST(RegRulesTest, MobileAndEmail) {
    // Eleven digits starting 13, 14, 15 or 18 pass; a 12 prefix, 10 or 12 digits, a letter or an
    // empty string fail.
    for (const char* m : {"13800000000", "14912345678", "15000000000", "18600000000"}) {
        EXPECT_TRUE(IsValidMobile(m)) << m;
    }
    for (const char* m : {"12800000000", "1380000000", "138000000000", "1380000000a", ""}) {
        EXPECT_FALSE(IsValidMobile(m)) << m;
    }
    for (const char* e : {"a@b.cn", "first.last@mail.example.com"})
        EXPECT_TRUE(IsValidEmail(e)) << e;
    // Emails need a dotted domain and no spaces. IsValidEmail also rejects a hyphen ending the
    // last label, which IsValidResetEmail accepts.
    for (const char* e : {"a@b", "@b.cn", "a@.cn", "x a@b.cn", "a@b.cn x", "a@b.c-"}) {
        EXPECT_FALSE(IsValidEmail(e)) << e;
    }
    EXPECT_TRUE(IsValidResetEmail("a@b.c-"));
    EXPECT_FALSE(IsValidResetEmail("a b@c.d"));
}

// Both length and mixing raise the score. Eight digits score 1 but nine score 2, and letters with
// digits score 2 at six characters but 3 at nine.
TEST(RegRulesTest, StrengthMeter) {
    const struct {
        const char* password;
        int strength;
    } cases[] = {{"", 0},       {"12345678", 1}, {"123456789", 2},
                 {"abc123", 2}, {"abcdefgh", 2}, {"abc123xyz", 3}};
    for (const auto& c : cases) EXPECT_EQ(PasswordStrength(c.password), c.strength) << c.password;
}

// Leading zeros are accepted. 4294967295, the largest 32-bit unsigned value, parses, while one
// more fails instead of wrapping; signs, letters and empty input give an empty result.
TEST(RegRulesTest, VerificationCode) {
    EXPECT_EQ(ParseVerificationCode("012345"), 12345u);
    EXPECT_EQ(ParseVerificationCode("4294967295"), 4294967295u);
    EXPECT_FALSE(ParseVerificationCode("4294967296"));
    EXPECT_FALSE(ParseVerificationCode("12a4"));
    EXPECT_FALSE(ParseVerificationCode("-1"));
    EXPECT_FALSE(ParseVerificationCode(""));
}

}  // namespace
