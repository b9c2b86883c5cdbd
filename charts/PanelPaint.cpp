/*
 * Formats one double with a printf format into a Latin-1 QString, cut to 63 characters; a
 * formatting error gives an empty string.
 */
#include "PanelPaint.h"

#include <cstdio>

QString PanelFormat(const char* format, double v) {
    char buf[64];
    const int n = std::snprintf(buf, sizeof buf, format, v);
    return QString::fromLatin1(buf, n < 0 ? 0 : std::min<int>(n, sizeof buf - 1));
}
