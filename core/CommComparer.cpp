#include "CommComparer.h"

#include "Commodity.h"
#include "Pinyin.h"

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

const std::string& TCommComparer::PinyinOf(const TCommodity* c, bool industry) const {
    auto it = pinyin_.find(c);
    if (it == pinyin_.end()) {
        it = pinyin_.emplace(c, PinyinInitials(industry ? c->mstrIndustry() : c->mstrName())).first;
    }
    return it->second;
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
            r = cmp(PinyinOf(a, false), PinyinOf(b, false));
            break;
        case fidSSHY:
            r = cmp(PinyinOf(a, true), PinyinOf(b, true));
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
