// THistory: the daily history of the whole universe. Steps every security's cursor day by
// day from the history start (the "pass"), computes the indexes and boards from their
// members each day, keeps every index bar and each security's recent bars and closes, and
// replays a single security's history on demand for K-line requests.
//
// The pass always reaches the current trading day: today's planned bar (open, high, low,
// close, volume, amount) is what the live day then realises minute by minute.
#pragma once

#include <cstdint>
#include <vector>

#include "server/market/DailyModel.h"
#include "server/market/Universe.h"

class THistory {
public:
    THistory(TUniverse* u, const TTradingCalendar* china, const TTradingCalendar* weekdays,
             uint64_t seed);

    // Steps the China-calendar securities through day `china_day` and the rates through
    // `fx_day` (indexes of their calendars). Does nothing for days already stepped.
    void ExtendTo(int china_day, int fx_day);
    int ChinaDay() const { return china_day_; }
    int FxDay() const { return fx_day_; }

    // Bar of day d of a security (planned for today); halted days come back flagged.
    // Within the recent ring this is a lookup, otherwise a replay.
    TDailyBar BarOf(int slot, int d) const;
    // Every bar from the security's first day to `last_day` (inclusive), halted days left
    // out; a replay of its cursor (indexes and boards: the stored bars).
    std::vector<TDailyBar> Bars(int slot, int last_day) const;
    // Close on day d or the last one before it (the reference before listing: 0).
    float CloseOn(int slot, int d) const;
    const std::vector<TDailyBar>& IndexBars(int idx) const { return index_bars_[static_cast<size_t>(idx)]; }
    // Share counts at the start of day d (after that day's rights events).
    void SharesOn(int slot, int d, int64_t* total, int64_t* float_shares) const;

    const TFactors& Factors() const { return factors_; }
    const TTradingCalendar& CalendarOf(const TSec& s) const {
        return s.calendar == TCalendarKind::China ? *china_ : *weekdays_;
    }
    // The front contract of a product on day d (continuous contracts trade as it), or -1.
    int FrontContract(int product, int d) const;

private:
    void StepChinaDay(int d);
    void StepIndexes(int d);
    void Record(TSec& s, const TDailyBar& bar);
    TStepContext Context() const;

    TUniverse* u_;
    const TTradingCalendar* china_;
    const TTradingCalendar* weekdays_;
    uint64_t seed_;
    TFactors factors_;
    int china_day_ = -1;
    int fx_day_ = -1;
    std::vector<std::vector<TDailyBar>> index_bars_;
    std::vector<std::vector<int>> contracts_;  // by product, in expiry order
};
