/*
 * Encoders and decoders for the account messages: login, registration, account key, password
 * reset, notices and short-line signals. Each layout is fixed integers and zero-padded text fields
 * in UTF-8 or ANSI. Request decoders either check the body against a size constant first or rely
 * on the reader's ok() after reading. Answer decoders return a record whose valid or hasNotice
 * flag stays false on a short or refused body.
 */
#include "ProtoAccount.h"

#include <algorithm>

namespace {

TStatus Short(const char* what) {
    return TStatus::Corruption(std::string(what) + " too short");
}

constexpr TTextEncoding kUtf8 = TTextEncoding::Utf8;
constexpr TTextEncoding kAnsi = TTextEncoding::Ansi;

}  // namespace

// The layout is a 4-byte ip, a zero byte, two 33-byte fields, the byte 1, a 16-bit version and
// four zero bytes: 78 bytes.
void EncodeLoginRequest(TWireWriter& w, const TLoginRequest& q) {
    w.U32(q.ip);
    w.U8(0);
    w.ZeroPaddedField(q.userName, 33, kUtf8);
    w.ZeroPaddedField(q.digest, 33, kUtf8);
    w.U8(1);
    w.U16(q.clientVersion);
    w.Zeros(4);
}

TStatus DecodeLoginRequest(const uint8_t* body, size_t length, TLoginRequest* q) {
    if (length < kLoginRequestSize) return Short("login request");
    TWireReader r(body, length);
    q->ip = r.U32();
    // This marker byte and the one after the digest are skipped without checking their values.
    r.U8();
    q->userName = r.ZeroPaddedField(33, kUtf8);
    q->digest = r.ZeroPaddedField(33, kUtf8);
    r.U8();
    q->clientVersion = r.U16();
    return TStatus::OK();
}

void EncodeLoginAnswer(TWireWriter& w, uint8_t result, int64_t rights) {
    w.U8(result);
    // Rights are sent only with result 0; the 9 bytes written so far are padded out to
    // kLoginAnswerSize.
    w.I64(result == 0 ? rights : 0);
    w.Zeros(kLoginAnswerSize - 9);
}

TLoginAnswer DecodeLoginAnswer(const uint8_t* body, size_t length) {
    TLoginAnswer a;
    if (length < kLoginAnswerSize) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.result = r.U8();
    const int64_t rights = r.I64();
    // A refused login keeps the default rights, even if the body carries some.
    if (a.result == 0) a.rights = rights;
    return a;
}

void EncodeRegisterRequest(TWireWriter& w, const TRegisterRequest& q) {
    w.U32(q.ip);
    w.U8(0);
    w.ZeroPaddedField(q.userName, 33, kUtf8);
    w.ZeroPaddedField(q.digest, 33, kUtf8);
    // Mobile and email are ANSI; the other texts are UTF-8.
    w.ZeroPaddedField(q.mobile, 12, kAnsi);
    w.ZeroPaddedField(q.email, 37, kAnsi);
    w.ZeroPaddedField(q.nickname, 33, kUtf8);
    w.U8(q.sex);
    w.U32(q.birth);
    w.U32(q.referrer);
    w.Zeros(2);
}

TStatus DecodeRegisterRequest(const uint8_t* body, size_t length, TRegisterRequest* q) {
    if (length < kRegisterRequestSize) return Short("registration request");
    TWireReader r(body, length);
    q->ip = r.U32();
    r.U8();
    q->userName = r.ZeroPaddedField(33, kUtf8);
    q->digest = r.ZeroPaddedField(33, kUtf8);
    q->mobile = r.ZeroPaddedField(12, kAnsi);
    q->email = r.ZeroPaddedField(37, kAnsi);
    q->nickname = r.ZeroPaddedField(33, kUtf8);
    q->sex = r.U8();
    q->birth = r.U32();
    q->referrer = r.U32();
    return TStatus::OK();
}

void EncodeResultAnswer(TWireWriter& w, uint8_t result) {
    w.U8(result);
    w.Zeros(kResultAnswerSize - 1);
}

// Returns -1 on a short body, otherwise the first byte as 0 to 255.
int DecodeResultAnswer(const uint8_t* body, size_t length) {
    return length < kResultAnswerSize ? -1 : body[0];
}

void EncodeAccountKeyRequest(TWireWriter& w, const TAccountKeyRequest& q) {
    w.U8(q.kind);
    w.ZeroPaddedField(q.key, 39, kUtf8);
}

TStatus DecodeAccountKeyRequest(const uint8_t* body, size_t length, TAccountKeyRequest* q) {
    if (length < kAccountKeyRequestSize) return Short("account key request");
    TWireReader r(body, length);
    q->kind = r.U8();
    q->key = r.ZeroPaddedField(39, kUtf8);
    return TStatus::OK();
}

// The request is 77 bytes: kind, a 37-byte key, a 32-bit code and a 35-byte digest.
void EncodeResetPassRequest(TWireWriter& w, const TResetPassRequest& q) {
    w.U8(q.kind);
    w.ZeroPaddedField(q.key, 37, kUtf8);
    w.U32(q.code);
    w.ZeroPaddedField(q.digest, 35, kUtf8);
}

