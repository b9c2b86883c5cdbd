// TSessionDay: one trade-time set laid out on one trading day in absolute time, and the
// mapping between times and minute slots of that day's minute line.
//
// A day has TradeMinutes() + 1 slots, laid out by the trade-time conversion the terminal
// uses too (core/TradeTime.h): slot 0 is the first fragment's open (it holds the opening
// auction); slot base_f + k (k >= 1) covers the minute that ends k minutes after fragment f
// opened. A night fragment (listed before the day fragments, opening at 18:00 or
// later) runs on the evening of the previous trading day, and only when no holiday lies
// between the two days; otherwise its slots stay empty.
#pragma once

#include <cstdint>
#include <vector>

#include "core/BaseTypes.h"
#include "server/market/MarketTypes.h"

// Absolute time of a China-time clock reading on a date.
TSimTime ChinaTime(uint32_t ymd, int hhmm);
// China-time date (yyyymmdd) and clock (seconds of the day) of a time.
uint32_t ChinaDate(TSimTime t);
int ChinaSecondOfDay(TSimTime t);
// The date at 00:00 UTC, the way dates travel as wire times.
TSimTime DateStamp(uint32_t ymd);

struct TSegment {
    TSimTime open = 0, close = 0;
    int base = 0;  // slot index of the fragment's open
    int minutes = 0;
    bool active = true;
};

class TSessionDay {
  public:
    TSessionDay() = default;
    // `prev_ymd` is the previous trading day of the same calendar (0 when unknown).
    TSessionDay(const TTradeTime& tt, uint32_t ymd, uint32_t prev_ymd);

    uint32_t date() const { return date_; }
    int Slots() const { return slots_; }
    const std::vector<TSegment>& Segments() const { return segments_; }
    TSimTime DayStart() const { return day_start_; }
    TSimTime FirstOpen() const { return first_open_; }  // first active fragment
    int FirstSlot() const { return first_slot_; }       // slot of that open
    TSimTime LastClose() const { return last_close_; }

    bool InSession(TSimTime t) const;
    // Slot of a trade at time t (see above); times before the first open give the first
    // active slot, times in a break the slot that ends the fragment before it.
    int SlotOf(TSimTime t) const;
    // Time at which a slot ends (the open itself for the first slot of a fragment).
    TSimTime SlotEnd(int slot) const;
    // Whether a slot is a trading minute of an active fragment (or its open slot).
    bool SlotActive(int slot) const;
    // Clock reading HHMM of a slot's end.
    int SlotHhmm(int slot) const;

  private:
    uint32_t date_ = 0;
    int slots_ = 0;
    std::vector<TSegment> segments_;
    TSimTime day_start_ = 0, first_open_ = 0, last_close_ = 0;
    int first_slot_ = 0;
    TTradeTime tt_;  // the fragments, for the shared conversion
};
