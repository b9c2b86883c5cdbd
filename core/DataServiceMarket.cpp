// TDataService: exchanges, code tables and the security lookups.
#include <algorithm>

#include "AtomicFile.h"
#include "DataService.h"
#include "KBWizard.h"
#include "MarketFiles.h"

TExcInfo* TDataService::mGetExcInfo(int32_t exchange) const {
    if (exchange < 0 || exchange >= ExcCount()) return nullptr;
    return FExcInfoList[exchange].get();
}

void TDataService::mSetExcInfo(int32_t exchange, const TExcInfo& info) {
    TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    // The prefix keys every lookup and securities point into the trade-time sets, so only
    // the plain attributes change here; a new market base replaces the rest.
    exc->mwMarketAttr = info.mwMarketAttr;
    exc->mbyDynaBSNum = info.mbyDynaBSNum > 5 ? 5 : info.mbyDynaBSNum;
    exc->mcDate = info.mcDate;
}

int32_t TDataService::mGetExcIndex(uint16_t prefix) const {
    for (int32_t i = 0; i < ExcCount(); ++i) {
        if (FExcInfoList[i]->mwPrefix == prefix) return i;
    }
    return -1;
}

const TDataService::TCommList* TDataService::mGetCommList(int32_t exchange) const {
    if (exchange < 0 || exchange >= static_cast<int32_t>(FCommListArr.size())) return nullptr;
    return &FCommListArr[exchange];
}

const TDataService::TCommList* TDataService::mGetMktCommoditList(uint16_t prefix) const {
    return mGetCommList(mGetExcIndex(prefix));
}

TCommodity* TDataService::mGetCommByCode(std::string_view fullCode) const {
    const auto it = FCodeList.find(std::string(fullCode));
    return it == FCodeList.end() ? nullptr : it->second;
}

TCommodity* TDataService::mGetCommBySecID(TSEC_ID id) const {
    return mGetCommByExcAndID(mGetExcIndex(id.m_wMarket), id.m_nId);
}

TCommodity* TDataService::mGetCommByExcAndID(int32_t exchange, uint16_t id) const {
    const TCommList* list = mGetCommList(exchange);
    if (list == nullptr || id >= list->size()) return nullptr;
    return (*list)[id].get();
}

uint16_t TDataService::mGetCommIdxInExc(const TCommodity* security, int32_t exchange) const {
    const TCommList* list = mGetCommList(exchange);
    if (security == nullptr || list == nullptr) return 0xFFFF;
    for (size_t i = security->mwID(); i < list->size() && i < 0xFFFF; ++i) {
        if ((*list)[i].get() == security) return static_cast<uint16_t>(i);
    }
    return 0xFFFF;
}

std::string TDataService::GetCommKBType(std::string_view fullCode) const {
    const TCommodity* c = mGetCommByCode(fullCode);
    if (c == nullptr) return {};
    const std::string letters = PrefixLetters(c->mwExcPre());
    switch (c->meCommType()) {
        case ctSTOCK:
            if (letters == "SH") return "沪A";
            if (letters == "SZ") return "深A";
            if (letters == "HK") return "港股";
            if (letters == "NY" || letters == "NS") return "美股";
            return {};
        case ctCOMM:
            if (letters == "SG" || letters == "JM") return "贵金属";
            if (letters == "NX" || letters == "IC" || letters == "OM") return "石油";
            return {};
        default: return std::string(CommodityTypeName(c->meCommType()));
    }
}

void TDataService::mFreeMarket() {
    FCodeList.clear();
    FCommListArr.clear();
    FExcInfoList.clear();
    FCodeTableCRCs.clear();
    FExcToInit.reset();
    for (TIndexOfUp& up : ArrIndexOfUp) up.comm = nullptr;
    // The private history copy points at an exchange record that is about to go.
    if (mHistoryCmdt) {
        mHistoryCmdt->mExcInfo = nullptr;
        mHistoryCmdt->mTradeTime = nullptr;
    }
    if (FOptions.commands != nullptr) FOptions.commands->mDelCmdByType(cdtCommodity);
}

bool TDataService::mLoadMarketBase() {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(mPath(kMarketBaseFile), &bytes).ok() || bytes.empty()) return false;
    std::vector<TExcInfo> exchanges;
    if (!DecodeMarketBase(bytes.data(), bytes.size(), &exchanges).ok()) return false;
    mFreeMarket();
    for (TExcInfo& e : exchanges) {
        FExcInfoList.push_back(std::make_unique<TExcInfo>(std::move(e)));
    }
    FCommListArr.resize(FExcInfoList.size());
    FCodeTableCRCs.assign(FExcInfoList.size(), 0);
    return true;
}

void TDataService::mFillCommodity(TCommodity* c, const TCodeItemFields& f, int32_t exchange) {
    TExcInfo* exc = mGetExcInfo(exchange);
    c->SetmstrCode(f.code);
    c->SetmstrName(f.name);
    c->SetmstrPY(f.pinyin);
    c->SetmiExc(exchange);
    c->SetmwExcPre(exc->mwPrefix);
    c->SetmeCommType(f.commType < kCommodityTypeCount ? static_cast<TCommodityType>(f.commType)
                                                      : ctOTHER_STOCK);
    c->SetmbyPrec(f.prec);
    c->SetmwVolUnit(f.volUnit);
    c->Setmi64TotalIssued(f.totalShares);
    c->Setmi64FloatIssued(f.floatShares);
    c->SetmsLastClose(f.lastClose);
    c->SetmsAdvStop(f.advStop);
    c->SetmsDecStop(f.decStop);
    c->Setms7DayClose(f.close7Day);
    c->Setms30DayClose(f.close30Day);
    c->Setms365DayClose(f.close365Day);
    // An index past the exchange's sets falls back to the first set rather than to none.
    const size_t sets = exc->mpTradeTime.size();
    c->mTradeTime = sets == 0 ? nullptr
                              : &exc->mpTradeTime[f.tradeTimeIndex < sets ? f.tradeTimeIndex : 0];
    c->mExcInfo = exc;
}

