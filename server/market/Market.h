// TMarket: the deterministic A-share market simulator that zentaro-server serves.
//
// Owns the universe (exchanges, securities, sets, boards), every security's daily history,
// the live state of the current trading day (quotes, books, minute lines, ticks), the events
// of the day (short-line signals, notices, ticker) and the versioned files (code tables,
// market base, type document, "full.FIN", "full.PWR", "rollinfo.txt").
//
// Determinism: everything is a function of the options and the simulated time. Two models
// built with the same options and moved to the same time (by any sequence of AdvanceTo and
// SeekTo calls) answer every query identically; operator hooks are inputs and must be
// repeated at the same simulated times to reproduce a run.
//
// Thread: not thread-safe. The server calls it from one thread (its market timer) or holds
// its own lock around every call; queries do not advance time.
//
// Keys: a TSecKey names the exchange index and the position in that exchange's current code
// table. Listing or delisting changes positions (and the code table's mark); functions given
// a key that names nothing return an empty result.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/DynaCodec.h"
#include "server/market/MarketTypes.h"

class TMarketState;

class TMarket {
  public:
    // Builds the universe and its history and moves to `start` (a day's catch-up at most).
    TMarket(const TMarketOptions& options, TSimTime start);
    ~TMarket();
    TMarket(const TMarket&) = delete;
    TMarket& operator=(const TMarket&) = delete;

    // ---- Time ----

    TSimTime Now() const;
    // Whether the daily history came from TMarketOptions::cacheFile at construction.
    bool BuiltFromCache() const;
    // Moves forward to t (nothing when t is not after Now()). Cheap for small steps; a jump
    // into another trading day costs at most that day's catch-up from its start.
    void AdvanceTo(TSimTime t);
    // Moves to t in either direction (replay); rebuilds history when t is earlier.
    void SeekTo(TSimTime t);
    // Increases whenever a call changed anything the queries return (for push decisions).
    uint64_t ChangeSerial() const;
    // ChangeSerial() value of the last change of this security's quote; 0 if unknown.
    uint64_t QuoteSerial(TSecKey key) const;

    // ---- Universe ----

    int ExchangeCount() const;
    const TExcInfo& Exchange(int exc) const;  // mcDate is the current trading date
    int SecurityCount(int exc) const;
    std::optional<TSecKey> Find(uint16_t prefix, std::string_view code) const;
    std::optional<TSecKey> FindFullCode(std::string_view full_code) const;  // "SH600000"
    // Static data (code-table fields, mwID = key.id); nullptr for an unknown key.
    const TStaticInfo* Static(TSecKey key) const;
    // True while the exchange's trade-time set of this security is in session.
    bool InSession(TSecKey key) const;

    // ---- Versioned content ----

    uint16_t TypeDocumentMark() const;
    const std::string& TypeDocument() const;
    uint16_t MarketBaseMark() const;
    const std::vector<uint8_t>& MarketBase() const;  // the body after the mark
    const TCodeTable& CodeTable(int exc) const;
    const TMarkedBytes& FinanceFile() const;  // "full.FIN"
    const TMarkedBytes& PowerFile() const;    // "full.PWR"
    const TMarkedBytes& RollFile() const;     // "rollinfo.txt"

    // ---- Quotes ----

    // The security's current quote (order book or, for indexes and boards, member
    // statistics) and how to encode it (EncodeDynaItem).
    const TDynamicInfo* Quote(TSecKey key) const;
    TDynaContext QuoteContext(TSecKey key) const;
    TDYNAITEM QuoteItem(TSecKey key) const;
    // QuoteItem of n keys into out[0..n), for whole exchanges and pages.
    void QuoteItems(const TSecKey* keys, size_t n, TDYNAITEM* out) const;
    // Every security of an exchange in code-table order (33004) and its mark.
    std::vector<TDYNAITEM> Snapshot(int exc, uint32_t* mark) const;
    // Order-size statistics of one trading day (0 today, 1 the day before...), or of `days`
    // trading days from `days_ago` back, from the trades of those days (OrderFlow.h);
    // nullopt for kinds without them (indexes, boards, rates). Days without trades add
    // nothing; a span without any has turnover 0.
    std::optional<TSTKDayStat> DayStat(TSecKey key, int days_ago) const;
    std::optional<TSTKDayStat> SpanStat(TSecKey key, int days_ago, int days) const;

