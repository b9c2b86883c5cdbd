// The daily model: common factors (market, style, industries, concepts, products) and the
// step that turns a security's state after one day into its bar of the next day. Every draw
// is keyed by (seed, security salt, day), so a security's history can be replayed alone.
//
// The market's variance persists (a GARCH process times a slowly drifting regime, so there
// are calm and turbulent years) and its shocks are heavy-tailed, with rare crash and rally
// days; each stock adds its own persistent, heavy-tailed variance, news jumps and the limit
// events that concept themes drive (docs/market-model.md has the parameters).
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
    double Market(int d) const { return At(market_, d); }
    // The market factor's standard deviation that day (its return's scale).
    double MarketSigma(int d) const { return At(market_sigma_, d); }
    // Volatility regime: about 0.5 in calm years, 2 in turbulent ones.
    double Regime(int d) const { return At(regime_, d); }
    double Style(int d) const { return At(style_, d); }
    // How the market's move that day multiplies the chance of limit-ups and limit-downs.
    double UpTilt(int d) const { return At(up_tilt_, d); }
    double DownTilt(int d) const { return At(down_tilt_, d); }
    // -1 a crash day, +1 a rally day, 0 an ordinary one.
    int Shock(int d) const { return d >= 0 && d < days_ ? shock_[static_cast<size_t>(d)] : 0; }
    // Market-wide part of the log turnover (rises with volatility).
    double Turnover(int d) const { return At(turnover_, d); }
    double Industry(int k, int d) const;
    double Concept(int k, int d) const;
    // 0 a cold theme, 1 a hot one, 2 its first hot day.
    int Hot(int k, int d) const;
    double Product(int p, int d) const;
    // The product's level after day d (for contracts to gather around).
    double ProductLevel(int p, int d) const;

  private:
    double At(const std::vector<double>& v, int d) const {
        return d >= 0 && d < days_ ? v[static_cast<size_t>(d)] : 0.0;
    }

    int days_;
    std::vector<double> market_, market_sigma_, regime_, style_, turnover_, up_tilt_, down_tilt_;
    std::vector<std::vector<double>> industry_, concept_, product_, product_level_;
    std::vector<std::vector<uint8_t>> hot_;
    std::vector<int8_t> shock_;
};

// What a security's step may read besides its own state.
struct TStepContext {
    const TFactors* factors = nullptr;
    // Index bars by index slot and day (index funds and futures follow them).
    const std::vector<std::vector<TDailyBar>>* indexBars = nullptr;
    const TTradingCalendar* calendar = nullptr;  // the security's calendar
    uint64_t seed = 0;
};

// Steps the cursor through day d (which must follow cursor.day) and returns d's bar.
// Rights events of day d set the reference price and the share counts first.
TDailyBar StepDay(const TSec& s, TDailyCursor& c, int d, const TStepContext& ctx);

// Whether a security is suspended on day d.
bool HaltedOn(const TSec& s, uint64_t seed, int d);
