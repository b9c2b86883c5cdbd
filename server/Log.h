// The server's log: one line per event on standard error, with the local time. Thread-safe.
// Tests may redirect it to capture lines (verification codes are delivered only here).
#pragma once

#include <functional>
#include <string>

void LogLine(const std::string& text);

// Replaces where lines go (nullptr restores standard error). For tests.
void SetLogSink(std::function<void(const std::string&)> sink);
