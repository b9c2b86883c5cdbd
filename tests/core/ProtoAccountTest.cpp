/*
 * Tests the fixed-size account messages: login, registration, account-key and password-reset
 * requests with their answers, notices and short-line signals. Each test encodes through a
 * TWireWriter, checks the size and fields at fixed offsets, and decodes back. It also checks how
 * each decoder treats a body cut short: some fail, some return an invalid or empty answer, and
 * notices and signals keep what is complete.
 */
#include <gtest/gtest.h>

#include "ProtoTestUtil.h"
#include "core/ProtoAccount.h"

namespace {

// Reads a zero-terminated text of at most width bytes, starting at from. strnlen stops at width
// when the field has no zero.
std::string Field(const std::vector<uint8_t>& b, size_t from, size_t width) {
    const auto* p = reinterpret_cast<const char*>(b.data() + from);
    return std::string(p, strnlen(p, width));
}

TEST(ProtoAccountTest, LoginLayout) {
    TLoginRequest q;
    q.ip = 0xC0A80114;
    // 张三 takes 6 bytes in UTF-8, so the name is 9 bytes on the wire.
    q.userName = "张三abc";
    q.digest = "0123456789abcdef0123456789abcdef";
    q.clientVersion = 1010;
    const auto body = Body([&](TWireWriter& w) { EncodeLoginRequest(w, q); });
    ASSERT_EQ(body.size(), kLoginRequestSize);
    EXPECT_EQ(At<uint32_t>(body, 0), 0xC0A80114u);
    EXPECT_EQ(body[4], 0);
    EXPECT_EQ(Field(body, 5, 33), "张三abc");  // UTF-8
    EXPECT_EQ(Field(body, 38, 33), q.digest);
    EXPECT_EQ(body[71], 1);
    EXPECT_EQ(At<uint16_t>(body, 72), 1010);
    TLoginRequest back;
    ASSERT_TRUE(DecodeLoginRequest(body.data(), body.size(), &back).ok());
    EXPECT_EQ(back.userName, "张三abc");
    // One byte short makes the whole login request fail.
    EXPECT_FALSE(DecodeLoginRequest(body.data(), body.size() - 1, &back).ok());

    // A name longer than its field keeps 32 bytes and the terminating zero.
    q.userName = std::string(40, 'n');
    const auto longer = Body([&](TWireWriter& w) { EncodeLoginRequest(w, q); });
    EXPECT_EQ(Field(longer, 5, 33).size(), 32u);
    // Offset 37 is the last byte of the 33-byte name field that starts at 5, so the name stays
    // terminated.
    EXPECT_EQ(longer[37], 0);

    const auto ok = Body([](TWireWriter& w) { EncodeLoginAnswer(w, 0, 0x1F); });
    ASSERT_EQ(ok.size(), kLoginAnswerSize);
    TLoginAnswer a = DecodeLoginAnswer(ok.data(), ok.size());
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.rights, 0x1F);
    // 34 bytes are too few for a valid login answer.
    EXPECT_FALSE(DecodeLoginAnswer(ok.data(), 34).valid);
    const auto refused = Body([](TWireWriter& w) { EncodeLoginAnswer(w, 2, 0x1F); });
    // A refusal (result 2) reports no rights, even though 0x1F was encoded.
    EXPECT_EQ(DecodeLoginAnswer(refused.data(), refused.size()).rights, 0);
}

