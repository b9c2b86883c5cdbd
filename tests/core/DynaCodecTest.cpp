/*
 * Checks that EncodeDynaItem and DecodeDynaItem carry a quote through the packed TDYNAITEM and
 * back under a TDynaContext. As these tests use it, the context's first value is the price
 * precision, the second the number of book levels read, the third selects index fields, and the
 * fourth is the previous close. StockQuote builds one stock sample with a five-level book that
 * several tests reuse. Decoding writes into a caller's TDynamicInfo, so tests preset fields to see
 * which ones a decode leaves alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/DynaCodec.h"

namespace {

TDynamicInfo StockQuote() {
    TDynamicInfo d;
    d.mTime = EncodeDate(2024, 5, 6) + EncodeTime(10, 1, 2);
    d.msOpen = 10.01f;
    d.msHigh = 10.50f;
    d.msLow = 9.90f;
    d.msNew = 10.20f;
    d.mi64Volume = 123456;
    d.mi64Amount = 1'259'251'200;
    d.mi64InnerVol = 60000;
    d.msVolRate = 1.25f;
    d.msBuySellRate = -12.5f;
    d.msRiseRate = 0.31f;
    for (int i = 0; i < 5; ++i) {
        d.v.book.msBuyPrice[i] = 10.19f - 0.01f * i;
        d.v.book.mcBuyVol[i] = 100u * (i + 1);
        d.v.book.msSellPrice[i] = 10.20f + 0.01f * i;
        d.v.book.mcSellVol[i] = 200u * (i + 1);
    }
    return d;
}

TEST(DynaCodecTest, StockRoundTrip) {
    const TDynaContext ctx{2, 5, false, 10.0f};
    const TDYNAITEM item = EncodeDynaItem(StockQuote(), ctx);
    TDynamicInfo out;
    DecodeDynaItem(item, ctx, true, &out);
    EXPECT_EQ(FormatDateTime(out.mTime), "2024-05-06 10:01:02");
    EXPECT_FLOAT_EQ(out.msNew, 10.20f);
    EXPECT_EQ(out.mi64Volume, 123456);
    EXPECT_NEAR(out.mi64Amount, 1'259'251'200, 8);
    EXPECT_FLOAT_EQ(out.msBuySellRate, -12.5f);
    EXPECT_FLOAT_EQ(out.v.book.msBuyPrice[4], 10.15f);
    EXPECT_EQ(out.v.book.mcSellVol[4], 1000u);
}

// With a last price of 0 the decoder fills msNew from the context's previous close, 9.87.
TEST(DynaCodecTest, LastPriceZeroTakesPreviousClose) {
    TDynamicInfo q = StockQuote();
    q.msNew = 0;
    const TDynaContext ctx{2, 5, false, 9.87f};
    TDynamicInfo out;
    out.mTime = 1.0;
    DecodeDynaItem(EncodeDynaItem(q, ctx), ctx, false, &out);
    EXPECT_FLOAT_EQ(out.msNew, 9.87f);
    EXPECT_EQ(out.mTime, 1.0);  // time not asked for
}

TEST(DynaCodecTest, OnlyTheExchangeLevelsAreRead) {
    const TDYNAITEM item = EncodeDynaItem(StockQuote(), TDynaContext{2, 5, false, 0});
    TDynamicInfo out;
    out.v.book.mcBuyVol[3] = 7;
    DecodeDynaItem(item, TDynaContext{2, 3, false, 0}, false, &out);
    EXPECT_EQ(out.v.book.mcBuyVol[2], 300u);
    EXPECT_EQ(out.v.book.mcBuyVol[3], 7u);
}

TEST(DynaCodecTest, IndexFieldsSitAtTheirOffsets) {
    TDynamicInfo d;
    d.msNew = 3050.12f;
    d.v.index.mcUp[0] = 1200;
    d.v.index.mcDown[0] = 800;
    d.v.index.mcPlane[0] = 50;
    d.v.index.mi64TotalAmnt[0] = 300'000'000'000;
    d.msMarketPE = 13.45f;
    d.msMarketPB = -1.5f;
    d.msIndexValue = 3049.87f;
    d.mi64FloatMktValue = 40'000'000'000'000;
    d.mi64TotalMktValue = 50'000'000'000'000;
    d.msiRedGreen = -3;
    d.mcOpenInterest = 77;
    d.msSettlePrice = 3051.0f;
    // The index flag makes the item carry the index member of the union in place of the book.
    const TDynaContext ctx{2, 5, true, 0};
    const TDYNAITEM item = EncodeDynaItem(d, ctx);
    // Offsets are checked on the raw bytes, low byte first, so they guard the wire layout, not
    // only the round trip.
    const auto* raw = reinterpret_cast<const uint8_t*>(&item);
    EXPECT_EQ(raw[42] | (raw[43] << 8), 1200);     // rising, group 0
    EXPECT_EQ(raw[50] | (raw[51] << 8), 800);      // falling, group 0
    EXPECT_EQ(raw[58] | (raw[59] << 8), 50);       // unchanged, group 0
    EXPECT_EQ(static_cast<int8_t>(raw[118]), -3);  // red/green sign
    int32_t pb = 0;
    std::memcpy(&pb, raw + 86, 4);
    // A PB of -1.5 is stored as the signed 32-bit integer -150, scaled by 100.
    EXPECT_EQ(pb, -150);
    uint32_t oi = 0;
    // Offset 123 is unaligned, so the value is copied out rather than read through a cast.
    std::memcpy(&oi, raw + 123, 4);
    EXPECT_EQ(oi, 77u);

    TDynamicInfo out;
    DecodeDynaItem(item, ctx, false, &out);
    EXPECT_EQ(out.v.index.mcUp[0], 1200u);
    // The tolerances allow a relative error of about 2^-27 here and 2^-26 for market value, so
    // these fields lose low bits.
    EXPECT_NEAR(out.v.index.mi64TotalAmnt[0], 300'000'000'000, 300'000'000'000 >> 27);
    EXPECT_FLOAT_EQ(out.msMarketPE, 13.45f);
    EXPECT_FLOAT_EQ(out.msIndexValue, 3049.87f);
    EXPECT_NEAR(out.mi64TotalMktValue, 50'000'000'000'000, 50'000'000'000'000 >> 26);
    EXPECT_EQ(out.msiRedGreen, -3);
    EXPECT_FLOAT_EQ(out.msSettlePrice, 3051.0f);
}

TEST(DynaCodecTest, PricesEqualScaledToPriceExactly) {
    // Book prices are matched by equality against prices decoded elsewhere, so the decoder's
    // fast path must give the very same floats.
    std::mt19937 rng(5);
    // Each precision from 0 to 6 is checked against ScaledToPrice.
    for (uint8_t prec = 0; prec <= 6; ++prec) {
        const TDynaContext ctx{prec, 5, false, 0};
        uint32_t next = 0;
        for (int n = 0; n < 20000; ++n) {
            TDYNAITEM item{};
            uint32_t values[15];
            // Even rounds fill consecutive small integers from a counter; odd rounds fill
            // full-range random values.
            for (uint32_t& v : values) v = n % 2 == 0 ? ++next : static_cast<uint32_t>(rng());
            item.open = values[0];
            item.high = values[1];
            item.low = values[2];
            item.last = values[3];
            item.settlePrice = values[4];
            for (int i = 0; i < 5; ++i) {
                item.v.book.buyPrice[i] = values[5 + i];
                item.v.book.sellPrice[i] = values[10 + i];
            }
            TDynamicInfo d;
            DecodeDynaItem(item, ctx, false, &d);
            const float got[15] = {d.msOpen,
                                   d.msHigh,
                                   d.msLow,
                                   d.msNew,
                                   d.msSettlePrice,
                                   d.v.book.msBuyPrice[0],
                                   d.v.book.msBuyPrice[1],
                                   d.v.book.msBuyPrice[2],
                                   d.v.book.msBuyPrice[3],
                                   d.v.book.msBuyPrice[4],
                                   d.v.book.msSellPrice[0],
                                   d.v.book.msSellPrice[1],
                                   d.v.book.msSellPrice[2],
                                   d.v.book.msSellPrice[3],
                                   d.v.book.msSellPrice[4]};
            for (int i = 0; i < 15; ++i) {
                // A zero last price decodes to the previous close (0 here), not to ScaledToPrice
                // of 0, so it is skipped.
                if (i == 3 && values[i] == 0) continue;  // no last price: the previous close
                // Exact float equality, not nearness, because book prices are compared by ==.
                ASSERT_EQ(got[i], ScaledToPrice(values[i], prec))
                    << values[i] << " prec " << int{prec};
            }
        }
    }
}

}  // namespace
