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

// A sort key and the position of its security in the list; ties keep their positions.
struct TKey {
    uint64_t key;
    uint32_t pos;
};

// The bits of a double as a number that orders as the values do (every zero as +0).
uint64_t NumberKey(double v) {
    if (v == 0) v = 0;
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return (bits & (uint64_t{1} << 63)) != 0 ? ~bits : bits | (uint64_t{1} << 63);
}

// Stable least-significant-digit radix sort on the keys, a byte a pass, skipping the bytes
// every key shares (prices and names share most of theirs): a few linear passes in place of
// some sixty thousand comparisons for a list of five thousand.
void RadixSort(std::vector<TKey>* keys) {
    std::vector<TKey>& a = *keys;
    if (a.size() < 2) return;
    uint64_t differ = 0;
    for (const TKey& k : a) differ |= k.key ^ a[0].key;
    if (differ == 0) return;
    std::vector<TKey> b(a.size());
    for (int shift = 0; shift < 64; shift += 8) {
        if (((differ >> shift) & 0xFF) == 0) continue;
        uint32_t start[256] = {};
        for (const TKey& k : a) ++start[(k.key >> shift) & 0xFF];
        uint32_t sum = 0;
        for (uint32_t& s : start) {
            const uint32_t count = s;
            s = sum;
            sum += count;
        }
        for (const TKey& k : a) b[start[(k.key >> shift) & 0xFF]++] = k;
        a.swap(b);
    }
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
    auto real_end = v.end();
    if (std::find(v.begin(), v.end(), nullptr) != v.end()) {
        real_end = std::stable_partition(v.begin(), v.end(),
                                         [](const TCommodity* c) { return c != nullptr; });
    }
    const auto n = static_cast<uint32_t>(real_end - v.begin());
    if (field == fidXH || field > fidTag || n < 2) return;
    const bool descending = sort == stDescend;
    // Descending reverses the keys, not the sort, so equal keys keep their order either way.
    const uint64_t flip = descending ? ~uint64_t{0} : 0;
    std::vector<TKey> keys(n);
    const bool textual = field == fidName || field == fidSSHY || field == fidCode;
    std::vector<const std::string*> texts(textual ? n : 0);
    for (uint32_t i = 0; i < n; ++i) {
        const TCommodity& c = *v[i];
        if (textual) {
            texts[i] = field == fidName   ? &c.NameInitials()
                       : field == fidSSHY ? &IndustryKey(c)
                                          : &c.mstrCode();
            keys[i] = TKey{TextHead(*texts[i]) ^ flip, i};
        } else {
            // A value that is not a number sorts as the lowest, so the order stays strict.
            const double value = FieldSortValue(c, field);
            keys[i] = TKey{NumberKey(std::isnan(value) ? -HUGE_VAL : value) ^ flip, i};
        }
    }
    RadixSort(&keys);
    if (textual) {
        // Texts longer than eight bytes that share their first eight are ordered by the rest,
        // run by run; equal texts keep their order.
        for (uint32_t first = 0; first < n;) {
            uint32_t last = first + 1;
            bool longer = texts[keys[first].pos]->size() > 8;
            while (last < n && keys[last].key == keys[first].key) {
                longer = longer || texts[keys[last].pos]->size() > 8;
                ++last;
            }
            if (longer && last - first > 1) {
                std::stable_sort(keys.begin() + first, keys.begin() + last,
                                 [&](const TKey& a, const TKey& b) {
                                     const int r = texts[a.pos]->compare(*texts[b.pos]);
                                     return descending ? r > 0 : r < 0;
                                 });
            }
            first = last;
        }
    }
    std::vector<TCommodity*> sorted(n);
    for (uint32_t i = 0; i < n; ++i) sorted[i] = v[keys[i].pos];
    std::copy(sorted.begin(), sorted.end(), v.begin());
}
