/*
 * Derives a company's yearly earnings, report dates, rights events and risk warnings purely from
 * hashes of the seed, the security's salt, a stream tag and the year or quarter. The same inputs
 * therefore give the same history, and any year can be asked for without keeping state. MakeRights
 * and MakeRisk walk the calendar's years and call AnnualEps and ReportDate. ResolveRights is
 * applied per event later, once the close before the ex-date is known.
 */
#include "server/market/CompanyEvents.h"

#include <algorithm>
#include <cmath>

#include "server/market/Random.h"

// Each call replays the yearly recursion from first_year, so the cost grows with year -
// first_year. Years before first_year return eps0 unchanged.
double AnnualEps(const TSec& s, uint64_t seed, int year, int first_year) {
    if (year < first_year) return s.eps0;
    // x: a persistent surprise around the level mu x growth, starting where eps0 is; a loss
    // when it falls far enough. Companies losing money at the start tend to recover, faster
    // than a profitable company's surprises fade.
    const double scale = std::max(std::fabs(s.eps0), 0.01);
    // The 0.01 floor keeps the division below defined when eps0 is 0.
    const bool losing = s.eps0 < 0;
    const double mu = losing ? 0.6 : 1.0;
    const double keep = losing ? 0.5 : 0.7;
    const double spread = s.famous ? 0.25 : 0.65;
    // x starts where scale * (mu + spread * x) equals eps0. For a profitable company eps0 / scale
    // is 1, so x is 0. For a loss with spread 0.65, x = (-1 - 0.6) / 0.65 ≈ -2.46.
    double x = (s.eps0 / scale - mu) / spread;
    // The loop includes first_year itself, so the first year already carries one shock.
    for (int y = first_year; y <= year; ++y) {
        x = keep * x +
            0.7 * rnd::Normal(rnd::Hash(seed, s.salt, rnd::kFinance, static_cast<uint64_t>(y)));
    }
    // Growth compounds at 6% a year; three years on it is about 1.191.
    const double growth = std::pow(1.06, year - first_year);
    return scale * growth * (mu + spread * x);
}

uint32_t ReportDate(const TSec& s, uint64_t seed, int year, int quarter) {
    // Hashing year * 10 + quarter gives every quarter of every year its own draw.
    const uint64_t h =
        rnd::Hash(seed, s.salt, rnd::kFinance, static_cast<uint64_t>(year * 10 + quarter));
    switch (quarter) {
        case 1:
            // The quarter 1 report comes on month-day 410 plus 0 to 19 days.
            return AddDays(static_cast<uint32_t>(year * 10000 + 410), static_cast<int>(h % 20));
        case 2:
            return AddDays(static_cast<uint32_t>(year * 10000 + 805), static_cast<int>(h % 25));
        case 3:
            return AddDays(static_cast<uint32_t>(year * 10000 + 1010), static_cast<int>(h % 20));
        default:
            // The annual report comes on the next year's month-day 310 plus 0 to 49 days.
            return AddDays(static_cast<uint32_t>((year + 1) * 10000 + 310),
                           static_cast<int>(h % 50));
    }
}

std::vector<TRightsEvent> MakeRights(const TSec& s, uint64_t seed, const TTradingCalendar& cal) {
    std::vector<TRightsEvent> out;
    if (s.model != TModelKind::Stock || cal.DayCount() == 0) return out;
    const int first_year = static_cast<int>(cal.Date(0) / 10000);
    const int last_year = static_cast<int>(cal.Date(cal.DayCount() - 1) / 10000);
    double share_factor = 1;
    for (int y = first_year; y <= last_year; ++y) {
        // Each year has its own stream, and draws are taken in a fixed order. Reordering them
        // changes every later value of that year.
        rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kRights, static_cast<uint64_t>(y)));
        // The ex-date target is month-day 520 plus 0 to 49 days, moved to the next trading day.
        const uint32_t when =
            AddDays(static_cast<uint32_t>(y * 10000 + 520), static_cast<int>(rs.Below(50)));
        TRightsEvent ev;
        ev.day = cal.IndexOnOrAfter(when);
        // A skipped year leaves share_factor untouched. Events must fall after the first trade day
        // and no later than lastDay.
        if (ev.day >= cal.DayCount() || ev.day <= s.firstTradeDay || ev.day > s.lastDay) continue;
        // Cash follows last year's earnings per share of today (after earlier bonus shares).
        const double eps = AnnualEps(s, seed, y - 1, first_year) / share_factor;
        if (eps > 0 && rs.Chance(0.7)) {
            // Cash wanted is 20% to 50% of that eps, with a yield cap between 1.5% and 6%.
            ev.cashWanted = eps * (0.2 + 0.3 * rs.Unit());
            ev.maxYield = 0.015 + 0.045 * rs.Unit();
        }
        if (rs.Chance(0.12)) {
            static const int kGive[] = {2, 3, 4, 5, 10};
            ev.give10 = kGive[rs.Below(5)];
        }
        if (rs.Chance(0.02)) ev.pei10 = 1 + static_cast<int>(rs.Below(3));
        if (ev.cashWanted > 0 || ev.give10 > 0 || ev.pei10 > 0) {
            // The share count grows by the bonus and rights per ten shares. For example, give10 3
            // and pei10 1 give a factor of 1.4.
            share_factor *= (10.0 + ev.give10 + ev.pei10) / 10.0;
            out.push_back(ev);
        }
    }
    return out;
}

