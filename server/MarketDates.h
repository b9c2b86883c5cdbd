// Trading dates for the handlers: dates to wire times and the recent trading dates of a
// security.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "server/market/Market.h"

// Wire time of 00:00 China time on a yyyymmdd date (day statistics records).
uint32_t ChinaMidnight(uint32_t ymd);

// The trading dates (yyyymmdd) of today and the days before it, newest first, at most n.
// REQUIRES: inside TMarketGate::Read.
std::vector<uint32_t> RecentTradingDates(const TMarket& m, TSecKey key, int n);
