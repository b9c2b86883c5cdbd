// The market's clock as the status line shows it: the latest quote time with its date and
// weekday, and where that time falls in the Shanghai exchange's trading day (call auction,
// trading, the midday break, closed). The market may run on its own clock (a replayed or
// always-open simulator), so this is read off the quotes, never off the computer.
//
// Plain functions; main thread (they read the data service).
#pragma once

#include <cstdint>
#include <string>

#include "BaseTypes.h"

class TDataService;

enum class TSessionState : uint8_t { Unknown, BeforeOpen, CallAuction, Trading, Break, Closed };

struct TMarketClock {
    bool known = false;
    TDateTime time = 0;  // China time
    TSessionState state = TSessionState::Unknown;
    std::string text;  // "12-11 周五 10:35:12 交易中"; empty when not known
};

// Where `time` falls in a day of `tradeTime` (fragments in order, the call auction being the
// 15 minutes before the first open). Days that are not trading days are not known here.
TSessionState SessionStateAt(const TTradeTime& tradeTime, TDateTime time);
const char* SessionStateText(TSessionState state);

TMarketClock MarketClockAt(const TTradeTime* tradeTime, uint32_t wireTime);
// The clock of the data service's market, judged by the Shanghai exchange's hours.
TMarketClock MarketClockOf(const TDataService& ds);
