/*
 * Round-trips the quote message bodies through their encoders and decoders, checking byte layouts,
 * record sizes and how short input is handled. Each test builds a body with Body, which runs one
 * encoder into a TWireWriter over a byte vector. It reads fields back with At at fixed offsets and
 * then decodes the whole body. Request decoders must refuse every truncated prefix, checked
 * through ExpectEveryTruncationFails. Answer decoders are expected either to keep only the whole
 * records that fit or to clear a valid or hasItems flag when the head is missing.
 */
#include <gtest/gtest.h>

#include "ProtoTestUtil.h"
#include "core/ProtoQuotes.h"

namespace {

// Value-initialised with {} so every field but last is zero, which lets the tests tell items apart
// by last alone.
TDYNAITEM Quote(uint32_t last) {
    TDYNAITEM item{};
    item.last = last;
    return item;
}

TEST(ProtoQuotesTest, QuoteListRequestAndAnswer) {
    TDynaListRequest q;
    q.fieldWord = kCommListFieldWord;
    q.codes = {TCodeEntry::FromFullCode("SH600000"), TCodeEntry::FromFullCode("SZ399001")};
    const auto req = Body([&](TWireWriter& w) { EncodeDynaListRequest(w, q); });
    // 3 + 2 * 9 = 21 bytes: a 2-byte field word at offset 0 and a one-byte count at offset 2. Each
    // code then takes 9 bytes: two prefix letters, a length byte and six characters.
    ASSERT_EQ(req.size(), 3u + 2 * 9);
    EXPECT_EQ(At<uint16_t>(req, 0), 397);
    EXPECT_EQ(req[2], 2);
    TDynaListRequest back;
    ASSERT_TRUE(DecodeDynaListRequest(req.data(), req.size(), &back).ok());
    EXPECT_EQ(back.codes[1].FullCode(), "SZ399001");
    // All 21 shorter prefixes, from 0 to 20 bytes, must be refused.
    ExpectEveryTruncationFails<TDynaListRequest>(req, DecodeDynaListRequest);

    // 300 codes cannot fit the one-byte count, so the encoder writes 255 and only the first 255
    // entries: 3 + 255 * 9 = 2298 bytes.
    q.codes.assign(300, TCodeEntry::FromFullCode("SH600000"));
    const auto big = Body([&](TWireWriter& w) { EncodeDynaListRequest(w, q); });
    EXPECT_EQ(big[2], 255);  // the count is one byte
    EXPECT_EQ(big.size(), 3u + 255 * 9);

    const auto ans = Body([](TWireWriter& w) {
        EncodeDynaListAnswer(w, 3, {{0, Quote(1000)}, {2, Quote(2000)}});
    });
    // The head is 3 bytes. Each listed item takes 132 bytes, one more than the 131-byte item of
    // the market snapshot below, so the first item's fields begin at offset 4. Here 3 + 2 * 132 =
    // 267.
    ASSERT_EQ(ans.size(), 3u + 2 * 132);
    TDynaListAnswer a = DecodeDynaListAnswer(ans.data(), ans.size());
    ASSERT_TRUE(a.hasItems);
    // The count is the value passed in (3), not the number of items carried (2).
    EXPECT_EQ(a.count, 3);
    ASSERT_EQ(a.items.size(), 2u);
    EXPECT_EQ(a.items[1].position, 2);
    EXPECT_EQ(+a.items[1].item.last, 2000u);
    // The single-code answer's item starts at body offset 4.
    EXPECT_EQ(At<uint32_t>(ans, 4 + offsetof(TDYNAITEM, last)), 1000u);
    // Two bytes do not hold the 3-byte head, so no items are reported.
    EXPECT_FALSE(DecodeDynaListAnswer(ans.data(), 2).hasItems);
    // One byte short leaves the second item partial; it is dropped and the first is kept.
    EXPECT_EQ(DecodeDynaListAnswer(ans.data(), ans.size() - 1).items.size(), 1u);
}

TEST(ProtoQuotesTest, MarketSnapshotAndStatistics) {
    const auto req = Body([](TWireWriter& w) { EncodeMarketMarkRequest(w, {kPrefixSZ, 77}); });
    // The prefix and the mark together take 6 bytes.
    ASSERT_EQ(req.size(), 6u);
    ExpectEveryTruncationFails<TMarketMarkRequest>(req, DecodeMarketMarkRequest);

    const auto snap = Body([](TWireWriter& w) {
        EncodeMktDynaAnswer(w, kPrefixSZ, 78, {Quote(1), Quote(2), Quote(3)});
    });
    // A 6-byte head, then 131-byte items: 6 + 3 * 131 = 399.
    ASSERT_EQ(snap.size(), 6u + 3 * 131);
    TMktDynaAnswer a = DecodeMktDynaAnswer(snap.data(), snap.size());
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.mark, 78u);
    EXPECT_EQ(+a.items[2].last, 3u);
    // Five bytes fall short of the 6-byte head.
    EXPECT_FALSE(DecodeMktDynaAnswer(snap.data(), 5).valid);

