// TLiveMarket: the trading day in progress. Groups securities by schedule (exchange,
// trade-time set, calendar), starts each schedule's day from the history's planned bars,
// and steps the whole market on a fixed 3-second grid: each step applies the trades whose
// time has come, moves the indexes and boards with their members, records index minutes and
// raises short-line signals. The state at a time depends only on that time, never on how
// the steps were chunked.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/market/DayPlan.h"
#include "server/market/History.h"
#include "server/market/OrderFlow.h"
#include "server/market/Universe.h"

struct TLiveSec {
    int day = -1;                 // calendar day of the plan
    int source = -1;              // slot whose trades this security shows (continuous)
    TDayPlan plan;
    int loaded = -1;              // last slot whose trades were loaded
    std::vector<TTrade> pending;  // trades of the loaded slot not applied yet
    size_t next = 0;
    float last = 0, open = 0, high = 0, low = 0;
    int64_t volume = 0, amount = 0, inner = 0;
    uint32_t openInterest = 0;
    uint32_t lastVolume = 0;
    bool lastAtAsk = false;
    TSimTime time = 0;
    int trades = 0;               // trades applied today
    TFlowMix mix;                 // the day's order sizes
    TFlows flows;                 // today's trades by order size
    uint64_t serial = 0;
    int lastSignalSlot[4] = {-100, -100, -100, -100};
};

struct TLiveIndex {
    double prev = 0;              // previous close
    double wr = 0, wp = 0;        // weighted reference and current prices
    double eq = 0;                // sum of price / reference
    int counted = 0;
    double value = 0, open = 0, high = 0, low = 0;
    double floatCap = 0, totalCap = 0;
    int64_t volume = 0, amount = 0;
    int up = 0, down = 0, limitUp = 0, limitDown = 0, halted = 0;
    bool opened = false;
    std::vector<float> minutes;   // value at each slot end
    std::vector<float> equal;     // equal-weighted value at each slot end
    std::vector<int8_t> indicator;
    std::vector<int64_t> minuteVolume, minuteAmount;
    uint64_t serial = 0;
};

struct TSchedule {
    int exc = 0;
    int tradeSet = 0;
    TCalendarKind calendar = TCalendarKind::China;
    int day = -1;
    TSessionDay session;
    std::vector<int> secs;
};

class TSignalBook;

class TLiveMarket {
public:
    TLiveMarket(TUniverse* u, THistory* history, TSignalBook* signals, uint64_t seed);

    // Moves to t. When `restart` is set, every schedule restarts its day from its start.
    void MoveTo(TSimTime t, bool restart);
    TSimTime Now() const { return now_; }
    uint64_t Serial() const { return serial_; }

    // The calendar day a schedule is in at time t, and its layout.
    int DayAt(const TTradeTime& tt, const TTradingCalendar& cal, TSimTime t, TSessionDay* out) const;
    const TSchedule* ScheduleOf(int slot) const;
    const TLiveSec& Live(int slot) const { return live_[static_cast<size_t>(slot)]; }
    const TLiveIndex& Index(int idx) const { return indexes_[static_cast<size_t>(idx)]; }
    int CurrentSlot(int slot) const;  // slot of the schedule's session at Now(), -1 before
    // China-calendar day of the SH/SZ schedule (the market's current trading day).
    int ChinaDay() const;
    int FxDay() const;
    // Today's trades of a security up to now, replayed from its plan.
    std::vector<TTrade> TradesSoFar(int slot) const;
    // Whether a security's price sits on its limit with the other side empty.
    bool SealedUp(int slot) const;
    bool SealedDown(int slot) const;
    // Resting volume at the limit of a sealed board, lots.
    int64_t SealVolume(int slot) const;

    // Adds a security listed by an operator (after the universe grew) / forgets one.
    void Adopt(int slot);

private:
    void BuildSchedules();
    void StartDay(TSchedule& sch, int day, const TSessionDay& session);
    void StartIndexes();
    void StepGrid(TSimTime g);
    void StepSecurity(int slot, TSimTime g);
    void ApplyTrade(int slot, TLiveSec& l, const TTrade& t);
    void MoveMember(int slot, double old_price, double new_price);
    void RecordIndexMinute(int slot_index);
    void MinuteSignals(int slot_index);
    TSimTime NextBusy(TSimTime g) const;

    TUniverse* u_;
    THistory* history_;
    TSignalBook* signals_;
    uint64_t seed_;
    TSimTime now_ = 0;
    TSimTime grid_ = 0;  // last grid time stepped
    uint64_t serial_ = 1;
    std::vector<TSchedule> schedules_;
    std::vector<int> schedule_of_;
    std::vector<TLiveSec> live_;
    std::vector<TLiveIndex> indexes_;
    int china_schedule_ = -1;  // SH's stock schedule: the market's clock for indexes
    int index_day_ = -1;
};

constexpr TSimTime kGridSeconds = 3;
