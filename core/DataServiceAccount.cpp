// TDataService: the account messages (login, registration, availability, verification code,
// password reset), their answers, the account and "Auth.dat".
#include <cstring>

#include "AccountAuth.h"
#include "DataService.h"
#include "ProtoAccount.h"

#ifndef ZT_VERSION_MAJOR
// Without version macros from the build, ClientVersion() comes out as 0.
#define ZT_VERSION_MAJOR 0
#define ZT_VERSION_MINOR 0
#define ZT_VERSION_PATCH 0
#endif

namespace {

// Hands the callback a writer over an empty vector and returns the bytes it wrote, so each request
// below builds its body in one expression.
template <typename Fill>
std::vector<uint8_t> Body(Fill fill) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    fill(w);
    return body;
}

}  // namespace

// Packs the version into one decimal number: for example 2.3.1 gives 2000 + 300 + 10 = 2310.
uint16_t TDataService::ClientVersion() {
    return static_cast<uint16_t>(ZT_VERSION_MAJOR * 1000 + ZT_VERSION_MINOR * 100 +
                                 ZT_VERSION_PATCH * 10);
}

void TDataService::SetmUserInfo(const TUserInfo& info) {
    // The account is kept in memory before the file is written, so login state holds even when the
    // write fails.
    FUserInfo = info;
    // The web pages read the account from this file; a failure to write it must not stop a
    // login, so it is only traced.
    const TStatus s = WriteAuthFile(FOptions.programDir, info.strUserName, info.strUserPass);
    if (!s.ok()) Trace(s.ToString());
}

// Built from the stored name and password, so it follows the last SetmUserInfo, or the blank
// account left after a refused login.
std::string TDataService::mAuth() const {
    return AuthString(FUserInfo.strUserName, FUserInfo.strUserPass);
}

// The salt is the "salt" attribute of the Account element of the configuration document, so login
// and registration digests agree only while it is unchanged.
TStatus TDataService::mPasswordDigest(std::string_view password, std::string* digest) const {
    const std::string salt = AttrText(mConfigXML.Child("Account"), "salt");
    return PasswordDigest(password, salt, digest);
}

// Takes a digest already made by mPasswordDigest; the send result is ignored, and the answer
// arrives in mProcessAccount under msg::kLogin.
void TDataService::mAskLogin(std::string_view userName, std::string_view digest) {
    TLoginRequest q;
    q.ip = Ipv4TextToNumber(FLocalIP);
    q.userName = std::string(userName);
    q.digest = std::string(digest);
    q.clientVersion = ClientVersion();
    const auto body = Body([&](TWireWriter& w) { EncodeLoginRequest(w, q); });
    mSendRequest(msg::kLogin, msg::kAttrAccount, 0, body);
}

// Unlike login, this takes the plain password and digests it here; a digest failure returns before
// anything is sent, and a rejected send returns Unavailable.
TStatus TDataService::mAskRegister(std::string_view userName, std::string_view password,
                                   uint32_t referrer, uint32_t birth, uint8_t sex,
                                   std::string_view nickname, std::string_view email,
                                   std::string_view mobile) {
    TRegisterRequest q;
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
    const auto body = Body([&](TWireWriter& w) { EncodeRegisterRequest(w, q); });
    if (!mSendRequest(msg::kRegister, msg::kAttrAccount, 0, body)) {
        return TStatus::Unavailable("the registration could not be sent");
    }
    return TStatus::OK();
}

void TDataService::mAskAccUsed(uint8_t kind, std::string_view key) {
    const TAccountKeyRequest q{kind, std::string(key)};
    const auto body = Body([&](TWireWriter& w) { EncodeAccountKeyRequest(w, q); });
    // The kind is sent as the tag, and the answer reads it back from the low byte of m_nExpandInfo
    // to tell listeners which kind was checked.
    mSendRequest(msg::kAccUsed, 0, kind, body);
}

void TDataService::mAskGetCode(uint8_t kind, std::string_view key) {
    const TAccountKeyRequest q{kind, std::string(key)};
    const auto body = Body([&](TWireWriter& w) { EncodeAccountKeyRequest(w, q); });
    mSendRequest(msg::kGetCode, 0, 0, body);
}

void TDataService::mAskResetPassByKey(uint8_t kind, std::string_view key, uint32_t code,
                                      std::string_view newDigest) {
    TResetPassRequest q;
    q.kind = kind;
    q.key = std::string(key);
    q.code = code;
    q.digest = std::string(newDigest);
    const auto body = Body([&](TWireWriter& w) { EncodeResetPassRequest(w, q); });
    mSendRequest(msg::kResetPass, 0, 0, body);
}

// True for every account message type, even when its body does not decode, so the message counts
// as handled; false lets the caller try other handlers.
bool TDataService::mProcessAccount(const TCMDHEAD& head, const uint8_t* body, size_t length) {
    switch (head.m_wCmdType) {
        case msg::kLogin: {
            const TLoginAnswer a = DecodeLoginAnswer(body, length);
            // An answer that arrives after the connection dropped belongs to a dead attempt.
            if (!a.valid || mCanBreakInit()) return true;
            // Result 0 is acceptance: the rights are kept and the logged-in bit is set before
            // listeners hear of it.
            if (a.result == 0) {
                FUserInfo.i64Right = a.rights;
                FStatus |= dsbit::kLoggedIn;
            } else {
                // The refused account is forgotten; "Auth.dat" follows at the cancel.
                FUserInfo = TUserInfo{};
            }
            Notify().mDispLogin(a.result);
            return true;
        }
        case msg::kRegister: {
            const int result = DecodeResultAnswer(body, length);
            // A negative decoded result is not passed to listeners, so they are told only of
            // answers that decoded.
            if (result >= 0) Notify().mDispRegister(result);
            return true;
        }
        case msg::kAccUsed: {
            const int result = DecodeResultAnswer(body, length);
            if (result >= 0) Notify().mDispAccUsed(head.m_nExpandInfo & 0xFF, result);
            return true;
        }
        case msg::kGetCode: {
            const int result = DecodeResultAnswer(body, length);
            if (result >= 0) Notify().mDispGetCode(result);
            return true;
        }
        case msg::kResetPass: {
            const TResetPassAnswer a = DecodeResetPassAnswer(body, length);
            // The answer carries the user name, which is passed with the result so the listener
            // can show the account that was reset.
            if (a.valid) Notify().mDispResetPassByKey(a.result, a.userName);
            return true;
        }
        default:
            return false;
    }
}