    TDayStatRecord rec{};
    rec.buyRatios[1] = 420;
    rec.sellRatios[1] = 380;
    const auto stat = Body([&](TWireWriter& w) { EncodeMktCurStatAnswer(w, 5, {rec, rec}); });
    // A 4-byte head and 22-byte records. The buy ratio words start at record offset 10, so word 1
    // sits at 4 + 12.
    ASSERT_EQ(stat.size(), 4u + 2 * 22);
    EXPECT_EQ(At<uint16_t>(stat, 4 + 10 + 2), 420);  // buy ratio word 1 at record offset 12
    // Sell ratio words start at record offset 16, so word 1 is at body offset 4 + 18 = 22.
    EXPECT_EQ(At<uint16_t>(stat, 4 + 16 + 2), 380);
    EXPECT_EQ(DecodeMktCurStatAnswer(stat.data(), stat.size()).records.size(), 2u);
    // Three bytes do not hold the 4-byte head.
    EXPECT_FALSE(DecodeMktCurStatAnswer(stat.data(), 3).valid);

    const auto day = Body([](TWireWriter& w) {
        EncodeCommDayStatRequest(w, {1, TCodeEntry::FromFullCode("SH600000")});
    });
    // These two fixed values come before the day count and code, whatever those are. The day count
    // and code are read back below.
    EXPECT_EQ(At<uint16_t>(day, 0), 0xFFFF);
    EXPECT_EQ(At<int32_t>(day, 2), -1);
    TCommDayStatRequest dq;
    ASSERT_TRUE(DecodeCommDayStatRequest(day.data(), day.size(), &dq).ok());
    EXPECT_EQ(dq.days, 1);
    EXPECT_EQ(dq.code.FullCode(), "SH600000");
    ExpectEveryTruncationFails<TCommDayStatRequest>(day, DecodeCommDayStatRequest);

    TMulDayStatRecord m{};
    m.amount = 123456;
    const auto mul = Body([&](TWireWriter& w) { EncodeCommMulDayStatAnswer(w, {m, m, m}); });
    // Three records fill 48 bytes with no head, so each is 16 bytes. At 47 bytes only two are
    // whole.
    ASSERT_EQ(mul.size(), 48u);
    EXPECT_EQ(DecodeCommMulDayStatAnswer(mul.data(), 47).size(), 2u);
}

TEST(ProtoQuotesTest, PageRequests) {
    const auto type = Body([](TWireWriter& w) {
        EncodeTypeListRequest(w, {1, 60, 397, 90, 4, 1});
    });
    // The int32 1, the word 60 and 397 (0x018D, little-endian) are followed by three single bytes,
    // 11 bytes in all.
    EXPECT_EQ(type, (std::vector<uint8_t>{1, 0, 0, 0, 60, 0, 0x8D, 0x01, 90, 4, 1}));
    ExpectEveryTruncationFails<TTypeListRequest>(type, DecodeTypeListRequest);

    const auto plank = Body([](TWireWriter& w) {
        EncodePlankMemberRequest(w, {50, 0, 384, 30, 4, 1, 7});
    });
    ASSERT_EQ(plank.size(), 13u);
    // Of the 13 bytes, 384 lands at offset 6 and 7 at offset 11.
    EXPECT_EQ(At<uint16_t>(plank, 6), 384);
    EXPECT_EQ(At<uint16_t>(plank, 11), 7);
    ExpectEveryTruncationFails<TPlankMemberRequest>(plank, DecodePlankMemberRequest);

    TCommTypeListRequest c;
    c.setId = -1;
    c.count = 30;
    c.prefix = kPrefixSH;
    c.code = "600000";
    const auto comm = Body([&](TWireWriter& w) { EncodeCommTypeListRequest(w, c); });
    // A 15-byte fixed part is followed by the six raw code characters with no terminator. The
    // int32 setId is at 0, the code length word (6) at 4, a fixed 0xFFFF at 11 and the prefix at
    // 13.
    ASSERT_EQ(comm.size(), 15u + 6);
    EXPECT_EQ(At<int32_t>(comm, 0), -1);
    EXPECT_EQ(At<uint16_t>(comm, 4), 6);
    EXPECT_EQ(At<uint16_t>(comm, 11), 0xFFFF);
    EXPECT_EQ(At<uint16_t>(comm, 13), kPrefixSH);
    EXPECT_EQ(std::string(comm.begin() + 15, comm.end()), "600000");
    TCommTypeListRequest back;
    ASSERT_TRUE(DecodeCommTypeListRequest(comm.data(), comm.size(), &back).ok());
    EXPECT_EQ(back.code, "600000");
    // Fourteen bytes are short of the fixed part, so decoding fails.
    EXPECT_FALSE(DecodeCommTypeListRequest(comm.data(), 14, &back).ok());
}

