// zentaro-ind's CSV: reading bars and rights events, writing bars and indicator rows.
//
// Bars: "date[ time],open,high,low,close,volume[,amount]", oldest first; the date as
// YYYY-MM-DD, YYYY/MM/DD or YYYYMMDD, the time as HH:MM[:SS]. Events:
// "date,give,pei,pei_price,profit" (per share). A first line that does not start with a
// digit is a header. Every number must be finite; a bad line is reported with its number.
#pragma once

#include <ostream>
#include <string_view>
#include <vector>

#include "analysis/IndValues.h"
#include "analysis/Indicator.h"
#include "core/BaseTypes.h"
#include "core/Status.h"

TStatus ReadBarsCsv(std::string_view text, std::vector<TKLineInfo>* out, bool* has_time);
TStatus ReadEventsCsv(std::string_view text, std::vector<TPower>* out);

// Shortest text that reads back as the same float.
std::string FormatFloat(float v);
std::string FormatBarTime(TDateTime t, bool with_time);

// Bars from index `first` on: time, open, high, low, close, volume, amount.
void WriteBarsCsv(std::ostream& out, const std::vector<TKLineInfo>& bars, size_t first,
                  bool with_time);
// One line per bar from `first` on: time, then per row its value and validity (1/0); a
// marker row gives its top and bottom (empty without a marker) and validity.
void WriteRowsCsv(std::ostream& out, const TIndicator& ind, const TIndValues& values,
                  const std::vector<TKLineInfo>& bars, size_t first, bool with_time);