TStatus DecodeResetPassRequest(const uint8_t* body, size_t length, TResetPassRequest* q) {
    if (length < kResetPassRequestSize) return Short("password reset request");
    TWireReader r(body, length);
    q->kind = r.U8();
    q->key = r.ZeroPaddedField(37, kUtf8);
    q->code = r.U32();
    q->digest = r.ZeroPaddedField(35, kUtf8);
    return TStatus::OK();
}

void EncodeResetPassAnswer(TWireWriter& w, uint8_t result, const std::string& user_name) {
    w.U8(result);
    w.ZeroPaddedField(user_name, 33, kUtf8);
    // The result and user name fill 34 bytes; the rest up to kResetPassAnswerSize is zeros.
    w.Zeros(kResetPassAnswerSize - 34);
}

TResetPassAnswer DecodeResetPassAnswer(const uint8_t* body, size_t length) {
    TResetPassAnswer a;
    if (length < kResetPassAnswerSize) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.result = r.U8();
    a.userName = r.ZeroPaddedField(33, kUtf8);
    return a;
}

void EncodeNoticeRequest(TWireWriter& w, const TNoticeRequest& q) {
    w.U32(q.ip);
    w.U32(q.lastNoticeId);
    w.Zeros(kNoticeRequestSize - 8);
}

TStatus DecodeNoticeRequest(const uint8_t* body, size_t length, TNoticeRequest* q) {
    // No size constant is checked here: any body from which both 32-bit words can be read is
    // accepted.
    TWireReader r(body, length);
    q->ip = r.U32();
    q->lastNoticeId = r.U32();
    return r.ok() ? TStatus::OK() : Short("notice request");
}

void EncodeNoticeAnswer(TWireWriter& w, const TNoticeAnswer& n) {
    w.U8(0);
    w.U32(n.id);
    w.U16(0);
    w.ZeroPaddedField(n.title, 65, kUtf8);
    w.ZeroPaddedField(n.content, 256, kUtf8);
    w.ZeroPaddedField(n.url, 256, kUtf8);
    w.ZeroPaddedField(n.image, 256, kUtf8);
}

void EncodeNoNoticeAnswer(TWireWriter& w) {
    // Status 1 with a zero identifier and no texts; the decoder treats any nonzero status as no
    // notice.
    w.U8(1);
    w.U32(0);
}

TNoticeAnswer DecodeNoticeAnswer(const uint8_t* body, size_t length) {
    TNoticeAnswer a;
    // A 4-byte body passes this test yet cannot hold the identifier, which is why r.ok() is
    // checked after reading it.
    if (length < 4 || body[0] != 0) return a;
    TWireReader r(body, length);
    r.U8();
    a.id = r.U32();
    if (!r.ok()) return a;  // status 0 but the identifier is cut short
    a.hasNotice = true;
    r.U16();
    // Each text ends at its first zero or at the end of its field; a short body cuts the
    // remaining texts to what is there.
    const auto field = [&](size_t width) {
        // For example, a 100-byte body leaves 93 bytes after the seven header bytes: the title
        // reads 65, the content the 28 that are left, and url and image none.
        const size_t n = std::min(width, r.remaining());
        return r.ZeroPaddedField(n, kUtf8);
    };
    a.title = field(65);
    a.content = field(256);
    a.url = field(256);
    a.image = field(256);
    return a;
}

void EncodeShortNoticeRequest(TWireWriter& w, const TShortNoticeRequest& q) {
    w.I32(q.position);
    w.I16(q.count);
}

TStatus DecodeShortNoticeRequest(const uint8_t* body, size_t length, TShortNoticeRequest* q) {
    TWireReader r(body, length);
    q->position = r.I32();
    q->count = r.I16();
    return r.ok() ? TStatus::OK() : Short("short-line signal request");
}

void EncodeShortNoticeAnswer(TWireWriter& w, const std::vector<TShortNoticeItem>& items) {
    // The count field has 16 bits, so at most 65535 items are written and any beyond are left out.
    const size_t n = std::min<size_t>(items.size(), 0xFFFF);
    w.U32(0);
    w.U16(static_cast<uint16_t>(n));
    for (size_t i = 0; i < n; ++i) w.Record(items[i]);
}

TRecordSpan<TShortNoticeItem> DecodeShortNoticeAnswer(const uint8_t* body, size_t length) {
    // The count sits in bytes 4 and 5, so a body of five bytes or fewer gives no items.
    if (length <= 5) return {};
    const size_t count = body[4] | (body[5] << 8);
    const TRecordSpan<TShortNoticeItem> all = RecordsFrom<TShortNoticeItem>(body, length, 6);
    // The span stops at whichever is smaller, the declared count or the number of whole records
    // present; a count of 10 with three records gives 3.
    return TRecordSpan<TShortNoticeItem>(all.bytes(), std::min(count, all.size()));
}
