#include "StartTrace.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

void TraceStart(const char* step) {
    static const bool on = std::getenv("ZENTARO_TRACE_START") != nullptr;
    if (!on) return;
    static std::set<std::string> seen;
    if (!seen.insert(step).second) return;
    // Wall-clock time, so that a script can set it against the moment it started the program.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "zentaro-start %s %lld.%09ld\n", step, static_cast<long long>(now.tv_sec),
                 now.tv_nsec);
}
