/*
 * Tests the encoders and decoders for four market files: the exchange base table, per-market code
 * tables, finance records and power records. Each test encodes records built in the test, checks
 * the byte count and a few bytes at known offsets, and decodes back to compare fields. It then
 * feeds shortened or altered buffers to see which cuts fail and which only yield fewer records.
 * The base and code-table decoders refuse every shorter buffer and leave the output empty. The
 * finance and power decoders fail only inside their 8-byte header and drop an incomplete last
 * record.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ServiceFakes.h"
#include "core/MarketFiles.h"

namespace {

// Builds a finance record from a market prefix, a code and earnings per share. All other fields
// start value-initialised to zero, and the report time is fixed. strncpy zero-pads a short code
// over the rest of the label array.
TBASIC_FINANCE Finance(uint16_t prefix, const char* code, float eps) {
    TBASIC_FINANCE r{};
    r.m_wMarket = prefix;
    std::strncpy(r.m_szLabel, code, sizeof r.m_szLabel);
    r.m_tRepTime = 20240930;
    r.m_fEarnPS = eps;
    return r;
}

TEST(MarketFilesTest, MarketBaseRoundTripAndLayout) {
    std::vector<TExcInfo> market = SmallMarket();
    // Gives exchange 1 a second trade-time set with one fragment. The expected size then works out
    // as 1 count byte + 3 × (8 + 1 + 2 × 4) for the three existing two-fragment sets + (1 + 4) for
    // this set, 57 bytes in all.
    market[1].mpTradeTime.push_back(TTradeTime{{{2100, 230}}});
    const std::vector<uint8_t> bytes = EncodeMarketBase(market);
    // count, then per exchange 8 bytes head + per set 1 + 4 per fragment.
    EXPECT_EQ(bytes.size(), 1u + 3 * (8 + 1 + 8) + (1 + 4));
    // The first byte is the exchange count, and the next two hold the first exchange's prefix, low
    // byte first.
    EXPECT_EQ(bytes[0], 3);
    EXPECT_EQ(bytes[1] | (bytes[2] << 8), kPrefixSH);

    std::vector<TExcInfo> back;
    ASSERT_TRUE(DecodeMarketBase(bytes.data(), bytes.size(), &back).ok());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back[2].miExc, 2);
    EXPECT_EQ(back[2].mwPrefix, kPrefixPlank);
    EXPECT_EQ(back[0].mbyDynaBSNum, 5);
    ASSERT_EQ(back[1].mpTradeTime.size(), 2u);
    EXPECT_EQ(back[1].mpTradeTime[1].mpFrag[0].mwClose, 230);
    // The decoded sessions of exchange 0's first set still add up to 240 trading minutes.
    EXPECT_EQ(back[0].mpTradeTime[0].TradeMinutes(), 240);

    // Every cut leaves the decoder empty-handed instead of reading past the end.
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(DecodeMarketBase(bytes.data(), n, &back).ok()) << n;
        // A failed decode also clears an output that still held the previous successful result.
        EXPECT_TRUE(back.empty());
    }
}

TEST(MarketFilesTest, MarketBaseRejectsImpossibleBookDepth) {
    std::vector<TExcInfo> market = SmallMarket();
    // The encoder writes a depth of 6 without complaint, but the decoder refuses it, while the 5
    // of the first exchange decodes fine.
    market[0].mbyDynaBSNum = 6;
    const std::vector<uint8_t> bytes = EncodeMarketBase(market);
    std::vector<TExcInfo> back;
    EXPECT_FALSE(DecodeMarketBase(bytes.data(), bytes.size(), &back).ok());
}

TEST(MarketFilesTest, CodeTableFileRoundTripAndTruncation) {
    const std::vector<TCODEITEM> items = {Item("600000", "浦发银行", ctSTOCK),
                                          Item("000001", "上证指数", ctINDEX)};
    const std::vector<uint8_t> bytes = EncodeCodeTableFile(items);
    // Two leading bytes, then 117 bytes per code item.
    ASSERT_EQ(bytes.size(), 2 + 2 * 117u);
    std::vector<TCODEITEM> back;
    ASSERT_TRUE(DecodeCodeTableFile(bytes.data(), bytes.size(), &back).ok());
    ASSERT_EQ(back.size(), 2u);
    // The comparison is byte for byte, so every byte of the item, padding included, must come back
    // unchanged.
    EXPECT_EQ(std::memcmp(&back[1], &items[1], sizeof(TCODEITEM)), 0);
    for (size_t n = 0; n < bytes.size(); ++n) {
        EXPECT_FALSE(DecodeCodeTableFile(bytes.data(), n, &back).ok()) << n;
        EXPECT_TRUE(back.empty());
    }
    // The file name is the market's two letters under the CD folder.
    EXPECT_EQ(CodeTableFileName(kPrefixSZ), "CD/SZ.dat");
}

TEST(MarketFilesTest, FinanceFileRecordsAndRules) {
    const std::vector<TBASIC_FINANCE> recs = {Finance(kPrefixSH, "600000", 1.5f),
                                              Finance(kPrefixSZ, "000001", -0.25f)};
    std::vector<uint8_t> bytes = EncodeFinanceFile(recs);
    // An 8-byte header, then 238 bytes per finance record.
    ASSERT_EQ(bytes.size(), 8 + 2 * 238u);
    // The top byte is widened to uint32_t before shifting by 24. An int-promoted byte above 0x7F
    // would otherwise overflow int.
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | uint32_t{bytes[3]} << 24, kFinanceMagic);
    // The prefix is the two letters in text order.
    EXPECT_EQ(bytes[8], 'S');
    EXPECT_EQ(bytes[9], 'H');

    std::vector<TBASIC_FINANCE> back;
    ASSERT_TRUE(DecodeFinanceFile(bytes.data(), bytes.size(), &back).ok());
    ASSERT_EQ(back.size(), 2u);
    // FinanceFullCode joins the prefix letters with the label, SZ + 000001.
    EXPECT_EQ(FinanceFullCode(back[1]), "SZ000001");
    EXPECT_FLOAT_EQ(back[1].m_fEarnPS, -0.25f);

    // A short tail is ignored; a header alone or less than a record holds nothing.
    ASSERT_TRUE(DecodeFinanceFile(bytes.data(), bytes.size() - 1, &back).ok());
    EXPECT_EQ(back.size(), 1u);
    // A header plus 237 bytes, one short of a record, decodes successfully to zero records.
    ASSERT_TRUE(DecodeFinanceFile(bytes.data(), 8 + 237, &back).ok());
    EXPECT_TRUE(back.empty());
    for (size_t n = 0; n < 8; ++n) EXPECT_FALSE(DecodeFinanceFile(bytes.data(), n, &back).ok());
    // Flipping one bit of the magic makes the whole file fail, and the output is cleared.
    bytes[0] ^= 1;
    EXPECT_FALSE(DecodeFinanceFile(bytes.data(), bytes.size(), &back).ok());
    EXPECT_TRUE(back.empty());
}

TEST(MarketFilesTest, PowerFileRecordsAndRules) {
    std::vector<TPowerFileRecord> recs(3);
    recs[0].isSecurity = true;
    recs[0].fullCode = "SH600000";
    // Record 1 is not a security, so only its time, give and profit values are written.
    recs[1].time = 1700000000;
    recs[1].give = 0.3f;
    recs[1].profit = 0.12f;
    recs[2].isSecurity = true;
    recs[2].fullCode = "SZ000001";
    std::vector<uint8_t> bytes = EncodePowerFile(recs);
    // An 8-byte header with two magics, then 38 bytes per power record.
    ASSERT_EQ(bytes.size(), 8 + 3 * 38u);
    // A security record opens with 0xFF, and its full code starts four bytes later at offset 12.
    EXPECT_EQ(bytes[8], 0xFF);
    EXPECT_EQ(bytes[12], 'S');
    EXPECT_EQ(bytes[13], 'H');
    EXPECT_EQ(bytes[14], '6');

    std::vector<TPowerFileRecord> back;
    ASSERT_TRUE(DecodePowerFile(bytes.data(), bytes.size(), &back).ok());
    ASSERT_EQ(back.size(), 3u);
    EXPECT_TRUE(back[0].isSecurity);
    EXPECT_EQ(back[0].fullCode, "SH600000");
    EXPECT_FALSE(back[1].isSecurity);
    EXPECT_EQ(back[1].time, 1700000000u);
    EXPECT_FLOAT_EQ(back[1].give, 0.3f);
    EXPECT_FLOAT_EQ(back[1].profit, 0.12f);
    EXPECT_EQ(back[2].fullCode, "SZ000001");

    // Dropping the last byte loses only the final record.
    ASSERT_TRUE(DecodePowerFile(bytes.data(), bytes.size() - 1, &back).ok());
    EXPECT_EQ(back.size(), 2u);
    for (size_t n = 0; n < 8; ++n) EXPECT_FALSE(DecodePowerFile(bytes.data(), n, &back).ok());
    bytes[5] ^= 1;  // second magic
    EXPECT_FALSE(DecodePowerFile(bytes.data(), bytes.size(), &back).ok());
    EXPECT_TRUE(back.empty());
}

}  // namespace
