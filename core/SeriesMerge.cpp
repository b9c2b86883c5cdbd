// Merges of series answers: trend minutes and average line, ticks, K-line bars.
#include "SeriesMerge.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KLineSynthesis.h"
#include "WireCodec.h"

namespace {

// Clamps a signed difference into the unsigned field: zero or negative gives 0, anything above
// 0xFFFFFFFF gives 0xFFFFFFFF. A cumulative volume that falls from 500 to 300 gives -200, stored
// as 0.
uint32_t SaturateU32(int64_t v) {
    if (v <= 0) return 0;
    return v > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// A minute that repeats `prev` without trading in it.
TMinInfo Repeat(const TMinInfo& prev) {
    // The copy keeps price, average, cumulative volume, amount and open interest, so the next
    // traded minute still takes its differences against the last real totals.
    TMinInfo r = prev;
    r.mcNewVol = 0;
    r.mcNewAmount = 0;
    r.miNewOpenInterest = 0;
    r.miUpDownPercent = 0;
    return r;
}

// Minute array and day dates agree with the day count; a security whose arrays do not is
// started afresh rather than read out of bounds.
bool Consistent(const TCommodity& c, int s) {
    // A negative day count is read as zero days. With 2 days and 241 slots, MinAry must hold 482
    // records and MinTimes 2 dates.
    const size_t days = static_cast<size_t>(std::max(c.miTimeCount, 0));
    return c.MinAry.size() == days * static_cast<size_t>(s) && c.MinTimes.size() == days;
}

void ResetMinutes(TCommodity& c) {
    c.MinAry.clear();
    c.MinTimes.clear();
    c.miTimeCount = 0;
    c.miMinNum = 0;
}

// For a non-index without HasMoveAvg and with nonzero totals, the average is amount / (volume ×
// volume unit, at least 1): amount 1,000,000 on volume 100 with unit 100 gives 100.0. Otherwise it
// is the mean of the prices so far: at position 2 with previous average 10 and price 13 it is
// (2×10+13)/3 = 11.
float RunningAverage(const TCommodity& c, int position, float prevAvg, float price, int64_t volume,
                     int64_t amount) {
    if (c.meCommType() != ctINDEX && !c.HasMoveAvg() && volume != 0 && amount != 0) {
        return static_cast<float>(static_cast<double>(amount) /
                                  (static_cast<double>(volume) * std::max<int>(c.mwVolUnit(), 1)));
    }
    if (position <= 0) return price;
    return (static_cast<float>(position) * prevAvg + price) / static_cast<float>(position + 1);
}

}  // namespace

// For futures, minute 0 measures its new open interest against the previous day's open interest
// carried here.
TMinInfo DayStartRecord(const TCommodity& c) {
    TMinInfo r;
    r.msPrice = c.msLastClose();
    r.msAvgPrice = r.msPrice;
    if (c.BaseType() == cbtFuture) {
        r.mcOpenInterest = static_cast<uint32_t>(c.miPrevOpenInterest());
    }
    return r;
}

bool IsHeadlineIndex(const TCommodity& c) {
    if (c.meCommType() != ctINDEX) return false;
    const std::string& code = c.mstrCode();
    return (c.mwExcPre() == MakePrefix('S', 'H') && code == "000001") ||
           (c.mwExcPre() == MakePrefix('S', 'Z') && code == "399001");
}

// miTradeInterval is computed once and stored on the security. 240 trade minutes give 241 slots,
// the extra one for the opening minute. 0 tells every caller there is no minute line to build.
int MinuteSlots(TCommodity& c) {
    if (c.mTradeTime == nullptr) return 0;
    if (c.miTradeInterval <= 0) c.miTradeInterval = c.mTradeTime->TradeMinutes();
    return c.miTradeInterval > 0 ? c.miTradeInterval + 1 : 0;
}

// Days are stored oldest first and the latest last, so new (older) days go in front. With 2 days
// held, 241 slots and miMinNum 300, growing to 5 inserts 723 empty records and miMinNum becomes
// 1023. When nothing was held, miMinNum is left for the caller to set.
void GrowTrendDays(TCommodity& c, int days) {
    const int s = MinuteSlots(c);
    if (s == 0) return;
    if (!Consistent(c, s)) ResetMinutes(c);
    const int held = c.miTimeCount;
    if (days <= held) return;
    const size_t added = static_cast<size_t>(days - held);
    c.MinAry.insert(c.MinAry.begin(), added * static_cast<size_t>(s), TMinInfo{});
    c.MinTimes.insert(c.MinTimes.begin(), added, TDateTime{0});
    c.miTimeCount = days;
    // Every day held moved back by the days added, the latest day's minutes with it.
    if (held > 0) c.miMinNum += static_cast<int32_t>(added) * s;
}

void MergeTrendDay(TCommodity& c, int day, const TTrendAnswer& a) {
    const int s = MinuteSlots(c);
    if (s == 0 || day < 0) return;
    if (!Consistent(c, s)) ResetMinutes(c);
    if (day + 1 > c.miTimeCount) GrowTrendDays(c, day + 1);
    // Day index 0 is the latest and sits last: with 5 days held, day 0 is position 4 and day 4 is
    // position 0.
    const int p = c.miTimeCount - day - 1;
    const size_t base = static_cast<size_t>(p) * static_cast<size_t>(s);
    TMinInfo* m = c.MinAry.data() + base;
    if (!a.hasHead) {
        // A past day is blanked together with its date. For the latest day, miMinNum is set to
        // that day's first slot: its records stay in the array but none of them counts as
        // received.
        if (day > 0) {
            std::fill(m, m + s, TMinInfo{});
            c.MinTimes[static_cast<size_t>(p)] = 0;
        } else {
            c.miMinNum = (c.miTimeCount - 1) * s;
        }
        return;
    }
    c.MinTimes[static_cast<size_t>(p)] = WireTimeToDateTime(a.dayTime);
    c.miMinInterval = a.interval;
    // Records past the day's slot count are ignored.
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(s), a.recordCount));
    // miMinNum counts every slot up to the latest minute received: 3 days, 241 slots and 100
    // records give 100 + 482 = 582.
    if (day == 0) c.miMinNum = n + (c.miTimeCount - 1) * s;
    const bool headline = IsHeadlineIndex(c);
    const unsigned prec = c.mbyPrec();
    const TMinInfo start = DayStartRecord(c);
    for (int i = 0; i < n; ++i) {
        // Minute 0 takes its differences against the day-start record, so its new volume is its
        // whole volume.
        const TMinInfo& prev = i == 0 ? start : m[i - 1];
        const TTrendMinute w = a.Minute(static_cast<size_t>(i));
        TMinInfo r;
        // A zero price means nothing traded in that minute; the minute repeats the one before it.
        if (w.price == 0) {
            r = Repeat(prev);
        } else {
            r.msPrice = ScaledToPrice(w.price, prec);
            r.mi64Volume = UnpackQuantity(w.volume);
            r.mi64Amount = UnpackQuantity(w.amount);
            r.mcNewVol = SaturateU32(r.mi64Volume - prev.mi64Volume);
            r.mcNewAmount = std::max<int64_t>(0, r.mi64Amount - prev.mi64Amount);
            r.mcOpenInterest = w.openInterest;
            // The difference is taken in 64 bits before it is narrowed, so a fall in open interest
            // comes out negative.
            r.miNewOpenInterest =
                static_cast<int32_t>(int64_t{w.openInterest} - int64_t{prev.mcOpenInterest});
            // If the average-line answer has not arrived yet, these keep whatever the slot held,
            // which is zero in a freshly grown day.
            if (headline) {
                // The average-line answer owns these; it may have come first.
                r.msAvgPrice = m[i].msAvgPrice;
                r.miUpDownPercent = m[i].miUpDownPercent;
            } else {
                r.msAvgPrice =
                    RunningAverage(c, i, prev.msAvgPrice, r.msPrice, r.mi64Volume, r.mi64Amount);
            }
        }
        m[i] = r;
    }
    // Slot 0 gets a record even when the answer held no minutes, so the fill below always has a
    // base to repeat.
    if (n == 0) m[0] = Repeat(start);
    // The rest of the day repeats the last minute received, so the line runs flat to the close:
    // with 100 records, slots 100 to s-1 copy minute 99 with no new volume.
    for (int i = std::max(n, 1); i < s; ++i) m[i] = Repeat(m[i - 1]);
}

