// TDataService: the headline indexes of the main window's index bar: asking their quotes
// (33009, tag kind utPrimeIndex) and applying the answers.
#include "DataService.h"
#include "DynaCodec.h"
#include "ProtoQuotes.h"

void TDataService::mAskPrimeIndex() {
    TDynaListRequest q;
    for (const std::string& code : mPrimeCodeList) q.codes.push_back(TCodeEntry::FromFullCode(code));
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeDynaListRequest(w, q);
    mSendRequest(msg::kDynaList, msg::kAttrPage, static_cast<uint32_t>(utPrimeIndex) << 24, body);
}

void TDataService::mHandlePrimeIndex(const TDynaListAnswer& answer) {
    if (!answer.hasItems) return;
    for (size_t i = 0; i < answer.items.size(); ++i) {
        const TListDynaItem item = answer.items[i];
        // Positions at or past the request's count end the answer.
        if (item.position >= answer.count) break;
        if (item.position >= mPrimeCodeList.size()) continue;
        TCommodity* security = mGetCommByCode(mPrimeCodeList[item.position]);
        // A security whose exchange is reloading its code table waits for the reload.
        if (security == nullptr || security->IsInitial(FExcToInit)) continue;
        TDynaContext ctx;
        ctx.prec = security->mbyPrec();
        const TExcInfo* exc = security->ExcInfo();
        ctx.levels = exc != nullptr ? exc->mbyDynaBSNum : 0;
        ctx.isIndex = security->meCommType() == ctINDEX;
        ctx.lastClose = security->msLastClose();
        TDynamicInfo quote = security->mBasicInfo.mDynamic;
        DecodeDynaItem(item.item, ctx, false, &quote);
        // The volume goes through its setter, which keeps the latest trade's volume.
        const int64_t volume = quote.mi64Volume;
        quote.mi64Volume = security->mBasicInfo.mDynamic.mi64Volume;
        security->mBasicInfo.mDynamic = quote;
        security->Setmi64Volume(volume);
        Notify().mDispPrimIndex();
        Notify().mDispDynaInfo(security);
    }
}
