// Bars, catalogues and comparisons shared by the analysis tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IndReference.h"
#include "analysis/IndValues.h"
#include "analysis/ZBInterface.h"

// A daily bar at 08:00 of the day, as the server times daily bars.
TKLineInfo DayBar(int y, int m, int d, double o, double h, double l, double c, int64_t vol);
// The next weekday after `t` (same time of day).
TDateTime NextWeekday(TDateTime t);

// About eighty daily bars: a flat stretch, a steady rise, a gap up, a run of one-price
// limit-up boards, a suspension (two weeks without bars, then bars without volume at the
// last close) and a choppy stretch.
std::vector<TKLineInfo> SmallFixture();
// A deterministic random walk of `n` daily bars around `start`, two decimals, with daily
// moves up to `move` (a fraction).
std::vector<TKLineInfo> RandomWalk(int n, uint32_t seed, double start, double move = 0.03);

// The shipped catalogue, loaded once.
TZBInterface& ShippedCatalog();
// Parameters P1..P6 of a record.
std::vector<int> Params(PTIndicator ind);

// Runs record `name` of `zb` over the bars into `out`.
void Compute(TZBInterface& zb, const std::string& name, const std::vector<TKLineInfo>& bars,
             TIndValues* out, int k_type = 7, const std::vector<TKLineInfo>& index = {});

// Every row, bar by bar: validity equal, values within abs + rel * |expected|.
void ExpectRowsMatch(const TIndValues& got, const std::vector<TRefRow>& want,
                     const std::string& label, double abs = 1e-3, double rel = 1e-4);