void ResolveRights(const TSec& s, int64_t prev_close, TRightsEvent* ev) {
    ev->cash10 = 0;
    if (ev->cashWanted > 0) {
        // For example, cash wanted 0.8, a yield cap of 0.03 and a price of 20 give 0.6. The 1e-9
        // below keeps exact products from flooring one unit short.
        const double cash = std::min(ev->cashWanted, ev->maxYield * s.Price(prev_close));
        ev->cash10 = static_cast<int64_t>(std::floor(cash * 10 * s.unit + 1e-9));
    }
    ev->peiPrice = 0;
    if (ev->pei10 > 0) {
        // Rights at three quarters of the close, on the tick.
        const int64_t t = s.tick;
        // This rounds 0.75 * prev_close to the nearest tick. For prev_close 1000 and tick 10:
        // (150000 + 1000) / 2000 = 75, times 10 gives 750. The tick is the floor.
        ev->peiPrice = std::max<int64_t>(t, (2 * prev_close * 75 + 100 * t) / (200 * t) * t);
    }
}

void MakeRisk(TSec* s, uint64_t seed, const TTradingCalendar& cal) {
    s->risk.clear();
    // Only non-famous ordinary stocks get warnings.
    if (s->type != ctSTOCK || s->model != TModelKind::Stock || s->famous || cal.DayCount() == 0)
        return;
    const int first_year = static_cast<int>(cal.Date(0) / 10000);
    const int last_year = static_cast<int>(cal.Date(cal.DayCount() - 1) / 10000);
    TRisk state = s->riskAtStart;
    int since = 0;
    int other_end = 0;
    if (state == TRisk::St) {
        // A share that starts under ST leaves it after 200 to 499 days.
        other_end = 200 + static_cast<int>(rnd::Hash(seed, s->salt, rnd::kStatus) % 300);
    }
    // change records the current state's span [since, day) only when that state is a warning and
    // the span is not empty.
    auto change = [&](int day, TRisk next) {
        if (state != TRisk::None && day > since) s->risk.push_back({since, day, state});
        state = next;
        since = day;
    };
    // Warnings change the trading day after an annual report.
    // A warning the share starts with was given recently: its next report does not count.
    const int from_year = first_year + (s->riskAtStart == TRisk::StarSt ? 1 : 0);
    for (int y = from_year; y < last_year; ++y) {
        // The + 1 moves the change to the trading day after the annual report.
        const int day = cal.IndexOnOrAfter(ReportDate(*s, seed, y, 4)) + 1;
        if (day >= cal.DayCount()) break;
        if (day <= s->firstTradeDay) continue;
        const bool loss = AnnualEps(*s, seed, y, first_year) < 0;
        const bool loss_before = AnnualEps(*s, seed, y - 1, first_year) < 0;
        if (state == TRisk::St && day >= other_end) change(day, TRisk::None);
        if (state == TRisk::StarSt) {
            // Another loss, or (a quarter of the time) an auditor's refusal or a revenue too
            // small, ends the listing.
            const bool refused = rnd::Unit(rnd::Hash(seed, s->salt, rnd::kStatus,
                                                     2000 + static_cast<uint64_t>(y))) < 0.25;
            if (loss || refused) {
                // A third year of losses: delisted after the delisting arrangement period.
                s->lastDay = std::min(s->lastDay, day + 14);
                // This closes the *ST span just past the new last day (capped at DayCount) and
                // stops, so later years are never examined.
                change(std::min(cal.DayCount(), s->lastDay + 1), TRisk::None);
                return;
            }
            change(day, TRisk::None);
        } else if (loss && loss_before) {
            // Two loss years in a row turn a share with no *ST into *ST, replacing any ST.
            change(day, TRisk::StarSt);
        } else if (state == TRisk::None && rnd::Unit(rnd::Hash(seed, s->salt, rnd::kStatus,
                                                               static_cast<uint64_t>(y))) < 0.012) {
            change(day, TRisk::St);
            other_end =
                day + 240 +
                static_cast<int>(
                    rnd::Hash(seed, s->salt, rnd::kStatus, 1000 + static_cast<uint64_t>(y)) % 250);
        }
    }
    // Any warning still open runs to the end of the calendar.
    change(cal.DayCount(), TRisk::None);
}
