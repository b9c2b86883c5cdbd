// The trading rules of the Shanghai and Shenzhen exchanges that the model obeys: daily price
// limits by board, risk warning, listing age and date; the ex-rights reference price; the
// face-value delisting rule. Prices are in a security's price units (10^-prec of its
// currency) and every result is exact: the exchanges round half up to the tick.
#pragma once

#include <cstdint>

#include "server/market/Security.h"

// Dates the rules changed.
constexpr uint32_t kStarOpened = 20190722;           // STAR market: first listings
constexpr uint32_t kChiNextRegistration = 20200824;  // ChiNext: 20 % limits, free new shares
constexpr uint32_t kMainRegistration = 20230410;     // main boards: free new shares
constexpr uint32_t kMainRiskTenPercent = 20250707;   // main-board ST shares: 10 % limits

// A share closing below this price (yuan) on this many trading days in a row is delisted.
constexpr double kFaceValue = 1.0;
constexpr int kFaceValueDays = 20;
// New shares listed under registration trade without limits this many days.
constexpr int kFreeListingDays = 5;

// Limits of a day in whole per cent of the reference price; 0 and 0: no limit.
struct TLimitRule {
    int upPct = 0, downPct = 0;
    bool Free() const { return upPct == 0 && downPct == 0; }
};

// Whether a new share lists under the registration system (first days without limits).
bool RegistrationListing(const TSec& s);

// The rule of a day: `date` is the trading date, `listed_days` the trading days since the
// listing (0 on the first day), `risk` the day's risk warning.
TLimitRule LimitRuleOn(const TSec& s, uint32_t date, int listed_days, TRisk risk);

// ref x (100 + pct) / 100 rounded half up to the tick (pct negative for the lower limit),
// never below one tick.
int64_t LimitPrice(int64_t ref, int pct, int tick);

// Reference price on an ex-date: (close - cash + rights x rights price) / (1 + bonus +
// rights), from the terms per 10 shares, rounded half up to the tick, never below one tick.
int64_t ExRightsReference(int64_t close, const TRightsEvent& ev, int tick);
