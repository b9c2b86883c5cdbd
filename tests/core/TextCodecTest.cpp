#include <gtest/gtest.h>

#include "core/TextCodec.h"

namespace {

TEST(TextCodecTest, Cp936RoundTrip) {
    EXPECT_EQ(Utf8ToAnsi("浦发银行"), "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0");
    EXPECT_EQ(Utf8ToAnsi("平安银行A"),
              "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0"
              "A");
    EXPECT_EQ(AnsiToUtf8("\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0"), "浦发银行");
    EXPECT_EQ(Utf8ToAnsi(""), "");
    EXPECT_EQ(AnsiToUtf8("SH600000"), "SH600000");
}

TEST(TextCodecTest, UnconvertibleAndMalformedInput) {
    // A character outside code page 936 and malformed UTF-8 both become '?'; the rest stays.
    EXPECT_EQ(Utf8ToAnsi("a\xF0\x9F\x98\x80"
                         "b"),
              "a?b");
    EXPECT_EQ(Utf8ToAnsi("a\xFF"
                         "b"),
              "a?b");
    EXPECT_EQ(Utf8ToAnsi("\xE6\xB5"), "??");  // a cut sequence: one mark per byte
    // A lead byte without its trail, and a byte that starts nothing.
    EXPECT_EQ(AnsiToUtf8("x\xC6"), "x\xEF\xBF\xBD");
    EXPECT_EQ(AnsiToUtf8("\xFF"
                         "y"),
              "\xEF\xBF\xBD"
              "y");
}

TEST(TextCodecTest, SanitizeUtf8) {
    EXPECT_EQ(SanitizeUtf8("浦发ok"), "浦发ok");
    EXPECT_EQ(SanitizeUtf8("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");                  // overlong
    EXPECT_EQ(SanitizeUtf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
    EXPECT_EQ(SanitizeUtf8("a\xE6\xB5"), "a\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
