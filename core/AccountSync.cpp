// TAccountSync: the account messages (login, registration, availability, verification code,
// password reset), their answers, the account and "Auth.dat".
#include "AccountSync.h"

#include <cstring>

#include "AccountAuth.h"
#include "AnswerTable.h"
#include "ConfigStore.h"
#include "ProtoAccount.h"
#include "QuoteLists.h"
#include "SecurityTable.h"
#include "ServiceContext.h"

#ifndef ZT_VERSION_MAJOR
// Without version definitions from the build, the client version is 0.
#define ZT_VERSION_MAJOR 0
#define ZT_VERSION_MINOR 0
#define ZT_VERSION_PATCH 0
#endif

// Only references are kept, so the context, configuration, security table and lists must outlive
// this object.
TAccountSync::TAccountSync(TServiceContext& ctx, TConfigStore& config, TSecurityTable& securities,
                           TQuoteLists& lists)
    : ctx_(ctx), config_(config), securities_(securities), lists_(lists) {}

TAccountSync::~TAccountSync() = default;

// Registers one handler per account and sync message; the handlers capture this, so the table must
// not call them after this object is gone.
void TAccountSync::mRegisterAnswers(TAnswerTable& table) {
    table.mAdd(msg::kLogin, [this](const TMessageView& m) { mHandleLogin(m); });
    table.mAdd(msg::kRegister, [this](const TMessageView& m) {
        // Only non-negative decoded results are passed on to the display.
        const int result = DecodeResultAnswer(m.body, m.length);
        if (result >= 0) ctx_.Notify([result](TDataNotify& n) { n.mDispRegister(result); });
    });
    table.mAdd(msg::kAccUsed, [this](const TMessageView& m) {
        const int result = DecodeResultAnswer(m.body, m.length);
        // The low byte of the expand info carries the kind that mAskAccUsed sent in that field,
        // which matches the answer to its question.
        const int kind = static_cast<int>(m.head.m_nExpandInfo & 0xFF);
        if (result >= 0) ctx_.Notify([&](TDataNotify& n) { n.mDispAccUsed(kind, result); });
    });
    table.mAdd(msg::kGetCode, [this](const TMessageView& m) {
        const int result = DecodeResultAnswer(m.body, m.length);
        if (result >= 0) ctx_.Notify([result](TDataNotify& n) { n.mDispGetCode(result); });
    });
    table.mAdd(msg::kResetPass, [this](const TMessageView& m) {
        const TResetPassAnswer a = DecodeResetPassAnswer(m.body, m.length);
        if (a.valid)
            ctx_.Notify([&](TDataNotify& n) { n.mDispResetPassByKey(a.result, a.userName); });
    });
    table.mAdd(msg::kSyncUpload, [this](const TMessageView& m) {
        // The expand info tag decides whether the body is decoded as a catalog before it reaches
        // the sync handlers.
        const uint32_t tag = m.head.m_nExpandInfo;
        mHandleSyncUpload(tag, DecodeSyncUploadAnswer(m.body, m.length, IsCatalogTag(tag)));
    });
    table.mAdd(msg::kSyncDownload, [this](const TMessageView& m) {
        const uint32_t tag = m.head.m_nExpandInfo;
        mHandleSyncDownload(tag, DecodeSyncDownloadAnswer(m.body, m.length, IsCatalogTag(tag)));
    });
}

uint16_t TAccountSync::ClientVersion() {
    // Major, minor and patch are packed as decimal digits: version 1.2.3 gives 1000 + 200 + 30 =
    // 1230.
    return static_cast<uint16_t>(ZT_VERSION_MAJOR * 1000 + ZT_VERSION_MINOR * 100 +
                                 ZT_VERSION_PATCH * 10);
}

void TAccountSync::SetmUserInfo(const TUserInfo& info) {
    // The account is stored before the file is written, so mAuth works even when the write fails.
    FUserInfo = info;
    // The web pages read the account from this file; a failure to write it must not stop a
    // login, so it is only traced.
    const TStatus s = WriteAuthFile(ctx_.ProgramDir(), info.strUserName, info.strUserPass);
    if (!s.ok()) ctx_.Trace(s.ToString());
}

