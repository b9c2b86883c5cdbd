// TMarketState: everything TMarket owns, and the content built from it (code tables, files,
// quotes). Split by concern: Market.cpp (time, universe, hooks), MarketContent.cpp (code
// tables, market base, type document, finance, rights and ticker files, marks),
// MarketQuotes.cpp (quotes, day statistics, sets, sorting), MarketSeries.cpp (bars, minute
// lines, ticks, information marks, notices).
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/market/Events.h"
#include "server/market/History.h"
#include "server/market/LiveMarket.h"
#include "server/market/Market.h"
#include "server/market/Universe.h"

// Mark of versioned bytes: CRC-32 of the content, never 0, and never the previous mark when
// the content changed, so a mark changes exactly when its content changes.
uint32_t NextMark(uint32_t old_mark, bool changed, uint32_t crc, uint32_t modulo_mask);
uint32_t Crc32(const void* data, size_t size);

class TMarketState {
  public:
    TMarketState(const TMarketOptions& options, TSimTime start);

    void Move(TSimTime t, bool restart);
    // The history cache (options.cacheFile): restores the pass when the file fits this
    // model and reaches no further than the given days, and writes it (atomically).
    bool LoadCache(int china_day, int fx_day);
    void SaveCache() const;
    uint64_t CacheKey() const;
    // Rebuilds the content that changes with the trading day or with the hooks.
    void RefreshContent(bool force);

    int SlotOf(TSecKey key) const { return universe->SlotAt(key.exc, key.id); }
    TSecKey KeyOf(int slot) const;
    int DayOf(int slot) const;  // the security's current calendar day

    // ---- content (MarketContent.cpp) ----
    void BuildTypeDocument();
    void BuildMarketBase();
    void BuildCodeTable(int exc);
    void BuildFinance();
    void BuildPower();
    void BuildRoll();
    TStaticInfo MakeStatic(int slot) const;

    // ---- quotes (MarketQuotes.cpp) ----
    TDynamicInfo MakeQuote(int slot) const;
    double Field(int slot, TFieldID field) const;
    // Order-size flows of a security's day (0 today); past days are replayed once and kept.
    TFlows DayFlows(int slot, int days_ago) const;

    TMarketOptions options;
    std::unique_ptr<TTradingCalendar> china, weekdays;
    std::unique_ptr<TUniverse> universe;
    std::unique_ptr<THistory> history;
    TSignalBook signals;
    std::unique_ptr<TLiveMarket> live;

    std::string typeDocument;
    uint16_t typeMark = 0;
    std::vector<uint8_t> marketBase;
    uint16_t baseMark = 0;
    std::vector<TCodeTable> codeTables;
    std::vector<std::vector<uint8_t>> codeTableBytes;
    std::vector<int> codeTableDay;
    std::vector<TExcInfo> exchanges;   // the universe's, with the code tables' trading dates
    std::vector<TStaticInfo> statics;  // by slot, refreshed with the code tables
    TMarkedBytes finance, power, roll;
    int filesDay = -1;
    bool fromCache = false;
    int64_t rollKey = -1;
    std::vector<TTickerLine> ticker;
    mutable std::vector<TDynamicInfo> quoteCache;
    mutable std::vector<uint64_t> quoteSerial;
    mutable std::unordered_map<uint64_t, TFlows> pastFlows;  // by slot << 32 | day
};
