// Securities with intraday minutes laid out exactly as the series code fills them (day
// after day, minutes past the last traded one copied from it, dates in MinTimes), for the
// chart tests and benchmarks: an A-share stock, the Shanghai composite with its breadth and
// leading line, a night-session future, and a market that trades around the clock.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "charts/TrendGraphics.h"
#include "core/BaseTypes.h"
#include "core/Commodity.h"

// The chart's owner, as plain fields.
struct TFakeTrendOwner : TTrendOwner {
    bool auction = false;
    TTimeFrag auctionFrag{915, 925};
    bool overlying = false;
    TCommodity* overlays[3] = {};
    bool showLines = false;

    bool mAuctionWanted() const override { return auction; }
    TTimeFrag mAuctionFrag() const override { return auctionFrag; }
    bool mOverlying() const override { return overlying; }
    TCommodity* mOverlyCommodity(int slot) const override { return overlays[slot]; }
    bool mShowLines() const override { return showLines; }
};

// Price of minute `m` (0-based in its day) of day `day` (0 = oldest).
using TPriceFn = std::function<float(int day, int m)>;

struct TTrendMarket {
    TExcInfo sh, shfe, fx;
    std::vector<std::unique_ptr<TCommodity>> owned;
    TCommodity* bank = nullptr;  // the industry board of the stocks

    TTrendMarket();
    TTrendMarket(const TTrendMarket&) = delete;
    TTrendMarket& operator=(const TTrendMarket&) = delete;

    // A Shanghai stock of the bank industry: previous close 10.00, limits 11.00 / 9.00, two
    // decimals, lot 100.
    TCommodity* Stock(const char* code = "600000", const char* name = "浦发银行");
    // The Shanghai composite ("SH000001"), previous close 3000.00.
    TCommodity* Index();
    // A future trading 21:00-02:30, 09:00-10:15, 10:30-11:30 and 13:30-15:00, with open
    // interest; previous close 70000.
    TCommodity* Future();
    // A security of a market whose one fragment is the whole day (1441 slots).
    TCommodity* AllDay();
};

// Trading days from 2024-05-06 (a Monday), weekends skipped.
TDateTime TradingDay(int n);

// Gives `c` `days` days of minutes, the last day holding `lastDayMinutes` of them, priced by
// `price` (a default gentle wave around the previous close when empty) and quoted at the
// last minute. The main indexes also get their leading line and breadth.
void FillMinutes(TCommodity& c, int days, int lastDayMinutes, const TPriceFn& price = {});
// Minute slots of a day of `c`.
int Slots(const TCommodity& c);
