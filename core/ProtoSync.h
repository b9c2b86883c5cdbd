// Cloud sync of watchlists and the strategy catalogue: upload (34031), download (34032) and
// deleting a catalogue member (34033). Watchlists travel by group number with the tag set to
// the group; the catalogue with the tag 100860000 + group (group 0 is the catalogue's own
// order text).
#pragma once

#include <string>
#include <vector>

#include "Protocol.h"

constexpr uint32_t kCatalogTagBase = 100860000;
inline bool IsCatalogTag(uint32_t tag) {
    return tag / 10000 == 10086;
}

enum TSyncObject : uint8_t { soWatchlist = 0, soCatalog = 1 };

// The head every sync request starts with (77 bytes).
struct TSyncHead {
    std::string userName;  // UTF-8, at most 32 bytes
    std::string password;  // the digest held by the login
    uint8_t object = soWatchlist;
    uint8_t group = 0;
    int64_t version = 0;  // the version the client holds, 0 when it has none
};
constexpr size_t kSyncHeadSize = 77;
constexpr size_t kSyncShortRequestSize = 79;  // download and delete: the head and two zeros
constexpr size_t kSyncPayloadOffset = 110;
constexpr size_t kMaxSyncMembers = 42;

#pragma pack(push, 1)
struct TSyncMemberRecord {
    char code[32];  // full code, code page 936, zero-padded
    int32_t date;   // yyyymmdd the security was added
    float cost;     // price when added
    int64_t hold;   // quantity held
};
#pragma pack(pop)
static_assert(sizeof(TSyncMemberRecord) == 48);

TSyncMemberRecord MakeSyncMember(const std::string& full_code, int32_t date, float cost,
                                 int64_t hold);
std::string SyncMemberCode(const TSyncMemberRecord& rec);

// ---- 34031 upload ----

struct TSyncUploadRequest {
    TSyncHead head;
    std::string name;                        // list or strategy name (UTF-8)
    std::vector<TSyncMemberRecord> members;  // watchlists: at most 42 are sent
    std::string text;                        // catalogue: order text or strategy content
};
void EncodeSyncUploadRequest(TWireWriter& w, const TSyncUploadRequest& q);
TStatus DecodeSyncUploadRequest(const uint8_t* body, size_t length, TSyncUploadRequest* q);

struct TSyncUploadAnswer {
    bool valid = false;
    uint8_t result = 0;
    int64_t version = 0;
};
constexpr size_t kSyncUploadAnswerSize = 11;
void EncodeSyncUploadAnswer(TWireWriter& w, uint8_t result, int64_t version);
// Catalogue answers need 11 bytes, watchlist answers more than 10.
TSyncUploadAnswer DecodeSyncUploadAnswer(const uint8_t* body, size_t length, bool catalog);

// ---- 34032 download and 34033 delete: the head only ----

void EncodeSyncShortRequest(TWireWriter& w, const TSyncHead& head);
TStatus DecodeSyncHead(const uint8_t* body, size_t length, TSyncHead* head);

// Result 0 success, 32 nothing to apply, other values failure.
constexpr uint8_t kSyncNothing = 32;
struct TSyncDownloadAnswer {
    bool valid = false;  // more than 43 bytes
    uint8_t result = 0;
    uint8_t group = 0;
    int64_t version = 0;
    std::string name;
    TRecordSpan<TSyncMemberRecord> members;  // watchlist payload
    std::string text;                        // catalogue payload
};
constexpr size_t kSyncDownloadPayloadOffset = 44;
void EncodeSyncDownloadAnswer(TWireWriter& w, uint8_t result, uint8_t group, int64_t version,
                              const std::string& name,
                              const std::vector<TSyncMemberRecord>& members,
                              const std::string& text);
TSyncDownloadAnswer DecodeSyncDownloadAnswer(const uint8_t* body, size_t length, bool catalog);
