/*
 * Reads series from the market model through TMarketGate::Read, passing each query as a lambda
 * that returns whether the security was found. The model's records come back as the plain rows
 * declared in the header. Intraday K-line bars are asked for only in the number the request shape
 * can need. Daily bars may be merged into weeks or months. Shape then cuts the bars to the
 * requested window. Each read also reports the security's price precision so the handlers can
 * scale prices.
 */
#include "SeriesQueries.h"

#include <algorithm>
#include <limits>

#include "MarketGate.h"

namespace {

// Minutes per intraday period slot, so it may be indexed only by slots 0-5; ReadKLine sends every
// larger slot to daily bars.
constexpr int kPeriodMinutes[] = {1, 5, 15, 30, 60, 240};
// The model builds intraday bars day by day, under the market lock that every other request
// waits for, so one request reaches back at most this many trading days.
constexpr int kIntradayDays = 60;
// A start of all ones means the request gave no start time.
constexpr uint32_t kNoStartTime = 0xFFFFFFFFu;

// With headline set, the code is ignored and the prefix maps to its headline index. Any prefix
// other than SH or SZ resolves to nothing, so the trend read returns false.
std::optional<TSecKey> Resolve(const TMarket& m, const TSeriesCode& c, bool headline) {
    if (!headline) return FindSecurity(m, c.prefix, c.code);
    if (c.prefix == kPrefixSH) return m.Find(c.prefix, "000001");
    if (c.prefix == kPrefixSZ) return m.Find(c.prefix, "399001");
    return std::nullopt;
}

TBarRow Row(const TKLineInfo& k) {
    TBarRow r;
    // Model bars hold a TDateTime; rows carry the wire time.
    r.time = DateTimeToWireTime(k.mTime);
    r.open = k.msOpen;
    r.high = k.msHigh;
    r.low = k.msLow;
    r.close = k.msClose;
    r.volume = k.mi64Volume;
    r.amount = k.mi64Amount;
    r.openInterest = k.mcOpenInterest;
    r.settle = k.msSettlePrice;
    return r;
}

// Weekly (Monday to Sunday) or monthly bars from daily bars, each timed by its last day.
std::vector<TBarRow> Aggregate(const std::vector<TBarRow>& daily, bool monthly) {
    std::vector<TBarRow> out;
    // Starts below any real group, so the first bar always opens a new aggregate.
    int64_t current = std::numeric_limits<int64_t>::min();
    for (const TBarRow& d : daily) {
        const TDateTime dt = WireTimeToDateTime(d.time);
        int y = 0, mo = 0, day = 0;
        DecodeDate(dt, &y, &mo, &day);
        // Days since 1899-12-30 (a Saturday): +5 makes weeks start on Monday.
        const int64_t group = monthly ? int64_t{y} * 12 + mo : (static_cast<int64_t>(dt) + 5) / 7;
        // Week example: dt 2 (a Monday) gives (2+5)/7 = 1, and dt 8 (the next Sunday) gives 13/7 =
        // 1. dt 9 gives 2, so each Monday opens a new bar. Months group on y*12+mo.
        if (group != current || out.empty()) {
            out.push_back(d);
            current = group;
            continue;
        }
        // A merged bar keeps its first day's open and widens high and low. It sums volume and
        // amount, and takes close, time, open interest and settlement from the latest day.
        TBarRow& b = out.back();
        b.high = std::max(b.high, d.high);
        b.low = std::min(b.low, d.low);
        b.close = d.close;
        b.volume += d.volume;
        b.amount += d.amount;
        b.time = d.time;
        b.openInterest = d.openInterest;
        b.settle = d.settle;
    }
    return out;
}

// Applies the request shape to bars in time order (without a start, a positive count also
// means the newest bars).
std::vector<TBarRow> Shape(std::vector<TBarRow> all, uint32_t start, int32_t bars) {
    const bool no_start = start == kNoStartTime;
    // Counts back from end, which is the series end or the first bar at or after start. Example:
    // with 10 bars, start at the 7th bar's time and bars -3, the result is the 4th to 6th bars.
    if (bars < 0 || no_start) {
        // Negates in 64 bits, so an INT32_MIN count does not overflow.
        const auto want = static_cast<size_t>(bars < 0 ? -int64_t{bars} : int64_t{bars});
        auto end = all.end();
        if (!no_start) {
            end = std::lower_bound(all.begin(), all.end(), start,
                                   [](const TBarRow& b, uint32_t t) { return b.time < t; });
        }
        const auto begin = static_cast<size_t>(end - all.begin()) > want
                               ? end - static_cast<ptrdiff_t>(want)
                               : all.begin();
        return std::vector<TBarRow>(begin, end);
    }
    // Counts forward from the first bar at or after start and returns at most bars of them, fewer
    // if the series ends first.
    const auto begin = std::lower_bound(all.begin(), all.end(), start,
                                        [](const TBarRow& b, uint32_t t) { return b.time < t; });
    const size_t n =
        std::min<size_t>(static_cast<size_t>(all.end() - begin), static_cast<size_t>(bars));
    return std::vector<TBarRow>(begin, begin + static_cast<ptrdiff_t>(n));
}

}  // namespace

