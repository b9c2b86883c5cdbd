/*
 * Converts China clock readings to absolute times and back, and lays one trade-time set out on one
 * trading day. The TSessionDay constructor walks the fragments in order, giving each a slot base
 * (the running sum of earlier fragments' minutes) and an absolute open and close. It marks a night
 * fragment inactive when the previous trading day is unknown or a holiday lies between the two
 * days. From the active segments it then takes the first open, the last close and the day start.
 * SlotOf, SlotEnd and SlotActive answer from these segments; inside a fragment SlotOf defers to
 * the shared TradeSlotOf conversion.
 */
#include "server/market/Sessions.h"

#include "core/TradeTime.h"
#include "server/market/Calendar.h"

namespace {

constexpr TSimTime kPrepare = 30 * 60;  // a day starts this long before its first open

bool IsNight(const std::vector<TTimeFrag>& frags, size_t i) {
    // Only a fragment that another fragment follows can be a night fragment, so the last fragment
    // never is, whatever its open.
    return i + 1 < frags.size() && frags[i].mwOpen >= 1800;
}

// No holiday between two trading days: only weekend days lie between them.
bool Adjacent(uint32_t prev, uint32_t day) {
    // An unknown previous day counts as not adjacent, which keeps night fragments inactive. A
    // Friday followed by a Monday gives true, because only weekday 6 and weekday 0 lie between
    // them.
    if (prev == 0) return false;
    for (uint32_t d = AddDays(prev, 1); d < day; d = AddDays(d, 1)) {
        const int wd = YmdWeekday(d);
        if (wd != 0 && wd != 6) return false;
    }
    return true;
}

}  // namespace

TSimTime ChinaTime(uint32_t ymd, int hhmm) {
    // hhmm 930 gives 9 x 3600 + 30 x 60 seconds past local midnight; the China offset is then
    // subtracted to give absolute time.
    return YmdToDays(ymd) * 86400 + (hhmm / 100) * 3600 + (hhmm % 100) * 60 - kChinaUtcOffset;
}

uint32_t ChinaDate(TSimTime t) {
    const TSimTime local = t + kChinaUtcOffset;
    // Floor division for times before the epoch: local -1 gives (-1 - 86399) / 86400 = -1, the
    // previous day, not day 0.
    return DaysToYmd(local >= 0 ? local / 86400 : (local - 86399) / 86400);
}

int ChinaSecondOfDay(TSimTime t) {
    const TSimTime local = t + kChinaUtcOffset;
    // The second modulo keeps the result in [0, 86400) when local is negative.
    return static_cast<int>(((local % 86400) + 86400) % 86400);
}

TSimTime DateStamp(uint32_t ymd) {
    return YmdToDays(ymd) * 86400;
}

TSessionDay::TSessionDay(const TTradeTime& tt, uint32_t ymd, uint32_t prev_ymd)
    : date_(ymd), tt_(tt) {
    const auto& frags = tt.mpFrag;
    const bool night_ok = Adjacent(prev_ymd, ymd);
    int base = 0;
    for (size_t i = 0; i < frags.size(); ++i) {
        TSegment s;
        s.base = base;
        s.minutes = FragMinutes(frags[i]);
        const bool night = IsNight(frags, i);
        const uint32_t open_day = night ? prev_ymd : ymd;
        s.active = !night || night_ok;
        // A night fragment with no previous day stays inactive, and its open is placed on ymd so
        // that date 0 is never converted.
        if (open_day == 0) s.active = false;
        s.open = ChinaTime(open_day == 0 ? ymd : open_day, frags[i].mwOpen);
        s.close = s.open + TSimTime{s.minutes} * 60;
        segments_.push_back(s);
        base += s.minutes;
    }
    // The extra slot is slot 0, which holds the first open and the opening auction.
    slots_ = base + 1;
    first_open_ = 0;
    for (const TSegment& s : segments_) {
        if (!s.active) continue;
        // A first_open_ of 0 means none has been found yet; if no segment is active, it stays 0.
        if (first_open_ == 0) {
            first_open_ = s.open;
            first_slot_ = s.base;
        }
        last_close_ = s.close;
    }
    day_start_ = first_open_ - kPrepare;
    // A day never starts before the previous one has closed (a whole-day session).
    if (prev_ymd != 0 && !frags.empty()) {
        const TTimeFrag& last = frags.back();
        TSimTime prev_close = ChinaTime(prev_ymd, last.mwClose);
        // A close at or before its open's clock ends on the next calendar day.
        if (last.mwClose <= last.mwOpen) prev_close += 86400;
        // The day start is pulled later only when the previous session closes inside the 30-minute
        // preparation window.
        if (prev_close > day_start_ && prev_close <= first_open_) day_start_ = prev_close;
    }
}

bool TSessionDay::InSession(TSimTime t) const {
    for (const TSegment& s : segments_) {
        if (s.active && t >= s.open && t <= s.close) return true;
    }
    return false;
}

int TSessionDay::SlotOf(TSimTime t) const {
    int slot = first_slot_;
    for (const TSegment& s : segments_) {
        if (!s.active) continue;
        // A time at or before an active open (before the first one, or in a break) gets the slot
        // where the previous active fragment ended.
        if (t <= s.open) return slot;
        // The close itself is named here: a whole-day fragment's close has its open's clock.
        if (t == s.close) return s.base + s.minutes;
        if (t < s.close) return TradeSlotOf(tt_, ChinaSecondOfDay(t));
        slot = s.base + s.minutes;
    }
    return slot;
}

TSimTime TSessionDay::SlotEnd(int slot) const {
    for (const TSegment& s : segments_) {
        if (s.active && slot >= s.base && slot <= s.base + s.minutes) {
            // Slot base maps to the open itself, and base + k to k minutes after it.
            return s.open + TSimTime{slot - s.base} * 60;
        }
    }
    // A slot outside every active segment falls back to the first open if it is at or before the
    // first slot, and to the last close otherwise.
    return slot <= first_slot_ ? first_open_ : last_close_;
}

bool TSessionDay::SlotActive(int slot) const {
    if (slot == first_slot_) return true;
    for (const TSegment& s : segments_) {
        if (s.active && slot > s.base && slot <= s.base + s.minutes) return true;
    }
    return false;
}

int TSessionDay::SlotHhmm(int slot) const {
    // Out-of-range slots read as 0.
    if (slot < 0 || slot >= slots_) return 0;
    return TradeSlotClock(tt_, slot);
}
