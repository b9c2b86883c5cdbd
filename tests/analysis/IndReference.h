// An independent model of the indicator formulas for the tests: every window recomputed
// from scratch at every bar, in double precision, straight from the definitions. Slow and
// obvious on purpose; the engine's figures are checked against it.
#pragma once

#include <string>
#include <vector>

#include "core/BaseTypes.h"

struct TRefRow {
    bool marker = false;
    std::vector<double> value;   // float rows; for marker rows the marker's top
    std::vector<double> bottom;  // marker rows
    std::vector<bool> has;       // marker rows: a marker on that bar
    std::vector<bool> ok;
};

// The rows of built-in `name` over `bars` with parameters P1..P6 = `params` (missing ones
// are 0); `index` is the market index's series for "飞龙在天", `k_type` the period slot.
std::vector<TRefRow> RefIndicator(const std::string& name, const std::vector<TKLineInfo>& bars,
                                  const std::vector<int>& params, int k_type = 7,
                                  const std::vector<TKLineInfo>& index = {});
