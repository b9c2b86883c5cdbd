#include "PriceAdjust.h"

#include <cmath>

#include "core/Commodity.h"
#include "core/KLineSynthesis.h"

namespace {

int64_t Day(TDateTime t) {
    return static_cast<int64_t>(std::floor(t));
}

// One event folded into the running forward factor c and offset s. Every step is a float
// operation on floats, rounded before the next.
void FrontStep(const TPower& e, float* c, float* s) {
    const float g = 1.0f / (1.0f + e.msGive + e.msPei);
    const float cash = e.msPei * e.msPeiPrice - e.msProfit;
    *s = *s + *c * g * cash;
    *c = *c * g;
}

void BackStep(const TPower& e, float* c, float* s) {
    const float m = 1.0f + e.msGive + e.msPei;
    const float cash = e.msProfit - e.msPei * e.msPeiPrice;
    *s = *s + *c * cash;
    *c = *c * m;
}

void Apply(TKLineInfo& b, float mul, float add) {
    b.msOpen = b.msOpen * mul + add;
    b.msHigh = b.msHigh * mul + add;
    b.msLow = b.msLow * mul + add;
    b.msClose = b.msClose * mul + add;
    b.msAvg = b.msAvg * mul + add;
}

}  // namespace

int AdjustEventCount(std::span<const TPower> events, uint32_t trade_date) {
    int count = 0;
    for (size_t i = 0; i < events.size(); ++i) {
        if (DateToYmd(events[i].mDate) <= trade_date) count = static_cast<int>(i) + 1;
    }
    return count;
}

std::vector<TAdjustFactor> FrontFactors(std::span<const TPower> events, uint32_t trade_date) {
    const int count = AdjustEventCount(events, trade_date);
    std::vector<TAdjustFactor> out(static_cast<size_t>(count));
    float c = 1, s = 0;
    for (int i = count - 1; i >= 0; --i) {
        FrontStep(events[static_cast<size_t>(i)], &c, &s);
        out[static_cast<size_t>(i)] = {events[static_cast<size_t>(i)].mDate, c, s};
    }
    return out;
}

std::vector<TAdjustFactor> BackFactors(std::span<const TPower> events, uint32_t trade_date) {
    const int count = AdjustEventCount(events, trade_date);
    std::vector<TAdjustFactor> out(static_cast<size_t>(count));
    float c = 1, s = 0;
    for (int i = 0; i < count; ++i) {
        BackStep(events[static_cast<size_t>(i)], &c, &s);
        out[static_cast<size_t>(i)] = {events[static_cast<size_t>(i)].mDate, c, s};
    }
    return out;
}

// A bar's whole day is before an event's whole day exactly when the bar's date-time is
// before the event's day at midnight, so bars are compared without rounding each of them.
void FrontAdjust(std::span<TKLineInfo> bars, std::span<const TPower> events, uint32_t trade_date) {
    int e = AdjustEventCount(events, trade_date) - 1;
    float c = 1, s = 0;
    bool any = false;
    double next = e >= 0 ? static_cast<double>(Day(events[static_cast<size_t>(e)].mDate)) : 0;
    // Newest bar first: the events later than a bar only grow as the bars get older, so
    // each event is folded in once.
    for (size_t i = bars.size(); i-- > 0;) {
        while (e >= 0 && bars[i].mTime < next) {
            FrontStep(events[static_cast<size_t>(e)], &c, &s);
            --e;
            any = true;
            if (e >= 0) next = static_cast<double>(Day(events[static_cast<size_t>(e)].mDate));
        }
        if (any) Apply(bars[i], c, s);
    }
}

void BackAdjust(std::span<TKLineInfo> bars, std::span<const TPower> events, uint32_t trade_date) {
    const int count = AdjustEventCount(events, trade_date);
    int e = 0;
    float c = 1, s = 0;
    bool any = false;
    double next = count > 0 ? static_cast<double>(Day(events[0].mDate)) : 0;
    for (TKLineInfo& bar : bars) {
        while (e < count && bar.mTime >= next) {
            BackStep(events[static_cast<size_t>(e)], &c, &s);
            ++e;
            any = true;
            if (e < count) next = static_cast<double>(Day(events[static_cast<size_t>(e)].mDate));
        }
        if (any) Apply(bar, c, s);
    }
}

float AdjustPrevClose(float close, const TPower& event) {
    const float g = 1.0f / (1.0f + event.msGive + event.msPei);
    return close * g + g * (event.msPei * event.msPeiPrice - event.msProfit);
}

void CalcCQKLData(TCQType mode, int period, std::span<const TKLineInfo> slot,
                  std::span<const TKLineInfo> daily, std::span<const TPower> events,
                  uint32_t trade_date, bool adjust, std::vector<TKLineInfo>* out) {
    const bool adjusted = adjust && mode != TCQType::ctNone && period >= 0 && period <= kKLineMonth;
    auto run = [&](std::span<TKLineInfo> bars) {
        if (mode == TCQType::ctFront) {
            FrontAdjust(bars, events, trade_date);
        } else {
            BackAdjust(bars, events, trade_date);
        }
    };
    if (adjusted && (period == kKLineWeek || period == kKLineMonth)) {
        // A week or month that holds an event day mixes adjusted and unadjusted days, so
        // the longer bars are rebuilt from adjusted days rather than adjusted themselves.
        std::vector<TKLineInfo> days(daily.begin(), daily.end());
        run(days);
        *out = period == kKLineWeek ? BuildWeekBars(days, slot.size())
                                    : BuildMonthBars(days, slot.size());
        return;
    }
    out->assign(slot.begin(), slot.end());
    if (adjusted) run(*out);
}

std::vector<TKLineInfo> CalcCQKLData(TCQType mode, int period, std::span<const TKLineInfo> slot,
                                     std::span<const TKLineInfo> daily,
                                     std::span<const TPower> events, uint32_t trade_date,
                                     bool adjust) {
    std::vector<TKLineInfo> out;
    CalcCQKLData(mode, period, slot, daily, events, trade_date, adjust, &out);
    return out;
}
