/*
 * Does calendar arithmetic on yyyymmdd integers by converting them to day counts since 1970, and
 * builds trading calendars. A calendar walks every day from a start date to the end of its last
 * year and keeps the days that IsTradingDay accepts, so its list comes out sorted. Index lookups
 * are binary searches on that list, which makes index n the nth trading day from the start.
 */
#include "server/market/Calendar.h"

#include <algorithm>

#include "core/BaseTypes.h"

namespace {

// Weekdays on which the Shanghai and Shenzhen exchanges are closed, from the State
// Council's holiday arrangements (2027 follows the usual pattern around the lunar dates).
constexpr uint32_t kHolidays[] = {
    20190101, 20190204, 20190205, 20190206, 20190207, 20190208, 20190405, 20190501, 20190502,
    20190503, 20190607, 20190913, 20191001, 20191002, 20191003, 20191004, 20191007, 20200101,
    20200124, 20200127, 20200128, 20200129, 20200130, 20200131, 20200406, 20200501, 20200504,
    20200505, 20200625, 20200626, 20201001, 20201002, 20201005, 20201006, 20201007, 20201008,
    20210101, 20210211, 20210212, 20210215, 20210216, 20210217, 20210405, 20210503, 20210504,
    20210505, 20210614, 20210920, 20210921, 20211001, 20211004, 20211005, 20211006, 20211007,
    20220103, 20220131, 20220201, 20220202, 20220203, 20220204, 20220404, 20220405, 20220502,
    20220503, 20220504, 20220603, 20220912, 20221003, 20221004, 20221005, 20221006, 20221007,
    20230102, 20230123, 20230124, 20230125, 20230126, 20230127, 20230405, 20230501, 20230502,
    20230503, 20230622, 20230623, 20230929, 20231002, 20231003, 20231004, 20231005, 20231006,
    20240101, 20240209, 20240212, 20240213, 20240214, 20240215, 20240216, 20240404, 20240405,
    20240501, 20240502, 20240503, 20240610, 20240916, 20240917, 20241001, 20241002, 20241003,
    20241004, 20241007, 20250101, 20250128, 20250129, 20250130, 20250131, 20250203, 20250204,
    20250404, 20250501, 20250502, 20250505, 20250602, 20251001, 20251002, 20251003, 20251006,
    20251007, 20251008, 20260101, 20260102, 20260216, 20260217, 20260218, 20260219, 20260220,
    20260223, 20260406, 20260501, 20260504, 20260505, 20260619, 20260925, 20261001, 20261002,
    20261005, 20261006, 20261007, 20270101, 20270205, 20270208, 20270209, 20270210, 20270211,
    20270405, 20270503, 20270504, 20270505, 20270609, 20270915, 20271001, 20271004, 20271005,
    20271006, 20271007,
};
constexpr int kFirstTableYear = 2019;
constexpr int kLastTableYear = 2027;

// Outside the table's years, only the month-day parts 101, 501 to 503 and 1001 to 1007 close. For
// example, md 1003 falls inside 1001..1007 and counts as a holiday.
bool FallbackHoliday(uint32_t ymd) {
    const uint32_t md = ymd % 10000;
    return md == 101 || (md >= 501 && md <= 503) || (md >= 1001 && md <= 1007);
}

}  // namespace

int64_t YmdToDays(uint32_t ymd) {
    return static_cast<int64_t>(YmdToDate(ymd)) - kUnixEpochDays;
}

uint32_t DaysToYmd(int64_t days) {
    return DateToYmd(static_cast<double>(days + kUnixEpochDays));
}

// Adding 7 and taking % 7 again keeps the result in 0..6 for dates before 1970, where % of a
// negative count is negative. For day 0: (0 + 4) % 7 = 4, Thursday.
int YmdWeekday(uint32_t ymd) {
    // 1970-01-01 was a Thursday.
    return static_cast<int>(((YmdToDays(ymd) + 4) % 7 + 7) % 7);
}

uint32_t AddDays(uint32_t ymd, int days) {
    return DaysToYmd(YmdToDays(ymd) + days);
}

bool IsChinaHoliday(uint32_t ymd) {
    const int year = static_cast<int>(ymd / 10000);
    // std::binary_search needs kHolidays in ascending order.
    if (year < kFirstTableYear || year > kLastTableYear) return FallbackHoliday(ymd);
    return std::binary_search(std::begin(kHolidays), std::end(kHolidays), ymd);
}

TTradingCalendar::TTradingCalendar(TCalendarKind kind, uint32_t first, int last_year,
                                   const std::vector<uint32_t>& extra_holidays)
    : kind_(kind), closed_(extra_holidays) {
    // IsTradingDay binary-searches closed_ and is called in the loop below, so the sort must
    // happen first.
    std::sort(closed_.begin(), closed_.end());
    // last_year * 10000 + 1231 is the last day of that year, so the list runs through its whole
    // final year.
    const int64_t end = YmdToDays(static_cast<uint32_t>(last_year) * 10000 + 1231);
    // If `first` is a closed day, the list simply starts at the next trading day.
    for (int64_t d = YmdToDays(first); d <= end; ++d) {
        const uint32_t ymd = DaysToYmd(d);
        if (IsTradingDay(ymd)) days_.push_back(ymd);
    }
}

bool TTradingCalendar::IsTradingDay(uint32_t ymd) const {
    const int wd = YmdWeekday(ymd);
    if (wd == 0 || wd == 6) return false;
    // The Weekdays kind ignores both the extra closed days and the China table, closing only on
    // month-days 101 and 1225.
    if (kind_ == TCalendarKind::Weekdays) return !(ymd % 10000 == 101 || ymd % 10000 == 1225);
    if (std::binary_search(closed_.begin(), closed_.end(), ymd)) return false;
    return !IsChinaHoliday(ymd);
}

// upper_bound finds the first date after ymd, so one step back gives the last date on or before
// it. For days_ {A, B, C} and a ymd between B and C, it points at C (index 2), giving 1. A ymd
// before A gives 0 - 1 = -1.
int TTradingCalendar::IndexOnOrBefore(uint32_t ymd) const {
    auto it = std::upper_bound(days_.begin(), days_.end(), ymd);
    return static_cast<int>(it - days_.begin()) - 1;
}

// lower_bound lands on ymd itself when it is a trading day, and otherwise on the next trading day.
int TTradingCalendar::IndexOnOrAfter(uint32_t ymd) const {
    auto it = std::lower_bound(days_.begin(), days_.end(), ymd);
    return static_cast<int>(it - days_.begin());
}
