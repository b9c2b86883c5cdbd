/*
 * Encodes and decodes the cloud-sync bodies for watchlists and the strategy catalogue. Every
 * request starts with the 77-byte head that WriteHead and ReadHead handle in matching order: a
 * zero byte, user name and password in 33-byte zero-padded fields, object, group and a 64-bit
 * version. An upload adds a 33-byte name and a payload from offset 110, holding either 48-byte
 * member records or catalogue text. Download answers carry their payload from offset 44. Text
 * payloads are UTF-8 in memory and are converted to and from ANSI on the wire.
 */
#include "ProtoSync.h"

#include <algorithm>

namespace {

TStatus Short(const char* what) {
    return TStatus::Corruption(std::string(what) + " too short");
}

void WriteHead(TWireWriter& w, const TSyncHead& h) {
    w.U8(0);
    w.ZeroPaddedField(h.userName, 33, TTextEncoding::Utf8);
    w.ZeroPaddedField(h.password, 33, TTextEncoding::Utf8);
    w.U8(h.object);
    w.U8(h.group);
    w.I64(h.version);
}

void ReadHead(TWireReader& r, TSyncHead* h) {
    r.U8();
    h->userName = r.ZeroPaddedField(33, TTextEncoding::Utf8);
    h->password = r.ZeroPaddedField(33, TTextEncoding::Utf8);
    h->object = r.U8();
    h->group = r.U8();
    h->version = r.I64();
}

}  // namespace

TSyncMemberRecord MakeSyncMember(const std::string& full_code, int32_t date, float cost,
                                 int64_t hold) {
    TSyncMemberRecord rec{};
    std::vector<uint8_t> field;
    TWireWriter w(&field);
    // The code goes through ZeroPaddedField into a scratch buffer, and exactly 32 bytes are
    // copied. The record gets the same ANSI encoding and zero padding as any other wire field.
    w.ZeroPaddedField(full_code, sizeof rec.code, TTextEncoding::Ansi);
    std::memcpy(rec.code, field.data(), sizeof rec.code);
    rec.date = date;
    rec.cost = cost;
    rec.hold = hold;
    return rec;
}

std::string SyncMemberCode(const TSyncMemberRecord& rec) {
    TWireReader r(rec.code, sizeof rec.code);
    return r.ZeroPaddedField(sizeof rec.code, TTextEncoding::Ansi);
}

void EncodeSyncUploadRequest(TWireWriter& w, const TSyncUploadRequest& q) {
    WriteHead(w, q.head);
    w.ZeroPaddedField(q.name, 33, TTextEncoding::Utf8);
    if (q.head.object == soWatchlist) {
        // Only the first 42 members are written; any beyond that are dropped without error.
        const size_t n = std::min(q.members.size(), kMaxSyncMembers);
        for (size_t i = 0; i < n; ++i) w.Record(q.members[i]);
    } else {
        const std::string text = Utf8ToAnsi(q.text);
        w.Bytes(text.data(), text.size());
    }
}

TStatus DecodeSyncUploadRequest(const uint8_t* body, size_t length, TSyncUploadRequest* q) {
    // This check guarantees the 110 bytes of head and name before the reader runs, so the payload
    // size below cannot underflow.
    if (length < kSyncPayloadOffset) return Short("sync upload");
    TWireReader r(body, length);
    ReadHead(r, &q->head);
    q->name = r.ZeroPaddedField(33, TTextEncoding::Utf8);
    // Both payloads are cleared first, so a reused request object keeps nothing from an earlier
    // decode.
    q->members.clear();
    q->text.clear();
    const size_t payload = length - kSyncPayloadOffset;
    if (q->head.object == soWatchlist) {
        // The watchlist payload must be whole 48-byte records: 96 bytes pass, 100 bytes fail.
        if (payload % sizeof(TSyncMemberRecord) != 0) {
            return TStatus::Corruption("watchlist upload with a partial member record");
        }
        const auto span = RecordsFrom<TSyncMemberRecord>(body, length, kSyncPayloadOffset);
        for (size_t i = 0; i < span.size(); ++i) q->members.push_back(span[i]);
    } else {
        q->text = AnsiToUtf8(
            std::string_view(reinterpret_cast<const char*>(body + kSyncPayloadOffset), payload));
    }
    return TStatus::OK();
}

void EncodeSyncUploadAnswer(TWireWriter& w, uint8_t result, int64_t version) {
    w.U8(result);
    w.I64(version);
    // The answer is padded to its fixed 11 bytes: 1 result byte plus 8 version bytes, then 2
    // zeros.
    w.Zeros(kSyncUploadAnswerSize - 9);
}

TSyncUploadAnswer DecodeSyncUploadAnswer(const uint8_t* body, size_t length, bool catalog) {
    TSyncUploadAnswer a;
    // Both tests reject bodies of 10 bytes or fewer. The result and version are then read from the
    // first 9 bytes.
    if (catalog ? length < 11 : length <= 10) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.result = r.U8();
    a.version = r.I64();
    return a;
}

void EncodeSyncShortRequest(TWireWriter& w, const TSyncHead& head) {
    WriteHead(w, head);
    // The 77-byte head gets two zero bytes to reach the fixed 79-byte download and delete size.
    w.Zeros(kSyncShortRequestSize - kSyncHeadSize);
}

TStatus DecodeSyncHead(const uint8_t* body, size_t length, TSyncHead* head) {
    if (length < kSyncHeadSize) return Short("sync request");
    TWireReader r(body, length);
    ReadHead(r, head);
    return TStatus::OK();
}

void EncodeSyncDownloadAnswer(TWireWriter& w, uint8_t result, uint8_t group, int64_t version,
                              const std::string& name,
                              const std::vector<TSyncMemberRecord>& members,
                              const std::string& text) {
    w.U8(result);
    w.U8(0);
    w.U8(group);
    w.I64(version);
    w.ZeroPaddedField(name, 33, TTextEncoding::Utf8);
    // Members and text are both appended after the 44-byte head. The decoder reads only one of
    // them as the whole payload, chosen by its catalog flag.
    for (const TSyncMemberRecord& m : members) w.Record(m);
    const std::string ansi = Utf8ToAnsi(text);
    w.Bytes(ansi.data(), ansi.size());
}

TSyncDownloadAnswer DecodeSyncDownloadAnswer(const uint8_t* body, size_t length, bool catalog) {
    TSyncDownloadAnswer a;
    // Bodies of 43 bytes or fewer leave valid false. A 44-byte body is a full head with an empty
    // payload.
    if (length <= 43) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.result = r.U8();
    r.U8();
    a.group = r.U8();
    a.version = r.I64();
    a.name = r.ZeroPaddedField(33, TTextEncoding::Utf8);
    if (catalog) {
        a.text = AnsiToUtf8(
            std::string_view(reinterpret_cast<const char*>(body + kSyncDownloadPayloadOffset),
                             length - kSyncDownloadPayloadOffset));
    } else {
        a.members = RecordsFrom<TSyncMemberRecord>(body, length, kSyncDownloadPayloadOffset);
    }
    return a;
}
