// The intraday chart's time line: which clock time each minute slot of a trading day
// stands for, and the marks of the time axis and of the vertical grid.
//
// A day of fragments totalling N minutes has N + 1 slots. Slot 0 is the first open; the
// slots of a fragment follow its open minute by minute; the slot that closes one fragment
// is shared with the next one's open (11:30 is also 13:00, the next slot is 13:01). A
// fragment whose close is not after its open runs past midnight (a night session).
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "core/BaseTypes.h"

// Clock time (HHMM) of slot `index` of a day; the last close for slots past the day.
uint16_t MinuteClock(const TTradeTime& tt, int index);

// Marks of `days` consecutive days of `slotsPerDay` slots: for each fragment its first slot,
// every `step` minutes after it, and its last slot (mbFragEnd). miOffset counts slots from
// the first day's slot 0; miDayIndex is the day, 0 for the first.
std::vector<TTimeMark> BuildTimeMarks(const TTradeTime& tt, int days, int slotsPerDay, int step);

// Whether `hhmm` is the open or the close of one of the fragments.
bool IsFragmentEdge(const TTradeTime& tt, uint16_t hhmm);
