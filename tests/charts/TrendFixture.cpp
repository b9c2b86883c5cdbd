/*
 * Builds a small test market and fills its commodities with generated minute data. The constructor
 * makes three exchanges, each holding one trade time of its own session fragments. Add creates a
 * commodity tied to an exchange and its first trade time, and keeps it in the market's owned list,
 * so returned pointers live as long as the market. FillMinutes needs a commodity made this way,
 * because Slots reads its trade time. It writes every minute of each day, carries volume and
 * amount forward as running totals, and then copies the last filled minute into the commodity's
 * quote.
 */
#include "TrendFixture.h"

#include <algorithm>
#include <cmath>

#include "core/NetTypes.h"

namespace {

// Every exchange gets exactly one trade time made of the given fragments and five levels of order
// book depth.
TExcInfo MakeExchange(uint16_t prefix, uint16_t attr, std::vector<TTimeFrag> frags) {
    TExcInfo e;
    e.mwPrefix = prefix;
    e.mwMarketAttr = attr;
    e.mbyDynaBSNum = 5;
    TTradeTime tt;
    tt.mpFrag = std::move(frags);
    e.mpTradeTime.push_back(tt);
    return e;
}

// The commodity points into `exc` and its first trade time, so the exchange must outlive it. Its
// new price starts equal to its last close, so an unfilled commodity reads as unchanged.
TCommodity* Add(TTrendMarket& m, TExcInfo& exc, const char* code, const char* name,
                TCommodityType type, int prec, float lastClose) {
    auto c = std::make_unique<TCommodity>();
    c->mExcInfo = &exc;
    c->mTradeTime = &exc.mpTradeTime[0];
    c->SetmwExcPre(exc.mwPrefix);
    c->SetmstrCode(code);
    c->SetmstrName(name);
    c->SetmeCommType(type);
    c->SetmbyPrec(static_cast<uint8_t>(prec));
    c->SetmwVolUnit(100);
    c->SetmsLastClose(lastClose);
    c->SetmsNew(lastClose);
    m.owned.push_back(std::move(c));
    return m.owned.back().get();
}

}  // namespace

TTrendMarket::TTrendMarket()
    : sh(MakeExchange(kPrefixSH, 0x3, {{930, 1130}, {1300, 1500}})),
      shfe(MakeExchange(MakePrefix('S', 'Q'), 0x7,
                        {{2100, 230}, {900, 1015}, {1030, 1130}, {1330, 1500}})),
      fx(MakeExchange(MakePrefix('F', 'X'), 0x3, {{600, 600}})) {}

// The first call creates the 881155 plank, and every stock made afterwards lists that same plank.
TCommodity* TTrendMarket::Stock(const char* code, const char* name) {
    if (bank == nullptr) bank = Add(*this, sh, "881155", "银行", ctPLANK, 2, 1000.0f);
    TCommodity* c = Add(*this, sh, code, name, ctSTOCK, 2, 10.0f);
    c->SetmsAdvStop(11.0f);
    c->SetmsDecStop(9.0f);
    c->mPlanks.push_back(bank);
    return c;
}

TCommodity* TTrendMarket::Index() {
    return Add(*this, sh, "000001", "上证指数", ctINDEX, 2, 3000.0f);
}

TCommodity* TTrendMarket::Future() {
    return Add(*this, shfe, "ag2406", "沪银2406", ctFUTURE, 0, 7000.0f);
}

TCommodity* TTrendMarket::AllDay() {
    return Add(*this, fx, "USDCNH", "美元离岸人民币", ctEXCHANGE, 4, 7.2f);
}

// Steps forward one day at a time and counts only days whose DayOfWeek is neither 1 nor 7; n = 0
// returns the base date itself.
TDateTime TradingDay(int n) {
    TDateTime d = EncodeDate(2024, 5, 6);
    while (n > 0) {
        d += 1;
        const int dow = DayOfWeek(d);
        if (dow != 1 && dow != 7) --n;
    }
    return d;
}

// One slot per trade minute, plus one.
int Slots(const TCommodity& c) {
    return c.mTradeTime->TradeMinutes() + 1;
}

