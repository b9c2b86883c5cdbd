// What the server's log does with client text and with floods of one kind of line.
#include <gtest/gtest.h>

#include "server/Log.h"

namespace {

TEST(LogQuoteTest, ClientTextBecomesOneHarmlessToken) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"trader01", "'trader01'"},
        {"交易员", "'交易员'"},
        {"it's", "'it\\'s'"},
        {"a\\b", "'a\\\\b'"},
        {"a\nb\r\tc", "'a\\x0Ab\\x0D\\x09c'"},
        {std::string("a\0b", 3), "'a\\x00b'"},
        {"\x1b[2J\x7f", "'\\x1B[2J\\x7F'"},
        {"\xC2\x85", "'\\u{0085}'"},                           // next line (C1 control)
        {"x\xE2\x80\xAEgpj.exe", "'x\\u{202E}gpj.exe'"},       // right-to-left override
        {"\xE2\x80\xA8\xEF\xBB\xBF", "'\\u{2028}\\u{FEFF}'"},  // line separator, BOM
        {"\xFF\xFE", "'\\xFF\\xFE'"},
        {"\xE4\xBA", "'\\xE4\\xBA'"},                    // cut sequence
        {"\xC0\x80", "'\\xC0\\x80'"},                    // overlong zero
        {"\xED\xA0\x80", "'\\xED\\xA0\\x80'"},           // surrogate
        {"\xF4\x90\x80\x80", "'\\xF4\\x90\\x80\\x80'"},  // past U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(LogQuote(c.in), c.out) << c.out;
    // The default cut is 64 bytes, with "..." inside the closing quote. The second argument sets
    // the cut, so 3 gives 'abc...'.
    EXPECT_EQ(LogQuote(std::string(100, 'a')), "'" + std::string(64, 'a') + "...'");
    EXPECT_EQ(LogQuote("abcdef", 3), "'abc...'");
}

TEST(LogLimiterTest, HoldsBackBeyondTheBurstAndCountsWhatItHeld) {
    int64_t now = 0;
    // Burst 2 per 1000 ms of the injected clock, counted for each kind. r3 and r4 are held. At
    // 1000 a new window opens, and the first line admitted in it comes after a count of the 2 held
    // lines; r6 fills the burst, so r7 is held again.
    TLogLimiter limiter(2, 1000, [&] { return now; });
    using Lines = std::vector<std::string>;
    EXPECT_EQ(limiter.Admit("refused", "r1"), Lines{"r1"});
    EXPECT_EQ(limiter.Admit("refused", "r2"), Lines{"r2"});
    EXPECT_EQ(limiter.Admit("refused", "r3"), Lines{});
    EXPECT_EQ(limiter.Admit("other", "o1"), Lines{"o1"});  // kinds are counted apart
    now = 999;
    EXPECT_EQ(limiter.Admit("refused", "r4"), Lines{});
    now = 1000;
    EXPECT_EQ(limiter.Admit("refused", "r5"),
              (Lines{"2 more lines of 'refused' were not logged", "r5"}));
    EXPECT_EQ(limiter.Admit("refused", "r6"), Lines{"r6"});
    EXPECT_EQ(limiter.Admit("refused", "r7"), Lines{});
}

}  // namespace
