/*
 * Writes fixed-decimal text with snprintf and drops the minus sign when every printed digit is
 * zero.
 */
#include "NumberText.h"

#include <cstdio>

size_t FormatFixed(char* buf, size_t cap, double v, int decimals) {
    if (cap == 0) return 0;
    const int n = std::snprintf(buf, cap, "%.*f", decimals, v);
    if (n <= 0) {
        buf[0] = '\0';
        return 0;
    }
    // When the text is cut off, cap - 1 characters are kept.
    size_t len = static_cast<size_t>(n) < cap ? static_cast<size_t>(n) : cap - 1;
    if (buf[0] == '-') {
        bool zero = true;
        for (size_t i = 1; i < len && zero; ++i) zero = buf[i] == '0' || buf[i] == '.';
        if (zero) {
            // The shift also moves the closing NUL; -0.001 at two decimals turns "-0.00" (5
            // characters) into "0.00" (4).
            for (size_t i = 0; i < len; ++i) buf[i] = buf[i + 1];
            --len;
        }
    }
    return len;
}

std::string FixedText(double v, int decimals) {
    char buf[64];
    const size_t n = FormatFixed(buf, sizeof buf, v, decimals);
    return std::string(buf, n);
}
