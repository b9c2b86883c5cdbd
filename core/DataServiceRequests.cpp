// TDataService: the requests of the start-up chain.
#include "DataService.h"
#include "MarketFiles.h"
#include "ProtoStartup.h"
#include "WireCodec.h"


// Sends the type-document request carrying the stored mwTypeXmlCRC as its mark, with tag 0.
void TDataService::mAskTypeXML() {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeTypeXmlRequest(w, TTypeXmlRequest{mwTypeXmlCRC});
    mSendRequest(msg::kTypeXml, 0, 0, body);
}

void TDataService::mAskMarketInfo() {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeMarketBaseRequest(w);
    // The answer comes back under the fixed tag kMarketBaseTag.
    mSendRequest(msg::kMarketBase, 0, kMarketBaseTag, body);
}

// An exchange without a TExcInfo sends nothing. Otherwise the request carries the exchange prefix
// and that exchange's stored code-table CRC. CodeTableTag packs the exchange and serverTriggered
// into the tag.
void TDataService::mAskCodeTable(int32_t exchange, bool serverTriggered) {
    const TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCodeTableRequest(w, TCodeTableRequest{exc->mwPrefix, FCodeTableCRCs[exchange]});
    mSendRequest(msg::kCodeTable, 0, CodeTableTag(exchange, serverTriggered), body);
}

void TDataService::mAskFile(TDataUtilType kind, std::string_view fileName) {
    uint32_t* mark = nullptr;
    uint32_t version = 0;
    // Only the three util kinds have a mark and a version; any other kind returns without sending.
    // mark points at the member itself, so the reset below lasts beyond this request.
    switch (kind) {
        case utFinance: mark = &mcFinanceCRC; version = mcFinanceVer; break;
        case utPower: mark = &mcPowerCRC; version = mcPowerVer; break;
        case utRoll: mark = &mcRollCRC; version = mcRollVer; break;
        default: return;
    }
    // The server answers an equal mark with no file; without a usable cache that would leave
    // the securities without the data for good, so such a cache forgets its mark.
    if (!mCacheFileValid(kind)) *mark = 0;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeFileRequest(w, TFileRequest{*mark, version, std::string(fileName)});
    mSendRequest(msg::kFile, 0, FileTag(kind), body);
}

// Sends one request per plank tab, naming the ID of the tab's first set (its parent set). The
// counters are reset first because mHandlePlankSubClass counts answers against FPlankTabIdxes.
void TDataService::mAskPlankSubClass() {
    FPlankLoaded = 0;
    FPlankTabAnswered.assign(FPLTabs.size(), false);
    for (int32_t tab : FPlankTabIdxes) {
        const std::vector<int32_t>& list = FPLTabs[tab];
        // A tab whose first set index falls outside FCommSetList gets no request.
        if (list.empty() || list[0] < 0 || list[0] >= static_cast<int32_t>(FCommSetList.size())) {
            continue;
        }
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodePlankSubClassRequest(w, TPlankSubClassRequest{FCommSetList[list[0]].mcID});
        mSendRequest(msg::kPlankSubClass, 0, PlankSubClassTag(tab), body);
    }
    // Without plank tabs there is nothing to wait for; the chain would stall here.
    if (FPlankTabIdxes.empty()) mOnPlankClassesLoaded();
}

// A null security sends nothing. The tag holds the exchange and the security ID, which
// mHandleStkPlank reads back with TagSmall and TagNumber to find the security.
void TDataService::mAskStkPlank(const TCommodity* security) {
    if (security == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeStkPlankRequest(w, TStkPlankRequest{TCodeEntry{security->mwExcPre(), security->mstrCode()}});
    mSendRequest(msg::kStkPlank, 0, StkPlankTag(security->miExc(), security->mwID()), body);
}

// Asks for the board references of every security of one exchange. The tag holds the exchange,
// which mHandleMktStkPlank reads from its low 24 bits.
void TDataService::mAskMktStkPlank(int32_t exchange) {
    const TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeMktStkPlankRequest(w, exc->mwPrefix);
    mSendRequest(msg::kMktStkPlank, 0, MktStkPlankTag(exchange), body);
}
