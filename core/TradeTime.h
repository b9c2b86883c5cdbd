// The trade-time conversion between a clock reading and a minute slot of a trading day,
// shared by the terminal (live minutes, live K-line bars) and the server (minute lines,
// bars, ticks), so a minute built from a live quote lands in the slot the server's answers
// use.
//
// A day of fragments totalling N minutes has N + 1 slots. Slot 0 is the first fragment's
// open; slot base_f + k (k >= 1) covers the minute that ends k minutes after fragment f
// opened, base_f being the minutes of the fragments before f. The slot that closes one
// fragment is shared with the next one's open (11:30 is also 13:00; 13:00:01 is 13:01). A
// fragment whose close is not after its open runs past midnight (a night session).
//
// Pure functions; any thread.
#pragma once

#include <cstdint>

#include "BaseTypes.h"

// Slot of a clock reading (seconds since midnight, China time) inside one of the
// fragments, the open and close instants included; -1 outside every fragment.
int TradeSlotOf(const TTradeTime& tt, int secondOfDay);

// Clock time (HHMM) of the end of `slot`: the fragment's open plus the slot's minutes in
// it; the last close for slots past the day, 0 without fragments.
uint16_t TradeSlotClock(const TTradeTime& tt, int slot);
