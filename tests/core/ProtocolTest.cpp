/*
 * Checks the shared framing and helpers of the protocol. These cover building a message with its
 * 12-byte header and splitting it back, the code entry's wire form, and parsing IPv4 text into a
 * number. Malformed or short input is expected to fail through ok() or to give 0.
 */
#include <gtest/gtest.h>

#include "ProtoTestUtil.h"
#include "core/Protocol.h"

namespace {

TEST(ProtocolTest, BuildAndSplitMessages) {
    const std::vector<uint8_t> msg = BuildMessage(msg::kCodeTable, 0, 0x02010003, {1, 2, 3});
    // A 12-byte header (type at 0, body length at 4, tag at 8) plus the 3 body bytes.
    ASSERT_EQ(msg.size(), 15u);
    EXPECT_EQ(At<uint16_t>(msg, 0), 33003);
    EXPECT_EQ(At<uint32_t>(msg, 4), 3u);
    EXPECT_EQ(At<uint32_t>(msg, 8), 0x02010003u);
    TMessageView v;
    ASSERT_TRUE(SplitMessage(msg.data(), msg.size(), &v).ok());
    EXPECT_EQ(v.length, 3u);
    EXPECT_EQ(v.body[2], 3);
    // Fourteen bytes fall short of the 15 the header declares.
    EXPECT_FALSE(SplitMessage(msg.data(), 14, &v).ok());
}

TEST(ProtocolTest, CodeEntryIsPrefixAndAnsiPackedString) {
    const TCodeEntry e = TCodeEntry::FromFullCode("SZ000002");
    EXPECT_EQ(e.prefix, kPrefixSZ);
    EXPECT_EQ(e.FullCode(), "SZ000002");
    const std::vector<uint8_t> body = Body([&](TWireWriter& w) { EncodeCodeEntry(w, e); });
    EXPECT_EQ(body, (std::vector<uint8_t>{'S', 'Z', 6, '0', '0', '0', '0', '0', '2'}));
    TWireReader r(body.data(), body.size());
    EXPECT_EQ(DecodeCodeEntry(r).FullCode(), "SZ000002");
    // Five bytes cut into the code characters, so the reader records a failure.
    TWireReader cut(body.data(), 5);
    DecodeCodeEntry(cut);
    EXPECT_FALSE(cut.ok());
    // A one-letter code has no full prefix, so the prefix is 0.
    EXPECT_EQ(TCodeEntry::FromFullCode("S").prefix, 0);
}

TEST(ProtocolTest, Ipv4Number) {
    struct Case {
        const char* text;
        uint32_t number;
    };
    for (const Case c :
         {Case{"192.168.1.20", 0xC0A80114u}, Case{"127.0.0.1", 0x7F000001u}, Case{"0.0.0.0", 0},
          Case{"1.2.3", 0}, Case{"1.2.3.4.5", 0}, Case{"1.2.3.256", 0}, Case{"1..3.4", 0},
          Case{"a.b.c.d", 0}, Case{"", 0}, Case{"1.2.3.4.", 0}}) {
        EXPECT_EQ(Ipv4TextToNumber(c.text), c.number) << c.text;
    }
}

}  // namespace
