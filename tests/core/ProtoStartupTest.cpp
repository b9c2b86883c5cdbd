/*
 * Checks the startup message bodies: the type document, the market base, code tables, server init,
 * file transfer and board memberships. Each body comes from Body and is checked byte by byte or
 * with At, then decoded. Requests must refuse every truncation. Answers flag a missing head
 * through hasHead, hasMark or hasContent and keep only whole items. Tag helpers such as
 * CodeTableTag, FileTag and StkPlankTag are checked against fixed numbers.
 */
#include <gtest/gtest.h>

#include "ProtoTestUtil.h"
#include "core/ProtoStartup.h"

namespace {

TEST(ProtoStartupTest, TypeDocumentAndMarketBase) {
    const auto req = Body([](TWireWriter& w) { EncodeTypeXmlRequest(w, {0x1234}); });
    // One zero byte, then the mark 0x1234 little-endian.
    EXPECT_EQ(req, (std::vector<uint8_t>{0, 0x34, 0x12}));
    ExpectEveryTruncationFails<TTypeXmlRequest>(req, DecodeTypeXmlRequest);

    const auto ans = Body([](TWireWriter& w) { EncodeTypeXmlAnswer(w, 0xBEEF, "<a/>"); });
    TTypeXmlAnswer a = DecodeTypeXmlAnswer(ans.data(), ans.size());
    ASSERT_TRUE(a.hasMark);
    EXPECT_EQ(a.mark, 0xBEEF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.document), a.documentLength), "<a/>");
    // One byte does not hold the 2-byte mark.
    EXPECT_FALSE(DecodeTypeXmlAnswer(ans.data(), 1).hasMark);
    // Two bytes are the mark alone, giving an empty document.
    EXPECT_EQ(DecodeTypeXmlAnswer(ans.data(), 2).documentLength, 0u);

    EXPECT_EQ(Body([](TWireWriter& w) { EncodeMarketBaseRequest(w); }),
              (std::vector<uint8_t>{0, 0}));
    const auto mb = Body([](TWireWriter& w) { EncodeMarketBaseAnswer(w, 7, {1, 2, 3}); });
    EXPECT_TRUE(DecodeMarketBaseAnswer(mb.data(), mb.size()).hasContent);
    EXPECT_FALSE(DecodeMarketBaseAnswer(mb.data(), 2).hasContent);  // the mark alone
}

TEST(ProtoStartupTest, CodeTable) {
    // The flag adds 0x010000 and the number fills the low bits: 3 with the flag gives 0x02010003,
    // and 1 without it gives 0x02000001.
    EXPECT_EQ(CodeTableTag(3, true), 0x02010003u);
    EXPECT_EQ(CodeTableTag(1, false), 0x02000001u);
    const auto req = Body([](TWireWriter& w) {
        EncodeCodeTableRequest(w, {kPrefixSH, 0xA1B2C3D4});
    });
    // Twelve bytes, with the prefix at offset 0 and the mark at offset 4.
    ASSERT_EQ(req.size(), 12u);
    EXPECT_EQ(At<uint16_t>(req, 0), kPrefixSH);
    EXPECT_EQ(At<uint32_t>(req, 4), 0xA1B2C3D4u);
    ExpectEveryTruncationFails<TCodeTableRequest>(req, DecodeCodeTableRequest);

    TCodeItemFields f;
    f.code = "600000";
    f.name = "浦发银行";
    f.prec = 2;
    std::vector<TCODEITEM> items{EncodeCodeItem(f), EncodeCodeItem(f)};
    const auto ans =
        Body([&](TWireWriter& w) { EncodeCodeTableAnswer(w, kPrefixSH, 99, 20240506, items); });
    // A 12-byte head and 117-byte items: 12 + 234 = 246.
    ASSERT_EQ(ans.size(), 12u + 2 * 117);
    TCodeTableAnswer a = DecodeCodeTableAnswer(ans.data(), ans.size());
    ASSERT_TRUE(a.hasHead);
    EXPECT_EQ(a.mark, 99u);
    EXPECT_EQ(a.date, 20240506u);
    ASSERT_EQ(a.items.size(), 2u);
    TCodeItemFields back;
    ASSERT_TRUE(DecodeCodeItem(a.items[1], &back).ok());
    EXPECT_EQ(back.name, "浦发银行");

    // Items beyond the body are not read; items beyond the declared count neither.
    EXPECT_EQ(DecodeCodeTableAnswer(ans.data(), ans.size() - 1).items.size(), 1u);
    std::vector<uint8_t> one = ans;
    // Byte 2 holds the item count; lowering it to 1 leaves the second item unread.
    one[2] = 1;
    EXPECT_EQ(DecodeCodeTableAnswer(one.data(), one.size()).items.size(), 1u);
    // Eleven bytes are short of the 12-byte head.
    EXPECT_FALSE(DecodeCodeTableAnswer(ans.data(), 11).hasHead);
}

