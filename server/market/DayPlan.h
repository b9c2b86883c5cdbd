// TDayPlan: how one security's trading day unfolds, minute slot by minute slot, so that it
// realises the day's bar exactly: the first slot trades at the open, the last at the close,
// the path touches the high and the low, and the slot volumes and amounts add up to the
// bar's. Sealed and opened limit boards come from the same plan. Trades inside a slot, the
// call-auction ticks and the minute line are all derived from it, so a past day replays
// identically and today's live trades agree with today's minute line.
#pragma once

#include <cstdint>
#include <vector>

#include "server/market/MarketTypes.h"
#include "server/market/Security.h"
#include "server/market/Sessions.h"

struct TTrade {
    TSimTime time = 0;
    float price = 0;
    int64_t volume = 0;    // lots
    int64_t amount = 0;    // yuan
    uint32_t openInterest = 0;
    bool atAsk = false;
};

struct TDayPlan {
    TSessionDay session;
    TDailyBar bar;
    float up = 0, down = 0;       // limit prices, 0 without limits
    uint32_t prevOpenInterest = 0;
    std::vector<float> price;     // by slot: last price at the slot's end (0 before the open)
    std::vector<int64_t> volume;  // by slot
    std::vector<int64_t> amount;  // by slot
    std::vector<uint32_t> openInterest;
    bool closingAuction = false;  // SH/SZ: the last three minutes match once at the close
    bool traded = false;          // false for a halted day

    int FirstSlot() const { return session.FirstSlot(); }
    int LastSlot() const { return session.Slots() - 1; }
};

// Builds the plan of a day from its bar. `market_shape_seed` keys the intraday shape shared
// by every security of the day (so indexes wander rather than drift in straight lines).
TDayPlan MakeDayPlan(const TSec& s, const TDailyBar& bar, const TSessionDay& session,
                     uint32_t prev_open_interest, uint64_t seed, uint64_t market_shape_seed);

// The trades of one slot, in time order (empty when the slot has no volume and the security
// reports volume). The last trade of a slot is at the slot's price.
std::vector<TTrade> SlotTrades(const TSec& s, const TDayPlan& plan, int slot, uint64_t seed);

// Call-auction ticks (every 10 seconds from 09:15 to 09:25; volumes are increments of the
// indicative matched volume). Empty for securities without a call auction.
std::vector<TTickRecord> AuctionTicksOf(const TSec& s, const TDayPlan& plan, uint64_t seed);
