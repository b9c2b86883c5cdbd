/*
 * Checks the bodies of the series messages: the minute trend and its average-line form, K-line
 * bars, tick details and information marks. Each body is built with Body and compared byte by byte
 * or through At. It is then decoded to confirm the fields survive the round trip. Requests must
 * refuse every truncation. Answers keep only whole records, or report a missing head through
 * hasHead or valid.
 */
#include <gtest/gtest.h>

#include "ProtoTestUtil.h"
#include "core/ProtoSeries.h"

namespace {

TEST(ProtoSeriesTest, TrendRequestsAndAverageLineForm) {
    const TTrendRequest q{2, TCodeEntry::FromFullCode("SH000001")};
    const auto minute = Body([&](TWireWriter& w) { EncodeTrendRequest(w, q); });
    // The day count 2 sits at offset 2, and the code entry starts at offset 4 with its length byte
    // at offset 6.
    EXPECT_EQ(minute,
              (std::vector<uint8_t>{0, 0, 2, 7, 'S', 'H', 6, '0', '0', '0', '0', '0', '1'}));
    ExpectEveryTruncationFails<TTrendRequest>(minute, DecodeTrendRequest);

    // The re-sent buffer keeps its length with only the code's length byte cleared; the
    // history form ends after that byte.
    const auto kept = Body([&](TWireWriter& w) { EncodeTrendRequest(w, q, true, true); });
    std::vector<uint8_t> expect = minute;
    expect[6] = 0;
    EXPECT_EQ(kept, expect);
    const auto cut = Body([&](TWireWriter& w) { EncodeTrendRequest(w, q, true, false); });
    // The history form stops after byte 6, so it is 7 bytes long.
    EXPECT_EQ(cut, std::vector<uint8_t>(expect.begin(), expect.begin() + 7));
    // Both forms decode with the SH prefix and an empty code, because the cleared length byte
    // means no characters are read.
    for (const auto* body : {&kept, &cut}) {
        TTrendRequest back;
        ASSERT_TRUE(DecodeTrendRequest(body->data(), body->size(), &back).ok());
        EXPECT_EQ(back.code.prefix, kPrefixSH);
        EXPECT_TRUE(back.code.code.empty());
    }
}

TEST(ProtoSeriesTest, TrendAnswer) {
    const std::vector<TTrendMinute> minutes{{1000, 5, 50, 0}, {0, 5, 50, 0}};
    const auto ans = Body([&](TWireWriter& w) { EncodeTrendAnswer(w, 1714924800, 1, minutes); });
    // A 10-byte head and 16-byte minutes: 10 + 2 * 16 = 42. The second argument (1) lands in byte
    // 9.
    ASSERT_EQ(ans.size(), 10u + 32);
    EXPECT_EQ(ans[9], 1);
    TTrendAnswer a = DecodeTrendAnswer(ans.data(), ans.size());
    ASSERT_TRUE(a.hasHead);
    EXPECT_EQ(a.dayTime, 1714924800u);
    ASSERT_EQ(a.recordCount, 2u);
    EXPECT_EQ(a.Minute(0).price, 1000u);
    // One byte short leaves the second minute partial, so only one record counts.
    EXPECT_EQ(DecodeTrendAnswer(ans.data(), ans.size() - 1).recordCount, 1u);
    EXPECT_FALSE(DecodeTrendAnswer(ans.data(), 9).hasHead);

    TAverageMinute avg{};
    avg.average = 305012;
    avg.change = -7;
    const auto line = Body([&](TWireWriter& w) { EncodeAverageAnswer(w, 1, 1, {avg}); });
    EXPECT_EQ(static_cast<int8_t>(line[14]), -7);  // change indicator in byte 4 of the record
    // The average line shares the trend head, so DecodeTrendAnswer reads it and Average(0) views
    // the record as an average minute.
    EXPECT_EQ(DecodeTrendAnswer(line.data(), line.size()).Average(0).average, 305012u);
}

TEST(ProtoSeriesTest, KLineAndTicks) {
    const TKLineRequest q{7, kNoStart, kAllBars, TCodeEntry::FromFullCode("SZ000001")};
    const auto req = Body([&](TWireWriter& w) { EncodeKLineRequest(w, q); });
    EXPECT_EQ(req[0], 7);
    EXPECT_EQ(At<uint32_t>(req, 1), 0xFFFFFFFFu);
    // kNoStart is at offset 1 and kAllBars at offset 5, after the one-byte period 7.
    EXPECT_EQ(At<uint32_t>(req, 5), 0x80000001u);
    TKLineRequest back;
    ASSERT_TRUE(DecodeKLineRequest(req.data(), req.size(), &back).ok());
    EXPECT_EQ(back.bars, kAllBars);
    ExpectEveryTruncationFails<TKLineRequest>(req, DecodeKLineRequest);

    TKLineBar bar{};
    bar.close = 1234;
    const auto bars = Body([&](TWireWriter& w) { EncodeKLineAnswer(w, 7, {bar, bar}); });
    // A 3-byte head and 36-byte bars: 3 + 2 * 36 = 75.
    ASSERT_EQ(bars.size(), 3u + 72);
    TKLineAnswer a = DecodeKLineAnswer(bars.data(), bars.size());
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.period, 7);
    EXPECT_EQ(+a.bars[1].close, 1234u);
    EXPECT_FALSE(DecodeKLineAnswer(bars.data(), 2).valid);

