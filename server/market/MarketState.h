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

#include "server/market/Crc32.h"
#include "server/market/Events.h"
#include "server/market/History.h"
#include "server/market/LiveMarket.h"
#include "server/market/Market.h"
#include "server/market/Universe.h"

// Mark of versioned bytes: CRC-32 of the content, never 0, and never the previous mark when
// the content changed, so a mark changes exactly when its content changes.
uint32_t NextMark(uint32_t old_mark, bool changed, uint32_t crc, uint32_t modulo_mask);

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
    // MakeQuote's result, built once per change of the model.
    const TDynamicInfo& CachedQuote(int slot) const;
    // The quote's last price (msNew): 0 before the first trade or index value of the day.
    float LastPrice(int slot) const;
    // Starts loading what Field and LastPrice read of a security, ahead of the loop that
    // reads it (the records of thousands of securities do not stay in the cache).
    void Prefetch(int slot) const;
    // Prefetch and what MakeQuote reads beside it: first the records, then (deep, once the
    // records arrived) the bars and the price path they point to.
    void PrefetchQuote(int slot, bool deep) const;
    // ChangeSerial(): grows with every move and hook, also across a rebuilt live market.
    uint64_t Serial() const { return serialBase + live->Serial(); }
    double Field(int slot, TFieldID field) const;
    // Members of a type-document set in natural order, from the universe (MarketSets.cpp).
    std::vector<TSecKey> MembersOf(uint32_t set_id) const;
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
    // Added to the live market's serial, which starts again when the live market is rebuilt
    // (a seek into an earlier day) and does not count hooks; raised by both.
    uint64_t serialBase = 0;
    // Members of the type-document sets by id, kept while every exchange stays on its day and
    // no hook or rebuild ran (membership follows the code-table order and the day's risk
    // warnings); see TMarket::SetMembers.
    mutable std::unordered_map<uint32_t, std::vector<TSecKey>> setMembers;
    mutable std::vector<int> setMembersDays;
    mutable uint64_t setMembersBase = 0;
    mutable std::vector<TDynamicInfo> quoteCache;
    mutable std::vector<uint64_t> quoteSerial;
    mutable std::unordered_map<uint64_t, TFlows> pastFlows;  // by slot << 32 | day
};
