// TSec: one security of the model, its identity (the code-table item), the parameters of
// its daily and intraday model, its corporate events and its daily cursor (the state at the
// end of the last day the history pass has reached). Owned by TUniverse; the live state of
// today lives beside it in TLiveMarket.
//
// Prices: a security quotes in units of 10^-prec of its currency (`unit` per currency unit)
// and moves by `tick` units. The daily model keeps every price an exact multiple of the
// tick, so limit and reference prices are computed in integers (ExchangeRules.h).
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BaseTypes.h"
#include "server/market/Calendar.h"

// What drives a security's prices.
enum class TModelKind : uint8_t {
    Stock,
    Fund,
    Bond,
    ConvBond,
    Repo,
    Index,
    Board,
    IndexFuture,
    Future,
    Metal,
    Fx
};

// Listing board of a share, for limits, sets and indexes.
enum class TShareBoard : uint8_t { None, ShMain, Star, SzMain, Sme, ChiNext, ShB, SzB };

// Risk warning of a share: none, "ST" (other risks) or "*ST" (delisting risk).
enum class TRisk : uint8_t { None, St, StarSt };

// A span of calendar days [from, to) under one risk warning.
struct TRiskSpan {
    int from = 0, to = 0;
    TRisk risk = TRisk::None;
};

// One rights event: ex-date (day index of the China calendar) and its terms, in the units
// the exchanges announce them (per 10 shares). The cash and the rights price depend on the
// close before the ex-date; ResolveRights fixes them.
struct TRightsEvent {
    int day = 0;
    int give10 = 0;         // bonus shares per 10 shares
    int pei10 = 0;          // rights shares per 10 shares
    double cashWanted = 0;  // cash per share the earnings pay for (yuan; 0: no cash)
    double maxYield = 0;    // cash at most this share of the close before the ex-date
    int64_t cash10 = 0;     // cash per 10 shares, price units (resolved)
    int64_t peiPrice = 0;   // rights price, price units (resolved)
};

// A finished (or planned) trading day of one security.
struct TDailyBar {
    int day = -1;   // calendar day index
    float ref = 0;  // previous close after rights (settlement for futures)
    float open = 0, high = 0, low = 0, close = 0;
    float up = 0, down = 0;  // limit prices of the day, 0 without limits
    int64_t volume = 0;      // lots
    int64_t amount = 0;      // yuan
    uint32_t openInterest = 0;
    float settle = 0;
    bool halted = false;   // no trading: no bar in the history
    bool oneWord = false;  // opened and stayed at a limit
};

// State after a day: what the next day starts from.
struct TDailyCursor {
    int day = -1;             // last day stepped (-1: none)
    double close = 0;         // last close (settlement for futures), on the tick
    double lastTrade = 0;     // last traded price (close for futures too)
    double dev = 0;           // log deviation from the model's anchor, for mean reversion
    double garch = 1;         // variance of the own shocks relative to their long-run level
    double volume = 0;        // persistent part of the log turnover
    int streak = 0;           // closes at the limit up in a row
    int below = 0;            // closes below one yuan in a row
    int64_t totalShares = 0;  // lots
    int64_t floatShares = 0;
    uint32_t openInterest = 0;
    bool started = false;  // listed and at least one day stepped
};

// A small ring of the last bars of a security (halted days included).
class TBarRing {
  public:
    static constexpr int kSize = 12;
    void Clear() { count_ = 0; }
    void Push(const TDailyBar& b) {
        bars_[static_cast<size_t>(next_)] = b;
        next_ = (next_ + 1) % kSize;
        if (count_ < kSize) ++count_;
    }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // i = 0 is the newest bar.
    const TDailyBar& Back(int i = 0) const {
        return bars_[static_cast<size_t>((next_ - 1 - i + 2 * kSize) % kSize)];
    }

  private:
    TDailyBar bars_[kSize];
    int next_ = 0, count_ = 0;
};

