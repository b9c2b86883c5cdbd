// Account messages: login (34013), registration (34012), availability (34011), verification
// codes (34017) and password reset (34020). They run on the account pool because checking a
// password derives its hash, which takes long on purpose.
#include "AccountStore.h"
#include "CodeLog.h"
#include "Dispatcher.h"
#include "Handlers.h"
#include "Log.h"
#include "core/ProtoAccount.h"

namespace {

// A login that is not accepted also clears any login this session held before.
void Login(TContext& ctx, const TRequest& req, TReply& reply) {
    TLoginRequest q;
    // An undecodable request is rejected without an answer body.
    if (!DecodeLoginRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    int64_t user = 0, rights = 0;
    const TLoginResult r = ctx.services.accounts->Login(q.userName, q.digest,
                                                        ctx.session.peerAddress(), &user, &rights);
    if (r == TLoginResult::Accepted) {
        ctx.session.SetLogin(user, q.userName, q.digest);
    } else {
        ctx.session.ClearLogin();
        // Only refusals for a lock are logged, through the rate-limited log; a plain wrong
        // password is not.
        if (r != TLoginResult::Wrong) {
            LogLimited("login refused", "login refused while locked: account " +
                                            LogQuote(q.userName) + " from " +
                                            ctx.session.peerAddress());
        }
    }
    // The answer carries the result and the rights, which stay 0 unless the login was accepted.
    reply.Answer(
        WireBytes([&](TWireWriter& w) { EncodeLoginAnswer(w, static_cast<uint8_t>(r), rights); }));
}

// The peer address goes with the fields so the store can limit registrations per address.
void Register(TContext& ctx, const TRequest& req, TReply& reply) {
    TRegisterRequest q;
    if (!DecodeRegisterRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    TRegistration r;
    r.address = ctx.session.peerAddress();
    r.userName = q.userName;
    r.digest = q.digest;
    r.mobile = q.mobile;
    r.email = q.email;
    r.nickname = q.nickname;
    r.sex = q.sex;
    r.birth = q.birth;
    r.referrer = q.referrer;
    const uint8_t result = ctx.services.accounts->Register(r);
    // Only a successful registration is logged.
    if (result == reg::kOk) {
        LogLimited("account registered", "account registered: " + LogQuote(q.userName) + " from " +
                                             ctx.session.peerAddress());
    }
    reply.Answer(WireBytes([&](TWireWriter& w) { EncodeResultAnswer(w, result); }));
}

// The result is the store's: 1 taken, 0 free, 2 for a kind or key that cannot be checked.
void KeyTaken(TContext& ctx, const TRequest& req, TReply& reply) {
    TAccountKeyRequest q;
    if (!DecodeAccountKeyRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    const uint8_t result = ctx.services.accounts->KeyTaken(q.kind, q.key);
    reply.Answer(WireBytes([&](TWireWriter& w) { EncodeResultAnswer(w, result); }));
}

void IssueCode(TContext& ctx, const TRequest& req, TReply& reply) {
    TAccountKeyRequest q;
    if (!DecodeAccountKeyRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    std::string code_text, user;
    const uint8_t result = ctx.services.accounts->IssueCode(q.kind, q.key, &code_text, &user);
    // The code text is never put in the reply; without a code log it is issued but written
    // nowhere.
    if (result == code::kOk) {
        // No mail or SMS: the operator reads the code in its own file and passes it on.
        if (TCodeLog* codes = ctx.services.codes) {
            codes->Write(std::string("verification code for ") +
                         (q.kind == 1 ? "mobile " : "e-mail ") + LogQuote(q.key) + " (account " +
                         LogQuote(user) + "): " + code_text);
        }
        LogLimited("verification code", "verification code issued for account " + LogQuote(user));
    }
    reply.Answer(WireBytes([&](TWireWriter& w) { EncodeResultAnswer(w, result); }));
}

void ResetPassword(TContext& ctx, const TRequest& req, TReply& reply) {
    TResetPassRequest q;
    if (!DecodeResetPassRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    std::string user;
    const uint8_t result =
        ctx.services.accounts->ResetPassword(q.kind, q.key, q.code, q.digest, &user);
    if (result == code::kOk) LogLine("password reset for account " + LogQuote(user));
    reply.Answer(WireBytes([&](TWireWriter& w) {
        // The account name is returned only on success, so a failed reset does not show which
        // account holds the key.
        EncodeResetPassAnswer(w, result, result == code::kOk ? user : std::string());
    }));
}

}  // namespace

// Every account message runs on the account pool, away from the handlers that do not hash
// passwords.
void AddAccountHandlers(TDispatcher& d) {
    d.Add(msg::kLogin, TPool::Account, Login);
    d.Add(msg::kRegister, TPool::Account, Register);
    d.Add(msg::kAccUsed, TPool::Account, KeyTaken);
    d.Add(msg::kGetCode, TPool::Account, IssueCode);
    d.Add(msg::kResetPass, TPool::Account, ResetPassword);
}
