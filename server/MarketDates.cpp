/*
 * Converts yyyymmdd dates to wire times and lists a security's recent trading dates: the
 * exchange's market date, then older dates from the security's daily bars.
 */
#include "MarketDates.h"

#include "core/BaseTypes.h"

uint32_t ChinaMidnight(uint32_t ymd) {
    if (ymd == 0) return 0;
    return DateTimeToWireTime(YmdToDate(ymd));
}

std::vector<uint32_t> RecentTradingDates(const TMarket& m, TSecKey key, int n) {
    std::vector<uint32_t> dates;
    if (n <= 0) return dates;
    dates.push_back(m.Exchange(key.exc).mcDate);
    if (n == 1) return dates;
    const std::vector<TKLineInfo> bars = m.DailyBars(key);
    // Bars are walked newest first. A date is added only if it is older than the last one added,
    // so a bar dated today or a repeated date is skipped.
    for (auto it = bars.rbegin(); it != bars.rend() && static_cast<int>(dates.size()) < n; ++it) {
        const uint32_t ymd = DateToYmd(it->mTime);
        if (ymd < dates.back()) dates.push_back(ymd);
    }
    return dates;
}