// Never grows the array. The trend answer has to create the day first, or the average is dropped.
void MergeAverageDay(TCommodity& c, int day, const TTrendAnswer& a) {
    const int s = MinuteSlots(c);
    if (s == 0 || day < 0 || !a.hasHead || day + 1 > c.miTimeCount || !Consistent(c, s)) return;
    const int p = c.miTimeCount - day - 1;
    TMinInfo* m = c.MinAry.data() + static_cast<size_t>(p) * static_cast<size_t>(s);
    const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(s), a.recordCount));
    const unsigned prec = c.mbyPrec();
    for (int i = 0; i < n; ++i) {
        const TAverageMinute w = a.Average(static_cast<size_t>(i));
        const float prev = i == 0 ? c.msLastClose() : m[i - 1].msAvgPrice;
        // A zero average carries the previous minute's average forward. For minute 0 that is the
        // last close. The change value is stored as sent.
        m[i].msAvgPrice = w.average != 0 ? ScaledToPrice(w.average, prec) : prev;
        m[i].miUpDownPercent = w.change;
    }
}

int mCalcTradeType(bool atBid, int64_t volume, int64_t openInterest, int64_t prevOpenInterest,
                   int32_t* opened, int32_t* closed) {
    *opened = 0;
    *closed = 0;
    const int64_t d = openInterest - prevOpenInterest;
    // A change larger than the volume either way cannot come from this trade alone.
    if (volume < d || volume < -d) return 0;
    // Opened and closed volume split the trade so that opened − closed equals the change of open
    // interest. Volume 10 with open interest going from 100 to 104 gives d 4, opened 7 and closed
    // 3, so 1 at the ask or 3 at the bid. Volume 10 with d −10 gives opened 0 and closed 10, so 6.
    const int64_t o = (volume + d) / 2;  // truncated toward zero
    const int64_t cl = volume - o;
    *opened = static_cast<int32_t>(o);
    *closed = static_cast<int32_t>(cl);
    if (o == 0 && cl > 0) return 6;
    if (o > 0 && cl == 0) return 5;
    if (cl < o) return atBid ? 3 : 1;
    if (o < cl) return atBid ? 2 : 4;
    return atBid ? 8 : 7;
}

