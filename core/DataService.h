// TDataService: the one object through which the program gets market data and account
// services. A façade over the families that own the state, each in its own unit:
//
//   TConfigStore    ConfigStore.h    documents, servers, web addresses, version marks
//   TMarketCaches   MarketCaches.h   cached finance, rights and ticker files
//   TSecurityTable  SecurityTable.h  exchanges, securities, code tables, lookups
//   TQuoteFeed      QuoteFeed.h      quote subscriptions and lists, market statistics
//   TQuoteLists     QuoteLists.h     sets, class tabs, boards, sorted pages, columns
//   TSeriesStore    SeriesStore.h    intraday, tick and K-line series
//   TAccountSync    AccountSync.h    account, watchlists, catalogue, cloud sync
//   TStartupChain   StartupChain.h   the start-up chain across them, the watchdog
//
// The façade keeps the operation names every caller knows (mAsk..., mGet..., mProcessData)
// and forwards them; operations that come with new subsystems live on their family, reached
// through its accessor. Every answer goes through mProcessData to the handler its family
// registered for the message type (TAnswerTable). Families tell the listeners
// (TListenerRegistry) what arrived.
//
// Threads: everything runs on the main thread. The network library's callback only queues
// events (TNetEventQueue); the host drains the queue on the main thread and passes answers
// to mProcessData.
//
// Life cycle: Create (opens the documents of the program folder and loads the network
// library), mBeforeInit (servers and web addresses), mConnect, the start-up chain started
// by mInitial, then answers and timers until destruction, which saves the user documents
// and disconnects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AccountSync.h"
#include "AnswerTable.h"
#include "BaseTypes.h"
#include "Commodity.h"
#include "ConfigStore.h"
#include "DataNotify.h"
#include "Listeners.h"
#include "MarketCaches.h"
#include "NetApi.h"
#include "NetTypes.h"
#include "QuoteFeed.h"
#include "QuoteLists.h"
#include "SecurityTable.h"
#include "SeriesStore.h"
#include "ServiceContext.h"
#include "ServiceHost.h"
#include "StartupChain.h"
#include "Status.h"

class TCommandManager;
class TNetLibrary;

struct TDataServiceOptions {
    std::string programDir;               // the program folder; documents are relative to it
    TServiceHost* host = nullptr;         // required: timers
    TCommandManager* commands = nullptr;  // the keyboard wizard's list, fed as tables load
    // Network entry points. When both are empty the library is loaded from the program
    // folder; tests put a fake here.
    std::function<int32_t(const TMULSERVADDR*, TNetCallback)> initNet;
    std::function<int32_t(const void*)> netAsk;
    TNetCallback callback = nullptr;  // given to InitNet; default TNetEventQueue::NetCallback
    uint32_t randomSeed = 0;          // 0: seeded from the system
    std::function<void(std::string_view)> trace;  // debug trace (rejected requests)
};

class TDataService {
  public:
    using TCommList = TSecurityTable::TCommList;

    // Opens the documents and loads the network library. A missing or unparsable
    // "config.xml", "custom.xml", "CFG/catalog.dat" or "CFG/PreAlert.dat" fails with a
    // message naming the file; a missing network library does not fail creation (see
    // NetStatus()).
    static TStatus Create(TDataServiceOptions options, std::unique_ptr<TDataService>* out);
    // Saves "custom.xml", "CD/CodeCRCs.xml" and the catalogue, then disconnects.
    ~TDataService();
    TDataService(const TDataService&) = delete;
    TDataService& operator=(const TDataService&) = delete;

    // ---- The families ----
    TConfigStore& Config() { return *FConfig; }
    const TConfigStore& Config() const { return *FConfig; }
    TMarketCaches& Caches() { return *FCaches; }
    TSecurityTable& Securities() { return *FSecurities; }
    const TSecurityTable& Securities() const { return *FSecurities; }
    TQuoteFeed& Quotes() { return *FQuotes; }
    const TQuoteFeed& Quotes() const { return *FQuotes; }
    TQuoteLists& Lists() { return *FLists; }
    const TQuoteLists& Lists() const { return *FLists; }
    TSeriesStore& Series() { return *FSeries; }
    TAccountSync& Accounts() { return *FAccounts; }
    const TAccountSync& Accounts() const { return *FAccounts; }
    TStartupChain& Startup() { return *FStartup; }

