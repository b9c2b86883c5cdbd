// Price adjustment of K-line bars for a security's rights events (bonus shares, rights
// issues, cash dividends): forward ("前复权", earlier bars brought to today's share basis)
// and backward ("后复权", later bars raised to the basis before the first event).
//
// Pure functions over copies: the security's bars and events are never changed. Events are
// in ascending date order; only those dated (yyyymmdd) on or before the exchange's trading
// date take part, later ones (announced for the future) are ignored. Dates compare as whole
// days. Factors and prices are computed in single precision, each step rounded to a float.
// Only the prices (open, high, low, close, average) change; time, volume, amount, open
// interest and settlement price stay.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/BaseTypes.h"

// The factor and offset of one event: an adjusted price is p * msMul + msAdd.
struct TAdjustFactor {
    TDateTime mDate = 0;
    float msMul = 1;
    float msAdd = 0;
};

// Number of events that take part: those up to the last one dated on or before
// `trade_date` (yyyymmdd).
int AdjustEventCount(std::span<const TPower> events, uint32_t trade_date);

// The factors of the events that take part, in event order. Forward: event i carries the
// combined effect of events i to the last; backward: of events 0 to i. (What the chart's
// rights tags show for the chosen mode.)
std::vector<TAdjustFactor> FrontFactors(std::span<const TPower> events, uint32_t trade_date);
std::vector<TAdjustFactor> BackFactors(std::span<const TPower> events, uint32_t trade_date);

// Forward: each bar takes the factors of the earliest event dated after the bar's day; bars
// on or after the last event's day keep their prices.
void FrontAdjust(std::span<TKLineInfo> bars, std::span<const TPower> events, uint32_t trade_date);
// Backward: each bar takes the factors of the latest event dated on or before its day; bars
// before the first event's day keep their prices.
void BackAdjust(std::span<TKLineInfo> bars, std::span<const TPower> events, uint32_t trade_date);

// The previous bar's close adjusted for the one event dated on the shown bar's day (the
// history day dialog).
float AdjustPrevClose(float close, const TPower& event);

// The bars of K-line slot `period` as a chart shows them in `mode`: a copy of the slot's
// bars, adjusted when the mode asks for it and `adjust` holds (the shown security is not an
// index). Minute to daily slots (0-7) are adjusted directly; weekly (8) and monthly (9)
// bars are rebuilt from the adjusted daily bars, at most as many as the slot holds.
std::vector<TKLineInfo> CalcCQKLData(TCQType mode, int period, std::span<const TKLineInfo> slot,
                                     std::span<const TKLineInfo> daily,
                                     std::span<const TPower> events, uint32_t trade_date,
                                     bool adjust);
// The same into `out`, whose storage is reused (a chart keeps one per security shown).
void CalcCQKLData(TCQType mode, int period, std::span<const TKLineInfo> slot,
                  std::span<const TKLineInfo> daily, std::span<const TPower> events,
                  uint32_t trade_date, bool adjust, std::vector<TKLineInfo>* out);
