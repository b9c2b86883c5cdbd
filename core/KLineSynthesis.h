// K-line bars as the series keep them: a wire bar turned into a TKLineInfo, and weekly and
// monthly bars built from daily bars. The series family fills its weekly and monthly slots
// with these; the chart's price adjustment rebuilds them the same way from adjusted daily
// bars, and zentaro-ind builds them from a server's daily bars.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/BaseTypes.h"
#include "core/ProtoSeries.h"

// One K-line bar of an answer: prices scaled by `prec`, quantities unpacked, the average
// price amount / (volume x lot), or the middle of the bar's range without volume.
TKLineInfo KLineBarToInfo(const TKLineBar& bar, unsigned prec, uint16_t vol_unit);

// Bars the synthesis makes room for from n daily bars: n, or n / 4 + 2 weekly and
// n / 15 + 2 monthly bars when n > 50. Only a reservation: a sparse history (a security
// that traded once a month) has more weeks than that, and every one of them is kept.
size_t WeekBarCapacity(size_t daily);
size_t MonthBarCapacity(size_t daily);

// A daily bar starts a new week when its day of the week is lower than the previous daily
// bar's, or when it lies at least 168 hours after the current week bar's time; a new month
// when its month or year differs from the previous daily bar's. A bar merged into the
// current one raises its high, lowers its low, adds its volume and amount, and passes on
// its time, close, open interest and settlement price. At most `limit` bars (the newest
// dropped), every bar when no limit is given.
std::vector<TKLineInfo> BuildWeekBars(std::span<const TKLineInfo> daily, size_t limit = SIZE_MAX);
std::vector<TKLineInfo> BuildMonthBars(std::span<const TKLineInfo> daily, size_t limit = SIZE_MAX);