    // Everyone told about data and start-up; a listener stays until its token is dropped.
    [[nodiscard]] TListenerToken mAddListener(TDataNotify& listener) {
        return ctx_.Listeners().mAdd(listener);
    }
    TListenerRegistry& Listeners() { return ctx_.Listeners(); }

    // Why the network library could not be loaded (OK when it was).
    const TStatus& NetStatus() const { return FNetStatus; }
    const std::string& ProgramDir() const { return ctx_.ProgramDir(); }
    // The keyboard wizard's command list the service feeds, nullptr when it has none.
    TCommandManager* Commands() const { return ctx_.Commands(); }
    std::string mPath(std::string_view relative) const { return ctx_.mPath(relative); }

    // ---- Life cycle and state ----
    // Servers and web addresses of "config.xml".
    void mBeforeInit();
    void mInitial() { FStartup->mInitial(); }
    // Offers up to three configured servers, from a random start, to the library.
    TStatus mConnect();
    void mDisconnect();
    bool mCanBreakInit() const { return ctx_.mCanBreakInit(); }
    int32_t miStatus() const { return ctx_.Status(); }
    void SetmiStatus(int32_t status) { ctx_.SetStatus(status); }
    const TSERVADDR& mAddrConnected() const { return FAddrConnected; }
    void SetmAddrConnected(const TSERVADDR& addr) { FAddrConnected = addr; }
    const std::vector<TSERVADDR>& mAllAddr() const { return FConfig->mAllAddr(); }

    // One answer block (header and body) as the library delivered it. Never frees it.
    void mProcessData(const uint8_t* block, uint32_t length);
    // Fills the request buffer with the header and `body` and hands it to the library.
    bool mSendRequest(uint16_t cmdType, uint16_t attr, uint32_t tag,
                      std::span<const uint8_t> body) {
        return ctx_.mSendRequest(cmdType, attr, tag, body);
    }

    // ---- Requests of the start-up chain ----
    void mAskTypeXML() { FStartup->mAskTypeXML(); }
    void mAskMarketInfo() { FStartup->mAskMarketInfo(); }
    void mAskCodeTable(int32_t exchange, bool serverTriggered) {
        FSecurities->mAskCodeTable(exchange, serverTriggered);
    }
    void mAskFile(TDataUtilType kind, std::string_view fileName) {
        FCaches->mAskFile(kind, fileName);
    }
    void mAskStkPlank(const TCommodity* security) { FLists->mAskStkPlank(security); }
    TServiceTimer* CodeTableTimer() const { return FStartup->CodeTableTimer(); }
    int32_t CodeTableTicks() const { return FStartup->CodeTableTicks(); }

    // ---- Quotes (TQuoteFeed) ----
    void mAskDynaInfo(TDataUtilType kind, const std::vector<std::string>& codes, bool push) {
        FQuotes->mAskDynaInfo(kind, codes, push);
    }
    void mAskDynaInfo(TDataUtilType kind, const std::string& fullCode, bool push) {
        FQuotes->mAskDynaInfo(kind, fullCode, push);
    }
    void mAskDynaInfo(const std::string& fullCode) { FQuotes->mAskDynaInfo(fullCode); }
    void mAskCommList(const std::vector<TCommodity*>& securities, TDataUtilType kind) {
        FQuotes->mAskCommList(securities, kind);
    }
    void mAskZhiShuListInfo(TDataUtilType kind, const std::vector<std::string>& codes) {
        FQuotes->mAskZhiShuListInfo(kind, codes);
    }
    void mAskStkPlankList(const TCommodity* security) { FQuotes->mAskStkPlankList(security); }
    void mAskPrimeIndex() { FQuotes->mAskPrimeIndex(); }
    // Quotes of watchlist `listIndex` (an index into ZXGs()).
    void mAskZXList(int32_t listIndex, bool push);
    void mAskCancelPush(const std::vector<uint16_t>& types) { FQuotes->mAskCancelPush(types); }
    void mAskMktDynaInfo(uint16_t prefix) { FQuotes->mAskMktDynaInfo(prefix); }
    void mAskMktCurStat(uint16_t prefix) { FQuotes->mAskMktCurStat(prefix); }
    void mAskCommDayStat(TDataUtilType kind, const std::string& fullCode, int32_t days) {
        FQuotes->mAskCommDayStat(kind, fullCode, days);
    }
    void mAskCommMulDayStat(const std::string& fullCode, bool fromList) {
        FQuotes->mAskCommMulDayStat(fullCode, fromList);
    }
    void mAskMktIndexOfUp(uint16_t market, int32_t exchange, bool descending) {
        FQuotes->mAskMktIndexOfUp(market, exchange, descending);
    }
    const std::vector<TIndexOfUp>& ArrIndexOfUp() const { return FQuotes->ArrIndexOfUp(); }
    const std::vector<TPrimeIndex>& PrimeIdxes() const { return FQuotes->PrimeIdxes(); }
    uint32_t MarketWireTime() const { return FQuotes->MarketWireTime(); }

