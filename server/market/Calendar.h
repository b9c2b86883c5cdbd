// TTradingCalendar: the trading days of the Chinese exchanges (weekends and public holidays
// closed) and of the foreign-exchange board (every weekday), as sorted lists of dates.
//
// A day index is a position in one of these lists; the model keys every daily draw by it.
// Built-in holidays cover 2019-2027 (2027 as announced patterns suggest); other years close
// on New Year's Day, 1-3 May and 1-7 October only. Extra closed days come from the options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum class TCalendarKind : uint8_t { China, Weekdays };

class TTradingCalendar {
  public:
    // Trading days from `first` (yyyymmdd, or the next trading day after it) to the end of
    // `last_year`.
    TTradingCalendar(TCalendarKind kind, uint32_t first, int last_year,
                     const std::vector<uint32_t>& extra_holidays);

    TCalendarKind kind() const { return kind_; }
    int DayCount() const { return static_cast<int>(days_.size()); }
    uint32_t Date(int index) const { return days_[static_cast<size_t>(index)]; }
    bool IsTradingDay(uint32_t ymd) const;
    // Index of the last trading day on or before ymd; -1 when ymd is before the first.
    int IndexOnOrBefore(uint32_t ymd) const;
    // Index of the first trading day on or after ymd; DayCount() when past the last.
    int IndexOnOrAfter(uint32_t ymd) const;

  private:
    TCalendarKind kind_;
    std::vector<uint32_t> days_;
    std::vector<uint32_t> closed_;  // sorted weekday holidays
};

// Whether a weekday date is a Chinese exchange holiday (built-in table only).
bool IsChinaHoliday(uint32_t ymd);

// Calendar arithmetic on yyyymmdd.
int64_t YmdToDays(uint32_t ymd);  // days since 1970-01-01
uint32_t DaysToYmd(int64_t days);
int YmdWeekday(uint32_t ymd);  // 0 = Sunday .. 6 = Saturday
uint32_t AddDays(uint32_t ymd, int days);
