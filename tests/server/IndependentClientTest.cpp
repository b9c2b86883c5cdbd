// A client written from the message tables of docs/protocol.md alone: it builds every
// request byte by byte and checks every answer's layout exactly (lengths, counts, record
// sizes, packets) without the protocol codecs, walking the start-up chain as a terminal does
// and then asking every other message once.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TestApp.h"
#include "TestClient.h"

namespace {

using TBytes = std::vector<uint8_t>;

// Little-endian building blocks of request bodies.
struct TBody {
    // Bytes built so far. Every builder appends here and returns *this so calls chain:
    // TBody().u8(0).u16(0) holds three zero bytes.
    TBytes b;
    TBody& u8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    // The low byte goes first, so u16(0x1234) appends 0x34 then 0x12. u32 and i64 are built from
    // two halves in the same way, low half first.
    TBody& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    TBody& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    TBody& i64(int64_t v) {
        // Each half is cut to 32 bits by the cast, so i64(-1) appends eight 0xFF bytes and
        // i64(100) appends 100 followed by seven zeros.
        return u32(static_cast<uint32_t>(v)).u32(static_cast<uint32_t>(v >> 32));
    }
    TBody& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // Text zero-padded to a fixed field.
    TBody& field(const std::string& s, size_t width) {
        // At most width - 1 text bytes are copied, so a zero always ends the field and exactly
        // width bytes are always appended. "indep01" in a 33-byte field gives 7 letters and 26
        // zeros, and an empty string gives width zeros.
        const size_t n = std::min(s.size(), width - 1);
        b.insert(b.end(), s.begin(), s.begin() + static_cast<ptrdiff_t>(n));
        return zeros(width - n);
    }
    // A short packed string: length byte, then the bytes.
    TBody& packed(const std::string& s) {
        // The length byte counts bytes, not characters: "full.FIN" appends 8 and then its eight
        // letters.
        u8(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    // Code entry: prefix word, code as a short packed string.
    TBody& code(const char* letters, const std::string& c) {
        // The first letter goes in the low byte of the prefix word and the second in the high
        // byte. code("SH", "600000") appends 2 + 1 + 6 = 9 bytes.
        u16(static_cast<uint16_t>(letters[0] | (letters[1] << 8)));
        return packed(c);
    }
};

// These read with no bounds check, so the offset must lie inside the answer; most callers first
// assert a minimum answer size. W32 joins two W16 reads, low word first.
uint16_t W16(const TBytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
uint32_t W32(const TBytes& b, size_t at) {
    return W16(b, at) | (uint32_t{W16(b, at + 2)} << 16);
}

constexpr uint16_t kSH = 0x4853, kSZ = 0x5A53;

// One server serves the whole suite: it is created in SetUpTestSuite and deleted in
// TearDownTestSuite. The test opens its own connection to it.
class IndependentClientTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { app_ = new TTestApp("independent"); }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }

    // One answer of the request's type and tag (a layout error or 0x8002 fails the test).
    TBytes One(TTestClient& c, uint16_t type, uint16_t attr, uint32_t tag, const TBody& body) {
        // Only the next message is read, so a pushed message or a further packet arriving first
        // fails the type or tag check. Attribute 0 on the answer means a single, final packet. On
        // a time-out the body comes back empty, and the caller's size assertions then fail.
        EXPECT_TRUE(c.Send(type, attr, tag, body.b));
        const auto a = c.Receive(10000);
        EXPECT_TRUE(a.has_value()) << type;
        if (!a) return {};
        EXPECT_EQ(a->type(), type) << "asked " << type;
        EXPECT_EQ(a->tag(), tag) << type;
        EXPECT_EQ(a->head.m_wAttr, 0) << type;
        return a->body;
    }
    // Every packet of a long answer; all but the last carry 0x0008.
    std::vector<TBytes> Packets(TTestClient& c, uint16_t type, uint32_t tag, const TBody& body) {
        // Packets are received until one with attribute 0 arrives. A time-out ends the loop early
        // and returns the packets collected so far.
        EXPECT_TRUE(c.Send(type, 0, tag, body.b));
        std::vector<TBytes> out;
        for (;;) {
            const auto a = c.Receive(10000);
            EXPECT_TRUE(a.has_value());
            if (!a) return out;
            EXPECT_EQ(a->type(), type);
            EXPECT_EQ(a->tag(), tag);
            out.push_back(a->body);
            if (a->head.m_wAttr == 0) return out;
            EXPECT_EQ(a->head.m_wAttr, 0x0008);
        }
    }

    static TTestApp* app_;
};
TTestApp* IndependentClientTest::app_ = nullptr;

}  // namespace

TEST_F(IndependentClientTest, StartUpChainAndEveryMessageHaveTheirLayouts) {
    ASSERT_TRUE(app_->ok());
    TTestClient c(app_->port());

    // 33001: mark, document.
    TBytes a = One(c, 33001, 0, 0, TBody().u8(0).u16(0));
    // With mark 0 the answer is a 2-byte mark followed by the whole document, so the text starts
    // at byte 2. Sending that mark back must return the 2-byte mark alone, which is how a terminal
    // learns it already holds the current document.
    ASSERT_GT(a.size(), 2u);
    EXPECT_EQ(std::string(a.begin() + 2, a.begin() + 7), "<?xml");
    EXPECT_EQ(One(c, 33001, 0, 0, TBody().u8(0).u16(W16(a, 0))).size(), 2u);

    // 33002: mark, market base; every exchange block parses to the end exactly.
    a = One(c, 33002, 0, 0x01000000, TBody().u16(0));
    // Tag 0x01000000 is sent as the request's tag; the answer's layout is checked from byte 2 on.
    ASSERT_GE(a.size(), 3u);
    std::vector<uint16_t> prefixes;
    // Byte 2 counts the exchanges, and their blocks start at byte 3. Each block has an 8-byte
    // head, with the prefix at offset 0 and its set count at offset 7. Each set is one count byte
    // followed by that many 4-byte entries, so a set with count 3 advances by 13. Ending exactly
    // at the answer's size shows that no byte is missing or extra.
    size_t at = 3;
    for (int e = 0; e < a[2]; ++e) {
        ASSERT_LE(at + 8, a.size());
        prefixes.push_back(W16(a, at));
        const int sets = a[at + 7];
        at += 8;
        for (int s = 0; s < sets; ++s) {
            ASSERT_LT(at, a.size());
            at += 1 + 4 * a[at];
        }
    }
    EXPECT_EQ(at, a.size());
    ASSERT_GE(prefixes.size(), 2u);
    EXPECT_EQ(prefixes[0], kSH);
    EXPECT_EQ(prefixes[1], kSZ);

    // 33003 for every exchange: prefix, count, mark, date, 117-byte items.
    std::vector<size_t> counts;
    // The head is 12 bytes: prefix at 0, count at 2, mark at 4, date at 8. It is followed by 117
    // bytes per item, so 10 securities make 1182 bytes. The date divided by 10000 gives its year.
    // counts keeps each exchange's count for the size checks of the later messages.
    for (size_t e = 0; e < prefixes.size(); ++e) {
        a = One(c, 33003, 0, 0x02000000u + static_cast<uint32_t>(e),
                TBody().u16(prefixes[e]).u16(0).u32(0).u32(0));
        ASSERT_GE(a.size(), 12u);
        EXPECT_EQ(W16(a, 0), prefixes[e]);
        EXPECT_EQ(a.size(), 12u + 117u * W16(a, 2));
        EXPECT_EQ(W32(a, 8) / 10000, 2026u);
        counts.push_back(W16(a, 2));
    }

    // 33013: mark, version, the whole file in its format.
    a = One(c, 33013, 0, 9u << 24, TBody().u32(0).u32(0).packed("full.FIN"));
    // The content starts after a 16-byte head and is checked from offset 8. The .FIN body must be
    // a whole number of 238-byte records and .PWR of 38-byte records. The text file's content must
    // start with a byte-order mark and end with a newline.
    ASSERT_GE(a.size(), 16u);
    EXPECT_EQ(W32(a, 8), 0xA1CD97D3u);
    EXPECT_EQ((a.size() - 16) % 238, 0u);
    a = One(c, 33013, 0, 10u << 24, TBody().u32(0).u32(0).packed("full.PWR"));
    EXPECT_EQ(W32(a, 8), 0xFE43C892u);
    EXPECT_EQ(W32(a, 12), 0xFBCC83DDu);
    EXPECT_EQ((a.size() - 16) % 38, 0u);
    a = One(c, 33013, 0, 11u << 24, TBody().u32(0).u32(0).packed("rollinfo.txt"));
    ASSERT_GE(a.size(), 11u);
    EXPECT_EQ(a[8], 0xEF);  // byte-order mark
    EXPECT_EQ(a.back(), '\n');

    // 33018 per plank tab: 2 bytes, then 64-byte board items.
    for (uint32_t parent : {50u, 51u, 52u}) {
        // Each of the three plank tabs must return at least one 64-byte board item after the
        // 2-byte head.
        a = One(c, 33018, 0, 0x0C000000u + parent, TBody().u16(0).u32(parent));
        ASSERT_GE(a.size(), 2u + 64u);
        EXPECT_EQ((a.size() - 2) % 64, 0u);
    }
    // 33030 for SH and SZ: 97 bytes per security of the code table.
    for (int e = 0; e < 2; ++e) {
        // This answer has no head, so its size must be exactly 97 bytes times the count that 33003
        // reported for the same exchange; both must describe the same securities.
        a = One(c, 33030, 0, 0x11000000u + static_cast<uint32_t>(e), TBody().u16(prefixes[e]));
        EXPECT_EQ(a.size(), 97u * counts[static_cast<size_t>(e)]);
    }
    // 33020: 6-byte entries.
    a = One(c, 33020, 0, 0x11000000, TBody().code("SH", "600000"));
    // A code with a related list returns one or more 6-byte entries with nothing left over.
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.size() % 6, 0u);

