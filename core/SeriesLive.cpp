// The last K-line bar and the minute line following the live quote.
#include <algorithm>
#include <cmath>

#include "SeriesMerge.h"
#include "TradeTime.h"

namespace {

// Minutes of the intraday K-line slots 0 to 5; KLinePeriodMinutes gives 0 for any other slot.
constexpr int kPeriodMinutes[] = {1, 5, 15, 30, 60, 240};

// Seconds since midnight: 09:31:05 gives 34265.
int SecondOfDay(TDateTime t) {
    int h = 0, m = 0, s = 0;
    DecodeTime(t, &h, &m, &s);
    return h * 3600 + m * 60 + s;
}

// The clock as hhmm, so 09:31 gives 931; it is compared with rules.auctionEnd and the fragments'
// mwOpen in the same form.
int Hhmm(TDateTime t) {
    int h = 0, m = 0, s = 0;
    DecodeTime(t, &h, &m, &s);
    return h * 100 + m;
}

// SH and SZ stocks and indexes: the ones whose call auction the live series follow.
bool FollowsAuction(const TCommodity& c) {
    return (c.mwExcPre() == kPrefixSH || c.mwExcPre() == kPrefixSZ) &&
           (c.meCommType() == ctSTOCK || c.meCommType() == ctINDEX);
}

// Slot of the end of the bar of `minutes` that slot `offset` falls in; the day's opening
// slot joins the first bar, the last bar ends at the close.
int GridEndSlot(const TTradeTime& tt, int offset, int minutes) {
    const int total = tt.TradeMinutes();
    // For example, with 5-minute bars, offset 7 ends at (7+4)/5*5 = 10 and offset 10 also ends at
    // 10, so a slot closes the bar it ends. Offset 0 ends at 5. With 242 trade minutes and
    // 60-minute bars, offset 241 gives 300, cut to 242.
    const int end = offset <= 0 ? minutes : (offset + minutes - 1) / minutes * minutes;
    return std::min(end, total);
}

TDateTime AtClock(uint32_t ymd, int hhmm) {
    // Combines a yyyymmdd date with an hhmm clock at second 0; 800 gives 08:00 of that day.
    return YmdToDate(ymd) + EncodeTime(hhmm / 100, hhmm % 100, 0);
}

float BarAverage(const TKLineInfo& b, uint16_t volUnit) {
    // With volume, the average is amount / (volume × unit), with the unit at least 1. For example,
    // 10000 / (10 × 100) = 10. With no volume it is the midpoint of high and low.
    if (b.mi64Volume == 0) return (b.msHigh + b.msLow) / 2;
    return static_cast<float>(static_cast<double>(b.mi64Amount) /
                              (static_cast<double>(b.mi64Volume) * std::max<int>(volUnit, 1)));
}

}  // namespace

int KLinePeriodMinutes(int slot) {
    return slot >= 0 && slot < 6 ? kPeriodMinutes[slot] : 0;
}

// Returns the clock of the end of the bar of `minutes` holding that second. Outside trading, or
// for minutes of 0 or less, it gives -1.
int BarGridEnd(const TTradeTime& tt, int secondOfDay, int minutes) {
    const int offset = TradeSlotOf(tt, secondOfDay);
    if (offset < 0 || minutes <= 0) return -1;
    return TradeSlotClock(tt, GridEndSlot(tt, offset, minutes));
}

