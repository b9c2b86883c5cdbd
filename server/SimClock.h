// The simulated clock of zentaro-server's --clock setting, as a function from the wall
// clock's present moment to a simulated time:
//   real    the wall time itself; the market is closed outside its sessions;
//   open    always open: the clock starts inside a Shanghai/Shenzhen session (now, when one
//           is running, else at 10:00 of the latest trading day) and runs at wall speed
//           through the sessions only, skipping breaks, nights and holidays;
//   replay  replay:YYYY-MM-DDTHH:MM@SPEED: from that China time, SPEED times as fast.
// Thread-safe (the returned function keeps only constant state).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/Status.h"
#include "server/market/MarketTypes.h"

using TWallClock = std::function<TSimTime()>;  // seconds since 1970, UTC

TStatus MakeSimClock(const std::string& setting, std::function<TSimTime()>* out,
                     TWallClock wall = nullptr);

// The session minutes the "open" clock runs through, HHMM, China time.
struct TOpenSession {
    int open, close;
};
inline constexpr TOpenSession kOpenSessions[] = {{915, 1130}, {1300, 1500}};