bool MergeAuctionTicks(TCommodity& c, const TTimeFrag& frag, const TCJMXAnswer& a) {
    if (!a.valid) return false;
    const int interval = FragMinutes(frag);
    bool changed = false;
    // The slot array is rebuilt whenever the fragment length changed or the array does not match
    // it; it holds interval + 1 slots.
    if (c.miAuctionInterval != interval ||
        c.AuctionAry.size() != static_cast<size_t>(interval) + 1) {
        c.miAuctionInterval = interval;
        c.AuctionAry.assign(static_cast<size_t>(interval) + 1, TMinInfo{});
    }
    // Each answer holds the auction from its first tick: it replaces, never adds to, the
    // volumes an earlier answer left.
    const int64_t first = int64_t{a.nextPosition} - static_cast<int64_t>(a.ticks.size());
    // The answer's first tick is at position nextPosition − tick count. At 0 or below, the answer
    // starts at the first tick, so every slot is cleared first. Any slot that held something
    // counts as a change.
    if (first <= 0) {
        for (TMinInfo& m : c.AuctionAry) {
            if (m.msPrice != 0 || m.mcNewVol != 0) changed = true;
            m = TMinInfo{};
        }
    }
    // HHMM becomes minutes of the day: 915 gives 9×60+15 = 555.
    const int open = frag.mwOpen / 100 * 60 + frag.mwOpen % 100;
    const unsigned prec = c.mbyPrec();
    for (size_t i = 0; i < a.ticks.size(); ++i) {
        const TTickItem t = a.ticks[i];
        int h = 0, mi = 0, sec = 0;
        DecodeTime(WireTimeToDateTime(t.time), &h, &mi, &sec);
        const int hhmm = h * 100 + mi;
        // A tick at 9:25:01 with a close of 925 is past the fragment. It ends the auction and
        // stops reading, and the ticks after it are left unread.
        if (hhmm > frag.mwClose || (hhmm == frag.mwClose && sec > 0)) {
            c.mbAuctionFinished = true;
            break;
        }
        // An auction that spans midnight wraps around: an open of 2355 and a tick at 0001 give 1 −
        // 1435 + 1440 = 6.
        int slot = h * 60 + mi - open;
        if (slot < 0) slot += 1440;
        if (slot > interval) continue;
        TMinInfo& m = c.AuctionAry[static_cast<size_t>(slot)];
        m.msPrice = ScaledToPrice(t.price & ~kTickAtAsk, prec);
        // Ticks of the same minute add their volumes, with saturation; the price and open interest
        // are those of the latest tick.
        m.mcNewVol = SaturateU32(int64_t{m.mcNewVol} + UnpackQuantity(t.volume));
        m.mcOpenInterest = t.openInterest;
        changed = true;
    }
    return changed;
}

