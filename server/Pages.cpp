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
    head->total = static_cast<uint16_t>(std::min<size_t>(keys.size(), 0xFFFF));
    head->position = start;
    head->upCount = sorted.up;
    head->downCount = sorted.down;
    items->clear();
    // Exchange() copies the exchange's record: its prefix is looked up once per page.
    uint16_t prefixes[16] = {};
    for (size_t i = start; i < keys.size() && items->size() < count; ++i) {
        TPageDynaItem item{};
        const uint16_t exc = keys[i].exc;
        uint16_t prefix = exc < 16 ? prefixes[exc] : 0;
        if (prefix == 0) {
            prefix = m.Exchange(exc).mwPrefix;
            if (exc < 16) prefixes[exc] = prefix;
        }
        item.id.m_wMarket = prefix;
        item.id.m_nId = keys[i].id;
        item.item = m.QuoteItem(keys[i]);
        items->push_back(item);
    }
}
