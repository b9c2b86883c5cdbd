/*
 * Turns a security key into a wire page row (market prefix, id and quote) and cuts one page from
 * an already sorted set. The head carries the total, start position and up and down counts, and
 * the rows are quoted in one batch call.
 */
#include "Pages.h"

#include <algorithm>

TPageDynaItem PageItem(const TMarket& m, TSecKey key) {
    TPageDynaItem item{};
    item.id.m_wMarket = m.Exchange(key.exc).mwPrefix;
    item.id.m_nId = key.id;
    item.item = m.QuoteItem(key);
    return item;
}

void BuildPage(const TMarket& m, const TSortedSet& sorted, uint16_t start, uint8_t count,
               TPageHead* head, std::vector<TPageDynaItem>* items) {
    const std::vector<TSecKey>& keys = sorted.keys;
    // The head's total is capped at 0xFFFF to fit its 16-bit field.
    head->total = static_cast<uint16_t>(std::min<size_t>(keys.size(), 0xFFFF));
    head->position = start;
    head->upCount = sorted.up;
    head->downCount = sorted.down;
    items->clear();
    // A start at or past the end still yields a full head with no rows, so the client learns the
    // total.
    if (start >= keys.size()) return;
    const size_t n = std::min<size_t>(keys.size() - start, count);
    std::vector<TDYNAITEM> quotes(n);
    m.QuoteItems(keys.data() + start, n, quotes.data());
    items->resize(n);
    for (size_t i = 0; i < n; ++i) {
        TPageDynaItem& item = (*items)[i];
        const TSecKey key = keys[start + i];
        item.id.m_wMarket = m.Exchange(key.exc).mwPrefix;
        item.id.m_nId = key.id;
        item.item = quotes[i];
    }
}