void AppendTicks(TCommodity& c, const TCJMXAnswer& a) {
    if (!a.valid) return;
    const int64_t count = static_cast<int64_t>(a.ticks.size());
    // The answer's first tick position, never below 0.
    const int64_t first = std::max<int64_t>(0, int64_t{a.nextPosition} - count);
    const int64_t held = static_cast<int64_t>(c.CJMXAry.size());
    // Ticks before the ones held were asked again: only what is new is added.
    const int64_t skip = std::min(count, std::max<int64_t>(0, held - first));
    const bool future = c.BaseType() == cbtFuture;
    const unsigned prec = c.mbyPrec();
    c.CJMXAry.reserve(c.CJMXAry.size() + static_cast<size_t>(count - skip));
    for (int64_t i = skip; i < count; ++i) {
        const TTickItem t = a.ticks[static_cast<size_t>(i)];
        TCJMXInfo x;
        x.m_time = WireTimeToDateTime(t.time);
        // Ticks carrying the kTickAtAsk bit are tagged 1 and all others −1. The bit is then masked
        // off the price.
        x.miTag = (t.price & kTickAtAsk) != 0 ? 1 : -1;
        x.msPrice = ScaledToPrice(t.price & ~kTickAtAsk, prec);
        x.mcVolume = SaturateU32(UnpackQuantity(t.volume));
        if (future) {
            x.mcOpenInterest = t.openInterest;
            // Compared with the tick appended just before this one, including ticks added earlier
            // in this loop. The very first tick is compared with 0.
            const int64_t prev = c.CJMXAry.empty() ? 0 : c.CJMXAry.back().mcOpenInterest;
            x.miTradeTag = mCalcTradeType(x.miTag == -1, x.mcVolume, t.openInterest, prev,
                                          &x.miOpen, &x.miEven);
        }
        c.CJMXAry.push_back(x);
    }
    // Set even when every tick was already held, so the next request continues from the answer's
    // end.
    c.miCJMXPos = a.nextPosition;
}

// ---- K-line bars ----

