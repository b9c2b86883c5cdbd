/*
 * Computes daily price limits, limit prices and ex-rights references in integer price units,
 * rounding half up to whole ticks.
 */
#include "server/market/ExchangeRules.h"

#include <algorithm>

namespace {

bool MainBoard(TShareBoard b) {
    return b == TShareBoard::ShMain || b == TShareBoard::SzMain || b == TShareBoard::Sme;
}

// Half-up division of non-negative numbers.
int64_t DivRound(int64_t num, int64_t den) {
    // Equals floor(num / den + 1/2): num 7, den 2 gives (14 + 2) / 4 = 4.
    return (2 * num + den) / (2 * den);
}

}  // namespace

bool RegistrationListing(const TSec& s) {
    if (!s.ipo) return false;
    switch (s.board) {
        case TShareBoard::Star:
            return true;
        case TShareBoard::ChiNext:
            return s.listDate >= kChiNextRegistration;
        case TShareBoard::ShMain:
        case TShareBoard::SzMain:
        case TShareBoard::Sme:
            return s.listDate >= kMainRegistration;
        default:
            return false;
    }
}

TLimitRule LimitRuleOn(const TSec& s, uint32_t date, int listed_days, TRisk risk) {
    if (s.limitPct <= 0) return {};
    if (!s.IsShare()) return {s.limitPct, s.limitPct};
    // The checks run in order: non-shares take their own limit, registration new shares are free
    // for their first days, and older new shares get 44 / 36 on day one.
    if (s.ipo && listed_days < kFreeListingDays && RegistrationListing(s)) return {};
    // Before registration a new share's first day was capped at +44 % and -36 % of its
    // issue price.
    if (s.ipo && listed_days == 0) return {44, 36};
    const bool warned = risk != TRisk::None;
    int pct = 10;
    if (s.board == TShareBoard::Star) {
        pct = 20;
    } else if (s.board == TShareBoard::ChiNext) {
        pct = date >= kChiNextRegistration ? 20 : (warned ? 5 : 10);
    } else if (MainBoard(s.board) || s.type == ctSTOCKB) {
        pct = warned ? (date >= kMainRiskTenPercent ? 10 : 5) : 10;
    }
    return {pct, pct};
}

int64_t LimitPrice(int64_t ref, int pct, int tick) {
    const int64_t num = ref * (100 + pct);
    // With ref 1234, pct -10 and tick 1, num is 111060, and 1110.6 rounds to 1111; dividing by 100
    // x tick lands on a whole tick.
    return std::max<int64_t>(tick, DivRound(num, int64_t{100} * tick) * tick);
}

int64_t ExRightsReference(int64_t close, const TRightsEvent& ev, int tick) {
    // Terms are per 10 shares, so the close is scaled by 10: close 1000 with cash10 50 gives 9950
    // / 10 = 995.
    const int64_t num = 10 * close - ev.cash10 + ev.pei10 * ev.peiPrice;
    const int64_t den = 10 + ev.give10 + ev.pei10;
    if (num <= 0) return tick;
    return std::max<int64_t>(tick, DivRound(num, den * tick) * tick);
}
