/*
 * Reads bar and corporate-event series from CSV text and writes bars and indicator rows back out
 * as CSV. ForEachLine cuts the text into trimmed lines, skips blank lines and a leading
 * non-numeric header, and hands comma-split fields to a row parser. The row parser builds records
 * with ParseTime and ParseNumber and stops at the first error, returning InvalidArgument prefixed
 * with the line number. The writers emit a header and then one row per bar from index `first`,
 * using FormatBarTime and FormatFloat.
 */
#include "IndCsv.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// Trailing '\r' is removed as well, so CRLF files parse like LF files.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Empty fields are kept: "1,,2" gives three fields, and a line without commas gives one.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        // When no comma remains, npos makes substr take the rest of the line.
        out.push_back(Trim(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) return out;
        start = comma + 1;
    }
}

// from_chars rejects a leading '+', so one is stripped first. The whole field must be consumed, so
// "12x" fails, and "inf" or "nan" fail the finite check.
bool ParseNumber(std::string_view s, double* out) {
    if (s.empty()) return false;
    if (s.front() == '+') s.remove_prefix(1);
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, *out);
    return ec == std::errc() && p == end && std::isfinite(*out);
}

bool ParseInt(std::string_view s, int* out) {
    const char* end = s.data() + s.size();
    const auto [p, ec] = std::from_chars(s.data(), end, *out);
    // Text that does not fully parse, such as "5a", and empty text are rejected.
    return ec == std::errc() && p == end && !s.empty();
}

// "2024-05-06", "2024/05/06", "20240506", each optionally followed by " HH:MM[:SS]".
bool ParseTime(std::string_view s, TDateTime* out, bool* has_time) {
    std::string_view date = s, clock;
    // The date and the clock may be separated by a space or by 'T'.
    const size_t gap = s.find_first_of(" T");
    if (gap != std::string_view::npos) {
        date = s.substr(0, gap);
        clock = Trim(s.substr(gap + 1));
    }
    int y = 0, m = 0, d = 0;
    // Eight digits read as YYYYMMDD: 20240506 gives 2024, 5, 6.
    if (date.size() == 8) {
        int ymd = 0;
        if (!ParseInt(date, &ymd)) return false;
        y = ymd / 10000;
        m = ymd / 100 % 100;
        d = ymd % 100;
    } else if (date.size() == 10 && (date[4] == '-' || date[4] == '/') && date[7] == date[4]) {
        if (!ParseInt(date.substr(0, 4), &y) || !ParseInt(date.substr(5, 2), &m) ||
            !ParseInt(date.substr(8, 2), &d)) {
            return false;
        }
    } else {
        return false;
    }
    if (y < 1900 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    TDateTime t = EncodeDate(y, m, d);
    int y2, m2, d2;
    DecodeDate(t, &y2, &m2, &d2);
    if (y2 != y || m2 != m || d2 != d) return false;  // 2024-02-30 and the like
    if (!clock.empty()) {
        int hh = 0, mm = 0, ss = 0;
        // The clock must be exactly HH:MM or HH:MM:SS.
        const bool seconds = clock.size() == 8 && clock[5] == ':';
        if ((clock.size() != 5 && !seconds) || clock[2] != ':' ||
            !ParseInt(clock.substr(0, 2), &hh) || !ParseInt(clock.substr(3, 2), &mm) ||
            (seconds && !ParseInt(clock.substr(6, 2), &ss)) || hh > 23 || mm > 59 || ss > 59) {
            return false;
        }
        // has_time is only ever set, so a single timed row marks the whole file as timed.
        t += EncodeTime(hh, mm, ss);
        *has_time = true;
    }
    *out = t;
    return true;
}

// Calls `row(fields, line_number)` for every data line; stops at its first error.
template <class Row>
TStatus ForEachLine(std::string_view text, Row row) {
    int number = 0;
    bool first = true;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view line = Trim(text.substr(0, nl));
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++number;
        if (line.empty()) continue;
        const bool header = first && !std::isdigit(static_cast<unsigned char>(line.front()));
        first = false;
        if (header) continue;
        const TStatus s = row(Split(line), number);
        if (!s.ok()) return s;
    }
    return TStatus::OK();
}

TStatus LineError(int number, const std::string& what) {
    return TStatus::InvalidArgument("line " + std::to_string(number) + ": " + what);
}

}  // namespace

