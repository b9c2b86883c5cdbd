/*
 * Turns the latest quote's wire time into the status-line clock: date, weekday, time and a session
 * label. SessionStateAt works in whole minutes of the day. It compares the current minute with the
 * first fragment's open, the last fragment's close and each fragment in between. MarketClockOf
 * judges every exchange by the first trade-time set of the SH exchange, when that exchange has
 * one.
 */
#include "MarketClock.h"

#include <cmath>
#include <cstdio>

#include "DataService.h"

namespace {

constexpr int kAuctionMinutes = 15;

// hhmm is packed as hours*100 + minutes: 930 gives 9*60 + 30 = 570.
int MinuteOfDay(uint16_t hhmm) {
    return hhmm / 100 * 60 + hhmm % 100;
}

}  // namespace

TSessionState SessionStateAt(const TTradeTime& tradeTime, TDateTime time) {
    if (tradeTime.mpFrag.empty()) return TSessionState::Unknown;
    int h = 0, m = 0, s = 0;
    DecodeTime(time, &h, &m, &s);
    // Seconds are dropped, so every boundary falls on a whole minute.
    const int now = h * 60 + m;
    const int first = MinuteOfDay(tradeTime.mpFrag.front().mwOpen);
    const int last = MinuteOfDay(tradeTime.mpFrag.back().mwClose);
    // Night sessions and fragments past midnight have no single daily order: say nothing
    // rather than something wrong.
    if (last <= first) return TSessionState::Unknown;
    // With a first open of 930 (minute 570), times before minute 555 are BeforeOpen and minutes
    // 555 to 569 are CallAuction.
    if (now < first - kAuctionMinutes) return TSessionState::BeforeOpen;
    if (now < first) return TSessionState::CallAuction;
    // The last close itself counts as Closed. Each fragment is half-open, [open, close), so a
    // minute between two fragments falls through to Break.
    if (now >= last) return TSessionState::Closed;
    for (const TTimeFrag& f : tradeTime.mpFrag) {
        if (now >= MinuteOfDay(f.mwOpen) && now < MinuteOfDay(f.mwClose))
            return TSessionState::Trading;
    }
    return TSessionState::Break;
}

const char* SessionStateText(TSessionState state) {
    switch (state) {
        case TSessionState::BeforeOpen:
            return "未开盘";
        case TSessionState::CallAuction:
            return "集合竞价";
        case TSessionState::Trading:
            return "交易中";
        case TSessionState::Break:
            return "午间休市";
        case TSessionState::Closed:
            return "已收盘";
        case TSessionState::Unknown:
            break;
    }
    // Unknown gives empty text, which MarketClockAt tests so it adds no label.
    return "";
}

TMarketClock MarketClockAt(const TTradeTime* tradeTime, uint32_t wireTime) {
    TMarketClock clock;
    // A zero wire time leaves the clock unknown with empty text.
    if (wireTime == 0) return clock;
    clock.known = true;
    clock.time = WireTimeToDateTime(wireTime);
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    DecodeDate(clock.time, &y, &mo, &d);
    DecodeTime(clock.time, &h, &mi, &s);
    static const char* const kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
    const int dow = DayOfWeek(clock.time);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d-%02d %s %02d:%02d:%02d", mo, d,
                  dow >= 1 && dow <= 7 ? kWeekdays[dow - 1] : "", h, mi, s);
    clock.text = buf;
    // Without a trade time, the state stays Unknown and the text carries no label.
    if (tradeTime != nullptr) clock.state = SessionStateAt(*tradeTime, clock.time);
    const char* state = SessionStateText(clock.state);
    if (*state != '\0') clock.text += std::string(" ") + state;
    return clock;
}

TMarketClock MarketClockOf(const TDataService& ds) {
    const TTradeTime* tradeTime = nullptr;
    // A negative index means the SH exchange is not listed. The clock then has no trade time and
    // shows no session state.
    const int32_t sh = ds.mGetExcIndex(kPrefixSH);
    if (sh >= 0) {
        const TExcInfo* info = ds.mGetExcInfo(sh);
        if (info != nullptr && !info->mpTradeTime.empty()) tradeTime = &info->mpTradeTime.front();
    }
    return MarketClockAt(tradeTime, ds.MarketWireTime());
}
