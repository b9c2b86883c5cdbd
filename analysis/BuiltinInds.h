// What each built-in calculation needs from its catalogue entry: the number of rows it
// writes and which of them are marker rows, and how many parameters it reads with their
// legal range. The catalogue loader holds every entry of a built-in name to this before the
// engine may run it, so no entry can make a calculation write past a row or use an empty
// window.
#pragma once

#include <cstdint>
#include <string_view>

#include "Indicator.h"

// Largest parameter any calculation accepts (windows and shifts stay far from overflow).
constexpr int32_t kMaxIndParam = 65535;

struct TBuiltinSpec {
    const char* name;
    TIndCalc calc;
    uint8_t rows;         // rows written, 0..rows-1
    uint16_t markerRows;  // bit k: row k is DWSTICK, every other row ARR_OF_FLOAT
    uint8_t params;       // parameters read, 0..params-1
    uint8_t zeroParams;   // bit k: parameter k may be 0 (a multiplier); others are windows >= 1
    CHJDataType RowType(int row) const { return (markerRows >> row) & 1 ? DWSTICK : ARR_OF_FLOAT; }
    int32_t ParamLowest(int param) const { return (zeroParams >> param) & 1 ? 0 : 1; }
};

// The built-in whose name equals `name` exactly, or nullptr.
const TBuiltinSpec* FindBuiltin(std::string_view name);
const TBuiltinSpec& BuiltinSpec(TIndCalc calc);