struct TSec {
    // ---- identity ----
    uint16_t exc = 0;
    std::string code, name, py;      // name: the company's own name, without risk warnings
    std::string shortWord, shortPy;  // what "ST" and "*ST" prefix: the name's first word
    TCommodityType type = ctSTOCK;
    uint8_t prec = 2;
    uint16_t lot = 100;
    uint8_t tradeTimeSet = 0;
    TCalendarKind calendar = TCalendarKind::China;
    TModelKind model = TModelKind::Stock;
    TShareBoard board = TShareBoard::None;
    bool listed = true;   // false once delisted by an operator
    bool famous = false;  // a real company: no risk warnings, no delisting
    TRisk riskAtStart = TRisk::None;

    // ---- model parameters ----
    double initPrice = 10;  // price at the history start or listing (issue price)
    double beta = 1, sigma = 0.02, indLoad = 0.8, conLoad = 0.4, style = 0;
    int industry = -1, region = -1;
    std::vector<int> concepts;
    double turnover = 0.01;   // mean daily turnover, fraction of float shares
    int limitPct = 10;        // ordinary daily limit in whole per cent; 0: no limit
    int tick = 1;             // price tick in units of 10^-prec
    double unit = 100;        // 10^prec
    double cnyRate = 1;       // yuan per currency unit (B shares), for index weights
    uint32_t listDate = 0;    // first trading date; 0: listed before the history
    bool ipo = false;         // lists during the history (a new share)
    int listDay = 0;          // China (or its own) calendar index of the first trading day
    int firstTradeDay = 0;    // day of the first trade (a day after an operator listing)
    int expiryDay = INT_MAX;  // futures: last trading day
    int lastDay = INT_MAX;    // last trading day: expiry, or delisting once the pass knows it
    int64_t totalShares0 = 0, floatShares0 = 0;  // lots at the history start or listing
    int track = -1;           // index slot followed (ETF, LOF, index futures), else -1
    double trackRatio = 1;    // price per index point
    int product = -1;         // futures and metals: product slot (shared factor)
    bool continuous = false;  // a continuous contract: trades as the product's front month
    uint32_t openInterest0 = 0;
    double eps0 = 0;  // annual earnings per share at the start
    double roe = 0.1, equityRatio = 0.4, netMargin = 0.1, grossMargin = 0.3;
    int indexSlot = -1;  // indexes and boards: their slot in TUniverse::indexes
    uint64_t salt = 0;   // hash word of this security (from its full code)

    std::vector<TRightsEvent> rights;  // by day
    std::vector<TRiskSpan> risk;       // risk warnings, by day

    // ---- history pass ----
    TDailyCursor cursor;
    std::vector<float> recentCloses;  // ring of the last kCloseRing closes
    TBarRing recentBars;              // the last bars (halted days included)

    static constexpr int kCloseRing = 256;

    bool IsIndexLike() const { return model == TModelKind::Index || model == TModelKind::Board; }
    bool IsShare() const { return type == ctSTOCK || type == ctSTOCKB; }
    bool HasAuction() const { return (exc == 0 || exc == 1) && !IsIndexLike(); }
    double TickSize() const { return tick / unit; }
    // Price rounded to the tick (half up), never below one tick.
    double RoundTick(double price) const {
        const double units = std::floor(price * unit / tick + 0.5 + 1e-9);
        return (units < 1 ? 1 : units) * tick / unit;
    }
    int64_t Units(double price) const { return std::llround(price * unit); }
    double Price(int64_t units) const { return static_cast<double>(units) / unit; }
    void SetPrec(uint8_t p) {
        prec = p;
        unit = std::pow(10.0, p);
    }
    // The risk warning on a day, and the names the code table shows then.
    TRisk RiskOn(int day) const {
        for (const TRiskSpan& r : risk) {
            if (day >= r.from && day < r.to) return r.risk;
        }
        return TRisk::None;
    }
    std::string NameOn(int day) const;
    std::string PyOn(int day) const;
    // Trading days since the first trade (0 on the listing day).
    int ListedDays(int day) const { return day - firstTradeDay; }
    // A new share joins its indexes (their level and their volume) on its eleventh day.
    bool InIndexesOn(int day) const { return !ipo || ListedDays(day) >= kIndexJoinDays; }
    static constexpr int kIndexJoinDays = 10;
};