    // Accounts: registration, availability, login, code, reset.
    const std::string digest = "0123456789abcdef0123456789abcdef";
    // Field widths add up as 4+1+33+33+12+37+33+1+4+4+2 = 164; the size assertion keeps any width
    // change from going unnoticed.
    TBody reg;
    reg.u32(0x7F000001).u8(0).field("indep01", 33).field(digest, 33).field("13900001111", 12);
    reg.field("indep@example.com", 37).field("", 33).u8(0).u32(0).u32(0).zeros(2);
    ASSERT_EQ(reg.b.size(), 164u);
    a = One(c, 34012, 0x2000, 0, reg);
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], 0);
    // Asking about the name just registered answers 1 in byte 0, whereas registration and login
    // answer 0 on success.
    a = One(c, 34011, 0, 0, TBody().u8(0).field("indep01", 39));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], 1);
    TBody login;
    // Login is 4+1+33+33+1+2+4 = 78 bytes, and its answer is 35 bytes with the result in byte 0.
    login.u32(0x7F000001).u8(0).field("indep01", 33).field(digest, 33).u8(1).u16(1000).zeros(4);
    ASSERT_EQ(login.b.size(), 78u);
    a = One(c, 34013, 0x2000, 0, login);
    ASSERT_EQ(a.size(), 35u);
    EXPECT_EQ(a[0], 0);
    // A code is asked for the phone registered above. The reset that follows is expected to answer
    // a nonzero result in its 36-byte body.
    a = One(c, 34017, 0, 0, TBody().u8(1).field("13900001111", 39));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], 0);
    a = One(c, 34020, 0, 0, TBody().u8(1).field("13900001111", 37).u32(1000001).field(digest, 35));
    ASSERT_EQ(a.size(), 36u);
    EXPECT_NE(a[0], 0);  // not the code that was sent

    // Sync: head, upload 2 members, download, catalogue text, delete.
    auto head = [&](uint8_t object, uint8_t group, int64_t version) {
        // The sync head is 1+33+33+1+1+8 = 77 bytes. object and group choose what is synced, and
        // every request below starts with it.
        TBody h;
        h.u8(0).field("indep01", 33).field(digest, 33).u8(object).u8(group).i64(version);
        return h;
    };
    // After the head come a 33-byte group name and, for each member, a 32-byte code, a date, a
    // 4-byte word and an i64; two members go up.
    TBody up = head(0, 0, 0);
    up.field("自选", 33);
    up.field("SH600000", 32).u32(20261210).u32(0x41200000).i64(0);
    up.field("SZ000001", 32).u32(20261210).u32(0x41200000).i64(100);
    a = One(c, 34031, 0, 0, up);
    ASSERT_EQ(a.size(), 11u);
    EXPECT_EQ(a[0], 0);
    a = One(c, 34032, 2, 0, head(0, 0, 0).zeros(2));
    // The answer has a 44-byte head and then 48 bytes per member, the same 32+4+4+8 that went up,
    // so 140 bytes for two. The first member's code text starts at byte 44.
    ASSERT_EQ(a.size(), 44u + 2 * 48u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&a[44]), 8), "SH600000");
    // This is a second object in group 4, with a name and the raw text "{}" as content. It is
    // uploaded, downloaded as 46 bytes with the group echoed at byte 2, and then deleted.
    TBody ctl = head(1, 4, 0);
    ctl.field("策略", 33);
    ctl.b.insert(ctl.b.end(), {'{', '}'});
    a = One(c, 34031, 0, 100860004, ctl);
    ASSERT_EQ(a.size(), 11u);
    a = One(c, 34032, 0, 100860004, head(1, 4, 0).zeros(2));
    ASSERT_EQ(a.size(), 46u);
    EXPECT_EQ(a[2], 4);
    a = One(c, 34033, 0, 100860004, head(1, 4, 0).zeros(2));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[0], 0);

    // Quotes.
    a = One(c, 33009, 0, 0x05000000,
            TBody().u16(0).u8(3).code("SH", "600000").code("SZ", "000001").code("SZ", "399001"));
    // The answer has a 3-byte head with the count at byte 2, then 132 bytes for each of the three
    // codes.
    ASSERT_EQ(a.size(), 3u + 3 * 132u);
    EXPECT_EQ(a[2], 3);
    a = One(c, 33004, 0, kSH, TBody().u16(kSH).u32(0));
    // The market-wide answers are sized from the counts of 33003: 6 bytes plus 131 per SH
    // security, and for 0x8100 4 bytes plus 22 per SZ security.
    EXPECT_EQ(a.size(), 6u + 131u * counts[0]);
    a = One(c, 0x8100, 0, kSZ, TBody().u16(kSZ).u32(0));
    EXPECT_EQ(a.size(), 4u + 22u * counts[1]);
    // The count -3 travels as its two's-complement word. The answer must hold exactly three
    // 22-byte records.
    a = One(c, 33022, 0, 0x04000000,
            TBody().u16(0xFFFF).u32(static_cast<uint32_t>(-3)).code("SH", "600000"));
    EXPECT_EQ(a.size(), 3u * 22u);
    a = One(c, 33033, 0, 0x04000000, TBody().code("SH", "600000"));
    EXPECT_EQ(a.size(), 3u * 16u);
    // Page answers have an 11-byte head with the item count at byte 10 and 135 bytes per item.
    // Here 40 are asked and 40 must come.
    a = One(c, 33008, 2, 0x04000001, TBody().u32(3).u16(0).u16(397).u8(40).u8(3).u8(1));
    ASSERT_GE(a.size(), 11u);
    EXPECT_EQ(a.size(), 11u + 135u * a[10]);
    EXPECT_EQ(a[10], 40);
    a = One(c, 33019, 2, 0x04000002, TBody().u32(51).u16(0).u16(384).u8(20).u8(4).u8(1).u16(1));
    EXPECT_EQ(a.size(), 11u + 135u * a[10]);
    // 33027: the code's bytes follow without a length, to the end of the body.
    TBody page_of;
    page_of.u32(0xFFFFFFFF).u16(6).u16(397).u8(20).u8(0).u8(0).u16(0xFFFF).u16(kSH);
    page_of.b.insert(page_of.b.end(), {'6', '0', '0', '0', '0', '0'});
    a = One(c, 33027, 2, 0x0F000004, page_of);
    // This page has a 17-byte head, and the word at offset 11 must be 1.
    ASSERT_GE(a.size(), 17u);
    EXPECT_EQ(a.size(), 17u + 135u * a[10]);
    EXPECT_EQ(W32(a, 11), 1u);
    a = One(c, 33029, 0, 1, TBody().u16(kSH).u16(0).u8(15).u8(1));
    // A 5-byte head with the count at byte 4, then 4 bytes per entry.
    ASSERT_GE(a.size(), 5u);
    EXPECT_EQ(a.size(), 5u + 4u * a[4]);

    // Series.
    a = One(c, 33005, 0, 0x06000000, TBody().u16(0).u8(0).u8(7).code("SH", "600000"));
    // Answers have a 10-byte head and then 16-byte records. The second request ends with an empty
    // packed code, its length byte 0 after the SH word.
    ASSERT_GE(a.size(), 10u);
    EXPECT_EQ((a.size() - 10) % 16, 0u);
    a = One(c, 33005, 0, 0x0600000A, TBody().u16(0).u8(0).u8(7).u16(kSH).u8(0));
    EXPECT_EQ((a.size() - 10) % 16, 0u);
    // Each packet echoes the period 7 in byte 0 and its bar count at offset 1, and then carries 36
    // bytes per bar.
    for (const TBytes& p :
         Packets(c, 33006, 0x07000007,
                 TBody().u8(7).u32(0xFFFFFFFF).u32(0x80000001).code("SH", "600000"))) {
        ASSERT_GE(p.size(), 3u);
        EXPECT_EQ(p[0], 7);
        EXPECT_EQ(p.size(), 3u + 36u * W16(p, 1));
    }
    size_t ticks = 0;
    // Each packet has its tick count at offset 4 and 16 bytes per tick. The word at offset 0 must
    // equal the running total so far: packets of 100 and 40 ticks carry 100 and then 140.
    for (const TBytes& p : Packets(c, 33007, 0x08000000,
                                   TBody().u32(0xFFFFFFFF).u32(0x80000001).code("SZ", "000001"))) {
        ASSERT_GE(p.size(), 6u);
        EXPECT_EQ(p.size(), 6u + 16u * W16(p, 4));
        ticks += W16(p, 4);
        EXPECT_EQ(W32(p, 0), ticks);
    }
    EXPECT_GT(ticks, 0u);
    // Under tag 0x08000001 the same request must come back as a single packet, since One requires
    // attribute 0 on the answer.
    a = One(c, 33007, 0, 0x08000001, TBody().u32(0xFFFFFFFF).u32(0x80000001).code("SZ", "000001"));
    EXPECT_EQ(a.size(), 6u + 16u * W16(a, 4));
    a = One(c, 33031, 0, 0, TBody().u16(0).code("SH", "600000"));
    // There is a 2-byte head and then whole 292-byte records, at least one. 33032 has no head, so
    // its whole body must be a multiple of 292.
    ASSERT_GE(a.size(), 294u);
    EXPECT_EQ((a.size() - 2) % 292, 0u);
    a = One(c, 33032, 0, 0, TBody().u32(0).u8(0).code("SH", "600000"));
    EXPECT_EQ(a.size() % 292, 0u);

    // Notices and signals.
    a = One(c, 34001, 0, 0, TBody().u32(0x7F000001).u32(0).zeros(156));
    // The request is an address, a 4-byte word and 156 zero bytes. The answer is either 840 bytes
    // with result 0, or 5 bytes with result 1.
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE((a[0] == 0 && a.size() == 840u) || (a[0] == 1 && a.size() == 5u));
    a = One(c, 33028, 4, 0, TBody().u32(0).u16(0));
    // A 6-byte head with the count at offset 4, then 11 bytes per entry.
    ASSERT_GE(a.size(), 6u);
    EXPECT_EQ(a.size(), 6u + 11u * W16(a, 4));

    // Cancel: no answer; the next request is answered next.
    EXPECT_TRUE(c.Send(33010, 1, 0, TBody().u16(33028).b));
    // The cancel is not answered, so the 33001 answer must be the very next message; any answer to
    // the cancel would fail One's type check.
    a = One(c, 33001, 0, 0, TBody().u8(0).u16(0));
    EXPECT_GT(a.size(), 2u);
}
