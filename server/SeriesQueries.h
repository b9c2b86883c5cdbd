// Series of one security as the series messages need them: trend minutes and the average
// line, K-line bars of every period and request shape, ticks by position, information
// marks. Read from the market model under its lock and returned as plain rows, which
// SeriesHandlers encodes with the protocol codecs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TMarketGate;

struct TSeriesCode {
    uint16_t prefix = 0;
    std::string code;  // empty for the average line of the prefix's headline index
};

struct TMinuteRow {
    float price = 0;
    int64_t volume = 0, amount = 0;  // running day totals
    uint32_t openInterest = 0;
    int8_t indicator = 0;  // average line only
};

struct TTrendRows {
    uint8_t prec = 2;
    bool hasDay = false;   // false: the security has no such day
    uint32_t dayTime = 0;  // wire time of the day
    uint8_t interval = 1;
    std::vector<TMinuteRow> minutes;
};

struct TBarRow {
    uint32_t time = 0;
    float open = 0, high = 0, low = 0, close = 0;
    int64_t volume = 0, amount = 0;
    uint32_t openInterest = 0;
    float settle = 0;
};

struct TTickRow {
    uint32_t time = 0;
    float price = 0;
    uint32_t volume = 0;
    uint32_t openInterest = 0;
    bool atAsk = false;
};

struct TMarkRow {
    uint32_t date = 0;
    uint8_t kind = 0;
    std::string id, title;
};

// False when the security (or, for the average line, the prefix's headline index) is unknown.
bool ReadTrend(const TMarketGate& gate, const TSeriesCode& code, int day, bool average,
               TTrendRows* out);

// Period slot 0-5 (1 to 240 minutes), 7 daily, 8 weekly, 9 monthly. Shapes: bars < 0 and no
// start: the newest |bars|; bars < 0 and a start: |bars| bars before it; bars > 0 and a
// start: the bars from start on. False for an unknown security, slot or shape.
bool ReadKLine(const TMarketGate& gate, const TSeriesCode& code, uint8_t period, uint32_t start,
               int32_t bars, uint8_t* prec, std::vector<TBarRow>* out);

// Kind 0: today's ticks from `position` (-1: the first), at most `count` (negative: all);
// kind 1: the call-auction ticks. `first` receives the position of the first row.
bool ReadTicks(const TMarketGate& gate, const TSeriesCode& code, int kind, int32_t position,
               int32_t count, uint8_t* prec, uint32_t* first, std::vector<TTickRow>* out);

bool ReadMarks(const TMarketGate& gate, const TSeriesCode& code, bool today,
               std::vector<TMarkRow>* out);