TEST(ProtoAccountTest, RegistrationAndKeys) {
    TRegisterRequest q;
    q.userName = "trader01";
    q.digest = std::string(32, 'a');
    q.mobile = "13912345678";
    q.email = "a@b.cn";
    const auto body = Body([&](TWireWriter& w) { EncodeRegisterRequest(w, q); });
    ASSERT_EQ(body.size(), kRegisterRequestSize);
    EXPECT_EQ(Field(body, 71, 12), "13912345678");
    EXPECT_EQ(Field(body, 83, 37), "a@b.cn");
    EXPECT_EQ(body[153], 0);
    TRegisterRequest back;
    ASSERT_TRUE(DecodeRegisterRequest(body.data(), body.size(), &back).ok());
    EXPECT_EQ(back.mobile, "13912345678");
    // A register request cut short fails as a whole.
    EXPECT_FALSE(DecodeRegisterRequest(body.data(), 163, &back).ok());

    const auto key = Body([](TWireWriter& w) { EncodeAccountKeyRequest(w, {akEmail, "x@y.com"}); });
    ASSERT_EQ(key.size(), kAccountKeyRequestSize);
    // The key kind akEmail is written as 2 in the first byte, followed by a 39-byte text field.
    EXPECT_EQ(key[0], 2);
    EXPECT_EQ(Field(key, 1, 39), "x@y.com");

    const auto reset = Body([](TWireWriter& w) {
        EncodeResetPassRequest(w, {akMobile, "13912345678", 482913, std::string(32, 'f')});
    });
    ASSERT_EQ(reset.size(), kResetPassRequestSize);
    // The numeric code is a 32-bit value at offset 38, followed by the new digest field at 42.
    EXPECT_EQ(At<uint32_t>(reset, 38), 482913u);
    EXPECT_EQ(Field(reset, 42, 35), std::string(32, 'f'));

    const auto res = Body([](TWireWriter& w) { EncodeResultAnswer(w, 1); });
    EXPECT_EQ(DecodeResultAnswer(res.data(), res.size()), 1);
    // A result answer that is too short decodes as -1 rather than as a result code.
    EXPECT_EQ(DecodeResultAnswer(res.data(), 2), -1);
    const auto done = Body([](TWireWriter& w) { EncodeResetPassAnswer(w, 0, "trader01"); });
    ASSERT_EQ(done.size(), kResetPassAnswerSize);
    EXPECT_EQ(DecodeResetPassAnswer(done.data(), done.size()).userName, "trader01");
    // 35 bytes are too few, so the reset answer is marked invalid.
    EXPECT_FALSE(DecodeResetPassAnswer(done.data(), 35).valid);
}

TEST(ProtoAccountTest, Notices) {
    const auto req = Body([](TWireWriter& w) { EncodeNoticeRequest(w, {0x7F000001, 12}); });
    ASSERT_EQ(req.size(), kNoticeRequestSize);
    // The second field, 12, lands at offset 4, after the 32-bit first field.
    EXPECT_EQ(At<uint32_t>(req, 4), 12u);

    TNoticeAnswer n;
    n.id = 13;
    n.title = "系统维护";
    n.content = "今晚22:00维护";
    n.url = "http://127.0.0.1/n/13";
    n.image = "";
    const auto ans = Body([&](TWireWriter& w) { EncodeNoticeAnswer(w, n); });
    ASSERT_EQ(ans.size(), kNoticeAnswerSize);
    // The title is a 65-byte field at 7, the content a 256-byte field at 72, and the URL follows
    // at 328.
    EXPECT_EQ(Field(ans, 7, 65), "系统维护");
    EXPECT_EQ(Field(ans, 72 + 256, 256), n.url);
    TNoticeAnswer back = DecodeNoticeAnswer(ans.data(), ans.size());
    ASSERT_TRUE(back.hasNotice);
    EXPECT_EQ(back.id, 13u);
    EXPECT_EQ(back.content, n.content);
    // A notice cut inside its texts keeps what is there.
    EXPECT_EQ(DecodeNoticeAnswer(ans.data(), 16).title, "系统维");
    const auto none = Body([](TWireWriter& w) { EncodeNoNoticeAnswer(w); });
    EXPECT_FALSE(DecodeNoticeAnswer(none.data(), none.size()).hasNotice);
    // 3 bytes are too few to show that a notice is there.
    EXPECT_FALSE(DecodeNoticeAnswer(ans.data(), 3).hasNotice);
}

TEST(ProtoAccountTest, ShortLineSignals) {
    const auto req = Body([](TWireWriter& w) { EncodeShortNoticeRequest(w, {0, 0}); });
    EXPECT_EQ(req.size(), 6u);
    std::vector<TShortNoticeItem> items(3, TShortNoticeItem{kPrefixSZ, 17, 6, 1003, 2500});
    const auto ans = Body([&](TWireWriter& w) { EncodeShortNoticeAnswer(w, items); });
    // A 6-byte head plus 11 bytes per item: three items make 33.
    ASSERT_EQ(ans.size(), 6u + 33);
    const auto span = DecodeShortNoticeAnswer(ans.data(), ans.size());
    ASSERT_EQ(span.size(), 3u);
    // Unary + prints small integer fields as numbers in failure messages.
    EXPECT_EQ(+span[2].time, 1003);
    EXPECT_EQ(+span[2].value, 2500);
    // A cut inside the last item drops only that item.
    EXPECT_EQ(DecodeShortNoticeAnswer(ans.data(), ans.size() - 1).size(), 2u);
    // 5 bytes fall short of the 6-byte head, so no items come back.
    EXPECT_TRUE(DecodeShortNoticeAnswer(ans.data(), 5).empty());
}

}  // namespace
