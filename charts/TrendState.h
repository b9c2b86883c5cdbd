// What the intraday chart works out for its graphics: the layout, the minutes shown, the
// scale, the time marks and the points of the lines drawn. Written by TTrendGraphics, read
// by its graphics through their owner.
//
// Main thread only.
#pragma once

#include <QPointF>
#include <QRect>
#include <array>
#include <cstdint>
#include <vector>

#include "TrendScale.h"
#include "core/BaseTypes.h"
#include "shell/ViewKinds.h"

class TCommodity;

// The regions of the chart, one graphic each.
enum class TTrendRegion : uint8_t { Title, Time, Price, Ratio, Trend, VolTitle, Vol };
constexpr int kTrendRegions = 7;

// The minutes of the security's array that the chart shows.
struct TTrendSpan {
    int perDay = 241;  // minute slots a day
    int held = 0;      // days held in the array
    int start = 0;     // array index of the first slot of the first day shown
    int first = 0;     // first minute drawn: days without data at the start are skipped
    int end = 0;       // one past the last minute filled (never past the array)
    bool HasMinutes() const { return end > first; }
};

// The minutes of the last day held by `c`, at most `maxSlots` of them (an overlay is drawn
// over the main security's last day); start = first = that day's slot 0.
TTrendSpan LastDayOf(const TCommodity& c, int maxSlots);
// Minute slots a day of `c`'s array; 0 when it has neither trade times nor a count.
int SlotsPerDay(const TCommodity& c);

struct TTrendState {
    TFrameStyle style = fsNormal;
    std::array<QRect, kTrendRegions> rects{};  // chart coordinates; empty when hidden
    bool titleVisible = true, priceVisible = true, ratioVisible = true, timeVisible = true;
    bool volVisible = true;  // follows the security's exchange

    int gridLines = 11;       // inner horizontal lines of the price area
    int volLines = 1;         // inner horizontal lines of the volume area
    float trendInterval = 0;  // pixel height of a grid interval of the price area
    float volInterval = 0;    // of the volume area
    float minWidth = 1.0f;    // pixel width of one minute
    int days = 1;             // trading days shown, 1 to 8
    int totalMins = 240;      // trading minutes a day
    int auctionMins = 0;      // width of the call-auction band in minutes
    int cs = 30;              // minutes between time marks
    PTradeTime tradeTime = nullptr;
    TTimeFrag auctionFrag;

    TZSGraphCoord coord = TZSGraphCoord::cordPrice;  // the mode asked for
    TTrendSpan span;
    TTrendRange range;
    TTrendScale scale;
    std::array<float, 3> overlayScale{1, 1, 1};

    bool auctionShown = false;
    bool mainIndex = false;  // "SH000001" or "SZ399001": breadth bars and the leading line
    bool unpriced = false;
    bool cursorActive = false;  // the owner shows the cursor lines
    int minIndex = -1;          // array index of the cursor minute, -1 none

    std::vector<TTimeMark> marks;  // offsets count from the first slot shown
    // Positions of the minutes drawn, in the price area's coordinates, for hit tests.
    std::vector<QPointF> pricePoints, avgPoints;
    int pointCount = 0;

    const QRect& Rect(TTrendRegion r) const { return rects[static_cast<size_t>(r)]; }
    // Grid intervals from the middle line to an edge.
    int Half() const { return (gridLines + 1) / 2; }
    // Left edge of trading minute 0 in the price area: after the auction band when shown.
    float TradeX0() const {
        return 1.0f + (auctionShown ? static_cast<float>(auctionMins + 1) * minWidth : 0.0f);
    }
    // X of slot `j` of the span (0 = first slot of the first day shown), price-area local.
    float MinuteX(int j) const { return TradeX0() + static_cast<float>(j) * minWidth; }
};
