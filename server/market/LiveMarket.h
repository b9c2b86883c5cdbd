// TLiveMarket: the trading day in progress. Groups securities by schedule (exchange,
// trade-time set, calendar), starts each schedule's day from the history's planned bars and
// brings every security to the requested time by applying its planned trades up to it.
//
// The state at a time depends only on that time, never on how the moves were chunked: each
// security only applies its own trades; indexes and boards are recomputed from their
// members' prices (their minute lines and highs and lows from the members' planned prices
// at minute ends); signals are put in one order (time, kind of source, security). A jump
// over a whole day thus costs that day's trades once, spread over the machine's cores.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "server/market/DayPlan.h"
#include "server/market/History.h"
#include "server/market/OrderFlow.h"
#include "server/market/Universe.h"

// A short-line signal waiting for its place in the day's list.
struct TPendingSignal {
    TSimTime time = 0;
    int source = 0;  // 0 a trade, 1 a minute's end
    int slot = 0;
    int order = 0;  // within the security and time
    TSecKey key;
    uint16_t prefix = 0;
    uint8_t kind = 0;
    uint16_t hhmm = 0;
    int32_t value = 0;
};

struct TLiveSec {
    int day = -1;     // calendar day of the plan
    int source = -1;  // slot whose trades this security shows (continuous)
    TDayPlan plan;
    TFlowMix mix;                 // the day's order sizes
    int loaded = -1;              // last slot whose trades were loaded
    std::vector<TTrade> pending;  // trades of the loaded slot (kept out of line: the
                                  // indexes read the fields below for every member)
    int pendingCount = 0;
    int next = 0;      // first pending trade not applied
    TSimTime due = 0;  // time of the next trade, or of the next slot's start
    float last = 0, open = 0, high = 0, low = 0;
    int64_t volume = 0, amount = 0, inner = 0;
    uint32_t openInterest = 0;
    uint32_t lastVolume = 0;
    bool lastAtAsk = false;
    TSimTime time = 0;
    int trades = 0;  // trades applied today
    TFlows flows;    // today's trades by order size
    uint64_t serial = 0;
    int lastSignalSlot[4] = {-100, -100, -100, -100};
    std::vector<TPendingSignal> fresh;  // signals of the last move, not yet in the day's list
};

// One member of an index today: its weight (shares x yuan per currency unit) and reference.
struct TLiveMember {
    int slot = 0;
    double weight = 0;
    double ref = 0;
    double cnyRate = 1;                     // what the index reads of the share today, kept
    double floatValue = 0, totalValue = 0;  // here: shares x lot x rate
};

struct TLiveIndex {
    double prev = 0;                   // previous close
    double wr = 0;                     // weighted reference prices of the counted members
    std::vector<TLiveMember> members;  // the counted members (traded or halted today)
    int counted = 0;
    double value = 0, open = 0, high = 0, low = 0;  // high and low over the minute ends
    double equal = 0;                               // equal-weighted value now
    int64_t volume = 0, amount = 0;                 // members' totals now
    double floatCap = 0, totalCap = 0;              // members' market values now, yuan
    double earnings = 0, book = 0;  // members' earnings and book value, for PE and PB
    int up = 0, down = 0, limitUp = 0, limitDown = 0, halted = 0;
    bool opened = false;
    std::vector<float> minutes;       // value at each slot end
    std::vector<float> equalMinutes;  // equal-weighted value at each slot end
    std::vector<int8_t> indicator;
    std::vector<int64_t> minuteVolume, minuteAmount;  // running, at each slot end
    int64_t runVolume = 0, runAmount = 0;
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
    static int DayAt(const TTradeTime& tt, const TTradingCalendar& cal, TSimTime t,
                     TSessionDay* out);
    const TSchedule* ScheduleOf(int slot) const;
    const TLiveSec& Live(int slot) const { return live_[static_cast<size_t>(slot)]; }
    const TLiveIndex& Index(int idx) const { return indexes_[static_cast<size_t>(idx)]; }
    int CurrentSlot(int slot) const;  // slot of the schedule's session at Now(), -1 before
    // China-calendar day of the SH/SZ schedule (the market's current trading day).
    int ChinaDay() const;
    int FxDay() const;
    // The day's intraday shape of a calendar (shared by every plan of that day).
    TDayShape ShapeOf(TCalendarKind calendar, int day) const;
    // Today's trades of a security up to now, replayed from its plan.
    std::vector<TTrade> TradesSoFar(int slot) const;
    // Whether a security's price sits on its limit with the other side empty.
    bool SealedUp(int slot) const;
    bool SealedDown(int slot) const;
    // Resting volume at the limit of a sealed board, lots.
    int64_t SealVolume(int slot) const;

    // Adds a security listed by an operator (after the universe grew).
    void Adopt(int slot);

  private:
    void BuildSchedules();
    void StartAt(TSimTime t);
    void RollDays(TSimTime t);
    void StartDay(TSchedule& sch, int day, const TSessionDay& session);
    void StartIndexes();
    void ApplyUntil(int slot, TSimTime t);
    void ApplyTrade(int slot, TLiveSec& l, const TTrade& t);
    void UpdateIndexes(TSimTime t, bool jump);
    void RecordMinute(int index, int k);
    // Signals of one share at the ends of minute slots k0..k1, into its fresh list.
    void MinuteSignals(int slot, int k0, int k1);
    const TSchedule* ChinaSchedule() const {
        return china_schedule_ < 0 ? nullptr : &schedules_[static_cast<size_t>(china_schedule_)];
    }

    TUniverse* u_;
    THistory* history_;
    TSignalBook* signals_;
    uint64_t seed_;
    TSimTime now_ = 0;
    bool started_ = false;
    uint64_t serial_ = 1;
    std::vector<TSchedule> schedules_;
    std::vector<int> schedule_of_;
    std::vector<TLiveSec> live_;
    std::vector<TLiveIndex> indexes_;
    int china_schedule_ = -1;  // SH's stock schedule: the market's clock for indexes
    int index_day_ = -1;
    int minutes_done_ = -1;    // last slot of the China schedule whose end was recorded
    std::vector<int> shares_;  // SH and SZ A shares, for the minute signals
    struct TMover {
        int index = -1;  // the exchange composite the share belongs to
        double weight = 0;
    };
    std::vector<TMover> mover_;  // by slot, set each day
};

constexpr TSimTime kGridSeconds = 3;