    const auto treq = Body([](TWireWriter& w) {
        EncodeCJMXRequest(w, {-1, kAllBars, TCodeEntry::FromFullCode("SH600000")});
    });
    ExpectEveryTruncationFails<TCJMXRequest>(treq, DecodeCJMXRequest);
    const TTickItem t{1714959000, kTickAtAsk | 1020, 300, 0};
    const auto ticks = Body([&](TWireWriter& w) { EncodeCJMXAnswer(w, 42, {t, t, t}); });
    // A 6-byte head and 16-byte ticks: 6 + 3 * 16 = 54.
    ASSERT_EQ(ticks.size(), 6u + 48);
    TCJMXAnswer ta = DecodeCJMXAnswer(ticks.data(), ticks.size());
    ASSERT_TRUE(ta.valid);
    EXPECT_EQ(ta.nextPosition, 42);
    EXPECT_EQ(ta.ticks[2].price & ~kTickAtAsk, 1020u);
    EXPECT_FALSE(DecodeCJMXAnswer(ticks.data(), 5).valid);
}

TEST(ProtoSeriesTest, InformationMarks) {
    std::vector<TInfoMarkItem> marks(3);
    for (int i = 0; i < 3; ++i) {
        // Dates are one day (86400 seconds) apart. Titles carry two trailing spaces that the
        // decoder trims.
        marks[i].date = 1714924800u + 86400u * i;
        marks[i].kind = mtNormal;
        marks[i].id = "N" + std::to_string(i);
        marks[i].title = "公告 " + std::to_string(i) + "  ";
    }
    // 241 ASCII bytes, then three-byte characters across the 254-byte limit.
    marks[2].title = std::string(241, 'x') + "浦发银行浦发银行";
    const auto past = Body([&](TWireWriter& w) { EncodeHistoryMineAnswer(w, 0x55AA, marks); });
    ASSERT_EQ(past.size(), 2u + 4 * 292);  // three marks and the closing record
    THistoryMineAnswer a = DecodeHistoryMineAnswer(past.data(), past.size());
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.mark, 0x55AA);
    ASSERT_EQ(a.marks.size(), 3u);
    EXPECT_EQ(a.marks[1].title, "公告 1");  // trimmed
    EXPECT_LE(a.marks[2].title.size(), 254u);
    // Sanitising leaves the title unchanged, which shows the cut left no partial UTF-8 sequence.
    EXPECT_EQ(SanitizeUtf8(a.marks[2].title), a.marks[2].title);  // cut on a character boundary

    const auto today = Body([&](TWireWriter& w) { EncodeCurMineAnswer(w, marks); });
    EXPECT_EQ(DecodeCurMineAnswer(today.data(), today.size()).size(), 3u);
    // One byte short loses the last mark, so only whole records are returned.
    EXPECT_EQ(DecodeCurMineAnswer(today.data(), today.size() - 1).size(), 2u);

    const auto req = Body([](TWireWriter& w) {
        EncodeCurMineRequest(w, {2, TCodeEntry::FromFullCode("SH600000")});
    });
    // The day count 2 is at offset 4.
    EXPECT_EQ(req[4], 2);
    ExpectEveryTruncationFails<TCurMineRequest>(req, DecodeCurMineRequest);
}

}  // namespace
