// Sorted pages of a set or board (33008, 33019, 33027): sorting by a quote-board column,
// the rise/fall counts of the page head, and finding the page that holds one security.
// Every function runs inside TMarketGate::Read.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ProtoQuotes.h"
#include "server/market/Market.h"

struct TPageRequest {
    uint16_t start = 0;
    uint8_t count = 0;
    uint8_t sortField = 0;  // TFieldID ordinal; 0 or an unknown field keeps natural order
    bool descending = false;
};

// Sorts the members as asked (stable, so ties keep natural order and paging is stable).
std::vector<TSecKey> SortMembers(const TMarket& m, std::vector<TSecKey> members, uint8_t sort_field,
                                 bool descending);

// The page head and items of already sorted members from `start`, at most `count`.
void BuildPage(const TMarket& m, const std::vector<TSecKey>& sorted, uint16_t start, uint8_t count,
               TPageHead* head, std::vector<TPageDynaItem>* items);

// Page item of one security.
TPageDynaItem PageItem(const TMarket& m, TSecKey key);