namespace {

// Half a second in the day units TDateTime counts. Times closer than this count as equal.
constexpr double kHalfSecond = 0.5 / 86400.0;

bool SameTime(TDateTime a, TDateTime b) {
    return std::fabs(a - b) < kHalfSecond;
}

int64_t DayNumber(TDateTime t) {
    // Adding half a second lets a time a hair below midnight, from floating error, count as the
    // next day.
    return static_cast<int64_t>(std::floor(t + kHalfSecond));
}

// Monday of the week a day lies in (weeks run Monday to Sunday).
int64_t WeekOf(TDateTime t) {
    const int64_t day = DayNumber(t);
    // DayOfWeek counts Sunday as 1, so Monday (2) maps to 0 and Sunday (1) maps to 6.
    const int mondayBased = (DayOfWeek(t) + 5) % 7;  // Monday 0 ... Sunday 6
    return day - mondayBased;
}

int MonthOf(TDateTime t) {
    int y = 0, m = 0, d = 0;
    DecodeDate(t, &y, &m, &d);
    // Year and month fold into one number, so the same month of different years never compares
    // equal.
    return y * 12 + m;
}

// Whether bar time `t` lies in the same day, week or month (slot 7, 8, 9) as `today`.
bool SamePeriod(int slot, TDateTime t, TDateTime today) {
    if (slot == kKLineWeek) return WeekOf(t) == WeekOf(today);
    if (slot == kKLineMonth) return MonthOf(t) == MonthOf(today);
    // Every slot other than week and month compares days.
    return DayNumber(t) == DayNumber(today);
}

// Totals of a weekly or monthly bar that live quotes add today's totals to: the bar's
// own, less today's daily bar when the bar already holds today.
void LongerTotals(TCommodity& c, int slot, TDateTime today) {
    const std::vector<TKLineInfo>& bars = c.mpKLineArys[static_cast<size_t>(slot)];
    int64_t vol = 0, amt = 0;
    if (!bars.empty() && SamePeriod(slot, bars.back().mTime, today)) {
        vol = bars.back().mi64Volume;
        amt = bars.back().mi64Amount;
        const std::vector<TKLineInfo>& days = c.mpKLineArys[kKLineDay];
        // The weekly or monthly bar already includes today's daily bar, which live quotes will add
        // again. A weekly volume of 5000 with today's daily bar of 1200 stores 3800. When the last
        // bar is not in the current period, both totals are 0.
        if (DayNumber(bars.back().mTime) == DayNumber(today) && !days.empty() &&
            DayNumber(days.back().mTime) == DayNumber(today)) {
            vol = std::max<int64_t>(0, vol - days.back().mi64Volume);
            amt = std::max<int64_t>(0, amt - days.back().mi64Amount);
        }
    }
    c.KLineLastVol[static_cast<size_t>(slot)] = vol;
    c.KLineLastAmount[static_cast<size_t>(slot)] = amt;
}

}  // namespace

uint32_t TradingDate(const TCommodity& c) {
    if (c.mExcInfo != nullptr && c.mExcInfo->mcDate != 0) return c.mExcInfo->mcDate;
    // 0 when there is neither an exchange date nor a quote time; callers then skip the totals.
    return c.mTime() > 0 ? DateToYmd(c.mTime()) : 0;
}

