// Plain records of the market model's public interface (TMarket, Market.h). Everything
// here is a value: the caller copies what it needs and encodes it for the wire with core's
// codecs (DynaCodec, NetTypes, WireCodec).
//
// Units, as the terminal reads them: share counts and volumes are in lots (the security's
// mwVolUnit shares; contracts for futures), amounts in yuan, prices in the security's
// currency. Times are TSimTime: seconds since 1970-01-01 00:00 UTC, the scale of wire times.
// A trading date shown as a time (daily bars, minute-line days, information marks) is that
// date at 00:00 UTC, which the terminal shows as 08:00 China time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/BaseTypes.h"
#include "core/NetTypes.h"

using TSimTime = int64_t;

// A security as the wire names it: exchange index (market-base position) and its position
// in that exchange's current code table (mwID).
struct TSecKey {
    uint16_t exc = 0;
    uint16_t id = 0;
    friend bool operator==(TSecKey a, TSecKey b) { return a.exc == b.exc && a.id == b.id; }
};

// ---- Options ----

enum class TClockMode : uint8_t {
    RealTime,    // simulated time is wall time
    AlwaysOpen,  // wall time runs through the SH/SZ sessions only, skipping closed hours
    Replay,      // start + speed x elapsed wall time
};

struct TClockOptions {
    TClockMode mode = TClockMode::RealTime;
    double speed = 1.0;        // Replay: simulated seconds per wall second
    TSimTime replayStart = 0;  // Replay: simulated time at the first wall reading
};

struct TMarketOptions {
    uint64_t seed = 20190102;
    // Scales the number of stocks, funds and bonds; 1.0 gives about four thousand
    // securities, 0.05 a few hundred (tests). Indexes, futures, metals and rates are fixed.
    double size = 1.0;
    // First trading day of the daily history (yyyymmdd); every security's history starts
    // there or at its listing. Changing it changes every price.
    uint32_t historyStart = 20190102;
    // Extra closed days (yyyymmdd) on top of the built-in Chinese holiday table.
    std::vector<uint32_t> extraHolidays;
    // The type document served for 33001 (server/data/classdict.xml); empty: an equivalent
    // document is generated from the model's own set table.
    std::string typeDocument;
    // A file that keeps the built daily history between runs, so that a start only steps the
    // days since it was written; empty: none. It is used only when it was written for the
    // same options and a sample replay agrees with it, and rewritten when the history grew.
    std::string cacheFile;
};

// ---- Versioned content ----

// Bytes with a mark that changes exactly when the bytes change (never 0) and a version
// (yyyymmdd or a wire time, see docs/market-model.md).
struct TMarkedBytes {
    uint32_t mark = 0;
    uint32_t version = 0;
    std::vector<uint8_t> bytes;
};

struct TCodeTable {
    uint32_t mark = 0;
    uint32_t date = 0;             // the exchange's current trading date, yyyymmdd
    std::vector<TCODEITEM> items;  // code-table order; an item's position is its mwID
};

// ---- Series ----

struct TMinuteRecord {
    float price = 0;     // last price at the end of the minute slot
    int64_t volume = 0;  // running day volume, lots
    int64_t amount = 0;  // running day amount, yuan
    uint32_t openInterest = 0;
};

// Average line of SH000001 and SZ399001: the equal-weighted index and the red/green
// indicator (rising minus falling members, per cent of members, -100..100).
struct TAverageRecord {
    float price = 0;
    int8_t indicator = 0;
};

struct TMinuteLine {
    uint32_t date = 0;     // trading date, yyyymmdd; 0 when there is no such day
    TSimTime dayTime = 0;  // the date at 00:00 UTC
    uint8_t interval = 1;  // minutes per slot
    float lastClose = 0;   // previous close (settlement for futures) of that day
    // Slots filled so far: all tradeMinutes + 1 for a past day, up to the current minute
    // for today. Slot 0 is the first fragment's open (holding the opening auction).
    std::vector<TMinuteRecord> minutes;
    std::vector<TAverageRecord> average;  // same length, only for the two headline indexes
};

struct TTickRecord {
    TSimTime time = 0;
    float price = 0;
    uint32_t volume = 0;  // lots (contracts); indicative volume for auction ticks
    uint32_t openInterest = 0;
    bool atAsk = false;  // buyer-initiated (outer volume)
};

// One information mark (33031/33032).
struct TInfoMark {
    TSimTime date = 0;
    TMineType kind = mtSimple;
    std::string id;
    std::string title;
};

// ---- Sets and boards ----

struct TBoardRef {
    uint32_t parentId = 0;  // set id of the plank tab (50 industry, 51 concept, 52 region)
    uint16_t subIndex = 0;  // position of the board in that tab's 33018 answer
};

struct TBoardInfo {
    std::string code;  // board code without "B$" (880101)
    std::string name;
    TSecKey key;  // the board's own security on B$
};

struct TBoardStats {
    uint16_t members = 0, up = 0, down = 0;
    bool hasLeader = false;
    TSecKey leader;  // the member with the largest change per cent
};

struct TRiseFall {
    int up = 0, down = 0;
};

// ---- Events ----

// One short-line signal (33028). kind 0..13; value scaled as docs/market-model.md says.
struct TSignal {
    uint64_t seq = 0;  // increasing over the whole simulation
    TSecKey key;
    uint16_t prefix = 0;
    uint8_t kind = 0;
    uint16_t hhmm = 0;
    int32_t value = 0;
};

struct TNotice {
    uint32_t id = 0;  // increasing
    TSimTime time = 0;
    std::string title, content, url, image;
};

struct TTickerLine {
    std::string id;
    std::string headline;
};

// Index contribution entry (33029): member position in the exchange, value in 0.01 points.
struct TContribution {
    uint16_t id = 0;
    int16_t value = 0;
};

// ---- Operator hooks ----

struct TNewListing {
    uint16_t exc = 0;      // SH or SZ exchange index
    std::string code;      // six digits on the exchange's ranges
    std::string name;      // empty: a generated name
    float issuePrice = 0;  // 0: a generated price
};
