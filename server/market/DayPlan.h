// TDayPlan: how one security's trading day unfolds, minute slot by minute slot, so that it
// realises the day's bar exactly: the first slot trades at the open, the last at the close,
// the path touches the high and the low, and the slot volumes and amounts add up to the
// bar's. Sealed and opened limit boards come from the same plan. Trades inside a slot, the
// call-auction ticks and the minute line are all derived from it, so a past day replays
// identically and today's live trades agree with today's minute line.
//
// A slot's trades run from the price the slot opens at to its closing price, now and then
// reaching a spread further (the bid-ask bounce); its amount lies between its volume at the
// lowest and at the highest of those prices, so every minute bar is sound.
#pragma once

#include <cstdint>
#include <vector>

#include "server/market/MarketTypes.h"
#include "server/market/Security.h"
#include "server/market/Sessions.h"

struct TTrade {
    TSimTime time = 0;
    float price = 0;
    int64_t volume = 0;  // lots
    int64_t amount = 0;  // yuan
    uint32_t openInterest = 0;
    bool atAsk = false;
};

// What the plans of one calendar day share: the market's intraday path and its scale.
struct TDayShape {
    uint64_t seed = 0;
    double marketSigma = 0.012;  // the market factor's daily standard deviation
};

constexpr int kMaxSlotTrades = 30;

struct TDayPlan {
    TSessionDay session;
    TDailyBar bar;
    float up = 0, down = 0;  // limit prices, 0 without limits
    uint32_t prevOpenInterest = 0;
    int spreadTicks = 1;          // the day's typical bid-ask spread
    float bounceSize = 0;         // how far a bouncing trade reaches beyond the slot's path
    std::vector<float> price;     // by slot: last price at the slot's end (0 before the open)
    std::vector<int64_t> volume;  // by slot
    std::vector<int64_t> amount;  // by slot
    std::vector<uint32_t> openInterest;
    std::vector<uint8_t> trades;  // trades in the slot
    std::vector<int8_t> bounce;   // -1, 0, +1: one trade of the slot a spread below / above
    bool closingAuction = false;  // SH/SZ: the last three minutes match once at the close
    bool traded = false;          // false for a halted day
    bool index = false;           // an index's line: one value a slot, no trades

    int FirstSlot() const { return session.FirstSlot(); }
    int LastSlot() const { return session.Slots() - 1; }
    // The slot's first trade price (its minute bar's open) and the range of its trades.
    float SlotOpen(int slot) const;
    float SlotLow(int slot) const;
    float SlotHigh(int slot) const;
};

// Builds the plan of a day from its bar.
TDayPlan MakeDayPlan(const TSec& s, const TDailyBar& bar, const TSessionDay& session,
                     uint32_t prev_open_interest, uint64_t seed, const TDayShape& shape);

// The line of an index or board on a past day through its bar: the market's intraday path,
// volume and amount spread over the day by its usual shape.
TDayPlan MakeIndexPlan(const TSec& s, const TDailyBar& bar, const TSessionDay& session,
                       uint64_t seed, const TDayShape& shape);

// The trades of one slot, in time order, into out[kMaxSlotTrades]; returns their number (0
// when the slot has no volume and the security reports volume). The last trade of a slot
// is at the slot's price.
int SlotTrades(const TSec& s, const TDayPlan& plan, int slot, uint64_t seed, TTrade* out);

// Call-auction ticks (every 10 seconds from 09:15 to 09:25; volumes are increments of the
// indicative matched volume). Empty for securities without a call auction.
std::vector<TTickRecord> AuctionTicksOf(const TSec& s, const TDayPlan& plan, uint64_t seed);
