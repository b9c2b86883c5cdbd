// Cloud sync of watchlists and the strategy catalogue: upload (34031), download (34032) and
// deletion of a catalogue member (34033). Every request names its account and digest; a
// connection that logged in with the same pair is trusted without deriving the hash again,
// any other pair is checked like a login, with the same throttling.
#include "AccountStore.h"
#include "Dispatcher.h"
#include "Handlers.h"
#include "SyncStore.h"
#include "core/ProtoAccount.h"
#include "core/ProtoSync.h"

namespace {

// The account the head names, or 0 when its name and digest do not log in.
int64_t Authenticate(TContext& ctx, const TSyncHead& head) {
    // The session's pair is checked first; only otherwise is Login called with the peer's client
    // key, so a mismatched pair meets the account and address throttling. The rights it reports
    // are not used.
    if (const int64_t user = ctx.session.LoggedInUser(head.userName, head.password)) return user;
    int64_t user = 0, rights = 0;
    const TLoginResult r = ctx.services.accounts->Login(head.userName, head.password,
                                                        ctx.session.peerAddress(), &user, &rights);
    return r == TLoginResult::Accepted ? user : 0;
}

void Upload(TContext& ctx, const TRequest& req, TReply& reply) {
    TSyncUploadRequest q;
    if (!DecodeSyncUploadRequest(req.data(), req.length(), &q).ok()) return reply.Reject();
    TSyncStore::TUploadResult r;
    // Sizes and the object kind are checked before authenticating, so a malformed upload is
    // answered kBadRequest without a login attempt.
    if (q.head.object > soCatalog || q.members.size() > kMaxSyncMembers ||
        q.text.size() > syncr::kMaxCatalogText) {
        r.result = syncr::kBadRequest;
    } else if (const int64_t user = Authenticate(ctx, q.head); user == 0) {
        r.result = syncr::kDenied;
    } else {
        std::vector<uint8_t> payload;
        if (q.head.object == soWatchlist) {
            // Watchlist members are stored as their raw records, back to back; a catalogue stores
            // its text bytes.
            payload.resize(q.members.size() * sizeof(TSyncMemberRecord));
            if (!payload.empty()) std::memcpy(payload.data(), q.members.data(), payload.size());
        } else {
            payload.assign(q.text.begin(), q.text.end());
        }
        r = ctx.services.sync->Upload(user, q.head.object, q.head.group, q.name, payload);
    }
    reply.Answer(
        WireBytes([&](TWireWriter& w) { EncodeSyncUploadAnswer(w, r.result, r.version); }));
}

void Download(TContext& ctx, const TRequest& req, TReply& reply) {
    TSyncHead head;
    if (!DecodeSyncHead(req.data(), req.length(), &head).ok()) return reply.Reject();
    TSyncStore::TDownload d;
    // The group is set first so that bad-request and denied answers still echo the requested
    // group, with an empty payload.
    d.group = head.group;
    if (head.object > soCatalog) {
        d.result = syncr::kBadRequest;
    } else if (const int64_t user = Authenticate(ctx, head); user == 0) {
        d.result = syncr::kDenied;
    } else {
        d = ctx.services.sync->Download(user, head.object, head.group, head.version);
    }
    std::vector<TSyncMemberRecord> members;
    std::string text;
    if (head.object == soWatchlist) {
        // The payload is cut into whole records; trailing bytes shorter than one record are not
        // sent.
        members.resize(d.payload.size() / sizeof(TSyncMemberRecord));
        if (!members.empty()) {
            std::memcpy(members.data(), d.payload.data(), members.size() * sizeof members[0]);
        }
    } else {
        // Any object other than a watchlist, including a rejected one, is sent as text.
        text.assign(d.payload.begin(), d.payload.end());
    }
    reply.Answer(WireBytes([&](TWireWriter& w) {
        EncodeSyncDownloadAnswer(w, d.result, d.group, d.version, d.name, members, text);
    }));
}

void Delete(TContext& ctx, const TRequest& req, TReply& reply) {
    TSyncHead head;
    if (!DecodeSyncHead(req.data(), req.length(), &head).ok()) return reply.Reject();
    // Only catalogue members can be deleted; every other object is answered kBadRequest without
    // authenticating.
    uint8_t result = syncr::kBadRequest;
    if (head.object == soCatalog) {
        const int64_t user = Authenticate(ctx, head);
        result =
            user == 0 ? syncr::kDenied : ctx.services.sync->DeleteCatalogMember(user, head.group);
    }
    reply.Answer(WireBytes([&](TWireWriter& w) { EncodeResultAnswer(w, result); }));
}

}  // namespace

// All three run on the account pool, where the login check in Authenticate may derive the hash.
void AddSyncHandlers(TDispatcher& d) {
    d.Add(msg::kSyncUpload, TPool::Account, Upload);
    d.Add(msg::kSyncDownload, TPool::Account, Download);
    d.Add(msg::kSyncDelete, TPool::Account, Delete);
}