void TDataService::mAddCommCmds(int32_t exchange) {
    if (FOptions.commands == nullptr) return;
    FOptions.commands->mDelCmdByTypeAndExc(cdtCommodity, exchange);
    for (const auto& c : FCommListArr[exchange]) FOptions.commands->mAddCmd(cdtCommodity, c.get());
}

void TDataService::mLoadCodeTableCache(int32_t exchange) {
    TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    // After a reconnection the securities are already in memory and at least as new as the
    // cache; loading it again would duplicate every one of them.
    if (!FCommListArr[exchange].empty()) return;
    std::vector<uint8_t> bytes;
    std::vector<TCODEITEM> items;
    std::vector<TCodeItemFields> fields;
    bool ok = ReadWholeFile(mPath(CodeTableFileName(exc->mwPrefix)), &bytes).ok() &&
              bytes.size() > 1 && DecodeCodeTableFile(bytes.data(), bytes.size(), &items).ok();
    for (size_t i = 0; ok && i < items.size(); ++i) {
        TCodeItemFields f;
        ok = DecodeCodeItem(items[i], &f).ok();
        fields.push_back(std::move(f));
    }
    if (!ok) {
        // The server answers an equal mark with no items; without a usable cache the
        // exchange would stay empty, so it is asked with mark 0.
        FCodeTableCRCs[exchange] = 0;
        return;
    }
    TCommList& list = FCommListArr[exchange];
    for (const TCodeItemFields& f : fields) {
        const std::string full = PrefixLetters(exc->mwPrefix) + f.code;
        if (FCodeList.count(full) != 0) continue;  // a damaged table listing a code twice
        auto c = std::make_unique<TCommodity>();
        mFillCommodity(c.get(), f, exchange);
        c->SetmwID(static_cast<uint16_t>(list.size()));
        FCodeList[c->mstrFullCode()] = c.get();
        list.push_back(std::move(c));
    }
    mAddCommCmds(exchange);
}

void TDataService::mHandleCodeTable(uint32_t tag, const TCodeTableAnswer& answer) {
    const int32_t exchange = TagNumber(tag);
    const bool server_triggered = TagSmall(tag) != 0;
    TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    if (!answer.hasHead) {
        // Too short to say anything; the exchange stays awaited and is asked again.
        Notify().mDispCodeTable();
        return;
    }
    exc->mcDate = answer.date;
    if (answer.mark != FCodeTableCRCs[exchange]) {
        std::vector<TCODEITEM> items;
        std::vector<TCodeItemFields> fields;
        items.reserve(answer.items.size());
        fields.reserve(answer.items.size());
        // A table cut short of its count, or with an item that does not decode, is not
        // taken: its mark would make the server think the cache is whole. The exchange stays
        // awaited, so the watchdog asks it again.
        bool ok = answer.items.size() == answer.declaredCount;
        for (size_t i = 0; ok && i < answer.items.size(); ++i) {
            items.push_back(answer.items[i]);
            TCodeItemFields f;
            ok = DecodeCodeItem(items.back(), &f).ok();
            fields.push_back(std::move(f));
        }
        if (!ok) {
            Notify().mDispCodeTable();
            return;
        }
        const TStatus s = WriteFileAtomic(mPath(CodeTableFileName(exc->mwPrefix)),
                                          EncodeCodeTableFile(items));
        if (!s.ok()) Notify().mRaiseError(s.ToString());
        TCommList& list = FCommListArr[exchange];
        const std::string letters = PrefixLetters(exc->mwPrefix);
        size_t k = 0;  // position of the next listed security
        for (const TCodeItemFields& f : fields) {
            const std::string full = letters + f.code;
            TCommodity* c = mGetCommByCode(full);
            if (c == nullptr) {
                auto made = std::make_unique<TCommodity>();
                c = made.get();
                FCodeList[full] = c;
                list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(k, list.size())),
                            std::move(made));
            } else {
                // Positions before k are settled; a code found there is listed twice.
                size_t at = k;
                while (at < list.size() && list[at].get() != c) ++at;
                if (at == list.size()) continue;
                if (at != k) std::swap(list[k], list[at]);
                if (server_triggered) c->mInitial();
            }
            mFillCommodity(c, f, exchange);
            ++k;
        }
        // Securities that left the table stay after the listed ones; every position and
        // mwID agree again.
        for (size_t i = 0; i < list.size(); ++i) list[i]->SetmwID(static_cast<uint16_t>(i));
        mAddCommCmds(exchange);
        if (s.ok()) {
            FCodeTableCRCs[exchange] = answer.mark;
            mStoreCodeTableMark(exchange, answer.mark);
        }
    }
    mOnCodeTableArrived(exchange);
}