    // ---- Sorted pages, sets and tabs (TQuoteLists) ----
    void mAskTypeList(int32_t setIndex, uint16_t start, uint8_t count, uint8_t sortField,
                      TSortType sortType, bool push, uint16_t reqID) {
        FLists->mAskTypeList(setIndex, start, count, sortField, sortType, push, reqID);
    }
    void mAskTypeUpDownList(int32_t setIndex, uint8_t count, uint8_t sortField, TSortType sortType,
                            bool push, TDataUtilType kind, uint16_t reqID) {
        FLists->mAskTypeUpDownList(setIndex, count, sortField, sortType, push, kind, reqID);
    }
    void mAskPlankMemberList(int32_t setIndex, int32_t parentSet, uint16_t start, uint8_t count,
                             uint8_t sortField, TSortType sortType, bool push, uint16_t reqID) {
        FLists->mAskPlankMemberList(setIndex, parentSet, start, count, sortField, sortType, push,
                                    reqID);
    }
    void mAskCommTypeList(int32_t setIndex, int32_t parentSet, const TCommodity* security,
                          uint8_t count, uint8_t sortField, TSortType sortType, bool push,
                          TDataUtilType kind, uint16_t reqID) {
        FLists->mAskCommTypeList(setIndex, parentSet, security, count, sortField, sortType, push,
                                 kind, reqID);
    }
    void mAskPlankZDFB(int32_t setIndex, int32_t parentSet) {
        FLists->mAskPlankZDFB(setIndex, parentSet);
    }
    // The next request number of a list or page.
    uint16_t PLReqID() { return ctx_.mNextRequestID(); }
    const std::vector<TCommSetRec>& CommSetList() const { return FLists->CommSetList(); }
    const std::vector<std::vector<int32_t>>& PLTabs() const { return FLists->PLTabs(); }
    const std::vector<std::vector<TPLTabObj>>& PLTabs2() const { return FLists->PLTabs2(); }
    const std::vector<int32_t>& PlankTabIdxes() const { return FLists->PlankTabIdxes(); }
    int32_t OilTabIdx() const { return FLists->OilTabIdx(); }
    int32_t mGetTabBySet(int32_t setIndex) const { return FLists->mGetTabBySet(setIndex); }
    int32_t mGetPlankByTabAndSubIdx(int32_t tab, int32_t subIndex) const {
        return FLists->mGetPlankByTabAndSubIdx(tab, subIndex);
    }
    void mFindPlankByCode(std::string_view code, int32_t* setIndex, int32_t* parentSet) const {
        FLists->mFindPlankByCode(code, setIndex, parentSet);
    }
    int32_t mFindSetByName(std::string_view name) const { return FLists->mFindSetByName(name); }
    const std::vector<TClsRightMnuRec>& CRMItems() const { return FLists->CRMItems(); }
    int32_t mRegisterZXGSet(const std::string& name) { return FLists->mRegisterZXGSet(name); }

    // ---- The quote board's columns (TColumnModel of the lists family) ----
    const std::vector<TField>& PLFields() const { return FLists->Columns().PLFields(); }
    const std::vector<TField>& mGetDefFields(TListFieldsType kind) const {
        return FLists->Columns().mGetDefFields(kind);
    }
    const std::vector<TField>& mGetCusFields(TListFieldsType kind) const {
        return FLists->Columns().mGetCusFields(kind);
    }
    int32_t mGetFixedColCnt(TListFieldsType kind) const {
        return FLists->Columns().mGetFixedColCnt(kind);
    }
    const std::vector<TField>& mGetSpecFields(TPLType kind) const {
        return FLists->Columns().mGetSpecFields(kind);
    }
    int32_t mGetSpecFixedColCnt(TPLType kind) const {
        return FLists->Columns().mGetSpecFixedColCnt(kind);
    }
    void mPLBackToDefault(TListFieldsType kind) { FLists->Columns().mPLBackToDefault(kind); }
    void mPLReplaceField(TListFieldsType kind, int32_t index, int32_t fieldID) {
        FLists->Columns().mPLReplaceField(kind, index, fieldID);
    }
    void mPLDeleteField(TListFieldsType kind, int32_t index) {
        FLists->Columns().mPLDeleteField(kind, index);
    }
    void mPLInsertField(TListFieldsType kind, int32_t index) {
        FLists->Columns().mPLInsertField(kind, index);
    }
    void mPLSetFieldSize(TListFieldsType kind, int32_t index, int32_t width) {
        FLists->Columns().mPLSetFieldSize(kind, index, width);
    }

