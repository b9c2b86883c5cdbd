// THistory: the daily history of the whole universe. Steps every security's cursor day by
// day from the history start (the "pass"), computes the indexes and boards from their
// members each day, keeps every index bar and each security's recent bars and closes, and
// replays a single security's history on demand for K-line requests.
//
// The pass runs in blocks of days: the securities that depend on nothing but the common
// factors step the block in parallel (each writes only its own state), then the indexes
// (each from its members, in member order), then the funds and index futures that follow
// them. Results never depend on the number of threads.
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
    // Takes in a share an operator listed after the pass was built (stepped from its cursor).
    void Adopt(int slot);
    int FxDay() const { return fx_day_; }

    // Bar of day d of a security (planned for today); halted days come back flagged.
    // Within the recent ring this is a lookup, otherwise a replay.
    TDailyBar BarOf(int slot, int d) const;
    // Every bar from the security's first day to `last_day` (inclusive), halted days left
    // out; a replay of its cursor (indexes and boards: the stored bars).
    std::vector<TDailyBar> Bars(int slot, int last_day) const;
    // Close on day d or the last one before it (the reference before listing: 0).
    float CloseOn(int slot, int d) const;
    const std::vector<TDailyBar>& IndexBars(int idx) const {
        return index_bars_[static_cast<size_t>(idx)];
    }
    // Share counts at the start of day d (after that day's rights events).
    void SharesOn(int slot, int d, int64_t* total, int64_t* float_shares) const;

    const TFactors& Factors() const { return factors_; }
    const TTradingCalendar& CalendarOf(const TSec& s) const {
        return s.calendar == TCalendarKind::China ? *china_ : *weekdays_;
    }
    // The front contract of a product on day d (continuous contracts trade as it), or -1.
    int FrontContract(int product, int d) const;

    // The pass's state as bytes (HistoryCache.cpp), to start a later run from it. Restore
    // refuses bytes that do not fit this universe and leaves the pass untouched then.
    std::vector<uint8_t> Save() const;
    bool Restore(const std::vector<uint8_t>& bytes);
    // Whether the state is what this model computes: a sample of securities replayed from
    // their start and every index's last bar recomputed from its members must agree.
    bool Agrees() const;

  private:
    // What an index reads of a member's day.
    struct TMemberDay {
        float ref = 0, open = 0, high = 0, low = 0, close = 0;
        int64_t volume = 0, amount = 0;
        double floatWeight = 0, totalWeight = 0;  // shares x yuan per currency unit
        bool stepped = false;                     // traded or halted that day
        bool counted = false;                     // after its listing day: in the index level
    };

    struct TIndexSums {
        double wr = 0, wc = 0, wo = 0, wh = 0, wl = 0;
        int64_t volume = 0, amount = 0;
    };
    // What the indexes read of a member's day, from its bar and its cursor after that day.
    static TMemberDay MemberDay(const TSec& s, const TDailyBar& bar, int d);
    static void AddMember(const TIndexDef& def, const TMemberDay& md, TIndexSums* x);
    static TDailyBar IndexBar(int d, double prev, const TIndexSums& x);
    void ShortenWarnedNames();
    void StepBlock(int from, int to, int target);
    void StepSecurity(int slot, int from, int to);
    void StepIndex(int k, int from, int to);
    void Record(TSec& s, const TDailyBar& bar);
    TStepContext Context(const TSec& s) const;

    TUniverse* u_;
    const TTradingCalendar* china_;
    const TTradingCalendar* weekdays_;
    uint64_t seed_;
    TFactors factors_;
    int china_day_ = -1;
    int fx_day_ = -1;
    std::vector<std::vector<TDailyBar>> index_bars_;
    std::vector<std::vector<int>> contracts_;              // by product, in expiry order
    std::vector<int> free_, followers_, continuous_, fx_;  // slots by pass phase
    std::vector<int> member_row_;  // slot -> row of block_, -1 when no member
    int block_from_ = 0;
    std::vector<TMemberDay> block_;  // member rows x block days
};
