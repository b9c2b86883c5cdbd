// Real-time quote messages: quote lists (33009), market snapshots (33004) and statistics
// (0x8100), sorted pages (33008, 33019, 33027) and a board's rise/fall distribution, day
// statistics (33022, 33033), index contribution (33029) and cancelling pushes (33010).
#pragma once

#include <string>
#include <vector>

#include "Protocol.h"

// ---- 33009 quote lists ----

constexpr uint16_t kCommListFieldWord = 397;  // field selector of list and page requests
constexpr uint16_t kPlankFieldWord = 384;     // field selector of board member pages

struct TDynaListRequest {
    uint16_t fieldWord = 0;         // 0, or kCommListFieldWord for lists of securities
    std::vector<TCodeEntry> codes;  // at most 255 are sent (the count is one byte)
};
void EncodeDynaListRequest(TWireWriter& w, const TDynaListRequest& q);
TStatus DecodeDynaListRequest(const uint8_t* body, size_t length, TDynaListRequest* q);

// Body: word, count of the request's list (item positions are below it), then items. A
// push may carry only the items that changed.
struct TDynaListAnswer {
    bool hasItems = false;  // the body is longer than 2 bytes
    uint8_t count = 0;
    TRecordSpan<TListDynaItem> items;
};
void EncodeDynaListAnswer(TWireWriter& w, uint8_t list_count,
                          const std::vector<TListDynaItem>& items);
TDynaListAnswer DecodeDynaListAnswer(const uint8_t* body, size_t length);

// ---- 33004 market snapshot and 0x8100 market statistics ----

struct TMarketMarkRequest {
    uint16_t prefix = 0;
    uint32_t mark = 0;  // the mark of the last snapshot or statistics received
};
void EncodeMarketMarkRequest(TWireWriter& w, const TMarketMarkRequest& q);
TStatus DecodeMarketMarkRequest(const uint8_t* body, size_t length, TMarketMarkRequest* q);

// 33004: prefix, mark, then one quote item per security in code-table order.
struct TMktDynaAnswer {
    bool valid = false;  // longer than 5 bytes
    uint16_t prefix = 0;
    uint32_t mark = 0;
    TRecordSpan<TDYNAITEM> items;
};
void EncodeMktDynaAnswer(TWireWriter& w, uint16_t prefix, uint32_t mark,
                         const std::vector<TDYNAITEM>& items);
TMktDynaAnswer DecodeMktDynaAnswer(const uint8_t* body, size_t length);

#pragma pack(push, 1)
// Day statistics of one security for one day (0x8100 and 33022).
struct TDayStatRecord {
    uint32_t date;    // the day, wire time of its 00:00 China time
    uint32_t amount;  // turnover, packed quantity
    uint16_t reserved;
    uint16_t buyRatios[3];  // per mille of turnover: small, large, medium orders
    uint16_t sellRatios[3];
};
// Statistics of one earlier day (33033).
struct TMulDayStatRecord {
    // Turnover of the span, packed like TDayStatRecord's: weeks of a large cap's turnover
    // pass what a word of yuan holds.
    uint32_t amount;
    uint16_t buyRatios[3];
    uint16_t sellRatios[3];
};
#pragma pack(pop)
static_assert(sizeof(TDayStatRecord) == 22);
static_assert(offsetof(TDayStatRecord, buyRatios) == 10);
static_assert(sizeof(TMulDayStatRecord) == 16);

struct TMktCurStatAnswer {
    bool valid = false;  // longer than 3 bytes
    uint32_t mark = 0;
    TRecordSpan<TDayStatRecord> records;
};
void EncodeMktCurStatAnswer(TWireWriter& w, uint32_t mark,
                            const std::vector<TDayStatRecord>& records);
TMktCurStatAnswer DecodeMktCurStatAnswer(const uint8_t* body, size_t length);

// 33022: word 0xFFFF, the negated number of days, code entry.
struct TCommDayStatRequest {
    int32_t days = 1;
    TCodeEntry code;
};
void EncodeCommDayStatRequest(TWireWriter& w, const TCommDayStatRequest& q);
TStatus DecodeCommDayStatRequest(const uint8_t* body, size_t length, TCommDayStatRequest* q);
void EncodeCommDayStatAnswer(TWireWriter& w, const std::vector<TDayStatRecord>& records);
TRecordSpan<TDayStatRecord> DecodeCommDayStatAnswer(const uint8_t* body, size_t length);

// 33033: the code entry only; the answer holds up to three earlier days, newest first.
void EncodeCommMulDayStatRequest(TWireWriter& w, const TCodeEntry& code);
TStatus DecodeCommMulDayStatRequest(const uint8_t* body, size_t length, TCodeEntry* code);
void EncodeCommMulDayStatAnswer(TWireWriter& w, const std::vector<TMulDayStatRecord>& records);
TRecordSpan<TMulDayStatRecord> DecodeCommMulDayStatAnswer(const uint8_t* body, size_t length);