TEST(ProtoQuotesTest, PageAnswers) {
    std::vector<TPageDynaItem> items;
    for (uint16_t i = 0; i < 3; ++i) items.push_back({TSEC_ID{kPrefixSH, i}, Quote(100 + i)});
    const TPageHead head{1500, 700, 600, 60};
    const auto page = Body([&](TWireWriter& w) { EncodePageAnswer(w, head, items); });
    // An 11-byte head, then 135-byte items: the 131-byte quote plus 4 bytes of security id. Here
    // 11 + 3 * 135 = 416.
    ASSERT_EQ(page.size(), 11u + 3 * 135);
    TPageAnswer a = DecodePageAnswer(page.data(), page.size());
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.total, 1500);
    EXPECT_EQ(a.upCount, 700);  // the rise/fall distribution reads words 2 and 4
    EXPECT_EQ(a.position, 60);
    EXPECT_EQ(a.count, 3);
    EXPECT_EQ(+a.items[2].id.m_nId, 2);
    EXPECT_EQ(+a.items[2].item.last, 102u);
    // The partial third item is dropped.
    EXPECT_EQ(DecodePageAnswer(page.data(), page.size() - 1).items.size(), 2u);
    // Ten bytes are short of the 11-byte head.
    EXPECT_FALSE(DecodePageAnswer(page.data(), 10).valid);

    const auto comm =
        Body([&](TWireWriter& w) { EncodeCommTypePageAnswer(w, head, 51, 9, items); });
    // The set id and sub-index grow the head from 11 to 17 bytes.
    ASSERT_EQ(comm.size(), 17u + 3 * 135);
    TPageAnswer c = DecodeCommTypePageAnswer(comm.data(), comm.size());
    ASSERT_TRUE(c.valid);
    EXPECT_EQ(c.setId, 51u);
    EXPECT_EQ(c.subIndex, 9);
    EXPECT_EQ(c.items.size(), 3u);
    EXPECT_FALSE(DecodeCommTypePageAnswer(comm.data(), 16).valid);
}

TEST(ProtoQuotesTest, CancelPushAndIndexContribution) {
    const auto cancel = Body([](TWireWriter& w) {
        EncodeCancelPushRequest(w, {msg::kTypeList, msg::kDynaList, msg::kPlankMember});
    });
    // The three message type constants come back in order as 33008, 33009 and 33019.
    EXPECT_EQ(DecodeCancelPushRequest(cancel.data(), cancel.size()),
              (std::vector<uint16_t>{33008, 33009, 33019}));

    const auto req = Body([](TWireWriter& w) { EncodeIndexOfUpRequest(w, {kPrefixSH, 15, 1}); });
    // kPrefixSH reaches the wire as the two letters S and H.
    EXPECT_EQ(req, (std::vector<uint8_t>{'S', 'H', 0, 0, 15, 1}));

    std::vector<TIndexOfUpEntry> entries(20, TIndexOfUpEntry{3, -250});
    const auto ans = Body([&](TWireWriter& w) { EncodeIndexOfUpAnswer(w, entries); });
    TIndexOfUpAnswer a = DecodeIndexOfUpAnswer(ans.data(), ans.size());
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.entries.size(), 20u);
    EXPECT_EQ(+a.entries[19].value, -250);
    std::vector<uint8_t> bad = ans;
    bad[4] = 19;  // count disagrees with the length
    // The count must match the body length exactly: 19 declared with 20 entries present is
    // refused.
    EXPECT_FALSE(DecodeIndexOfUpAnswer(bad.data(), bad.size()).valid);
    // Unlike the list answers, a body one byte short is refused outright rather than trimmed to
    // whole entries.
    EXPECT_FALSE(DecodeIndexOfUpAnswer(ans.data(), ans.size() - 1).valid);
    // Four bytes stop before the count byte at offset 4.
    EXPECT_FALSE(DecodeIndexOfUpAnswer(ans.data(), 4).valid);
}

}  // namespace
