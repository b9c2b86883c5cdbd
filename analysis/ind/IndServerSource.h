// zentaro-ind's source of bars from a running zentaro-server: the security's code-table
// entry (precision, kind, trading date), its rights events from "full.PWR", and its K-line
// bars, asked over the quote protocol as the terminal asks them. Blocking, one connection,
// a time limit on every answer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/BaseTypes.h"
#include "core/KLineSynthesis.h"
#include "core/ProtoSeries.h"
#include "core/Status.h"

struct TServerSeries {
    std::string fullCode;
    std::string name;
    bool isIndex = false;
    uint32_t tradeDate = 0;         // yyyymmdd of the exchange's code table
    std::vector<TKLineInfo> bars;   // the period's bars, oldest first
    std::vector<TKLineInfo> daily;  // the daily bars weekly and monthly bars came from
    std::vector<TPower> events;     // rights events, ascending
};

// Asks `full_code` ("SH600000") of the server at host:port: the bars of K-line slot
// `period` (0-5 minutes, 7 daily, 8 weekly, 9 monthly), the newest `count` of them (0:
// all). Weekly and monthly bars are built from all daily bars, as the terminal builds
// them, whatever `count` says. With `with_events` the rights events come too.
TStatus FetchServerSeries(const std::string& host, uint16_t port, const std::string& full_code,
                          int period, int count, bool with_events, TServerSeries* out);

// The headline index whose series "飞龙在天" compares a security with: SH000001 for
// Shanghai, SZ399001 for Shenzhen, "" for other exchanges.
std::string MarketIndexOf(const std::string& full_code);
