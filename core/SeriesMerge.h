// How series answers and live quotes are merged into a security's series arrays: the
// minutes of one day of a trend answer and its average line, call-auction and trade ticks,
// K-line bars with the weekly and monthly bars built from daily ones, and the last K-line
// bar and the minute line following the live quote. TSeriesStore routes answers here; the
// functions hold no state of their own, so tests and benchmarks drive them directly.
//
// Main thread (they write the security).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "BaseTypes.h"
#include "Commodity.h"
#include "ProtoSeries.h"

// ---- Intraday minutes ----

// "SH000001" and "SZ399001": their trend answers leave the average to the average line.
bool IsHeadlineIndex(const TCommodity& c);
// Slots per day (trade minutes + 1), computing miTradeInterval when it is 0; 0 for a
// security without trade times.
int MinuteSlots(TCommodity& c);
// The record minute 0 of a day follows: the previous close, no totals yet.
TMinInfo DayStartRecord(const TCommodity& c);
// Makes the minute array hold `days` days (never fewer than it holds): the days held move
// to the end, the new (older) days in front are empty, and miMinNum follows the latest day.
void GrowTrendDays(TCommodity& c, int days);
// One day of a minute answer (day index 0 = the latest), growing the array when the day is
// not held. An answer without its header (9 bytes or less) clears a past day; for the
// latest day it leaves no minute of it held.
void MergeTrendDay(TCommodity& c, int day, const TTrendAnswer& a);
// One day of an average-line answer: the average price and change indicator of each
// minute. Needs the header and a day already held; otherwise nothing changes.
void MergeAverageDay(TCommodity& c, int day, const TTrendAnswer& a);

// ---- Ticks ----

// Opened and closed volume of a futures trade from its volume and the change of open
// interest, and its kind (miTradeTag): 0 none, 1 多开, 2 多平, 3 空开, 4 空平, 5 双开, 6 双平,
// 7 多换, 8 空换. 0 (with opened and closed 0) when the change cannot come from the volume.
int mCalcTradeType(bool atBid, int64_t volume, int64_t openInterest, int64_t prevOpenInterest,
                   int32_t* opened, int32_t* closed);
// Call-auction ticks into AuctionAry, slot by minute of the auction fragment `frag`; an
// answer from the first tick on replaces what the slots held. A tick past the fragment's
// close finishes the auction. True when a slot changed.
bool MergeAuctionTicks(TCommodity& c, const TTimeFrag& frag, const TCJMXAnswer& a);
// Trade ticks appended to CJMXAry; ticks the security already holds (an answer from an
// earlier position) are skipped. miCJMXPos becomes the answer's next position.
void AppendTicks(TCommodity& c, const TCJMXAnswer& a);

// ---- K-line bars ----

// The trading date (yyyymmdd) the security's live bars belong to: its exchange's date, or
// the date of its last quote when the exchange has none.
uint32_t TradingDate(const TCommodity& c);

struct TKLineMerge {
    int added = 0;    // bars added in front or at the end
    int inFront = 0;  // of them, in front
};
// Bars of one answer packet merged into period slot `slot`, oldest first: bars older than
// every bar held go in front, bars newer than every bar held at the end, a bar at the time
// of a held bar replaces it, any other (and any out of order) is dropped, so overlapping
// answers never duplicate a bar.
TKLineMerge MergeKLineBars(TCommodity& c, int slot, std::span<const TKLineInfo> bars);
// The last packet of a first request of `slot` arrived: the totals of the current day,
// week or month that live quotes build on, and the slot's first request is finished.
void FinishFirstKLineRequest(TCommodity& c, int slot);
// Weekly and monthly slots built anew from the daily bars, replacing what they held.
void BuildLongerKLines(TCommodity& c);

// ---- Following the live quote ----

// What the live merges need from the configuration: the end of the call auction (HHMM of
// "ZS"/"AuctionEnd"), -1 when the node is missing.
struct TLiveRules {
    int auctionEnd = -1;
};

enum class TBarFollow : uint8_t {
    None,       // nothing changed
    Added = 3,  // a bar was added
    Updated = 4,
    AskHistory,  // no bar held outside the call auction: ask the last bars first
};
// The last bar of period slot `slot` following the security's quote.
TBarFollow FollowQuoteKLine(TCommodity& c, int slot, const TLiveRules& rules);
// The minute line following the security's quote; true when the trend is to be redrawn.
bool FollowQuoteTrend(TCommodity& c, const TLiveRules& rules);

// The end of the period bar a clock reading falls in (bars end on a grid of `minutes`
// counted from the day's first open, the last bar of a day at its close), as HHMM; -1
// outside the fragments.
int BarGridEnd(const TTradeTime& tt, int secondOfDay, int minutes);
// Minutes of intraday period slots 0-5.
int KLinePeriodMinutes(int slot);
