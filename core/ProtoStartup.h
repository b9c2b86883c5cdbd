// Start-up chain messages: type document (33001), market base (33002), code tables (33003),
// server re-initialisation (33011), files (33013), plank sub-classes (33018) and
// stock-to-plank memberships (33020, 33030).
#pragma once

#include <string>
#include <vector>

#include "Protocol.h"

// ---- 33001 type document ----

struct TTypeXmlRequest {
    uint16_t mark = 0;  // mark of the local type document
};
void EncodeTypeXmlRequest(TWireWriter& w, const TTypeXmlRequest& q);
TStatus DecodeTypeXmlRequest(const uint8_t* body, size_t length, TTypeXmlRequest* q);

// Mark, then the whole document (absent when the client's copy is current).
struct TTypeXmlAnswer {
    bool hasMark = false;  // the body holds at least the mark
    uint16_t mark = 0;
    const uint8_t* document = nullptr;
    size_t documentLength = 0;
};
void EncodeTypeXmlAnswer(TWireWriter& w, uint16_t mark, const std::string& document);
TTypeXmlAnswer DecodeTypeXmlAnswer(const uint8_t* body, size_t length);

// ---- 33002 market base: request body is one zero word; answer is mark + file bytes ----

constexpr uint32_t kMarketBaseTag = 0x01000000;
void EncodeMarketBaseRequest(TWireWriter& w);
struct TMarketBaseAnswer {
    bool hasContent = false;  // more than the mark: a market base follows
    uint16_t mark = 0;
    const uint8_t* content = nullptr;
    size_t contentLength = 0;
};
void EncodeMarketBaseAnswer(TWireWriter& w, uint16_t mark, const std::vector<uint8_t>& content);
TMarketBaseAnswer DecodeMarketBaseAnswer(const uint8_t* body, size_t length);

// ---- 33003 code table ----

inline uint32_t CodeTableTag(int exchange, bool server_triggered) {
    return 0x02000000u + (server_triggered ? 0x10000u : 0u) + static_cast<uint16_t>(exchange);
}
struct TCodeTableRequest {
    uint16_t prefix = 0;
    uint32_t mark = 0;  // mark of the cached code table
};
void EncodeCodeTableRequest(TWireWriter& w, const TCodeTableRequest& q);
TStatus DecodeCodeTableRequest(const uint8_t* body, size_t length, TCodeTableRequest* q);

struct TCodeTableAnswer {
    bool hasHead = false;  // the 12-byte head is present
    uint16_t prefix = 0;
    uint16_t declaredCount = 0;
    uint32_t mark = 0;
    uint32_t date = 0;             // trading date, yyyymmdd
    TRecordSpan<TCODEITEM> items;  // min(declared count, what the body holds)
};
// With `items` empty and the client's mark current the answer carries only the head.
void EncodeCodeTableAnswer(TWireWriter& w, uint16_t prefix, uint32_t mark, uint32_t date,
                           const std::vector<TCODEITEM>& items);
TCodeTableAnswer DecodeCodeTableAnswer(const uint8_t* body, size_t length);

// ---- 33011 server re-initialisation: a list of exchange prefix words ----

void EncodeServerInit(TWireWriter& w, const std::vector<uint16_t>& prefixes);
std::vector<uint16_t> DecodeServerInit(const uint8_t* body, size_t length);

// ---- 33013 files ----

inline uint32_t FileTag(uint8_t kind) {
    return uint32_t{kind} << 24;
}
struct TFileRequest {
    uint32_t mark = 0;
    uint32_t version = 0;
    std::string name;  // "full.FIN", "full.PWR", "rollinfo.txt"
};
void EncodeFileRequest(TWireWriter& w, const TFileRequest& q);
TStatus DecodeFileRequest(const uint8_t* body, size_t length, TFileRequest* q);

struct TFileAnswer {
    bool hasHead = false;  // mark and version present
    uint32_t mark = 0;
    uint32_t version = 0;
    const uint8_t* content = nullptr;  // the whole file, or nothing when the copy is current
    size_t contentLength = 0;
};
void EncodeFileAnswer(TWireWriter& w, uint32_t mark, uint32_t version, const uint8_t* content,
                      size_t length);
TFileAnswer DecodeFileAnswer(const uint8_t* body, size_t length);

// ---- 33018 plank sub-classes (boards of one plank tab) ----

inline uint32_t PlankSubClassTag(int tab) {
    return 0x0C000000u + (tab & 0xFFFFFF);
}
struct TPlankSubClassRequest {
    uint32_t parentId = 0;  // mcID of the tab's parent set
};
void EncodePlankSubClassRequest(TWireWriter& w, const TPlankSubClassRequest& q);
TStatus DecodePlankSubClassRequest(const uint8_t* body, size_t length, TPlankSubClassRequest* q);

struct TBoardEntry {
    std::string code;  // without "B$"
    std::string name;
};
void EncodePlankSubClassAnswer(TWireWriter& w, const std::vector<TBoardEntry>& boards);
// Items whose strings do not fit their fields are skipped.
std::vector<TBoardEntry> DecodePlankSubClassAnswer(const uint8_t* body, size_t length);

// ---- 33020 / 33030 stock-to-plank memberships ----

#pragma pack(push, 1)
struct TPlankRef {
    uint32_t parentId;  // mcID of the plank tab's parent set
    uint16_t subIndex;  // the board's position in that tab's 33018 answer
};
// One security's record in a 33030 answer.
struct TPlankRefRecord {
    uint8_t count;
    TPlankRef refs[16];
};
#pragma pack(pop)
static_assert(sizeof(TPlankRef) == 6);
static_assert(sizeof(TPlankRefRecord) == 97);
// The entries a record really holds: a count byte above 16 names only the 16 there are.
inline int RefCount(const TPlankRefRecord& rec) {
    return rec.count < 16 ? rec.count : 16;
}

inline uint32_t StkPlankTag(int exchange, uint16_t index) {
    return 0x11000000u + ((exchange & 0xFF) << 16) + index;
}
struct TStkPlankRequest {
    TCodeEntry code;
};
void EncodeStkPlankRequest(TWireWriter& w, const TStkPlankRequest& q);
TStatus DecodeStkPlankRequest(const uint8_t* body, size_t length, TStkPlankRequest* q);
void EncodeStkPlankAnswer(TWireWriter& w, const std::vector<TPlankRef>& refs);
TRecordSpan<TPlankRef> DecodeStkPlankAnswer(const uint8_t* body, size_t length);

inline uint32_t MktStkPlankTag(int exchange) {
    return 0x11000000u + (exchange & 0xFFFFFF);
}
void EncodeMktStkPlankRequest(TWireWriter& w, uint16_t prefix);
TStatus DecodeMktStkPlankRequest(const uint8_t* body, size_t length, uint16_t* prefix);
// One record per security in code-table order; more than 16 refs are cut to 16.
void EncodeMktStkPlankAnswer(TWireWriter& w, const std::vector<std::vector<TPlankRef>>& refs);
TRecordSpan<TPlankRefRecord> DecodeMktStkPlankAnswer(const uint8_t* body, size_t length);
