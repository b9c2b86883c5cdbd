/*
 * Tests the wire codec's primitives: length-prefixed packed strings, fixed-width string fields, a
 * 32-bit packed quantity with a two-bit exponent, scaled prices, and reader failure. Bytes are
 * built through TWireWriter and read back through TWireReader. Each test checks both the exact
 * byte layout and the round trip. Reader failure is expected to be sticky: after a short read ok()
 * stays false, later reads yield zero values and remaining() drops to 0.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/WireCodec.h"

namespace {

// Encodes one packed string into a fresh buffer, in UTF-8 unless told otherwise.
std::vector<uint8_t> Packed(const std::string& text, TTextEncoding enc = TTextEncoding::Utf8) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    w.PackedString(text, enc);
    return out;
}

TEST(PackedStringTest, LengthFormsAndRoundTrip) {
    struct Case {
        size_t length;
        size_t headerSize;
    };
    // Lengths up to 127 take a one-byte header holding the length itself, and from 128 on the
    // header is four bytes.
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{127, 1}, Case{128, 4}, Case{129, 4},
                         Case{300, 4}, Case{70000, 4}}) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const std::vector<uint8_t> bytes = Packed(text);
        ASSERT_EQ(bytes.size(), c.length + c.headerSize);
        EXPECT_EQ(PackedStringSize(c.length), bytes.size());
        if (c.headerSize == 4) {
            // In the four-byte form the first byte is 0x80 plus the low seven bits of the length,
            // and the next three bytes hold length >> 7 little-endian. For example, 300 gives
            // 0x80|44 = 0xAC, then 2, 0, 0.
            EXPECT_EQ(bytes[0], 0x80 | (c.length & 0x7F));
            EXPECT_EQ(bytes[1] | (bytes[2] << 8) | (bytes[3] << 16), c.length >> 7);
        } else {
            EXPECT_EQ(bytes[0], c.length);
        }
        TWireReader r(bytes.data(), bytes.size());
        EXPECT_EQ(r.PackedString(), text);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(r.remaining(), 0u);
    }
}

TEST(PackedStringTest, EveryTruncationFails) {
    for (size_t length : {5u, 128u}) {
        const std::vector<uint8_t> bytes = Packed(std::string(length, 'a'));
        // Every prefix shorter than the whole message must fail with an empty result, including
        // cuts inside the four-byte header.
        for (size_t cut = 0; cut < bytes.size(); ++cut) {
            TWireReader r(bytes.data(), cut);
            EXPECT_EQ(r.PackedString(), "");
            EXPECT_FALSE(r.ok()) << "length " << length << " cut at " << cut;
        }
    }
}

TEST(PackedStringTest, AnsiOutUtf8In) {
    // Requests carry code page 936; the server's reader turns it back into UTF-8.
    const std::vector<uint8_t> bytes = Packed("浦发银行", TTextEncoding::Ansi);
    // The leading 8 is the header, the byte count of the ANSI text that follows.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{8, 0xC6, 0xD6, 0xB7, 0xA2, 0xD2, 0xF8, 0xD0, 0xD0}));
    TWireReader r(bytes.data(), bytes.size());
    EXPECT_EQ(r.PackedString(TTextEncoding::Ansi), "浦发银行");

    // Answers carry UTF-8 and are taken as they are.
    const std::vector<uint8_t> utf8 = Packed("浦发银行", TTextEncoding::Utf8);
    // In UTF-8 the four characters take three bytes each, 12 in all, plus the one-byte header.
    EXPECT_EQ(utf8.size(), 13u);
    TWireReader r2(utf8.data(), utf8.size());
    EXPECT_EQ(r2.PackedString(), "浦发银行");
}

TEST(PackedStringTest, FixedFields) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    w.PackedStringField("600000", 32);
    w.PackedStringField(std::string(40, 'n'), 32);    // cut to 31 bytes
    w.PackedStringField("浦发银行浦发银行浦发", 16);  // cut at a character boundary
    // Each field occupies its full declared width, so 32 + 32 + 16 = 80 bytes whatever text went
    // in.
    ASSERT_EQ(out.size(), 80u);
    TWireReader r(out.data(), out.size());
    EXPECT_EQ(r.PackedStringField(32), "600000");
    EXPECT_EQ(r.PackedStringField(32), std::string(31, 'n'));
    // A 16-byte field holds at most 15 text bytes, which is five three-byte characters, so the
    // sixth is dropped rather than split.
    EXPECT_EQ(r.PackedStringField(16), "浦发银行浦");
    EXPECT_TRUE(r.ok());

    // A declared length that leaves its field is corrupt.
    uint8_t bad[8] = {9, 'a', 'b', 'c', 'd', 'e', 'f', 'g'};
    TWireReader rb(bad, sizeof bad);
    // The first byte claims nine text bytes inside an eight-byte field, so the read must fail
    // rather than run past the field.
    EXPECT_EQ(rb.PackedStringField(8), "");
    EXPECT_FALSE(rb.ok());
}

TEST(PackedQuantityTest, UnpackTable) {
    struct Case {
        uint32_t word;
        int64_t value;
    };
    // The top two bits give an exponent e and the low 30 bits a mantissa, and the value is
    // mantissa × 16^e. For example, 0x80000003 has e = 2, giving 3 × 256 = 768.
    for (const Case c : {Case{0, 0}, Case{1234, 1234}, Case{0x3FFFFFFF, 0x3FFFFFFF},
                         Case{0x40000001, 16}, Case{0x80000003, 768}, Case{0xC0000001, 4096},
                         Case{0xFFFFFFFF, int64_t{0x3FFFFFFF} * 4096}}) {
        EXPECT_EQ(UnpackQuantity(c.word), c.value) << std::hex << c.word;
    }
}

TEST(PackedQuantityTest, PackPicksTheSmallestExponentAndRounds) {
    struct Case {
        int64_t value;
        uint32_t word;
    };
    // Negatives clamp to 0, and 2^30 no longer fits 30 bits, so e = 1 with mantissa 2^30 / 16 =
    // 0x04000000. A remainder of 7 out of 16 rounds down and 8 rounds up. 2^50 exceeds the largest
    // value, 0x3FFFFFFF × 4096, so it saturates to all ones.
    for (const Case c : {Case{-5, 0}, Case{0, 0}, Case{0x3FFFFFFF, 0x3FFFFFFF},
                         Case{0x40000000, 0x40000000 | 0x04000000},
                         Case{0x40000007, 0x40000000 | 0x04000000},  // rounds down
                         Case{0x40000008, 0x40000000 | 0x04000001},  // rounds up
                         Case{int64_t{1} << 50, 0xFFFFFFFF}}) {      // saturates
        EXPECT_EQ(PackQuantity(c.value), c.word) << c.value;
    }
    // Exact below 2^30; within half a unit of the exponent above.
    for (int64_t v :
         {int64_t{1}, int64_t{999999}, int64_t{5'000'000'000}, int64_t{300'000'000'000}}) {
        // A mantissa above 2^26 keeps the error within v / 2^27.
        const int64_t back = UnpackQuantity(PackQuantity(v));
        EXPECT_LE(std::llabs(back - v), v >> 27) << v;
    }
}

TEST(ScaledPriceTest, ScaleAndRound) {
    EXPECT_FLOAT_EQ(ScaledToPrice(1234, 2), 12.34f);
    EXPECT_FLOAT_EQ(ScaledToPrice(1234, 3), 1.234f);
    EXPECT_FLOAT_EQ(ScaledToPrice(1234, 0), 1234.0f);
    EXPECT_EQ(ScaledToPrice(0, 2), 0.0f);
    // Prices round to the nearest scaled unit, so 12.345 at two places gives 1235. Negatives clamp
    // to 0 and values beyond 32 bits saturate.
    EXPECT_EQ(PriceToScaled(12.345, 2), 1235u);
    EXPECT_EQ(PriceToScaled(9.99f, 2), 999u);  // single-precision input still lands exactly
    EXPECT_EQ(PriceToScaled(-1.0, 2), 0u);
    EXPECT_EQ(PriceToScaled(1e12, 2), 0xFFFFFFFFu);
}

TEST(WireReaderTest, FailureIsStickyAndBounded) {
    const uint8_t bytes[] = {1, 0, 2, 0, 0};
    TWireReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.U16(), 1);
    // The failed U32 also consumes the three remaining bytes, which is why remaining() reads 0
    // below.
    EXPECT_EQ(r.U32(), 0u);  // only 3 bytes left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(r.U8(), 0);  // nothing more is read after a failure
    EXPECT_EQ(r.remaining(), 0u);

    // A null reader of length zero must still answer zero-length requests successfully.
    TWireReader z(nullptr, 0);
    EXPECT_EQ(z.Bytes(0), nullptr);
    EXPECT_TRUE(z.Skip(0));
}

}  // namespace
