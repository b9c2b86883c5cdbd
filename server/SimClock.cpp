/*
 * Turns the --clock setting into a function from the wall clock to simulated time. "real" passes
 * the wall clock through. "replay" scales the wall time elapsed since creation and adds it to a
 * parsed start. "open" hands the wall time to a TOpenClock, which fixes a starting trading day,
 * session and offset at creation and then lays the elapsed seconds along the sessions of the
 * trading calendar.
 */
#include "SimClock.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "server/market/Calendar.h"
#include "server/market/Sessions.h"

namespace {

TSimTime SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Sessions of the trading days from a start moment on, walked at wall speed.
class TOpenClock {
  public:
    // The calendar begins 40 days before the start day, so the latest trading day on or before it
    // is found even after a long holiday.
    TOpenClock(TSimTime wall_start)
        : wallStart_(wall_start),
          calendar_(TCalendarKind::China, AddDays(ChinaDate(wall_start), -40),
                    static_cast<int>(ChinaDate(wall_start) / 10000) + 30, {}) {
        // Now, when a session is running; else the continuous trading of the latest trading
        // day that has begun, some way into the morning: a user who starts the server after
        // hours sees prices moving at once, with the morning's minutes already drawn.
        const uint32_t today = ChinaDate(wall_start);
        day_ = calendar_.IndexOnOrBefore(today);
        if (day_ < 0) day_ = 0;
        segment_ = -1;
        if (calendar_.Date(day_) == today) {
            for (int s = 0; s < 2; ++s) {
                const TSimTime open = ChinaTime(today, kOpenSessions[s].open);
                const TSimTime close = ChinaTime(today, kOpenSessions[s].close);
                if (wall_start >= open && wall_start < close) {
                    segment_ = s;
                    offset_ = wall_start - open;
                }
            }
            // Before the morning session of a trading day, the previous trading day is used; after
            // a session or in the lunch break the day stays, and only the offset falls back to
            // 10:00.
            if (segment_ < 0 && wall_start < ChinaTime(today, kOpenSessions[0].open) && day_ > 0) {
                --day_;
            }
        }
        if (segment_ < 0) {
            segment_ = 0;
            offset_ = kOffHoursStart;
        }
    }

    TSimTime operator()(TSimTime wall) const {
        // Example: starting at 10:00 (offset 2700 s into the 9:15-11:30 segment of 8100 s), 6000
        // wall seconds later left is 8700, past the morning by 600, so the clock reads 13:10.
        int64_t left = (wall > wallStart_ ? wall - wallStart_ : 0) + offset_;
        int day = day_;
        int seg = segment_;
        for (;;) {
            const uint32_t ymd = calendar_.Date(day);
            const TSimTime open = ChinaTime(ymd, kOpenSessions[seg].open);
            const int64_t length = ChinaTime(ymd, kOpenSessions[seg].close) - open;
            if (left < length) return open + left;
            left -= length;
            if (++seg == 2) {
                seg = 0;
                // Past the last calendar day the clock stays at that day's close.
                if (day + 1 >= calendar_.DayCount()) return open + length;
                ++day;
            }
        }
    }

  private:
    // 10:00, three quarters of an hour after the auction opens.
    static constexpr int64_t kOffHoursStart = 45 * 60;

    TSimTime wallStart_;
    TTradingCalendar calendar_;
    int day_ = 0;
    int segment_ = 0;
    int64_t offset_ = 0;  // seconds into the first segment
};

bool ParseReplay(const std::string& s, TSimTime* start, double* speed) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    char tail[32] = {};
    if (std::sscanf(s.c_str(), "replay:%4d-%2d-%2dT%2d:%2d@%31s", &y, &mo, &d, &h, &mi, tail) !=
        6) {
        return false;
    }
    // The hour and minute are taken as HHMM China time; a speed of 2.5 turns 100 wall seconds into
    // 250 simulated ones.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || y < 1990 || y > 2100) {
        return false;
    }
    *speed = std::atof(tail);
    *start = ChinaTime(static_cast<uint32_t>(y * 10000 + mo * 100 + d), h * 100 + mi);
    return *speed > 0;
}

}  // namespace

TStatus MakeSimClock(const std::string& setting, std::function<TSimTime()>* out, TWallClock wall) {
    if (!wall) wall = SystemNow;
    if (setting == "real") {
        *out = wall;
        return TStatus::OK();
    }
    if (setting == "open") {
        auto clock = std::make_shared<TOpenClock>(wall());
        *out = [clock, wall] { return (*clock)(wall()); };
        return TStatus::OK();
    }
    TSimTime start = 0;
    double speed = 1;
    if (!ParseReplay(setting, &start, &speed)) {
        return TStatus::InvalidArgument("bad --clock " + setting);
    }
    const TSimTime wall_start = wall();
    *out = [=] {
        return start + static_cast<TSimTime>(static_cast<double>(wall() - wall_start) * speed);
    };
    return TStatus::OK();
}