TEST(ProtoStartupTest, ServerInitAndFiles) {
    const auto init = Body([](TWireWriter& w) { EncodeServerInit(w, {kPrefixSH, kPrefixPlank}); });
    EXPECT_EQ(DecodeServerInit(init.data(), init.size()),
              (std::vector<uint16_t>{kPrefixSH, kPrefixPlank}));
    // Three bytes hold only one whole 2-byte prefix.
    EXPECT_EQ(DecodeServerInit(init.data(), 3).size(), 1u);

    EXPECT_EQ(FileTag(utPower), 0x0A000000u);
    const auto req = Body([](TWireWriter& w) {
        EncodeFileRequest(w, {0xFFFFFFFE, 3, "full.FIN"});
    });
    // An 8-byte fixed part, the name length byte 8 at offset 8, then the 8 name characters.
    ASSERT_EQ(req.size(), 8u + 1 + 8);
    EXPECT_EQ(req[8], 8);
    TFileRequest q;
    ASSERT_TRUE(DecodeFileRequest(req.data(), req.size(), &q).ok());
    EXPECT_EQ(q.name, "full.FIN");
    EXPECT_EQ(q.mark, 0xFFFFFFFEu);
    ExpectEveryTruncationFails<TFileRequest>(req, DecodeFileRequest);

    const uint8_t file[] = {0xD3, 0x97, 0xCD, 0xA1};
    const auto ans = Body([&](TWireWriter& w) { EncodeFileAnswer(w, 5, 6, file, sizeof file); });
    TFileAnswer a = DecodeFileAnswer(ans.data(), ans.size());
    ASSERT_TRUE(a.hasHead);
    EXPECT_EQ(a.version, 6u);
    EXPECT_EQ(a.contentLength, 4u);
    EXPECT_EQ(DecodeFileAnswer(ans.data(), 8).contentLength, 0u);  // the cached copy is current
    // Seven bytes are short of the 8-byte head.
    EXPECT_FALSE(DecodeFileAnswer(ans.data(), 7).hasHead);
}

TEST(ProtoStartupTest, BoardsAndMemberships) {
    const auto req = Body([](TWireWriter& w) { EncodePlankSubClassRequest(w, {50}); });
    // Two zero bytes, then 50 as a little-endian int32.
    EXPECT_EQ(req, (std::vector<uint8_t>{0, 0, 50, 0, 0, 0}));

    auto ans = Body([](TWireWriter& w) {
        EncodePlankSubClassAnswer(w, {{"880301", "煤炭"}, {"880305", "电力"}, {"880310", "石油"}});
    });
    // A 2-byte head and 64-byte items. The name length byte sits at item offset 32.
    ASSERT_EQ(ans.size(), 2u + 3 * 64);
    ans[2 + 64 + 32] = 40;  // the second name claims more than its field holds
    ans.push_back(7);       // and a partial item trails
    // The item with the bad name length is skipped and the trailing byte ignored, so the third
    // item becomes boards[1].
    const std::vector<TBoardEntry> boards = DecodePlankSubClassAnswer(ans.data(), ans.size());
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(boards[0].name, "煤炭");
    EXPECT_EQ(boards[1].code, "880310");

    // Worked: board kind 1 and 0x1234 combine into 0x11011234.
    EXPECT_EQ(StkPlankTag(1, 0x1234), 0x11011234u);
    const auto refs = Body([](TWireWriter& w) { EncodeStkPlankAnswer(w, {{50, 3}, {51, 17}}); });
    const TRecordSpan<TPlankRef> span = DecodeStkPlankAnswer(refs.data(), refs.size() + 0);
    ASSERT_EQ(span.size(), 2u);
    EXPECT_EQ(+span[1].parentId, 51u);
    EXPECT_EQ(+span[1].subIndex, 17);

    std::vector<TPlankRef> many(20, TPlankRef{51, 1});
    const auto mkt = Body([&](TWireWriter& w) { EncodeMktStkPlankAnswer(w, {{{50, 2}}, many}); });
    // Each record is 97 bytes; the 20 references of the second record do not all fit.
    ASSERT_EQ(mkt.size(), 2u * 97);
    const auto recs = DecodeMktStkPlankAnswer(mkt.data(), mkt.size() - 1);
    ASSERT_EQ(recs.size(), 1u);  // the second record is cut short
    EXPECT_EQ(RefCount(recs[0]), 1);
    // The decoder reports only 16 of the 20 references.
    EXPECT_EQ(RefCount(DecodeMktStkPlankAnswer(mkt.data(), mkt.size())[1]), 16);
    TPlankRefRecord bad{};
    bad.count = 200;
    // RefCount caps a stored count of 200 at 16.
    EXPECT_EQ(RefCount(bad), 16);
}

}  // namespace