bool ReadTrend(const TMarketGate& gate, const TSeriesCode& code, int day, bool average,
               TTrendRows* out) {
    return gate.Read([&](const TMarket& m) {
        const auto key = Resolve(m, code, average);
        if (!key) return false;
        out->prec = m.Static(*key)->mbyPrec;
        const TMinuteLine line = m.MinuteLine(*key, day);
        out->hasDay = line.date != 0;
        if (!out->hasDay) return true;
        out->dayTime = static_cast<uint32_t>(line.dayTime);
        out->interval = line.interval;
        out->minutes.clear();
        for (size_t i = 0; i < line.minutes.size(); ++i) {
            TMinuteRow r;
            if (average) {
                if (i >= line.average.size()) break;
                r.price = line.average[i].price;
                r.indicator = line.average[i].indicator;
            } else {
                const TMinuteRecord& rec = line.minutes[i];
                r.price = rec.price;
                r.volume = rec.volume;
                r.amount = rec.amount;
                r.openInterest = rec.openInterest;
            }
            out->minutes.push_back(r);
        }
        return true;
    });
}

bool ReadKLine(const TMarketGate& gate, const TSeriesCode& code, uint8_t period, uint32_t start,
               int32_t bars, uint8_t* prec, std::vector<TBarRow>* out) {
    // Slot 6, slots above 9 and a zero count are refused before the lock is taken. This also keeps
    // every kPeriodMinutes index within 0-5.
    if (bars == 0 || period == 6 || period > 9) return false;
    return gate.Read([&](const TMarket& m) {
        const auto key = FindSecurity(m, code.prefix, code.code);
        if (!key) return false;
        *prec = m.Static(*key)->mbyPrec;
        std::vector<TBarRow> all;
        if (period <= 5) {
            // The model builds intraday bars day by day from today backwards, so ask only for
            // as many as the shape can need: the bars after `start` number at most its
            // minutes to now divided by the period.
            const int64_t want = bars < 0 ? -int64_t{bars} : int64_t{bars};
            int64_t cap = want;
            if (start != kNoStartTime) {
                // Bounds the bars from start to now, with times in seconds. For 5-minute bars and
                // a start 3600 s ago, 3600/300 + 1 = 13.
                const int64_t after = (m.Now() - static_cast<int64_t>(start)) /
                                          (int64_t{kPeriodMinutes[period]} * 60) +
                                      1;
                // Counting back from a start needs the bars after it as well, because the model
                // builds from now backwards. Counting forward needs only the bars after it.
                cap = bars < 0 ? want + std::max<int64_t>(after, 0) : std::max<int64_t>(after, 0);
            }
            // Rounds 240 minutes per day up into bars: 240 for 1-minute and 48 for 5-minute bars.
            // The cap stays between 1 and kIntradayDays days of them.
            const int64_t per_day = (240 + kPeriodMinutes[period] - 1) / kPeriodMinutes[period];
            cap = std::clamp<int64_t>(cap, 1, kIntradayDays * per_day);
            for (const TKLineInfo& k :
                 m.IntradayBars(*key, kPeriodMinutes[period], static_cast<int>(cap))) {
                all.push_back(Row(k));
            }
        } else {
            for (const TKLineInfo& k : m.DailyBars(*key)) all.push_back(Row(k));
            // Slot 8 groups by week, slot 9 by month, and slot 7 keeps daily bars.
            if (period >= 8) all = Aggregate(all, period == 9);
        }
        *out = Shape(std::move(all), start, bars);
        return true;
    });
}

bool ReadTicks(const TMarketGate& gate, const TSeriesCode& code, int kind, int32_t position,
               int32_t count, uint8_t* prec, uint32_t* first, std::vector<TTickRow>* out) {
    // Refused before the lock; only kinds 0 and 1 exist.
    if (kind != 0 && kind != 1) return false;
    return gate.Read([&](const TMarket& m) {
        const auto key = FindSecurity(m, code.prefix, code.code);
        if (!key) return false;
        *prec = m.Static(*key)->mbyPrec;
        std::vector<TTickRecord> ticks;
        if (kind == 1) {
            ticks = m.AuctionTicks(*key);
            *first = 0;
        } else {
            // A negative position starts at the first tick, and a negative count asks for all
            // ticks through UINT32_MAX.
            const uint32_t pos = position < 0 ? 0 : static_cast<uint32_t>(position);
            const uint32_t n = count < 0 ? UINT32_MAX : static_cast<uint32_t>(count);
            uint32_t total = 0;
            ticks = m.Ticks(*key, pos, n, &total);
            *first = pos;
        }
        out->clear();
        out->reserve(ticks.size());
        for (const TTickRecord& t : ticks) {
            out->push_back(TTickRow{static_cast<uint32_t>(t.time), t.price, t.volume,
                                    t.openInterest, t.atAsk});
        }
        return true;
    });
}

bool ReadMarks(const TMarketGate& gate, const TSeriesCode& code, bool today,
               std::vector<TMarkRow>* out) {
    return gate.Read([&](const TMarket& m) {
        const auto key = FindSecurity(m, code.prefix, code.code);
        if (!key) return false;
        out->clear();
        // today picks today's marks and otherwise past days' marks; the rows keep the model's
        // order.
        for (const TInfoMark& mk : today ? m.TodayMarks(*key) : m.PastMarks(*key)) {
            out->push_back(TMarkRow{static_cast<uint32_t>(mk.date), static_cast<uint8_t>(mk.kind),
                                    mk.id, mk.title});
        }
        return true;
    });
}
