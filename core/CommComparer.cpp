#include "CommComparer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Commodity.h"

namespace {

// The industry is the first board's name; its initials are the board's own key.
const std::string& IndustryKey(const TCommodity& c) {
    static const std::string kNone;
    const TCommodity* board = c.mPlanks.empty() ? nullptr : c.mPlanks.front();
    return board == nullptr ? kNone : board->NameInitials();
}

// The first eight bytes of a text as a number that orders as the bytes do, so most
// comparisons of names and codes are one integer comparison.
uint64_t TextHead(const std::string& s) {
    unsigned char b[8] = {};
    std::memcpy(b, s.data(), std::min<size_t>(s.size(), 8));
    uint64_t v = 0;
    for (unsigned char c : b) v = (v << 8) | c;
    return v;
}

struct TTextKey {
    uint64_t head;
    const std::string* text;
    uint32_t pos;
};

struct TNumberKey {
    double value;
    uint32_t pos;
};

// -1, 0 or 1 as the comparer orders the two texts.
inline int CompareText(const TTextKey& a, const TTextKey& b) {
    if (a.head != b.head) return a.head < b.head ? -1 : 1;
    // Equal heads of texts no longer than eight bytes are equal texts (keys hold no zero
    // bytes).
    if (a.text->size() <= 8 && b.text->size() <= 8) return 0;
    const int r = a.text->compare(*b.text);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Sorts the keys by value in the direction asked, equal ones by their position: the order
// of a stable sort, reached with an unstable one.
template <class Key, class Cmp>
void SortKeys(std::vector<Key>* keys, bool descending, Cmp cmp) {
    std::sort(keys->begin(), keys->end(), [&](const Key& a, const Key& b) {
        const int r = descending ? -cmp(a, b) : cmp(a, b);
        return r != 0 ? r < 0 : a.pos < b.pos;
    });
}

}  // namespace

double FieldSortValue(const TCommodity& c, TFieldID field) {
    switch (field) {
        case fidXJ:
            return c.msNew();
        case fidZhangFu:
            return c.msRisePercent();
        case fidZhangDie:
            return c.msRise();
        case fidZLJLR:
            return c.msInflow();
        case fid5DayZF:
            return c.ms7DayRisePercent();
        case fid20DayZF:
            return c.ms30DayRisePercent();
        case fidZhangSu:
            return c.msRiseRate();
        case fidXS:
            return static_cast<double>(c.mi64ManualNewVol);
        case fidZongShou:
            return static_cast<double>(c.mi64Volume());
        case fidLB:
            return c.msVolRate();
        case fidHSL:
            return c.msTurnover();
        case fidZE:
            return static_cast<double>(c.mi64Amount());
        case fidZuoShou:
            return c.msLastClose();
        case fidJK:
            return c.msOpen();
        case fidZG:
            return c.msHigh();
        case fidZuiDi:
            return c.msLow();
        case fidJJ:
            return c.msAvg();
        case fidZhenFu:
            return c.msSwingPercent();
        case fidWBuyJ:
            return c.mGetBuyPrice(0);
        case fidWSellJ:
            return c.mGetSellPrice(0);
        case fidNP:
            return static_cast<double>(c.mi64InnerVol());
        case fidWP:
            return static_cast<double>(c.mi64OuterVol());
        case fidNWB:
            return c.msInOutRate();
        case fidWC:
            return static_cast<double>(c.mnBuySellDiff());
        case fidWB:
            return c.msBuySellRate();
        case fidZGB:
            return static_cast<double>(c.mi64TotalIssued());
        case fidLTGB:
            return static_cast<double>(c.mi64FloatIssued());
        case fidLTAG:
            return c.msAShare();
        case fidLTBG:
            return c.msBShare();
        case fidLTBL:
            return c.msFloatPercent();
        case fidZSZ:
            return static_cast<double>(c.mi64TotalValue());
        case fidLTSZ:
            return static_cast<double>(c.mi64FloatValue());
        case fidDTSYL:
            return c.msPE();
        case fidSJL:
            return c.msPB();
        case fidMGSY:
            return c.msEarnPS();
        case fidMGJZC:
            return c.msAssetPS();
        case fidLRZE:
            return c.msAllProfit();
        case fidJLR:
            return c.msNetProfit();
        case fidJLRZZL:
            return c.msProfitInc();
        case fidZCZJ:
            return c.msAsset();
        case fidLDZC:
            return c.msFloatAsset();
        case fidGDZC:
            return c.msFixedAsset();
        case fidWXZC:
            return c.msIntAsset();
        case fidZYYWSR:
            return c.msMainIncome();
        case fidZYLRL:
            return c.msMainProfitRate();
        case fidZJCSYL:
            return c.msRONA();
        case fidZCFZBL:
            return c.msAssetDebetRate();
        case fidFZHJ:
            return c.msAllDebet();
        case fidGDQYHJ:
            return c.msHolderEquity();
        case fidGJJ:
            return c.msCapitalFund();
        case fidMGGJJ:
            return c.msAccuFundPS();
        case fidTZSYZB:
            return c.msIPIA();
        case fidTag:
            return c.miTag;
        default:
            return 0;
    }
}

int TCommComparer::Compare(const TCommodity* a, const TCommodity* b) const {
    if (a == b) return 0;
    if (a == nullptr) return 1;
    if (b == nullptr) return -1;
    int r = 0;
    auto cmp = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (field_) {
        case fidXH:
            return 0;
        case fidName:
            r = cmp(a->NameInitials(), b->NameInitials());
            break;
        case fidSSHY:
            r = cmp(IndustryKey(*a), IndustryKey(*b));
            break;
        case fidCode:
            r = cmp(a->mstrCode(), b->mstrCode());
            break;
        default:
            if (field_ > fidTag) return 0;
            r = cmp(FieldSortValue(*a, field_), FieldSortValue(*b, field_));
    }
    return sort_ == stDescend ? -r : r;
}

void SortCommodities(std::vector<TCommodity*>* list, TFieldID field, TSortType sort) {
    std::vector<TCommodity*>& v = *list;
    // A missing security sorts after every real one, whatever the field and direction.
    const auto real_end =
        std::stable_partition(v.begin(), v.end(), [](const TCommodity* c) { return c != nullptr; });
    const auto n = static_cast<uint32_t>(real_end - v.begin());
    if (field == fidXH || field > fidTag || n < 2) return;
    const bool descending = sort == stDescend;
    std::vector<TCommodity*> sorted(n);
    if (field == fidName || field == fidSSHY || field == fidCode) {
        std::vector<TTextKey> keys(n);
        for (uint32_t i = 0; i < n; ++i) {
            const TCommodity& c = *v[i];
            const std::string& text = field == fidName   ? c.NameInitials()
                                      : field == fidSSHY ? IndustryKey(c)
                                                         : c.mstrCode();
            keys[i] = TTextKey{TextHead(text), &text, i};
        }
        SortKeys(&keys, descending,
                 [](const TTextKey& a, const TTextKey& b) { return CompareText(a, b); });
        for (uint32_t i = 0; i < n; ++i) sorted[i] = v[keys[i].pos];
    } else {
        std::vector<TNumberKey> keys(n);
        for (uint32_t i = 0; i < n; ++i) {
            // A value that is not a number sorts as the lowest, so the order stays strict.
            const double value = FieldSortValue(*v[i], field);
            keys[i] = TNumberKey{std::isnan(value) ? -HUGE_VAL : value, i};
        }
        SortKeys(&keys, descending, [](const TNumberKey& a, const TNumberKey& b) {
            return a.value < b.value ? -1 : (b.value < a.value ? 1 : 0);
        });
        for (uint32_t i = 0; i < n; ++i) sorted[i] = v[keys[i].pos];
    }
    std::copy(sorted.begin(), sorted.end(), v.begin());
}
