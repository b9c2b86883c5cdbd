/*
 * Converts between TDateTime, civil dates, yyyymmdd numbers and wire times, and maps security
 * kinds to display names and groups. Wire times are seconds since 1970 UTC, shifted by eight hours
 * into China time. Date and time decoding both go through TotalSeconds, so a value a hair before
 * midnight rounds to the next day in both the date and the time rather than splitting. Day numbers
 * use floor division, so times before 1899-12-30 still decode to the right day.
 */
#include "BaseTypes.h"

#include <cmath>
#include <cstdio>

namespace {

// Indexed by the TCommodityType ordinal, so it must hold exactly kCommodityTypeCount names in
// declaration order; several kinds share one name.
constexpr std::string_view kTypeNames[kCommodityTypeCount] = {
    "指数", "股票",   "基金", "债券", "股票", "选择权", "外汇", "期货",   "期指", "认购证", "ETF",
    "LOF",  "可转债", "信托", "权证", "回购", "商品",   "基金", "基金",   "基金", "基金",   "基金",
    "基金", "基金",   "基金", "拆借", "利率", "B股",    "基金", "出入库", "板块"};

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian calendar).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Counts the year from March so the leap day falls at its end; January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int* year, int* month, int* day) {
    z += 719468;
    // Floor division, so day numbers before the era start land in the previous 400-year era
    // instead of rounding toward zero.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = static_cast<int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    *year = static_cast<int>(y + (m <= 2));
    *month = static_cast<int>(m);
    *day = static_cast<int>(d);
}

// Whole seconds of a TDateTime since 1899-12-30, rounded to absorb binary fractions.
int64_t TotalSeconds(TDateTime dt) {
    // Rounding to the nearest second absorbs binary fraction error: a 09:30 value that multiplies
    // to 34199.9999 would otherwise truncate to 09:29:59.
    return std::llround(dt * 86400.0);
}

}  // namespace

std::string_view CommodityTypeName(int type) {
    // Negative or too-large values give an empty view rather than reading outside the table.
    if (type < 0 || type >= kCommodityTypeCount) return {};
    return kTypeNames[type];
}

TCommBaseType CommBaseType(TCommodityType type) {
    switch (type) {
        case ctINDEX:
            return cbtIndex;
        case ctEXCHANGE:
        case ctFUTURE:
        case ctFTR_IDX:
        case ctCOMM:
            return cbtFuture;
        default:
            return cbtStock;
    }
}

int FragMinutes(uint16_t open_hhmm, uint16_t close_hhmm) {
    // Example: open 2100, close 0230 gives (2-21)*60+30-0 = -1110 here, and the overnight
    // correction below adds 1440 for 330 minutes.
    int minutes = (close_hhmm / 100 - open_hhmm / 100) * 60 + close_hhmm % 100 - open_hhmm % 100;
    // Equal open and close, such as 0930 and 0930, gives 0+1440, a whole day.
    if (open_hhmm >= close_hhmm) minutes += 1440;
    return minutes;
}

int TTradeTime::TradeMinutes() const {
    int total = 0;
    for (const TTimeFrag& f : mpFrag) total += FragMinutes(f);
    return total;
}

TDateTime WireTimeToDateTime(uint32_t wire_time) {
    // Example: wire time 0 becomes local 28800 seconds, so day 0 and 28800/86400 = 0.3333, giving
    // 25569.3333, 1970-01-01 08:00.
    const int64_t local = int64_t{wire_time} + kChinaUtcOffset;
    const int64_t days = local / 86400;
    const int64_t secs = local % 86400;
    return static_cast<double>(days + kUnixEpochDays) + static_cast<double>(secs) / 86400.0;
}

uint32_t DateTimeToWireTime(TDateTime dt) {
    const int64_t secs = TotalSeconds(dt) - int64_t{kUnixEpochDays} * 86400 - kChinaUtcOffset;
    // Times before the wire epoch clamp to 0 and times past the 32-bit range clamp to 0xFFFFFFFF
    // instead of wrapping.
    if (secs < 0) return 0;
    if (secs > 0xFFFFFFFFLL) return 0xFFFFFFFF;
    return static_cast<uint32_t>(secs);
}

TDateTime EncodeDate(int year, int month, int day) {
    return static_cast<double>(
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) +
        kUnixEpochDays);
}

TDateTime EncodeTime(int hour, int minute, int second) {
    return (hour * 3600 + minute * 60 + second) / 86400.0;
}

void DecodeDate(TDateTime dt, int* year, int* month, int* day) {
    const int64_t secs = TotalSeconds(dt);
    // Floors toward earlier days: -1 second gives (-1-86399)/86400 = -1, the day before, not day
    // 0.
    const int64_t days = (secs >= 0 ? secs : secs - 86399) / 86400;
    CivilFromDays(days - kUnixEpochDays, year, month, day);
}

void DecodeTime(TDateTime dt, int* hour, int* minute, int* second) {
    int64_t secs = TotalSeconds(dt) % 86400;
    if (secs < 0) secs += 86400;
    *hour = static_cast<int>(secs / 3600);
    *minute = static_cast<int>(secs / 60 % 60);
    *second = static_cast<int>(secs % 60);
}

int DayOfWeek(TDateTime dt) {
    // 1899-12-30 was a Saturday (7).
    const int64_t secs = TotalSeconds(dt);
    const int64_t days = (secs >= 0 ? secs : secs - 86399) / 86400;
    // Day 0 (a Saturday) gives (6%7+7)%7+1 = 7, and day 1 gives 1, Sunday; the extra +7 keeps
    // negative days non-negative.
    return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

uint32_t DateToYmd(TDateTime dt) {
    int y = 0, m = 0, d = 0;
    DecodeDate(dt, &y, &m, &d);
    // Example: 2024-05-06 packs to 2024*10000+5*100+6 = 20240506, which YmdToDate splits back.
    return static_cast<uint32_t>(y * 10000 + m * 100 + d);
}

TDateTime YmdToDate(uint32_t ymd) {
    return EncodeDate(static_cast<int>(ymd / 10000), static_cast<int>(ymd / 100 % 100),
                      static_cast<int>(ymd % 100));
}

std::string FormatDateTime(TDateTime dt) {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    DecodeDate(dt, &y, &mo, &d);
    DecodeTime(dt, &h, &mi, &s);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
    return buf;
}
