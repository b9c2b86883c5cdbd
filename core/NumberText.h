// Figures as the terminal writes them: fixed decimals, and a value that rounds to zero
// without a minus sign ("0.00", never "-0.00"). Plain functions; any thread.
#pragma once

#include <cstddef>
#include <string>

// Writes `v` with `decimals` decimals into `buf` (at most `cap` - 1 characters and a NUL);
// returns the length written.
size_t FormatFixed(char* buf, size_t cap, double v, int decimals);

std::string FixedText(double v, int decimals);
