/*
 * Writes log lines under one process-wide mutex that also guards the test sink and the rate
 * limiter. Each line goes to standard error with a local timestamp, or to the sink as given.
 * LogLimited passes each line through a per-kind limiter, which may hold it back or put a count of
 * held lines in front of it. LogQuote turns client text into one quoted token, decoding UTF-8 so
 * that malformed bytes and characters that hide or reorder text become escapes.
 */
#include "Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace {

// Five lines of a kind per ten seconds keep a brute-force attempt visible without letting
// it write megabytes.
constexpr int kBurst = 5;
// Measured with SteadyMillis, so a change of the wall clock cannot reopen or stretch a window.
constexpr int64_t kWindowMs = 10000;

// Milliseconds of the monotonic clock, which never goes back, as TLogLimiter's clock requires.
int64_t SteadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::mutex g_mutex;
std::function<void(const std::string&)> g_sink;          // GUARDED_BY(g_mutex)
// Its kinds map only grows: one entry for each distinct kind logged while the process runs.
TLogLimiter g_limiter(kBurst, kWindowMs, SteadyMillis);  // GUARDED_BY(g_mutex)

// With a sink set, the line goes to it unchanged, without a timestamp.
void Write(const std::string& text) {  // REQUIRES: g_mutex
    if (g_sink) {
        g_sink(text);
        return;
    }
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    // The stamp has 19 characters (date, space, time to the second), so 32 bytes leave room for
    // the terminator.
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::fprintf(stderr, "%s %s\n", stamp, text.c_str());
    // Each line is flushed so it reaches the output even if the process ends right after.
    std::fflush(stderr);
}

// Length of the well-formed UTF-8 sequence at p (2 to 4 bytes), or 0.
size_t Utf8Length(const unsigned char* p, size_t left, uint32_t* cp) {
    // Example: E2 80 AE gives n = 3 and c = 0x2, then 0x80, then 0x202E, and the function returns
    // 3. Lead bytes C0, C1 and F5 to FF fail at once. C0 and C1 could only start overlong two-byte
    // forms, and F5 and above only code points past U+10FFFF.
    size_t n = 0;
    uint32_t c = 0;
    if (p[0] >= 0xC2 && p[0] <= 0xDF) {
        n = 2;
        c = p[0] & 0x1F;
    } else if (p[0] >= 0xE0 && p[0] <= 0xEF) {
        n = 3;
        c = p[0] & 0x0F;
    } else if (p[0] >= 0xF0 && p[0] <= 0xF4) {
        n = 4;
        c = p[0] & 0x07;
    } else {
        return 0;
    }
    // Too few bytes are left for the sequence, so the caller escapes the lead byte alone.
    if (left < n) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        c = (c << 6) | (p[i] & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) ||
        (c >= 0xD800 && c <= 0xDFFF)) {
        // Two-byte forms need no overlong test, because lead bytes from C2 up already give at
        // least U+0080.
        return 0;
    }
    *cp = c;
    // cp is written only on success; on any return of 0 it is left unchanged.
    return n;
}

// C1 controls, line and paragraph separators, and the marks and overrides that change the
// order in which a terminal shows text.
bool HiddenOrReordering(uint32_t c) {
    return (c >= 0x80 && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

}  // namespace

void LogLine(const std::string& text) {
    std::lock_guard lock(g_mutex);
    Write(text);
}

// Admit runs under the same lock as the writes, so a held-back count and the line it precedes come
// out together, with no other line between them.
void LogLimited(std::string_view kind, const std::string& text) {
    std::lock_guard lock(g_mutex);
    for (const std::string& line : g_limiter.Admit(kind, text)) Write(line);
}

std::string LogQuote(std::string_view text, size_t max_bytes) {
    std::string out = "'";
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    char buf[16];
    for (size_t i = 0; i < size;) {
        // The limit counts input bytes, not output. Escapes can make the token up to four times
        // max_bytes long, and a character that starts before the limit is kept whole.
        if (i >= max_bytes) {
            out += "...";
            break;
        }
        const unsigned char b = p[i];
        // With quotes and backslashes escaped, an unescaped quote in the output can only be the
        // closing one.
        if (b == '\'' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
            ++i;
        } else if (b >= 0x20 && b < 0x7F) {
            out += static_cast<char>(b);
            ++i;
        } else {
            uint32_t cp = 0;
            // ASCII controls (below 0x20, and 0x7F) are not decoded and always become \xNN.
            const size_t n = b >= 0x80 ? Utf8Length(p + i, size - i, &cp) : 0;
            if (n == 0) {
                std::snprintf(buf, sizeof buf, "\\x%02X", b);
                out += buf;
                ++i;
                continue;
            }
            if (HiddenOrReordering(cp)) {
                std::snprintf(buf, sizeof buf, "\\u{%04X}", static_cast<unsigned>(cp));
                out += buf;
            } else {
                // Well-formed characters that are not hidden or reordering are copied as their
                // original bytes.
                out.append(text.substr(i, n));
            }
            i += n;
        }
    }
    return out + "'";
}

// Passing nullptr leaves an empty function, which Write treats as no sink, so output goes back to
// standard error.
void SetLogSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(g_mutex);
    g_sink = std::move(sink);
}

TLogLimiter::TLogLimiter(int burst, int64_t window_ms, TClock clock)
    : burst_(burst), windowMs_(window_ms), clock_(std::move(clock)) {}

// Example with burst 5 and window 10000: lines at 0 to 4 ms pass, and three more before 10000 ms
// are held. A line at 10000 ms starts a new window and returns two lines: "3 more lines of '...'
// were not logged", then the line itself.
std::vector<std::string> TLogLimiter::Admit(std::string_view kind, const std::string& text) {
    const int64_t now = clock_();
    auto it = kinds_.find(kind);
    if (it == kinds_.end()) it = kinds_.emplace(std::string(kind), TKind{now, 0, 0}).first;
    TKind& k = it->second;
    // Windows are fixed, not sliding, so up to twice the burst can pass close together across a
    // window boundary.
    if (now - k.windowStart >= windowMs_) {
        k.windowStart = now;
        k.written = 0;
    }
    // Held lines are only counted, never stored. held survives a window reset, so the note covers
    // every line since the last one written.
    if (k.written >= burst_) {
        ++k.held;
        return {};
    }
    ++k.written;
    std::vector<std::string> out;
    if (k.held > 0) {
        out.push_back(std::to_string(k.held) + " more lines of '" + it->first +
                      "' were not logged");
        k.held = 0;
    }
    out.push_back(text);
    return out;
}
