/*
 * Turns wire bars into TKLineInfo and folds a run of daily bars, in the given order, into weekly
 * or monthly bars. Build seeds the first bar with a copy of the first daily bar. For each later
 * day, a predicate decides whether to start a new bar or Merge into the last one. The week and
 * month builders differ only in that predicate.
 */
#include "core/KLineSynthesis.h"

#include <algorithm>
#include <cstdint>

#include "core/WireCodec.h"

namespace {

// 168 hours, less a millisecond for the rounding of date-times.
constexpr double kWeekDays = 7.0 - 1e-8;

// The open stays the first day's; time, close, open interest and settlement become the latest
// day's.
void Merge(TKLineInfo& into, const TKLineInfo& day) {
    into.msHigh = std::max(into.msHigh, day.msHigh);
    into.msLow = std::min(into.msLow, day.msLow);
    into.mi64Volume += day.mi64Volume;
    into.mi64Amount += day.mi64Amount;
    into.mTime = day.mTime;
    into.msClose = day.msClose;
    into.mcOpenInterest = day.mcOpenInterest;
    into.msSettlePrice = day.msSettlePrice;
}

template <class StartsNew>
std::vector<TKLineInfo> Build(std::span<const TKLineInfo> daily, size_t capacity, size_t limit,
                              StartsNew starts_new) {
    std::vector<TKLineInfo> out;
    if (daily.empty() || limit == 0) return out;
    // limit may be SIZE_MAX, so the smaller of it and the capacity estimate is reserved.
    out.reserve(std::min(capacity, limit));
    out.push_back(daily[0]);
    for (size_t i = 1; i < daily.size(); ++i) {
        if (starts_new(daily[i - 1], daily[i], out.back())) {
            // Stops at the first new bar beyond limit, so the earliest bars are kept and later
            // days are not read.
            if (out.size() == limit) break;
            out.push_back(daily[i]);
        } else {
            Merge(out.back(), daily[i]);
        }
    }
    return out;
}

}  // namespace

TKLineInfo KLineBarToInfo(const TKLineBar& bar, unsigned prec, uint16_t vol_unit) {
    TKLineInfo k;
    k.mTime = WireTimeToDateTime(bar.time);
    k.msOpen = ScaledToPrice(bar.open, prec);
    k.msHigh = ScaledToPrice(bar.high, prec);
    k.msLow = ScaledToPrice(bar.low, prec);
    k.msClose = ScaledToPrice(bar.close, prec);
    k.msSettlePrice = ScaledToPrice(bar.settle, prec);
    k.mi64Volume = UnpackQuantity(bar.volume);
    k.mi64Amount = UnpackQuantity(bar.amount);
    k.mcOpenInterest = bar.openInterest;
    // A vol_unit of 0 counts as 1. Example: amount 1,000,000 over volume 100 with vol_unit 100
    // gives 100.0.
    k.msAvg =
        k.mi64Volume != 0
            ? static_cast<float>(static_cast<double>(k.mi64Amount) /
                                 (static_cast<double>(k.mi64Volume) * std::max<int>(vol_unit, 1)))
            : (k.msHigh + k.msLow) / 2;
    return k;
}

size_t WeekBarCapacity(size_t daily) {
    return daily > 50 ? daily / 4 + 2 : daily;
}

size_t MonthBarCapacity(size_t daily) {
    return daily > 50 ? daily / 15 + 2 : daily;
}

std::vector<TKLineInfo> BuildWeekBars(std::span<const TKLineInfo> daily, size_t limit) {
    return Build(daily, WeekBarCapacity(daily.size()), limit,
                 [](const TKLineInfo& prev, const TKLineInfo& day, const TKLineInfo& week) {
                     // Example: a Friday then a Monday starts a new week because the weekday is
                     // lower. A Monday then the next Monday also starts one, since the 7 days
                     // since the week bar's latest time exceed kWeekDays.
                     return DayOfWeek(day.mTime) < DayOfWeek(prev.mTime) ||
                            day.mTime - week.mTime >= kWeekDays;
                 });
}

std::vector<TKLineInfo> BuildMonthBars(std::span<const TKLineInfo> daily, size_t limit) {
    return Build(daily, MonthBarCapacity(daily.size()), limit,
                 [](const TKLineInfo& prev, const TKLineInfo& day, const TKLineInfo&) {
                     int y1, m1, d1, y2, m2, d2;
                     DecodeDate(prev.mTime, &y1, &m1, &d1);
                     DecodeDate(day.mTime, &y2, &m2, &d2);
                     return y1 != y2 || m1 != m2;
                 });
}
