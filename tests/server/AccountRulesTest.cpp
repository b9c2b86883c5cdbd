#include <gtest/gtest.h>

#include "server/AccountRules.h"

TEST(AccountRulesTest, UserNames) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"abcdef", true},
        {"abcde", false},  // five letters: too short
        {"Abc_12", true},
        {"abc12_", false},   // ends with "_"
        {"1abcdef", false},  // starts with a digit
        {"_abcdef", false},
        {"abcdefghijkl", true},    // 12 bytes
        {"abcdefghijklm", false},  // 13 bytes
        {"张三", true},            // two ideographs, 6 UTF-8 bytes
        {"张三丰李四", false},     // 15 bytes
        {"张a", false},            // 4 bytes
        {"张三_1", true},
        {"abc def", false},  // blank
        {"abc-def", false},
        {"ａbcdef", false},  // full-width letter is not A-Z
        {"\xC1\x81"
         "bcdef",
         false},                 // overlong encoding of 'A'
        {"abc\xE4\xB8", false},  // cut sequence
    };
    for (const auto& c : cases) EXPECT_EQ(ValidUserName(c.name), c.valid) << c.name;
}

TEST(AccountRulesTest, MobilesAndEmails) {
    EXPECT_TRUE(ValidMobile("13812345678"));
    EXPECT_TRUE(ValidMobile("18812345678"));
    EXPECT_FALSE(ValidMobile("12812345678"));  // second digit not 3, 4, 5 or 8
    EXPECT_FALSE(ValidMobile("1381234567"));   // ten digits
    EXPECT_FALSE(ValidMobile("1381234567a"));
    EXPECT_TRUE(ValidEmail("li@example.com"));
    EXPECT_TRUE(ValidEmail("a.b@mail.example.cn"));
    EXPECT_FALSE(ValidEmail("li@examplecom"));
    EXPECT_FALSE(ValidEmail("@example.com"));
    EXPECT_FALSE(ValidEmail("li@@example.com"));
    EXPECT_FALSE(ValidEmail("li @example.com"));
    EXPECT_FALSE(ValidEmail("li@example.c-m"));
    EXPECT_FALSE(ValidEmail(std::string(30, 'a') + "@ex.com"));  // 37 bytes: past the field
    EXPECT_EQ(FoldKey("AbC张"), "abc张");
}