// Folds the live quote into the last bar of one K-line slot. Slot 6 is not followed, nor is a
// series whose first request has not finished, a halted security, or one with no open. It returns
// AskHistory for an empty intraday series outside the auction, and otherwise Added or Updated.
TBarFollow FollowQuoteKLine(TCommodity& c, int slot, const TLiveRules& rules) {
    if (slot < 0 || slot >= kKLinePeriods || slot == 6) return TBarFollow::None;
    const size_t k = static_cast<size_t>(slot);
    if (!c.KLineFirstReqFinished[k] || c.mbIsHalt() || c.msOpen() <= 0) return TBarFollow::None;
    if (c.mTradeTime == nullptr || c.mTradeTime->mpFrag.empty()) return TBarFollow::None;
    const TTradeTime& tt = *c.mTradeTime;
    const uint32_t today = TradingDate(c);
    if (today == 0) return TBarFollow::None;
    const TDateTime t = c.mTime();
    const int hhmm = Hhmm(t);
    int offset = TradeSlotOf(tt, SecondOfDay(t));
    bool auction = false;
    if (offset < 0) {
        // Outside trading only the call auction of SH and SZ stocks and indexes moves bars.
        const int firstOpen = tt.mpFrag.front().mwOpen;
        if (!FollowsAuction(c)) return TBarFollow::None;
        // A negative auctionEnd drops the window check. Otherwise only quotes from auctionEnd up
        // to the first open count; for example, with auctionEnd 925 and an open at 930, 09:27
        // counts.
        if (rules.auctionEnd >= 0 && (hhmm < rules.auctionEnd || hhmm >= firstOpen)) {
            return TBarFollow::None;
        }
        auction = true;
        // An auction quote goes into the first bar of the day.
        offset = 0;
    }
    std::vector<TKLineInfo>& bars = c.mpKLineArys[k];
    const TDateTime dayStart = AtClock(today, 800);
    const float last = c.msNew();
    const int64_t dayVol = c.mi64Volume(), dayAmt = c.mi64Amount();
    bool added = false;

    // A last bar dated after the trading date is not this market's: leave it.
    if (!bars.empty() && DateToYmd(bars.back().mTime) > today) return TBarFollow::None;
    // Day and longer bars hold today's totals plus the totals the bar carried from earlier days of
    // its period, kept in KLineLastVol and KLineLastAmount.
    if (slot >= kKLineDay) {
        int64_t& lastVol = c.KLineLastVol[k];
        int64_t& lastAmt = c.KLineLastAmount[k];
        if (bars.empty()) {
            lastVol = lastAmt = 0;
            added = true;
        } else if (slot == kKLineDay) {
            // A day bar holds only today, so its carry is always zero; a new bar starts when the
            // last one is of another date.
            added = DateToYmd(bars.back().mTime) != today;
            lastVol = lastAmt = 0;
        } else {
            TKLineInfo& b = bars.back();
            const bool sameDay = DateToYmd(b.mTime) == today;
            int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
            DecodeDate(b.mTime, &y1, &m1, &d1);
            DecodeDate(dayStart, &y2, &m2, &d2);
            // Steps back to the start of the week by DayOfWeek; two dates share a week when these
            // day numbers agree. Slots past the week compare year and month.
            const auto monday = [](TDateTime x) {
                return static_cast<int64_t>(std::floor(x)) - (DayOfWeek(x) + 5) % 7;
            };
            const bool samePeriod =
                slot == kKLineWeek ? monday(b.mTime) == monday(dayStart) : (y1 == y2 && m1 == m2);
            if (!samePeriod) {
                lastVol = lastAmt = 0;
                added = true;
            } else if (!sameDay) {
                // The bar so far holds the earlier days of the period.
                lastVol = b.mi64Volume;
                lastAmt = b.mi64Amount;
                // Once restamped with today's date, later quotes of the day find sameDay and keep
                // the carry taken here.
                b.mTime = dayStart;
            }
        }
        if (added) {
            TKLineInfo b;
            b.mTime = dayStart;
            b.msOpen = c.msOpen();
            b.msHigh = std::max(last, c.msHigh());
            // A low of 0 means no low yet, so the last price stands in.
            b.msLow = c.msLow() > 0 ? std::min(last, c.msLow()) : last;
            b.msClose = last;
            b.mi64Volume = dayVol + lastVol;
            b.mi64Amount = dayAmt + lastAmt;
            bars.push_back(b);
        } else {
            TKLineInfo& b = bars.back();
            b.msHigh = std::max({b.msHigh, c.msHigh(), last});
            const float low = c.msLow() > 0 ? std::min(c.msLow(), last) : last;
            b.msLow = b.msLow > 0 ? std::min(b.msLow, low) : low;
            b.msClose = last;
            b.mi64Volume = dayVol + lastVol;
            b.mi64Amount = dayAmt + lastAmt;
        }
    } else {
        const int minutes = kPeriodMinutes[slot];
        // An empty intraday series is not started from a single quote outside the auction; its
        // history is asked instead.
        if (bars.empty() && !auction) return TBarFollow::AskHistory;
        const int end = GridEndSlot(tt, offset, minutes);
        int64_t& startVol = c.KLineLastVol[k];  // the day's totals before the last bar
        int64_t& startAmt = c.KLineLastAmount[k];
        if (bars.empty()) {
            startVol = startAmt = 0;
            added = true;
        } else {
            const TKLineInfo& b = bars.back();
            // The last bar is from an earlier day, so today's bars count from zero totals.
            if (DateToYmd(b.mTime) < today) {
                startVol = startAmt = 0;
                added = true;
            } else {
                const int barOffset = TradeSlotOf(tt, SecondOfDay(b.mTime));
                const int barEnd = barOffset < 0 ? -1 : GridEndSlot(tt, barOffset, minutes);
                // For example, with 5-minute bars, a last bar at offset 3 ends at 5. A quote at
                // offset 6 ends at 10, so a new bar starts.
                if (end > barEnd) {
                    // The bar before ends here: the new one starts from the totals so far.
                    startVol += b.mi64Volume;
                    startAmt += b.mi64Amount;
                    added = true;
                }
            }
        }
        if (added) {
            TKLineInfo b;
            // Intraday bars are stamped with the clock of their end slot.
            b.mTime = AtClock(today, TradeSlotClock(tt, end));
            b.msOpen = b.msHigh = b.msLow = b.msClose = last;
            // A day total that falls below the start totals gives 0, not a negative volume.
            b.mi64Volume = std::max<int64_t>(0, dayVol - startVol);
            b.mi64Amount = std::max<int64_t>(0, dayAmt - startAmt);
            bars.push_back(b);
        } else {
            TKLineInfo& b = bars.back();
            b.msHigh = std::max(b.msHigh, last);
            b.msLow = b.msLow > 0 ? std::min(b.msLow, last) : last;
            b.msClose = last;
            // The bar's volume and amount are rewritten only while the day volume exceeds the
            // start; otherwise they keep their last values.
            if (dayVol > startVol) {
                b.mi64Volume = dayVol - startVol;
                b.mi64Amount = std::max<int64_t>(0, dayAmt - startAmt);
            }
        }
    }
    // Whichever branch ran, the last bar gets its average, open interest and settle price from the
    // same quote.
    TKLineInfo& b = bars.back();
    b.msAvg = BarAverage(b, c.mwVolUnit());
    b.mcOpenInterest = c.mcOpenInterest();
    b.msSettlePrice = c.msSettlePrice();
    return added ? TBarFollow::Added : TBarFollow::Updated;
}