// The amount column is optional and stays 0 when omitted. On error, `out` keeps the rows parsed
// before the bad line.
TStatus ReadBarsCsv(std::string_view text, std::vector<TKLineInfo>* out, bool* has_time) {
    out->clear();
    *has_time = false;
    return ForEachLine(text, [&](const std::vector<std::string_view>& f, int number) {
        if (f.size() != 6 && f.size() != 7) {
            return LineError(number, "expected date,open,high,low,close,volume[,amount]");
        }
        TKLineInfo bar;
        if (!ParseTime(f[0], &bar.mTime, has_time)) return LineError(number, "bad date or time");
        double v[6] = {};
        for (size_t k = 1; k < f.size(); ++k) {
            if (!ParseNumber(f[k], &v[k - 1])) return LineError(number, "not a finite number");
        }
        // The 9e15 ceiling keeps llround within int64 range.
        if (v[4] < 0 || v[4] > 9e15 || v[5] < 0 || v[5] > 9e15) {
            return LineError(number, "volume or amount out of range");
        }
        bar.msOpen = static_cast<float>(v[0]);
        bar.msHigh = static_cast<float>(v[1]);
        bar.msLow = static_cast<float>(v[2]);
        bar.msClose = static_cast<float>(v[3]);
        bar.mi64Volume = std::llround(v[4]);
        bar.mi64Amount = std::llround(v[5]);
        // msAvg is the midpoint of high and low, not a volume-weighted price.
        bar.msAvg = (bar.msHigh + bar.msLow) / 2;
        // Times must rise strictly, so a duplicate timestamp is an error.
        if (!out->empty() && bar.mTime <= out->back().mTime) {
            return LineError(number, "bars must be in ascending time order");
        }
        out->push_back(bar);
        return TStatus::OK();
    });
}

// A time of day is accepted but not reported, and the profit field may be negative.
TStatus ReadEventsCsv(std::string_view text, std::vector<TPower>* out) {
    out->clear();
    bool has_time = false;
    return ForEachLine(text, [&](const std::vector<std::string_view>& f, int number) {
        if (f.size() != 5) return LineError(number, "expected date,give,pei,pei_price,profit");
        TPower p;
        if (!ParseTime(f[0], &p.mDate, &has_time)) return LineError(number, "bad date");
        double v[4] = {};
        for (size_t k = 1; k < 5; ++k) {
            if (!ParseNumber(f[k], &v[k - 1])) return LineError(number, "not a finite number");
        }
        p.msGive = static_cast<float>(v[0]);
        p.msPei = static_cast<float>(v[1]);
        p.msPeiPrice = static_cast<float>(v[2]);
        p.msProfit = static_cast<float>(v[3]);
        if (p.msGive < 0 || p.msPei < 0 || p.msPeiPrice < 0) {
            return LineError(number, "negative shares or price");
        }
        // Unlike bars, events may share a date, but they must not go backwards.
        if (!out->empty() && p.mDate < out->back().mDate) {
            return LineError(number, "events must be in ascending date order");
        }
        out->push_back(p);
        return TStatus::OK();
    });
}

// to_chars writes the shortest text that reads back as the same float; if it fails, the result is
// "nan".
std::string FormatFloat(float v) {
    char buf[32];
    const auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string("nan");
}

// Seconds are never written, even when the time has them.
std::string FormatBarTime(TDateTime t, bool with_time) {
    int y, m, d;
    DecodeDate(t, &y, &m, &d);
    char buf[32];
    if (with_time) {
        int hh, mm, ss;
        DecodeTime(t, &hh, &mm, &ss);
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", y, m, d, hh, mm);
    } else {
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    }
    return buf;
}

// Starting at or beyond bars.size() writes only the header.
void WriteBarsCsv(std::ostream& out, const std::vector<TKLineInfo>& bars, size_t first,
                  bool with_time) {
    out << "time,open,high,low,close,volume,amount\n";
    for (size_t i = first; i < bars.size(); ++i) {
        const TKLineInfo& b = bars[i];
        out << FormatBarTime(b.mTime, with_time) << ',' << FormatFloat(b.msOpen) << ','
            << FormatFloat(b.msHigh) << ',' << FormatFloat(b.msLow) << ',' << FormatFloat(b.msClose)
            << ',' << b.mi64Volume << ',' << b.mi64Amount << '\n';
    }
}

// Each indicator row gets one column, or a .top and .bottom pair for DWSTICK rows, followed by a
// .valid column of 0 or 1.
void WriteRowsCsv(std::ostream& out, const TIndicator& ind, const TIndValues& values,
                  const std::vector<TKLineInfo>& bars, size_t first, bool with_time) {
    out << "time";
    for (int k = 0; k < values.mRowCount(); ++k) {
        const std::string& name = ind.maVal[static_cast<size_t>(k)].mstrValName;
        if (values.mType(k) == DWSTICK) {
            out << ',' << name << ".top," << name << ".bottom";
        } else {
            out << ',' << name;
        }
        out << ',' << name << ".valid";
    }
    out << '\n';
    // Rows stop at whichever is shorter, the bars or the computed values.
    const size_t n = std::min(bars.size(), static_cast<size_t>(values.mBars()));
    for (size_t i = first; i < n; ++i) {
        out << FormatBarTime(bars[i].mTime, with_time);
        for (int k = 0; k < values.mRowCount(); ++k) {
            if (const TStickMark* marks = values.mMarks(k)) {
                const TStickMark& m = marks[i];
                out << ',';
                // A stick row without a mark at this bar leaves both cells empty.
                if (m.present()) out << FormatFloat(m.msTop);
                out << ',';
                if (m.present()) out << FormatFloat(m.msBottom);
            } else {
                out << ',' << FormatFloat(values.mValues(k)[i]);
            }
            out << ',' << (values.mValid(k)[i] ? 1 : 0);
        }
        out << '\n';
    }
}
