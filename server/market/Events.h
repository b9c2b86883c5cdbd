// Events of the model: the short-line signals of the current trading day (TSignalBook),
// the system notices (a pure function of the calendar and the history) and the ticker lines
// with the "rollinfo.txt" bytes they make.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/market/MarketTypes.h"

// Signal kinds, in the terminal's order.
enum TSignalKind : uint8_t {
    kRocket,
    kRebound,
    kDive,
    kFallFaster,
    kBigBuy,
    kBigSell,
    kSealUp,
    kSealDown,
    kOpenUp,
    kOpenDown,
    kAskWall,
    kBidWall,
    kIndexUp,
    kIndexDown
};

class TSignalBook {
  public:
    // Forgets the previous day's signals; sequence numbers continue from the day's base so
    // they increase over the whole simulation.
    void StartDay(int day);
    void Add(TSecKey key, uint16_t prefix, uint8_t kind, uint16_t hhmm, int32_t value);
    const std::vector<TSignal>& All() const { return signals_; }
    std::vector<TSignal> After(uint64_t seq) const;

  private:
    uint64_t base_ = 0;
    std::vector<TSignal> signals_;
};
