#include "Pages.h"

#include <algorithm>

std::vector<TSecKey> SortMembers(const TMarket& m, std::vector<TSecKey> members, uint8_t sort_field,
                                 bool descending) {
    if (sort_field == fidXH || sort_field >= kFieldIDCount) return members;
    return m.Sorted(std::move(members), static_cast<TFieldID>(sort_field), descending);
}

TPageDynaItem PageItem(const TMarket& m, TSecKey key) {
    TPageDynaItem item{};
    item.id.m_wMarket = m.Exchange(key.exc).mwPrefix;
    item.id.m_nId = key.id;
    item.item = m.QuoteItem(key);
    return item;
}

void BuildPage(const TMarket& m, const std::vector<TSecKey>& sorted, uint16_t start, uint8_t count,
               TPageHead* head, std::vector<TPageDynaItem>* items) {
    head->total = static_cast<uint16_t>(std::min<size_t>(sorted.size(), 0xFFFF));
    head->position = start;
    uint16_t up = 0, down = 0;
    for (const TSecKey& key : sorted) {
        const TStaticInfo* s = m.Static(key);
        const TDynamicInfo* q = m.Quote(key);
        if (!s || !q || q->msNew <= 0 || s->msLastClose <= 0) continue;
        const float change = q->msNew - s->msLastClose;
        if (change > 1e-6f) ++up;
        if (change < -1e-6f) ++down;
    }
    head->upCount = up;
    head->downCount = down;
    items->clear();
    for (size_t i = start; i < sorted.size() && items->size() < count; ++i) {
        items->push_back(PageItem(m, sorted[i]));
    }
}