// Writes the live quote into today's minute of the trend array, which holds miTimeCount days of s
// slots each with today last. Nothing is written while minute requests are pending or fewer than
// miMinDays days are held. False means the quote was not taken.
bool FollowQuoteTrend(TCommodity& c, const TLiveRules& rules) {
    if (c.miMinAskCount != 0 || c.miTimeCount < c.miMinDays) return false;
    const int s = MinuteSlots(c);
    if (s == 0) return false;
    const TDateTime t = c.mTime();
    const int hhmm = Hhmm(t);
    const bool atAuctionEnd =
        FollowsAuction(c) && rules.auctionEnd >= 0 && hhmm == rules.auctionEnd;
    if (c.miTimeCount == 0 || c.MinAry.empty()) {
        // With no days held, a day is added only on the auction-end minute; if still none is held,
        // nothing is written.
        if (!atAuctionEnd) return false;
        GrowTrendDays(c, 1);
        c.miMinNum = 0;
        if (c.miTimeCount == 0) return false;
    }
    // An array that is not exactly days × slots is left alone.
    if (c.MinAry.size() != static_cast<size_t>(c.miTimeCount) * static_cast<size_t>(s)) {
        return false;
    }
    int offset = TradeSlotOf(*c.mTradeTime, SecondOfDay(t));
    if (offset < 0) {
        // Outside trading the quote is accepted without writing, except at auction end, which
        // writes the day's first minute.
        if (!atAuctionEnd) return true;
        offset = 0;
    }
    const int base = (c.miTimeCount - 1) * s;
    const int slot = base + std::min(offset, s - 1);
    // Minutes held of today; an earlier day's minutes are never today's previous minute.
    const int d = std::clamp(c.miMinNum, base, base + s);
    TMinInfo* m = c.MinAry.data();
    const TMinInfo start = DayStartRecord(c);
    // A quote for a minute before the last one held is refused. For example, with base 0 and d 10,
    // a quote for slot 5 is refused and slot 9 updates minute 9. Slot 12 fills minutes 10 and 11,
    // then writes 12.
    if (d > base && slot < d - 1) return false;
    if (d == base || slot >= d) {
        // Minutes without a quote repeat the last one held, with nothing traded in them.
        for (int i = d; i < slot; ++i) {
            const TMinInfo& prev = i == base ? start : m[i - 1];
            TMinInfo r = prev;
            r.mcNewVol = 0;
            r.mcNewAmount = 0;
            r.miNewOpenInterest = 0;
            r.miUpDownPercent = i == base ? 0 : prev.miUpDownPercent;
            m[i] = r;
        }
        c.miMinNum = slot + 1;
    }
    const int cur = c.miMinNum - 1;
    // Per-minute volume, amount and open interest are differences from the previous minute's
    // totals, or from the day-start record for the first minute.
    const TMinInfo& p = cur == base ? start : m[cur - 1];
    TMinInfo& r = m[cur];
    r.msPrice = c.msNew();
    r.mcNewVol = static_cast<uint32_t>(
        std::clamp<int64_t>(c.mi64Volume() - p.mi64Volume, 0, int64_t{0xFFFFFFFF}));
    r.mcNewAmount = std::max<int64_t>(0, c.mi64Amount() - p.mi64Amount);
    r.miNewOpenInterest = static_cast<int32_t>(int64_t{c.mcOpenInterest()} - p.mcOpenInterest);
    r.mi64Volume = c.mi64Volume();
    r.mi64Amount = c.mi64Amount();
    r.mcOpenInterest = c.mcOpenInterest();
    if (IsHeadlineIndex(c)) {
        r.msAvgPrice = c.msIndexValue();
        const bool counts = c.mGetUp(0) != 0 || c.mGetDown(0) != 0 || c.mGetPlane(0) != 0;
        r.miUpDownPercent = counts ? c.msiRedGreen() : 0;
    } else if (c.meCommType() != ctINDEX && !c.HasMoveAvg() && c.mi64Volume() != 0 &&
               c.mi64Amount() != 0) {
        r.msAvgPrice = static_cast<float>(
            static_cast<double>(c.mi64Amount()) /
            (static_cast<double>(c.mi64Volume()) * std::max<int>(c.mwVolUnit(), 1)));
    } else {
        // Otherwise the average is a running mean of today's minute prices. For example, with v 3,
        // a previous average of 10 and a price of 13, it gives (2×10+13)/3 = 11.
        const int v = cur - base + 1;
        r.msAvgPrice =
            v == 1 ? r.msPrice
                   : (static_cast<float>(v - 1) * p.msAvgPrice + r.msPrice) / static_cast<float>(v);
    }
    return true;
}