// ---- Sorted pages ----

// 33008 (sorted page of a set; also the ranking requests with field word 0).
struct TTypeListRequest {
    uint32_t setId = 0;
    uint16_t start = 0;
    uint16_t fieldWord = kCommListFieldWord;
    uint8_t count = 0;
    uint8_t sortField = 0;   // a TFieldID ordinal; 0 keeps the set's order
    uint8_t descending = 0;  // 1 descending, 0 ascending
};
void EncodeTypeListRequest(TWireWriter& w, const TTypeListRequest& q);
TStatus DecodeTypeListRequest(const uint8_t* body, size_t length, TTypeListRequest* q);

// 33019 (members of one board of a plank tab; with count 1 and field word 0 also the
// board's rise/fall distribution).
struct TPlankMemberRequest {
    uint32_t parentId = 0;  // id of the plank tab's parent set
    uint16_t start = 0;
    uint16_t fieldWord = kPlankFieldWord;
    uint8_t count = 0;
    uint8_t sortField = 0;
    uint8_t descending = 0;
    uint16_t subIndex = 0;  // low word of the board set's mcID: its sub-index in the tab
};
void EncodePlankMemberRequest(TWireWriter& w, const TPlankMemberRequest& q);
TStatus DecodePlankMemberRequest(const uint8_t* body, size_t length, TPlankMemberRequest* q);

// 33027 (the page of a set that holds one security).
struct TCommTypeListRequest {
    int32_t setId = -1;  // -1: the server picks the security's own market set
    uint16_t word6 = 6;
    uint16_t fieldWord = kCommListFieldWord;
    uint8_t count = 0;
    uint8_t sortField = 0;
    uint8_t descending = 0;
    uint16_t subIndex = 0xFFFF;  // board sub-index within the set's plank tab, or 0xFFFF
    uint16_t prefix = 0;
    std::string code;  // raw code bytes to the end of the body (ANSI on the wire)
};
void EncodeCommTypeListRequest(TWireWriter& w, const TCommTypeListRequest& q);
TStatus DecodeCommTypeListRequest(const uint8_t* body, size_t length, TCommTypeListRequest* q);

// Page answer: total (0), rising (2) and falling (4) members of the set, position of the
// first row (6), reserved word (8), item count (10); for 33027 the set id (11) and the
// board sub-index (15); then the items.
struct TPageAnswer {
    bool valid = false;  // more than 10 bytes (more than 16 for 33027)
    uint16_t total = 0;
    uint16_t upCount = 0;
    uint16_t downCount = 0;
    uint16_t position = 0;
    uint8_t count = 0;
    uint32_t setId = 0;
    uint16_t subIndex = 0xFFFF;
    TRecordSpan<TPageDynaItem> items;  // min(count, what the body holds)
};
struct TPageHead {
    uint16_t total = 0, upCount = 0, downCount = 0, position = 0;
};
void EncodePageAnswer(TWireWriter& w, const TPageHead& head,
                      const std::vector<TPageDynaItem>& items);
void EncodeCommTypePageAnswer(TWireWriter& w, const TPageHead& head, uint32_t set_id,
                              uint16_t sub_index, const std::vector<TPageDynaItem>& items);
TPageAnswer DecodePageAnswer(const uint8_t* body, size_t length);          // 33008, 33019
TPageAnswer DecodeCommTypePageAnswer(const uint8_t* body, size_t length);  // 33027

// ---- 33010 cancel push: the message types whose subscriptions end ----

void EncodeCancelPushRequest(TWireWriter& w, const std::vector<uint16_t>& types);
std::vector<uint16_t> DecodeCancelPushRequest(const uint8_t* body, size_t length);

// ---- 33029 index contribution ----

struct TIndexOfUpRequest {
    uint16_t prefix = 0;  // the market whose index is asked
    uint8_t wanted = 15;
    uint8_t descending = 1;
};
void EncodeIndexOfUpRequest(TWireWriter& w, const TIndexOfUpRequest& q);
TStatus DecodeIndexOfUpRequest(const uint8_t* body, size_t length, TIndexOfUpRequest* q);

#pragma pack(push, 1)
struct TIndexOfUpEntry {
    uint16_t index;  // security index in the exchange
    int16_t value;   // contribution in hundredths of an index point
};
#pragma pack(pop)
static_assert(sizeof(TIndexOfUpEntry) == 4);

struct TIndexOfUpAnswer {
    bool valid = false;  // the count and the body length agree
    uint8_t count = 0;
    TRecordSpan<TIndexOfUpEntry> entries;
};
void EncodeIndexOfUpAnswer(TWireWriter& w, const std::vector<TIndexOfUpEntry>& entries);
TIndexOfUpAnswer DecodeIndexOfUpAnswer(const uint8_t* body, size_t length);
