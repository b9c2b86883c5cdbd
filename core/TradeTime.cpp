/*
 * Maps clock seconds to minute slots and back by walking the fragments in order, summing their
 * minutes as each fragment's slot base.
 */
#include "TradeTime.h"

namespace {

constexpr int kDaySeconds = 86400;

int MinuteOfDay(uint16_t hhmm) {
    return hhmm / 100 * 60 + hhmm % 100;
}

}  // namespace

int TradeSlotOf(const TTradeTime& tt, int secondOfDay) {
    if (secondOfDay < 0 || secondOfDay >= kDaySeconds) return -1;
    int base = 0;
    for (const TTimeFrag& f : tt.mpFrag) {
        const int minutes = FragMinutes(f);
        // Seconds since the fragment opened, past midnight for a night fragment.
        int elapsed = secondOfDay - MinuteOfDay(f.mwOpen) * 60;
        if (elapsed < 0) elapsed += kDaySeconds;
        // Rounds up to whole minutes: 09:30:00 at a 09:30 open gives base, 09:30:01 gives base +
        // 1, and the close instant still counts here.
        if (elapsed <= minutes * 60) return base + (elapsed + 59) / 60;
        base += minutes;
    }
    return -1;
}

uint16_t TradeSlotClock(const TTradeTime& tt, int slot) {
    if (tt.mpFrag.empty()) return 0;
    int base = 0;
    for (const TTimeFrag& f : tt.mpFrag) {
        const int minutes = FragMinutes(f);
        if (slot <= base + minutes) {
            const int k = slot > base ? slot - base : 0;
            // The modulo wraps a night fragment past midnight: open 2100 plus 240 minutes gives
            // 0100.
            const int m = (MinuteOfDay(f.mwOpen) + k) % 1440;
            return static_cast<uint16_t>(m / 60 * 100 + m % 60);
        }
        base += minutes;
    }
    return tt.mpFrag.back().mwClose;
}