// When `price` is empty, a wave built around the last close stands in, so every generated price
// stays near `yc`.
void FillMinutes(TCommodity& c, int days, int lastDayMinutes, const TPriceFn& price) {
    const int s = Slots(c);
    const float yc = c.msLastClose();
    const TPriceFn wave = [yc](int day, int m) {
        return yc * (1.0f + 0.004f * day + 0.012f * std::sin(m / 23.0f + day) +
                     0.005f * std::sin(m / 7.3f) + 0.008f * m / 240);
    };
    const TPriceFn& priceOf = price ? price : wave;
    // Only these two full codes get the generated average line and up/down percent below.
    const bool mainIndex = c.mstrFullCode() == "SH000001" || c.mstrFullCode() == "SZ399001";
    c.miTradeInterval = s - 1;
    c.miTimeCount = days;
    c.miMinDays = days;
    c.MinTimes.assign(static_cast<size_t>(days), 0);
    c.MinAry.assign(static_cast<size_t>(days) * s, TMinInfo{});
    for (int d = 0; d < days; ++d) {
        c.MinTimes[static_cast<size_t>(d)] = TradingDay(d);
        // Only the last day is cut short, to `lastDayMinutes` capped at `s`; every earlier day is
        // full.
        const int n = d + 1 == days ? std::min(lastDayMinutes, s) : s;
        TMinInfo prev;
        prev.msPrice = prev.msAvgPrice = yc;
        for (int m = 0; m < s; ++m) {
            TMinInfo& r = c.MinAry[static_cast<size_t>(d) * s + m];
            // A copy of the previous minute keeps the running volume, amount and price, so totals
            // stay flat past the cut.
            if (m >= n) {
                // Past the last traded minute: a copy with no minute values.
                r = prev;
                r.mcNewVol = r.mcNewAmount = 0;
                r.miNewOpenInterest = r.miUpDownPercent = 0;
                continue;
            }
            r.msPrice = priceOf(d, m);
            // Each minute gets 1,000 plus a pattern under 900, and the first minute gets an extra
            // 5,000.
            r.mcNewVol =
                static_cast<uint32_t>(1000 + (m * 37 + d * 11) % 900 + (m == 0 ? 5000 : 0));
            // With a volume unit of 100, the average below works back to the price. For example,
            // 1,000 at 10.0 gives 1,000,000, and 1,000,000 / (1,000 × 100) = 10.0.
            r.mcNewAmount = static_cast<uint32_t>(r.mcNewVol * r.msPrice * 100);
            r.mi64Volume = prev.mi64Volume + r.mcNewVol;
            r.mi64Amount = prev.mi64Amount + r.mcNewAmount;
            r.mcOpenInterest = 50000 + static_cast<uint32_t>(m * 3 % 400);
            r.miNewOpenInterest =
                static_cast<int32_t>(r.mcOpenInterest) - static_cast<int32_t>(prev.mcOpenInterest);
            if (mainIndex) {
                r.msAvgPrice = yc + (r.msPrice - yc) * 0.6f;
                r.miUpDownPercent = static_cast<int32_t>(std::lround(80 * std::sin(m / 17.0)));
            } else if (c.BaseType() != cbtIndex && !c.HasMoveAvg()) {
                r.msAvgPrice =
                    static_cast<float>(static_cast<double>(r.mi64Amount) /
                                       (static_cast<double>(r.mi64Volume) * c.mwVolUnit()));
            } else {
                // A running mean of the prices so far, used for indexes and commodities with a
                // moving average.
                r.msAvgPrice = (m * prev.msAvgPrice + r.msPrice) / (m + 1);
            }
            prev = r;
        }
    }
    // Full earlier days plus the cut last day. For example, 3 days of 241 slots with 100 last-day
    // minutes gives 100 + 2 × 241 = 582.
    c.miMinNum = std::min(lastDayMinutes, s) + (days - 1) * s;
    // The quote of the last minute.
    const TMinInfo& last = c.MinAry[static_cast<size_t>(std::max(0, c.miMinNum - 1))];
    // High and low both take the last price, so the quote has no range of its own.
    c.SetmsNew(last.msPrice);
    c.SetmsHigh(last.msPrice);
    c.SetmsLow(last.msPrice);
    c.Setmi64Volume(last.mi64Volume);
    c.Setmi64Amount(last.mi64Amount);
    c.SetmcOpenInterest(last.mcOpenInterest);
}
