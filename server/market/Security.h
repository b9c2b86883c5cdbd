// TSec: one security of the model, its identity (the code-table item), the parameters of
// its daily and intraday model, its corporate events and its daily cursor (the state at the
// end of the last day the history pass has reached). Owned by TUniverse; the live state of
// today lives beside it in TLiveMarket.
#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "core/BaseTypes.h"
#include "server/market/Calendar.h"

// What drives a security's prices.
enum class TModelKind : uint8_t {
    Stock, Fund, Bond, ConvBond, Repo, Index, Board, IndexFuture, Future, Metal, Fx
};

// Listing board of a share, for limits, sets and indexes.
enum class TShareBoard : uint8_t { None, ShMain, Star, SzMain, Sme, ChiNext, ShB, SzB };

// One rights event: ex-date (day index of the China calendar) and its terms per share.
struct TRightsEvent {
    int day = 0;
    float give = 0;       // bonus shares per share
    float pei = 0;        // rights shares per share
    float peiPrice = 0;   // rights issue price (fixed by the history pass)
    float profit = 0;     // cash dividend per share
    float peiFraction = 0;  // rights price as a fraction of the previous close
};

// A finished (or planned) trading day of one security.
struct TDailyBar {
    int day = -1;             // calendar day index
    float ref = 0;            // previous close after rights (settlement for futures)
    float open = 0, high = 0, low = 0, close = 0;
    int64_t volume = 0;       // lots
    int64_t amount = 0;       // yuan
    uint32_t openInterest = 0;
    float settle = 0;
    bool halted = false;      // no trading: no bar in the history
    bool oneWord = false;     // opened and stayed at a limit
};

// State after a day: what the next day starts from.
struct TDailyCursor {
    int day = -1;             // last day stepped (-1: none)
    double close = 0;         // last close (settlement for futures)
    double lastTrade = 0;     // last traded price (close for futures too)
    double dev = 0;           // log deviation from the model's anchor, for mean reversion
    int64_t totalShares = 0;  // lots
    int64_t floatShares = 0;
    uint32_t openInterest = 0;
    bool started = false;     // listed and at least one day stepped
};

struct TSec {
    // ---- identity ----
    uint16_t exc = 0;
    std::string code, name, py;
    TCommodityType type = ctSTOCK;
    uint8_t prec = 2;
    uint16_t lot = 100;
    uint8_t tradeTimeSet = 0;
    TCalendarKind calendar = TCalendarKind::China;
    TModelKind model = TModelKind::Stock;
    TShareBoard board = TShareBoard::None;
    bool st = false;
    bool listed = true;        // false once delisted

    // ---- model parameters ----
    double initPrice = 10;     // price at the history start or listing
    double beta = 1, sigma = 0.02, indLoad = 0.8, conLoad = 0.4;
    int industry = -1, region = -1;
    std::vector<int> concepts;
    double turnover = 0.01;    // mean daily turnover, fraction of float shares
    double limitPct = 0.10;    // 0: no price limit
    int tick = 1;              // price tick in units of 10^-prec
    int listDay = 0;           // China (or its own) calendar index of the first trading day
    int lastDay = INT_MAX;     // futures: last trading day
    int64_t totalShares0 = 0, floatShares0 = 0;  // lots at the history start or listing
    int track = -1;            // index slot followed (ETF, LOF, index futures), else -1
    double trackRatio = 1;     // price per index point
    int product = -1;          // futures and metals: product slot (shared factor)
    bool continuous = false;   // a continuous contract: trades as the product's front month
    uint32_t openInterest0 = 0;
    double eps0 = 0;           // annual earnings per share at the start
    double roe = 0.1, equityRatio = 0.4, netMargin = 0.1, grossMargin = 0.3;
    int indexSlot = -1;        // indexes and boards: their slot in TUniverse::indexes
    uint64_t salt = 0;         // hash word of this security (from its full code)

    std::vector<TRightsEvent> rights;  // by day

    // ---- history pass ----
    TDailyCursor cursor;
    std::vector<float> recentCloses;     // ring of the last kCloseRing closes
    std::vector<TDailyBar> recentBars;   // the last kBarRing bars (halted days included)

    static constexpr int kCloseRing = 256;
    static constexpr int kBarRing = 12;

    bool IsIndexLike() const { return model == TModelKind::Index || model == TModelKind::Board; }
    bool IsShare() const { return type == ctSTOCK || type == ctSTOCKB; }
    bool HasAuction() const {
        return (exc == 0 || exc == 1) && !IsIndexLike();
    }
    double TickSize() const;
    // Price rounded to the tick (half up), never below one tick.
    double RoundTick(double price) const;
};
