// Sorted pages of a set or board (33008, 33019, 33027): the page head and the rows of one
// page of a set already sorted (TMarketCache::Sorted). Every function runs inside
// TMarketGate::Read.
#pragma once

#include <cstdint>
#include <vector>

#include "MarketCache.h"
#include "core/ProtoQuotes.h"
#include "server/market/Market.h"

struct TPageRequest {
    uint16_t start = 0;
    uint8_t count = 0;
    uint8_t sortField = 0;  // TFieldID ordinal; 0 or an unknown field keeps natural order
    bool descending = false;
};

// The page head and items of sorted members from `start`, at most `count`.
void BuildPage(const TMarket& m, const TSortedSet& sorted, uint16_t start, uint8_t count,
               TPageHead* head, std::vector<TPageDynaItem>* items);

// Page item of one security.
TPageDynaItem PageItem(const TMarket& m, TSecKey key);
