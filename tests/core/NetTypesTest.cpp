/*
 * Checks the fixed-layout wire helpers: a server address placed in the three-slot block,
 * two-letter market prefixes and security-id words, packed tags, header checks against the
 * declared body length, and the code item's byte layout with its round trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/NetTypes.h"

namespace {

TEST(NetTypesTest, ServerAddressBlockHoldsThreeSlots) {
    std::vector<uint8_t> block(kMulServAddrSize, 0);
    auto* addr = reinterpret_cast<TMULSERVADDR*>(block.data());
    ASSERT_TRUE(MakeServAddr("127.0.0.1", 7709, ServSlot(addr, 2)).ok());
    // Slot 2 starts at 171 + 2 * 34 and ends exactly at the block's end.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(ServSlot(addr, 2)) - block.data(), 239);
    // The IP text is written in place at the slot's start.
    EXPECT_EQ(std::memcmp(block.data() + 239, "127.0.0.1", 9), 0);
    // The port follows the slot's 32-byte IP field, low byte first.
    EXPECT_EQ(block[239 + 32] | (block[239 + 33] << 8), 7709);
    EXPECT_EQ(ServAddrIp(*ServSlot(addr, 2)), "127.0.0.1");

    TSERVADDR a;
    // The IP field holds 31 characters plus a terminating zero, so 32 characters are refused and
    // 31 accepted. An empty IP is refused as well.
    EXPECT_FALSE(MakeServAddr(std::string(32, '1'), 1, &a).ok());
    EXPECT_FALSE(MakeServAddr("", 1, &a).ok());
    EXPECT_TRUE(MakeServAddr(std::string(31, '1'), 1, &a).ok());
}

TEST(NetTypesTest, PrefixWords) {
    EXPECT_EQ(PrefixLetters(kPrefixSH), "SH");
    // A prefix word turns into its two bytes as characters, low byte first as SH shows. A zero
    // word gives an empty string.
    EXPECT_EQ(PrefixLetters(0x2442), "B$");
    EXPECT_EQ(PrefixLetters(0), "");
    EXPECT_EQ(PrefixOfCode("SZ399001"), kPrefixSZ);
    // A code shorter than two letters has no prefix, which reads as 0.
    EXPECT_EQ(PrefixOfCode("S"), 0);
    const TSEC_ID id = SecIdFromWord(SecIdToWord(TSEC_ID{kPrefixSH, 1234}));
    EXPECT_EQ(id.m_wMarket, kPrefixSH);
    EXPECT_EQ(id.m_nId, 1234);
    // The packed word puts the id in the high 16 bits and the market word in the low 16 bits.
    EXPECT_EQ(SecIdToWord(TSEC_ID{kPrefixSH, 1}), 0x00014853u);
}

TEST(NetTypesTest, Tags) {
    // The kind goes in the top byte, the small field in the next byte and the number in the low 16
    // bits.
    const uint32_t tag = MakeTag(7, 0x2A, 0x0310);
    EXPECT_EQ(tag, 0x072A0310u);
    EXPECT_EQ(TagKind(tag), 7);
    EXPECT_EQ(TagSmall(tag), 0x2A);
    EXPECT_EQ(TagNumber(tag), 0x0310);
}

TEST(NetTypesTest, HeaderChecksTheDeclaredBody) {
    std::vector<uint8_t> msg(sizeof(TCMDHEAD) + 4, 0);
    TCMDHEAD h{33003, 0, 4, 0x02000001};
    std::memcpy(msg.data(), &h, sizeof h);
    TCMDHEAD out;
    ASSERT_TRUE(DecodeHeader(msg.data(), msg.size(), &out).ok());
    EXPECT_EQ(out.m_wCmdType, 33003);
    EXPECT_EQ(out.m_nExpandInfo, 0x02000001u);
    EXPECT_FALSE(DecodeHeader(msg.data(), msg.size() - 1, &out).ok());  // body cut short
    EXPECT_FALSE(DecodeHeader(msg.data(), 11, &out).ok());              // header cut short
    // A null buffer of length zero is refused, not read.
    EXPECT_FALSE(DecodeHeader(nullptr, 0, &out).ok());
}

TEST(NetTypesTest, CodeItemRoundTripAndByteLayout) {
    TCodeItemFields f;
    f.code = "600000";
    f.name = "浦发银行";
    f.pinyin = "PFYH";
    f.commType = 1;
    f.prec = 2;
    f.volUnit = 100;
    f.floatShares = 29'352'000'000;
    f.totalShares = 29'352'000'000;
    f.lastClose = 7.35f;
    f.advStop = 8.09f;
    f.decStop = 6.62f;
    f.tradeTimeIndex = 1;
    f.close7Day = 7.1f;
    f.close30Day = 6.9f;
    f.close365Day = 8.2f;
    const TCODEITEM item = EncodeCodeItem(f);
    const auto* raw = reinterpret_cast<const uint8_t*>(&item);
    // Byte 0 is the code's length prefix, 6 for 600000.
    EXPECT_EQ(raw[0], 6);
    EXPECT_EQ(raw[32], 12);  // the name is UTF-8 on the wire
    EXPECT_EQ(raw[80], 1);
    EXPECT_EQ(raw[104], 1);
    uint32_t close = 0;
    std::memcpy(&close, raw + 92, 4);
    // The last close is stored as a scaled integer: 7.35 with prec 2 becomes 735.
    EXPECT_EQ(close, 735u);

    TCodeItemFields back;
    ASSERT_TRUE(DecodeCodeItem(item, &back).ok());
    EXPECT_EQ(back.code, "600000");
    EXPECT_EQ(back.name, "浦发银行");
    EXPECT_EQ(back.pinyin, "PFYH");
    EXPECT_EQ(back.volUnit, 100);
    // Share counts come back only to within 16 of the input, so precision is lost at this size.
    EXPECT_NEAR(back.floatShares, f.floatShares, 16);
    EXPECT_FLOAT_EQ(back.advStop, 8.09f);
    EXPECT_FLOAT_EQ(back.close365Day, 8.2f);

    TCODEITEM bad = item;
    bad.pinyin[0] = 16;  // claims more than the 15 bytes its field has left
    // A length prefix that runs past its field is reported as corruption.
    EXPECT_EQ(DecodeCodeItem(bad, &back).kind(), TStatus::Kind::Corruption);
}

}  // namespace
