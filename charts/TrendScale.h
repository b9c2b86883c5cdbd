// The vertical scale of the intraday chart: the price range found in the minutes shown and
// the price per grid interval that the chosen scaling mode makes of it, with the mapping of
// prices to heights above the price area's middle line.
//
// Plain value types and pure functions; any thread.
#pragma once

#include <cstdint>

#include "core/BaseTypes.h"
#include "shell/ViewKinds.h"

// What the range scan found. high < low means no price widened the range.
struct TTrendRange {
    double high = -2147483647.0;
    double low = 2147483647.0;
    uint32_t maxVol = 0;
    uint32_t maxCCVol = 0;  // open interest
    uint32_t minCCVol = 2147483647;

    bool Empty() const { return high < low; }
    void Widen(double price) {
        if (price > high) high = price;
        if (price < low) low = price;
    }
};

struct TTrendScale {
    // The mode in effect: the limit and occupancy modes fall back to the price mode when
    // the security has no limit price or the range is flat.
    TZSGraphCoord coord = TZSGraphCoord::cordPrice;
    float yesClose = 10.0f;  // reference price: the previous close
    float middle = 0;        // centre price of the occupancy mode
    float unit = 0.1f;       // price per grid interval
    float scale = 0.1f;      // percent of the reference per grid interval

    // The price on the middle line.
    float Centre() const { return coord == TZSGraphCoord::cordOcc ? middle : yesClose; }
};

struct TTrendScaleInput {
    TZSGraphCoord wanted = TZSGraphCoord::cordPrice;
    TTrendRange range;
    float lastClose = 0;  // the security's previous close
    float advStop = 0;    // limit-up price, 0 when it has none
    int prec = 2;         // decimals of a price
    int half = 6;         // grid intervals from the middle line to an edge
    bool unpriced = false;
};

TTrendScale CalcTrendScale(const TTrendScaleInput& in);

// Height of `price` above the middle line, in pixels, for a grid interval of
// `intervalHeight` pixels; `overlyScale` divides the prices of an overlaid security. A price
// of 0 (and anything that is not a number) gives 0.
float PriceHeight(const TTrendScale& s, float price, float overlyScale, float intervalHeight);
// `height` limited to +-`halfHeight`: a price beyond the top edge is drawn on it, one below
// the bottom on that.
float ClampHeight(float height, float halfHeight, float price, float yesClose);