    // ---- Exchanges and securities (TSecurityTable) ----
    int32_t ExcCount() const { return FSecurities->ExcCount(); }
    TExcInfo* mGetExcInfo(int32_t exchange) const { return FSecurities->mGetExcInfo(exchange); }
    void mSetExcInfo(int32_t exchange, const TExcInfo& info) {
        FSecurities->mSetExcInfo(exchange, info);
    }
    int32_t mGetExcIndex(uint16_t prefix) const { return FSecurities->mGetExcIndex(prefix); }
    const TCommList* mGetMktCommoditList(uint16_t prefix) const {
        return FSecurities->mGetMktCommoditList(prefix);
    }
    const TCommList* mGetCommList(int32_t exchange) const {
        return FSecurities->mGetCommList(exchange);
    }
    TCommodity* mGetCommByCode(std::string_view fullCode) const {
        return FSecurities->mGetCommByCode(fullCode);
    }
    TCommodity* mGetCommBySecID(TSEC_ID id) const { return FSecurities->mGetCommBySecID(id); }
    TCommodity* mGetCommBySecID(uint32_t secId) const {
        return FSecurities->mGetCommBySecID(SecIdFromWord(secId));
    }
    TCommodity* mGetCommByExcAndID(int32_t exchange, uint16_t id) const {
        return FSecurities->mGetCommByExcAndID(exchange, id);
    }
    uint16_t mGetCommIdxInExc(const TCommodity* security, int32_t exchange) const {
        return FSecurities->mGetCommIdxInExc(security, exchange);
    }
    std::string GetCommKBType(std::string_view fullCode) const {
        return FSecurities->GetCommKBType(fullCode);
    }
    // Counts reloads of the market; securities held from an earlier count are gone.
    uint64_t MarketGeneration() const { return FSecurities->MarketGeneration(); }
    const TInitExcSet& InitialingExc() const { return FSecurities->InitialingExc(); }
    size_t CodeCount() const { return FSecurities->CodeCount(); }
    const std::vector<uint32_t>& mcCodeTableCRCs() const { return FSecurities->mcCodeTableCRCs(); }

    // ---- Finance and rights (TMarketCaches) ----
    void mClearFinanceByExc(uint16_t prefix) { FCaches->mClearFinanceByExc(prefix); }
    void mClearPowerByExc(uint16_t prefix) { FCaches->mClearPowerByExc(prefix); }
    void mLoadFinanceFile() { FCaches->mLoadFinanceFile(); }
    void mLoadPowerFile() { FCaches->mLoadPowerFile(); }

    // ---- Configuration (TConfigStore; the documents themselves only through Config()) ----
    const TWebAddresses& WebAddresses() const { return FConfig->WebAddresses(); }
    const std::string& FCurrInfoURL() const { return FConfig->FCurrInfoURL(); }
    void SetFCurrInfoURL(std::string url) { FConfig->SetFCurrInfoURL(std::move(url)); }
    // Tag -1 removes the security's "StockTags" entry; another tag sets or adds it. The
    // caller sets the security's Tag itself.
    void mSetTagInXML(const TCommodity* security, int32_t tag) {
        if (security != nullptr) FConfig->mSetTagInXML(security->mstrFullCode(), tag);
    }
    void mSetAutoLogin(bool on) { FConfig->User().SetAutoLogin(on); }
    TStatus mSaveCustomXML() { return FConfig->mSaveCustomXML(); }

