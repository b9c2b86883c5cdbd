// Start-up timing for measurements (bench/startup-window): with the environment variable
// ZENTARO_TRACE_START set, each named step of the start writes one line
// "zentaro-start <step> <seconds since 1970>" to standard error the first time it happens.
// Without it nothing is written. Main thread.
#pragma once

void TraceStart(const char* step);