std::string TAccountSync::mAuth() const {
    // The string is rebuilt from the stored account on each call, so it follows the latest
    // SetmUserInfo or a refused login.
    return AuthString(FUserInfo.strUserName, FUserInfo.strUserPass);
}

TStatus TAccountSync::mPasswordDigest(std::string_view password, std::string* digest) const {
    return PasswordDigest(password, config_.AccountSalt(), digest);
}

void TAccountSync::mAskLogin(std::string_view userName, std::string_view digest) {
    TLoginRequest q;
    // The login carries the digest as given, so callers hash the password first, for example with
    // mPasswordDigest.
    q.ip = Ipv4TextToNumber(FLocalIP);
    q.userName = std::string(userName);
    q.digest = std::string(digest);
    q.clientVersion = ClientVersion();
    const auto body = WireBytes([&](TWireWriter& w) { EncodeLoginRequest(w, q); });
    ctx_.mSendRequest(msg::kLogin, msg::kAttrAccount, 0, body);
}

TStatus TAccountSync::mAskRegister(std::string_view userName, std::string_view password,
                                   uint32_t referrer, uint32_t birth, uint8_t sex,
                                   std::string_view nickname, std::string_view email,
                                   std::string_view mobile) {
    TRegisterRequest q;
    // An invalid salt in the configuration stops the registration before anything is sent.
    TStatus s = mPasswordDigest(password, &q.digest);
    if (!s.ok()) return s;
    q.ip = Ipv4TextToNumber(FLocalIP);
    q.userName = std::string(userName);
    q.mobile = std::string(mobile);
    q.email = std::string(email);
    q.nickname = std::string(nickname);
    q.sex = sex;
    q.birth = birth;
    q.referrer = referrer;
    const auto body = WireBytes([&](TWireWriter& w) { EncodeRegisterRequest(w, q); });
    // Registration is the only request here that reports a failed send; the other requests ignore
    // the send result.
    if (!ctx_.mSendRequest(msg::kRegister, msg::kAttrAccount, 0, body)) {
        return TStatus::Unavailable("the registration could not be sent");
    }
    return TStatus::OK();
}

void TAccountSync::mAskAccUsed(uint8_t kind, std::string_view key) {
    const TAccountKeyRequest q{kind, std::string(key)};
    const auto body = WireBytes([&](TWireWriter& w) { EncodeAccountKeyRequest(w, q); });
    // The kind also goes into the expand info so that the answer handler can read it back.
    ctx_.mSendRequest(msg::kAccUsed, 0, kind, body);
}

void TAccountSync::mAskGetCode(uint8_t kind, std::string_view key) {
    const TAccountKeyRequest q{kind, std::string(key)};
    const auto body = WireBytes([&](TWireWriter& w) { EncodeAccountKeyRequest(w, q); });
    ctx_.mSendRequest(msg::kGetCode, 0, 0, body);
}

void TAccountSync::mAskResetPassByKey(uint8_t kind, std::string_view key, uint32_t code,
                                      std::string_view newDigest) {
    TResetPassRequest q;
    q.kind = kind;
    q.key = std::string(key);
    q.code = code;
    // newDigest is sent as is, so it must already be the digest of the new password.
    q.digest = std::string(newDigest);
    const auto body = WireBytes([&](TWireWriter& w) { EncodeResetPassRequest(w, q); });
    ctx_.mSendRequest(msg::kResetPass, 0, 0, body);
}

void TAccountSync::mHandleLogin(const TMessageView& m) {
    const TLoginAnswer a = DecodeLoginAnswer(m.body, m.length);
    // An answer that arrives after the connection dropped belongs to a dead attempt.
    if (!a.valid || ctx_.mCanBreakInit()) return;
    // Result 0 means success: the rights are kept and the logged-in bit is set. Any other result
    // clears the stored account.
    if (a.result == 0) {
        FUserInfo.i64Right = a.rights;
        ctx_.SetBits(dsbit::kLoggedIn);
    } else {
        // The refused account is forgotten; "Auth.dat" follows at the cancel.
        FUserInfo = TUserInfo{};
    }
    // The display is told the result in both cases.
    const int32_t result = a.result;
    ctx_.Notify([result](TDataNotify& n) { n.mDispLogin(result); });
}
