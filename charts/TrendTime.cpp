/*
 * Maps the minute slots of a trading day to HHMM clock times and builds the time-axis marks. Both
 * public functions walk the fragments of a TTradeTime in order and add up each fragment's minute
 * count as the base slot of the next one. So a slot at a fragment's close is read from the earlier
 * fragment, as that fragment's close.
 */
#include "TrendTime.h"

#include <algorithm>

namespace {

uint16_t AddMinutes(uint16_t hhmm, int minutes) {
    int t = (hhmm / 100) * 60 + hhmm % 100 + minutes;
    // The double modulo keeps the result in 0..1439 even for negative sums; 2350 + 20 gives 1430 +
    // 20 = 1450, which wraps to 10 and returns 10 (00:10).
    t = ((t % 1440) + 1440) % 1440;
    return static_cast<uint16_t>((t / 60) * 100 + t % 60);
}

}  // namespace

uint16_t MinuteClock(const TTradeTime& tt, int index) {
    if (tt.mpFrag.empty()) return 0;
    int b = 0;
    for (const TTimeFrag& f : tt.mpFrag) {
        const int len = FragMinutes(f);
        // A negative index is clamped to offset 0, so it reads as the first fragment's open.
        if (index <= b + len) return AddMinutes(f.mwOpen, std::max(0, index - b));
        b += len;
    }
    return tt.mpFrag.back().mwClose;
}

std::vector<TTimeMark> BuildTimeMarks(const TTradeTime& tt, int days, int slotsPerDay, int step) {
    std::vector<TTimeMark> marks;
    if (tt.mpFrag.empty() || days <= 0 || slotsPerDay <= 0) return marks;
    step = std::max(1, step);
    auto add = [&](int day, int index, bool fragEnd) {
        TTimeMark m;
        m.miDayIndex = static_cast<uint8_t>(day);
        m.mwTime = MinuteClock(tt, index);
        m.miOffset = index + day * slotsPerDay;
        m.mbFragEnd = fragEnd;
        marks.push_back(m);
    };
    for (int d = 0; d < days; ++d) {
        int b = 0;
        for (const TTimeFrag& f : tt.mpFrag) {
            const int c = b + FragMinutes(f);
            // The loop stops before c, so the closing slot is added once, flagged, even when step
            // divides the fragment evenly.
            for (int i = b; i < c; i += step) add(d, i, false);
            add(d, c, true);
            b = c;
        }
    }
    return marks;
}

bool IsFragmentEdge(const TTradeTime& tt, uint16_t hhmm) {
    return std::any_of(tt.mpFrag.begin(), tt.mpFrag.end(), [hhmm](const TTimeFrag& f) {
        return f.mwOpen == hhmm || f.mwClose == hhmm;
    });
}
