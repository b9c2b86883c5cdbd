// Series messages: intraday trend and average line (33005), K-line bars (33006), trade and
// call-auction ticks (33007), information marks of past days (33031) and of today (33032).
// Wire records are named ...Item or ...Bar/...Minute; the server's market model has plain
// records of its own (TTickRecord, TInfoMark) that a server binary links beside these.
#pragma once

#include <string>
#include <vector>

#include "Protocol.h"

// ---- 33005 intraday trend ----

// Day 0 is the latest day. The average line of a headline index is asked with an empty
// code: the prefix tells which index (SH000001 for SH, SZ399001 for SZ).
struct TTrendRequest {
    uint8_t day = 0;
    TCodeEntry code;
};
// With `average_line` the code's length byte is 0; with `keep_length` too the code's bytes
// still follow it, as when a request buffer is re-sent with only that byte changed.
void EncodeTrendRequest(TWireWriter& w, const TTrendRequest& q, bool average_line = false,
                        bool keep_length = false);
TStatus DecodeTrendRequest(const uint8_t* body, size_t length, TTrendRequest* q);

#pragma pack(push, 1)
struct TTrendMinute {
    uint32_t price;   // scaled; 0: no trade in that minute
    uint32_t volume;  // running total, packed quantity
    uint32_t amount;  // running total, packed quantity
    uint32_t openInterest;
};
struct TAverageMinute {
    uint32_t average;  // scaled; 0: take the previous minute's
    int8_t change;     // change indicator
    uint8_t unread[11];
};
#pragma pack(pop)
static_assert(sizeof(TTrendMinute) == 16 && sizeof(TAverageMinute) == 16);

struct TTrendAnswer {
    bool hasHead = false;              // more than 9 bytes: the day time and interval are present
    uint32_t dayTime = 0;              // wire time of the day
    uint8_t interval = 1;              // minutes per record
    const uint8_t* records = nullptr;  // TTrendMinute or TAverageMinute, 16 bytes each
    size_t recordCount = 0;
    TTrendMinute Minute(size_t i) const;
    TAverageMinute Average(size_t i) const;
};
// `records` are 16-byte minute or average records.
void EncodeTrendAnswer(TWireWriter& w, uint32_t day_time, uint8_t interval,
                       const std::vector<TTrendMinute>& minutes);
void EncodeAverageAnswer(TWireWriter& w, uint32_t day_time, uint8_t interval,
                         const std::vector<TAverageMinute>& minutes);
TTrendAnswer DecodeTrendAnswer(const uint8_t* body, size_t length);

// ---- 33006 K-line bars ----

// Shapes of a request: bars < 0 with start -1: the newest |bars| bars; bars < 0 with a
// start time: |bars| bars older than start; bars > 0 with a start time: the bars from start
// on (start included). Period is a K-line slot 0..7 (weekly and monthly are asked as daily).
constexpr uint32_t kNoStart = 0xFFFFFFFF;
constexpr int32_t kAllBars = static_cast<int32_t>(0x80000001);

struct TKLineRequest {
    uint8_t period = 7;
    uint32_t start = kNoStart;
    int32_t bars = 0;
    TCodeEntry code;
};
void EncodeKLineRequest(TWireWriter& w, const TKLineRequest& q);
TStatus DecodeKLineRequest(const uint8_t* body, size_t length, TKLineRequest* q);

#pragma pack(push, 1)
struct TKLineBar {
    uint32_t time;  // wire time of the bar (its end for intraday bars; 08:00 of the day for daily)
    uint32_t open, high, low, close;  // scaled
    uint32_t volume;                  // packed quantity
    uint32_t amount;                  // packed quantity
    uint32_t openInterest;
    uint32_t settle;  // scaled
};
#pragma pack(pop)
static_assert(sizeof(TKLineBar) == 36);

struct TKLineAnswer {
    bool valid = false;  // at least 3 bytes
    uint8_t period = 0;
    TRecordSpan<TKLineBar> bars;
};
void EncodeKLineAnswer(TWireWriter& w, uint8_t period, const std::vector<TKLineBar>& bars);
TKLineAnswer DecodeKLineAnswer(const uint8_t* body, size_t length);

// ---- 33007 ticks ----

// position -1 and a negative count: every tick of the day; position p and a positive count:
// up to count ticks from tick p on. Kind 1 asks the call-auction ticks instead.
struct TCJMXRequest {
    int32_t position = -1;
    int32_t count = kAllBars;
    TCodeEntry code;
};
void EncodeCJMXRequest(TWireWriter& w, const TCJMXRequest& q);
TStatus DecodeCJMXRequest(const uint8_t* body, size_t length, TCJMXRequest* q);

#pragma pack(push, 1)
struct TTickItem {
    uint32_t time;    // wire time
    uint32_t price;   // bit 31: trade at the ask; low 31 bits: scaled price
    uint32_t volume;  // packed quantity
    uint32_t openInterest;
};
#pragma pack(pop)
static_assert(sizeof(TTickItem) == 16);
constexpr uint32_t kTickAtAsk = 0x80000000u;

struct TCJMXAnswer {
    bool valid = false;  // more than 5 bytes
    int32_t nextPosition = 0;
    TRecordSpan<TTickItem> ticks;
};
void EncodeCJMXAnswer(TWireWriter& w, int32_t next_position, const std::vector<TTickItem>& ticks);
TCJMXAnswer DecodeCJMXAnswer(const uint8_t* body, size_t length);

// ---- 33031 / 33032 information marks ----

struct TInfoMarkItem {
    uint32_t date = 0;  // wire time
    uint8_t kind = 0;   // TMineType
    std::string id;     // at most 31 bytes on the wire
    std::string title;  // at most 254 bytes on the wire
};
constexpr size_t kInfoMarkSize = 292;

struct THistoryMineRequest {
    uint16_t mark = 0;  // the security's mHistoryMineCrc
    TCodeEntry code;
};
void EncodeHistoryMineRequest(TWireWriter& w, const THistoryMineRequest& q);
TStatus DecodeHistoryMineRequest(const uint8_t* body, size_t length, THistoryMineRequest* q);
// Mark, the marks, and a closing empty record: the terminal reads one record fewer than the
// body holds.
void EncodeHistoryMineAnswer(TWireWriter& w, uint16_t mark,
                             const std::vector<TInfoMarkItem>& marks);
struct THistoryMineAnswer {
    bool valid = false;
    uint16_t mark = 0;
    std::vector<TInfoMarkItem> marks;  // (length - 294) / 292 records from offset 2
};
THistoryMineAnswer DecodeHistoryMineAnswer(const uint8_t* body, size_t length);

struct TCurMineRequest {
    uint8_t held = 0;  // number of today's marks the terminal holds
    TCodeEntry code;
};
void EncodeCurMineRequest(TWireWriter& w, const TCurMineRequest& q);
TStatus DecodeCurMineRequest(const uint8_t* body, size_t length, TCurMineRequest* q);
void EncodeCurMineAnswer(TWireWriter& w, const std::vector<TInfoMarkItem>& marks);
std::vector<TInfoMarkItem> DecodeCurMineAnswer(const uint8_t* body, size_t length);