    // ---- Sets and boards ----

    // Members of a type-document set in natural order (empty for unknown ids). The plank
    // tab parents (50, 51, 52) list their boards' B$ securities.
    std::vector<TSecKey> SetMembers(uint32_t set_id) const;
    // Boards of a plank tab in sub-index order (33018).
    std::vector<TBoardInfo> PlankBoards(uint32_t parent_id) const;
    std::vector<TSecKey> BoardMembers(uint32_t parent_id, uint16_t sub_index) const;
    TBoardStats BoardStatistics(uint32_t parent_id, uint16_t sub_index) const;
    // The boards a stock belongs to, industry first, at most 16.
    std::vector<TBoardRef> StockBoards(TSecKey key) const;
    // Stable sort of `keys` by a quote-board column; fields the model cannot compute keep
    // the given order. Ties keep the given order.
    // With `counts`, also RiseFall(keys), from the same pass over the members.
    std::vector<TSecKey> Sorted(std::vector<TSecKey> keys, TFieldID field, bool descending,
                                TRiseFall* counts = nullptr) const;
    // How many of `keys` trade above and below their previous close (the quote's last price
    // against the code table's; securities without either count in neither).
    TRiseFall RiseFall(const std::vector<TSecKey>& keys) const;
    // The value a field sorts by (NaN when the field has no value for this security).
    double FieldValue(TSecKey key, TFieldID field) const;
    // Largest contributors to the exchange's composite index (SH000001, SZ399106) today.
    std::vector<TContribution> IndexContribution(int exc, int count, bool descending) const;

    // ---- Series ----

    // Daily bars from the history start (or listing) to today; today's bar follows the
    // live quote once the day has traded. Futures carry settlement and open interest.
    std::vector<TKLineInfo> DailyBars(TSecKey key) const;
    // Bars of 1, 5, 15, 30, 60 or 240 minutes, oldest first, the newest `max_bars` at most,
    // built from the minute lines of today and earlier days. Bar time = its end.
    std::vector<TKLineInfo> IntradayBars(TSecKey key, int period_minutes, int max_bars) const;
    // Minute line of a day: 0 today (the current or last trading day), 1 the day before...
    TMinuteLine MinuteLine(TSecKey key, int days_ago) const;
    // Call-auction ticks of today (SH/SZ stocks and funds; empty otherwise).
    std::vector<TTickRecord> AuctionTicks(TSecKey key) const;
    // Today's trades from position `pos`, at most `count`; *total receives the number held.
    std::vector<TTickRecord> Ticks(TSecKey key, uint32_t pos, uint32_t count,
                                   uint32_t* total) const;
    // Information marks dated today, and of the trading days before today (newest last,
    // at most one year).
    std::vector<TInfoMark> TodayMarks(TSecKey key) const;
    std::vector<TInfoMark> PastMarks(TSecKey key) const;

    // ---- Events ----

    // Signals of the current trading day with seq > after, oldest first.
    std::vector<TSignal> SignalsAfter(uint64_t after) const;
    // The next notice after `after_id` that is due, or nullopt. With after_id 0 (a new
    // terminal) the latest due notice.
    std::optional<TNotice> NoticeAfter(uint32_t after_id) const;
    const std::vector<TTickerLine>& Ticker() const;

    // ---- Operator hooks ----

    // Lists a stock from now on (appended to its exchange's code table); nullopt when the
    // exchange or code is invalid or taken.
    std::optional<TSecKey> List(const TNewListing& listing);
    // Removes a security from its exchange's code table; false when unknown.
    bool Delist(TSecKey key);

  private:
    std::unique_ptr<TMarketState> state_;
};
