// Stylized facts of a simulated market, measured the way one would measure them on real
// A-share data: from the daily bars, minute lines, rights file and quotes that the model
// serves, never from its internals. The statistics test checks them against generous real-
// market ranges; the same code prints the figures of the full universe for the model's
// documentation.
#pragma once

#include <string>

#include "server/market/Market.h"

struct TMarketFacts {
    int stocks = 0;  // A shares measured
    int days = 0;    // trading days in the daily history
    // Daily returns (ex-rights adjusted, limit-free listing days left out).
    double absAutocorr[4] = {};  // median over stocks of the |r| autocorrelation, lags 1, 5, 10, 20
    double kurtosis = 0;         // median per-stock excess kurtosis
    double pairCorr = 0;         // mean pairwise correlation of daily returns
    int broadUpDays = 0;         // days on which more than 90 % of the stocks rose
    int broadDownDays = 0;       // ... fell
    double worstDay = 0;         // lowest equal-weighted daily return
    int crashDays = 0;           // equal-weighted return of -5 % or worse
    // The limit-up world (stock-days with a price limit).
    double limitUpShare = 0;  // closes at the limit-up price
    double limitDownShare = 0;
    double touchedOpened = 0;    // limit-up touches that closed below the limit
    double streaks3PerYear = 0;  // three limit-up closes in a row, per year
    double nextDayPremium = 0;   // mean open gap the day after a limit-up close
    // Volume.
    double logVolAutocorr = 0;  // median over stocks, lag 1
    double volAbsCorr = 0;      // median over stocks: corr(log volume, |r|)
    // Intraday, over recent past days of a sample of stocks.
    double minuteCorr = 0;       // mean pairwise correlation of one-minute returns
    double dailyCorrSample = 0;  // the same pairs over daily returns
    double openingVolume = 0;    // volume per minute 09:31-10:00 over 10:30-14:00
    double closingVolume = 0;    // 14:30-15:00 over 10:30-14:00
    // Order-size statistics of the last five days: main-force net flow over turnover.
    double mainNetMedian = 0, mainNetP95 = 0, mainNetMax = 0;
    double mainNetAgrees = 0;  // share of days moving 2 % or more with the net of that sign
    // Quotes now.
    double spreadTicksHigh = 0;  // median bid-ask spread in ticks, prices above 100
    double spreadTicksLow = 0;   // ... prices below 10

    std::string ToString() const;
};

// Measures the A shares of both exchanges; `sample` caps the stocks used for the pairwise
// figures, `intraday` those whose minute lines of the last `days` days are read.
TMarketFacts MeasureFacts(const TMarket& m, int sample = 120, int intraday = 40, int days = 8);
