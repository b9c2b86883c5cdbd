#include <gtest/gtest.h>

#include "core/Pinyin.h"

namespace {

TEST(PinyinTest, InitialsOfCommonNames) {
    struct Case {
        const char* text;
        const char* initials;
    } cases[] = {
        {"浦发银行", "PFYX"},  // level 1 orders 行 under xing
        {"平安银行", "PAYX"}, {"贵州茅台", "GZMT"},
        {"上证指数", "SZZS"}, {"万科Ａ", "WK"},  // full-width letters are not ASCII
        {"ST天业", "STTY"},   {"*ST 海润", "STHR"},
        {"中国平安", "ZGPA"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(PinyinInitials(c.text), c.initials) << c.text;
}

TEST(PinyinTest, Level1Boundaries) {
    EXPECT_EQ(Gb2312Initial(0xB0A1), 'A');  // 啊, first of level 1
    EXPECT_EQ(Gb2312Initial(0xB0C4), 'A');
    EXPECT_EQ(Gb2312Initial(0xB0C5), 'B');
    EXPECT_EQ(Gb2312Initial(0xD4D1), 'Z');
    EXPECT_EQ(Gb2312Initial(0xD7F9), 'Z');  // last of level 1
    EXPECT_EQ(Gb2312Initial(0xD7FA), 0);
    EXPECT_EQ(Gb2312Initial(0xB0A0), 0);
    EXPECT_EQ(Gb2312Initial(0xD8A1), 0);  // level 2 is ordered by radical
}

}  // namespace
