// TDataService: the requests of the start-up chain.
#include "DataService.h"
#include "MarketFiles.h"
#include "WireCodec.h"

namespace {

constexpr uint16_t kAskTypeXML = 33001;
constexpr uint16_t kAskMarketInfo = 33002;
constexpr uint16_t kAskCodeTable = 33003;
constexpr uint16_t kAskFile = 33013;
constexpr uint16_t kAskPlankSubClass = 33018;
constexpr uint16_t kAskStkPlank = 33020;
constexpr uint16_t kAskMktStkPlank = 33030;

}  // namespace

void TDataService::mAskTypeXML() {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    w.U8(0);
    w.U16(mwTypeXmlCRC);
    mSendRequest(kAskTypeXML, 0, 0, body);
}

void TDataService::mAskMarketInfo() {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    w.U16(0);
    mSendRequest(kAskMarketInfo, 0, MakeTag(utMarketBase, 0, 0), body);
}

void TDataService::mAskCodeTable(int32_t exchange, bool serverTriggered) {
    const TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    w.U16(exc->mwPrefix);
    w.U16(0);
    w.U32(FCodeTableCRCs[exchange]);
    w.U32(0);
    mSendRequest(kAskCodeTable, 0,
                 MakeTag(utCodeTable, serverTriggered ? 1 : 0, static_cast<uint16_t>(exchange)),
                 body);
}

void TDataService::mAskFile(TDataUtilType kind, std::string_view fileName) {
    uint32_t* mark = nullptr;
    uint32_t version = 0;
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
    w.U32(*mark);
    w.U32(version);
    w.PackedString(fileName, TTextEncoding::Ansi);
    mSendRequest(kAskFile, 0, MakeTag(kind, 0, 0), body);
}

void TDataService::mAskPlankSubClass() {
    FPlankLoaded = 0;
    FPlankTabAnswered.assign(FPLTabs.size(), false);
    for (int32_t tab : FPlankTabIdxes) {
        const std::vector<int32_t>& list = FPLTabs[tab];
        if (list.empty() || list[0] < 0 || list[0] >= static_cast<int32_t>(FCommSetList.size())) {
            continue;
        }
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        w.U16(0);
        w.U32(FCommSetList[list[0]].mcID);
        mSendRequest(kAskPlankSubClass, 0, (uint32_t{utPlankSubClass} << 24) + uint32_t(tab), body);
    }
}

void TDataService::mAskStkPlank(const TCommodity* security) {
    if (security == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    w.U16(security->mwExcPre());
    w.PackedString(security->mstrCode(), TTextEncoding::Ansi);
    const uint32_t tag = (uint32_t{utStkPlank} << 24) +
                         (static_cast<uint32_t>(security->miExc() & 0xFF) << 16) +
                         security->mwID();
    mSendRequest(kAskStkPlank, 0, tag, body);
}

void TDataService::mAskMktStkPlank(int32_t exchange) {
    const TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    w.U16(exc->mwPrefix);
    mSendRequest(kAskMktStkPlank, 0, (uint32_t{utStkPlank} << 24) + uint32_t(exchange), body);
}