    // ---- Watchlists and the strategy catalogue (TAccountSync) ----
    const std::vector<TCusPlank>& ZXGs() const { return FAccounts->ZXGs(); }
    std::vector<TCusPlank>& ZXGs() { return FAccounts->ZXGs(); }
    TCatalog* Ctlg() const { return FAccounts->Ctlg(); }
    void mLoadZXGs() { FAccounts->mLoadZXGs(); }
    void mLoadCatalog() { FAccounts->mLoadCatalog(); }
    void mAddZXGNode(bool cloud, int32_t listID, const TZXMember& member) {
        FAccounts->mAddZXGNode(cloud, listID, member);
    }
    void mDelZXGNode(bool cloud, int32_t listID, std::string_view fullCode) {
        FAccounts->mDelZXGNode(cloud, listID, fullCode);
    }
    void mSetZXG(int32_t listIndex) { FAccounts->mSetZXG(listIndex); }
    void mDelZXG(int32_t listIndex) { FAccounts->mDelZXG(listIndex); }
    int32_t GetNewZXGID() const { return FAccounts->GetNewZXGID(); }
    bool mGetEnteredZX() const { return FAccounts->mGetEnteredZX(); }
    void mSetEnteredZX() { FAccounts->mSetEnteredZX(); }
    TStatus mSaveCtlgToXML() { return FAccounts->mSaveCtlgToXML(); }
    void mAskUploadZX(int32_t group) { FAccounts->mAskUploadZX(group); }
    void mAskDownloadZX(int32_t group) { FAccounts->mAskDownloadZX(group); }
    void mAskUploadCtlg(int32_t group) { FAccounts->mAskUploadCtlg(group); }
    void mAskDownloadCtlg(int32_t group) { FAccounts->mAskDownloadCtlg(group); }
    void mAskDeleteCtlg(int32_t group) { FAccounts->mAskDeleteCtlg(group); }

    // ---- Accounts (TAccountSync) ----
    const TUserInfo& mUserInfo() const { return FAccounts->mUserInfo(); }
    void SetmUserInfo(const TUserInfo& info) { FAccounts->SetmUserInfo(info); }
    TStatus mPasswordDigest(std::string_view password, std::string* digest) const {
        return FAccounts->mPasswordDigest(password, digest);
    }
    void mAskLogin(std::string_view userName, std::string_view digest) {
        FAccounts->mAskLogin(userName, digest);
    }
    TStatus mAskRegister(std::string_view userName, std::string_view password, uint32_t referrer,
                         uint32_t birth, uint8_t sex, std::string_view nickname,
                         std::string_view email, std::string_view mobile) {
        return FAccounts->mAskRegister(userName, password, referrer, birth, sex, nickname, email,
                                       mobile);
    }
    void mAskAccUsed(uint8_t kind, std::string_view key) { FAccounts->mAskAccUsed(kind, key); }
    void mAskGetCode(uint8_t kind, std::string_view key) { FAccounts->mAskGetCode(kind, key); }
    void mAskResetPassByKey(uint8_t kind, std::string_view key, uint32_t code,
                            std::string_view newDigest) {
        FAccounts->mAskResetPassByKey(kind, key, code, newDigest);
    }
    std::string mAuth() const { return FAccounts->mAuth(); }
    const std::string& LocalIP() const { return FAccounts->LocalIP(); }
    void SetLocalIP(std::string ip) { FAccounts->SetLocalIP(std::move(ip)); }
    static uint16_t ClientVersion() { return TAccountSync::ClientVersion(); }

  private:
    explicit TDataService(TDataServiceOptions options);
    TStatus mOpen();

    TDataServiceOptions FOptions;
    TServiceContext ctx_;
    bool FOpened = false;
    TSERVADDR FAddrConnected{};

    // The families, made in this order and freed in reverse.
    std::unique_ptr<TConfigStore> FConfig;
    std::unique_ptr<TSecurityTable> FSecurities;
    std::unique_ptr<TMarketCaches> FCaches;
    std::unique_ptr<TQuoteFeed> FQuotes;
    std::unique_ptr<TQuoteLists> FLists;
    std::unique_ptr<TSeriesStore> FSeries;
    std::unique_ptr<TAccountSync> FAccounts;
    std::unique_ptr<TStartupChain> FStartup;
    TAnswerTable FAnswers;

    // Network.
    std::unique_ptr<TNetLibrary> mLib;
    std::function<int32_t(const TMULSERVADDR*, TNetCallback)> mInitNet;
    std::vector<uint8_t> mpAddr;  // kMulServAddrSize bytes
    TStatus FNetStatus;
    std::mt19937 mRandom;
};
