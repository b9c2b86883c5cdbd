// The daily model: common factors (market, industries, concepts, products) and the step
// that turns a security's state after one day into its bar of the next day. Every draw is
// keyed by (seed, security salt, day), so a security's history can be replayed alone.
#pragma once

#include <cstdint>
#include <vector>

#include "server/market/Security.h"
#include "server/market/Universe.h"

// Daily returns of the common factors, by China-calendar day index.
class TFactors {
public:
    TFactors(uint64_t seed, int days, int industries, int concepts,
             const std::vector<TProduct>& products);
    double Market(int d) const { return market_[static_cast<size_t>(d)]; }
    double Industry(int k, int d) const;
    double Concept(int k, int d) const;
    double Product(int p, int d) const;
    // The product's level after day d (for contracts to gather around).
    double ProductLevel(int p, int d) const;

private:
    int days_;
    std::vector<double> market_;
    std::vector<std::vector<double>> industry_, concept_, product_, product_level_;
};

// What a security's step may read besides its own state.
struct TStepContext {
    const TFactors* factors = nullptr;
    // Index bars by index slot and day (index funds and futures follow them).
    const std::vector<std::vector<TDailyBar>>* indexBars = nullptr;
    uint64_t seed = 0;
};

// Limit prices of a day from its reference price; 0 when there is no limit.
void LimitPrices(const TSec& s, double ref, bool first_day, double* up, double* down);

// Steps the cursor through day d (which must follow cursor.day) and returns d's bar.
// Rights events of day d adjust the reference price and the share counts first.
TDailyBar StepDay(const TSec& s, TDailyCursor& c, int d, const TStepContext& ctx);

// Whether a stock is suspended on day d.
bool HaltedOn(const TSec& s, uint64_t seed, int d);

// Rights events of a stock over the calendar (dividends, bonus shares, rights issues).
std::vector<TRightsEvent> MakeRights(const TSec& s, uint64_t seed, const TTradingCalendar& cal);

// Earnings per original share of a year (fundamentals drift a little each year).
double AnnualEps(const TSec& s, uint64_t seed, int year, int first_year);
