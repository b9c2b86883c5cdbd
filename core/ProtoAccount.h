// Account messages (login 34013, registration 34012, availability 34011, verification code
// 34017, password reset 34020), server notices (34001) and short-line signals (33028).
// Text fields are zero-terminated inside fixed widths, cut to the width less one byte; every
// body is zero before its fields are written.
#pragma once

#include <string>
#include <vector>

#include "Protocol.h"

// ---- 34013 login ----

struct TLoginRequest {
    uint32_t ip = 0;       // local IPv4 as a number (Ipv4TextToNumber)
    std::string userName;  // UTF-8, at most 32 bytes
    std::string digest;    // the password digest, 32 hex digits
    uint16_t clientVersion = 0;
};
constexpr size_t kLoginRequestSize = 78;
void EncodeLoginRequest(TWireWriter& w, const TLoginRequest& q);
TStatus DecodeLoginRequest(const uint8_t* body, size_t length, TLoginRequest* q);

// Results: 0 accepted, 2 or 98 wrong name or password, 3 account locked, 4 address locked.
struct TLoginAnswer {
    bool valid = false;  // at least 35 bytes
    uint8_t result = 0;
    int64_t rights = 0;  // when the result is 0
};
constexpr size_t kLoginAnswerSize = 35;
void EncodeLoginAnswer(TWireWriter& w, uint8_t result, int64_t rights);
TLoginAnswer DecodeLoginAnswer(const uint8_t* body, size_t length);

// ---- 34012 registration ----

struct TRegisterRequest {
    uint32_t ip = 0;
    std::string userName;  // UTF-8
    std::string digest;
    std::string mobile;    // code page 936 on the wire
    std::string email;     // code page 936 on the wire
    std::string nickname;  // UTF-8
    uint8_t sex = 0;
    uint32_t birth = 0;
    uint32_t referrer = 0;
};
constexpr size_t kRegisterRequestSize = 164;
void EncodeRegisterRequest(TWireWriter& w, const TRegisterRequest& q);
TStatus DecodeRegisterRequest(const uint8_t* body, size_t length, TRegisterRequest* q);

// Answers of 34012, 34011 and 34017 are a result byte (padded to 3 bytes).
constexpr size_t kResultAnswerSize = 3;
void EncodeResultAnswer(TWireWriter& w, uint8_t result);
// The result byte, or -1 when the body is shorter than 3 bytes.
int DecodeResultAnswer(const uint8_t* body, size_t length);

// ---- 34011 availability and 34017 verification code ----

enum TAccountKeyKind : uint8_t { akAccount = 0, akMobile = 1, akEmail = 2 };
struct TAccountKeyRequest {
    uint8_t kind = 0;
    std::string key;  // UTF-8, at most 38 bytes
};
constexpr size_t kAccountKeyRequestSize = 40;
void EncodeAccountKeyRequest(TWireWriter& w, const TAccountKeyRequest& q);
TStatus DecodeAccountKeyRequest(const uint8_t* body, size_t length, TAccountKeyRequest* q);

// ---- 34020 password reset ----

struct TResetPassRequest {
    uint8_t kind = 0;    // 1 mobile, 2 e-mail
    std::string key;     // UTF-8, at most 36 bytes
    uint32_t code = 0;   // verification code
    std::string digest;  // digest of the new password
};
constexpr size_t kResetPassRequestSize = 77;
void EncodeResetPassRequest(TWireWriter& w, const TResetPassRequest& q);
TStatus DecodeResetPassRequest(const uint8_t* body, size_t length, TResetPassRequest* q);

// Result 0 done, 6 wrong code, other values failure; the account's name follows.
struct TResetPassAnswer {
    bool valid = false;  // at least 36 bytes
    uint8_t result = 0;
    std::string userName;
};
constexpr size_t kResetPassAnswerSize = 36;
void EncodeResetPassAnswer(TWireWriter& w, uint8_t result, const std::string& user_name);
TResetPassAnswer DecodeResetPassAnswer(const uint8_t* body, size_t length);

// ---- 34001 server notices ----

struct TNoticeRequest {
    uint32_t ip = 0;
    uint32_t lastNoticeId = 0;
};
constexpr size_t kNoticeRequestSize = 164;
void EncodeNoticeRequest(TWireWriter& w, const TNoticeRequest& q);
TStatus DecodeNoticeRequest(const uint8_t* body, size_t length, TNoticeRequest* q);

struct TNoticeAnswer {
    bool hasNotice = false;  // at least 4 bytes and status 0
    uint32_t id = 0;
    std::string title, content, url, image;
};
constexpr size_t kNoticeAnswerSize = 840;
// A status other than 0 says there is no newer notice (the body is then 4 bytes).
void EncodeNoticeAnswer(TWireWriter& w, const TNoticeAnswer& notice);
void EncodeNoNoticeAnswer(TWireWriter& w);
TNoticeAnswer DecodeNoticeAnswer(const uint8_t* body, size_t length);

// ---- 33028 short-line signals ----

struct TShortNoticeRequest {
    int32_t position = 0;
    int16_t count = 0;
};
void EncodeShortNoticeRequest(TWireWriter& w, const TShortNoticeRequest& q);
TStatus DecodeShortNoticeRequest(const uint8_t* body, size_t length, TShortNoticeRequest* q);

#pragma pack(push, 1)
struct TShortNoticeItem {
    uint16_t prefix;
    uint16_t index;  // security index in its exchange
    uint8_t kind;    // 0..13
    uint16_t time;   // HHMM
    int32_t value;
};
#pragma pack(pop)
static_assert(sizeof(TShortNoticeItem) == 11);

void EncodeShortNoticeAnswer(TWireWriter& w, const std::vector<TShortNoticeItem>& items);
// Nothing for a body of 5 bytes or less; items limited to what the body holds.
TRecordSpan<TShortNoticeItem> DecodeShortNoticeAnswer(const uint8_t* body, size_t length);
