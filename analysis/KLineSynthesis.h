// Weekly and monthly bars built from daily bars, the way the K-line data layer fills its
// weekly and monthly slots: the chart's price adjustment rebuilds them the same way from
// adjusted daily bars.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "core/BaseTypes.h"

// Bars the synthesis makes room for from n daily bars: n, or n / 4 + 2 weekly and
// n / 15 + 2 monthly bars when n > 50. Output stops there.
size_t WeekBarCapacity(size_t daily);
size_t MonthBarCapacity(size_t daily);

// A daily bar starts a new week when its day of the week is lower than the previous daily
// bar's, or when it lies at least 168 hours after the current week bar's time; a new month
// when its month or year differs from the previous daily bar's. A bar merged into the
// current one raises its high, lowers its low, adds its volume and amount, and passes on
// its time, close, open interest and settlement price. At most `limit` bars.
std::vector<TKLineInfo> BuildWeekBars(std::span<const TKLineInfo> daily, size_t limit = SIZE_MAX);
std::vector<TKLineInfo> BuildMonthBars(std::span<const TKLineInfo> daily, size_t limit = SIZE_MAX);
