// What happens to a company over the years, as functions of the seed: its annual earnings,
// the publication dates of its reports, its rights events (dividends, bonus shares, rights
// issues) and its risk warnings ("ST", "*ST") with the delisting that two more years of
// losses bring. The history pass reads them; the finance and rights files publish them.
#pragma once

#include <cstdint>
#include <vector>

#include "server/market/Calendar.h"
#include "server/market/Security.h"

// Earnings per original share of a year. Earnings wander around a growing level (losses
// come and go); companies that lost money at the start hover around break-even.
double AnnualEps(const TSec& s, uint64_t seed, int year, int first_year);

// Publication date (yyyymmdd) of a report: quarter 1-3, or 4 for the annual report, which is
// published in March or April of the next year.
uint32_t ReportDate(const TSec& s, uint64_t seed, int year, int quarter);

// Rights events of a share over the calendar, ex-dates between late May and early July.
std::vector<TRightsEvent> MakeRights(const TSec& s, uint64_t seed, const TTradingCalendar& cal);

// Fixes the cash and the rights price of an event from the close before its ex-date (price
// units): cash stays a few per cent of the price at most.
void ResolveRights(const TSec& s, int64_t prev_close, TRightsEvent* ev);

// Risk warnings of a share: "*ST" after two annual reports with losses, lifted by a report
// with a profit, ending in delisting after a third loss or, a quarter of the time, another
// failing of the next report (the share then trades 15 more days);
// now and then an "ST" for other risks, for one to two years. Sets s->risk and may lower
// s->lastDay.
void MakeRisk(TSec* s, uint64_t seed, const TTradingCalendar& cal);