TKLineMerge MergeKLineBars(TCommodity& c, int slot, std::span<const TKLineInfo> bars) {
    TKLineMerge r;
    if (slot < 0 || slot >= kKLinePeriods || bars.empty()) return r;
    std::vector<TKLineInfo>& held = c.mpKLineArys[static_cast<size_t>(slot)];
    // Only bars in strictly rising time order are taken.
    std::vector<TKLineInfo> in;
    in.reserve(bars.size());
    for (const TKLineInfo& b : bars) {
        // A bar less than half a second after the last bar accepted is dropped. Times 1, 2, 2, 1.5
        // keep only 1 and 2.
        if (in.empty() || b.mTime - in.back().mTime >= kHalfSecond) in.push_back(b);
    }
    // The first packet into an empty slot is taken whole and marks the slot's first request.
    if (held.empty()) {
        held = std::move(in);
        c.mbKLineFirstReq = true;
        r.added = static_cast<int>(held.size());
        return r;
    }
    const TDateTime first = held.front().mTime, last = held.back().mTime;
    size_t front = 0;
    while (front < in.size() && first - in[front].mTime >= kHalfSecond) ++front;
    size_t back = in.size();
    while (back > front && in[back - 1].mTime - last >= kHalfSecond) --back;
    // Bars inside the held range replace the bar of their time, or are dropped.
    for (size_t i = front; i < back; ++i) {
        // Finds the first held bar that is not more than half a second before the incoming time;
        // only an exact time match is replaced.
        auto it = std::lower_bound(
            held.begin(), held.end(), in[i].mTime,
            [](const TKLineInfo& h, TDateTime t) { return t - h.mTime >= kHalfSecond; });
        if (it != held.end() && SameTime(it->mTime, in[i].mTime)) *it = in[i];
    }
    held.insert(held.end(), in.begin() + static_cast<std::ptrdiff_t>(back), in.end());
    held.insert(held.begin(), in.begin(), in.begin() + static_cast<std::ptrdiff_t>(front));
    r.inFront = static_cast<int>(front);
    r.added = static_cast<int>(front + (in.size() - back));
    return r;
}

void FinishFirstKLineRequest(TCommodity& c, int slot) {
    if (slot < 0 || slot >= kKLinePeriods) return;
    const size_t k = static_cast<size_t>(slot);
    const uint32_t ymd = TradingDate(c);
    // Without an open first request or a known date, the slot is only marked finished.
    if (c.mbKLineFirstReq && ymd != 0) {
        const TDateTime today = YmdToDate(ymd);
        const std::vector<TKLineInfo>& bars = c.mpKLineArys[k];
        // Day, week and month keep mbKLineFirstReq set; only an intraday slot clears it here.
        if (slot >= kKLineDay) {
            if (slot == kKLineDay) {
                const bool held = !bars.empty() && SamePeriod(slot, bars.back().mTime, today);
                c.KLineLastVol[k] = held ? bars.back().mi64Volume : 0;
                c.KLineLastAmount[k] = held ? bars.back().mi64Amount : 0;
            } else {
                LongerTotals(c, slot, today);
            }
        } else {
            c.mbKLineFirstReq = false;
            // The day's totals before the last bar began: the last bar is what live
            // quotes go on filling.
            int64_t vol = 0, amt = 0;
            // Sums today's bars except the last one. Today's 5-minute volumes 100, 200 and 300
            // (the last) store 300.
            for (size_t i = 0; i + 1 < bars.size(); ++i) {
                if (DayNumber(bars[i].mTime) != DayNumber(today)) continue;
                vol += bars[i].mi64Volume;
                amt += bars[i].mi64Amount;
            }
            c.KLineLastVol[k] = vol;
            c.KLineLastAmount[k] = amt;
        }
    }
    c.KLineFirstReqFinished[k] = true;
}

// Both longer slots are rebuilt from the daily bars even while their own requests are open, and
// both are marked finished.
void BuildLongerKLines(TCommodity& c) {
    const std::vector<TKLineInfo>& days = c.mpKLineArys[kKLineDay];
    c.mSetKLineAry(kKLineWeek, BuildWeekBars(days));
    c.mSetKLineAry(kKLineMonth, BuildMonthBars(days));
    const uint32_t ymd = TradingDate(c);
    for (int slot : {kKLineWeek, kKLineMonth}) {
        if (ymd != 0) {
            LongerTotals(c, slot, YmdToDate(ymd));
        } else {
            c.KLineLastVol[static_cast<size_t>(slot)] = 0;
            c.KLineLastAmount[static_cast<size_t>(slot)] = 0;
        }
        c.KLineReqFinished[static_cast<size_t>(slot)] = true;
        c.KLineFirstReqFinished[static_cast<size_t>(slot)] = true;
    }
}
