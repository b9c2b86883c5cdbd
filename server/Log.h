// The server's log: one line per event on standard error, with the local time. Thread-safe.
// Tests may redirect it to capture lines.
//
// Text that comes from clients (login names, mobiles, e-mail addresses) goes through
// LogQuote, so a client cannot forge lines or hide text with control characters. Events a
// client can provoke at will go through LogLimited, so a flood of them cannot fill the disk.
// Verification codes never reach this log (see TCodeLog).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

void LogLine(const std::string& text);

// Lines of `kind` beyond a burst within a window are held back and counted; the count is
// logged before the next line of that kind that gets through.
void LogLimited(std::string_view kind, const std::string& text);

// Client text as one quoted token: 'text'. Quotes, backslashes, control characters,
// malformed UTF-8 and the characters that reorder displayed text become escapes (\' \\ \xNN
// \u{NNNN}); text beyond `max_bytes` is cut and marked with "...".
std::string LogQuote(std::string_view text, size_t max_bytes = 64);

// Replaces where lines go (nullptr restores standard error). For tests.
void SetLogSink(std::function<void(const std::string&)> sink);

// The rule behind LogLimited: at most `burst` lines of one kind per window.
class TLogLimiter {
  public:
    using TClock = std::function<int64_t()>;  // milliseconds, never going back
    TLogLimiter(int burst, int64_t window_ms, TClock clock);

    // The lines to write now for one line of `kind`: none while held back, else the line,
    // preceded by a note of how many were held back since the last one written.
    std::vector<std::string> Admit(std::string_view kind, const std::string& text);

  private:
    struct TKind {
        int64_t windowStart = 0;
        int written = 0;
        uint64_t held = 0;
    };
    const int burst_;
    const int64_t windowMs_;
    const TClock clock_;
    std::map<std::string, TKind, std::less<>> kinds_;
};
