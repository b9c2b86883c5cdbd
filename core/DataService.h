// TDataService: the one object through which the program gets market data and account
// services. It owns the exchanges and their securities, the security sets and quote-board
// tabs, the configuration documents, the column model, the watchlists and the strategy
// catalogue, the network entry points and the one request buffer. It sends requests
// (operations named mAsk...), receives every answer through mProcessData, decodes it into
// the security model and tells its host through TDataNotify.
//
// Threads: everything runs on the main thread. The network library's callback only queues
// events (TNetEventQueue); the host drains the queue on the main thread and passes answers
// to mProcessData.
//
// Life cycle: Create (opens the documents of the program folder and loads the network
// library), mBeforeInit (servers and web addresses), mConnect, the start-up chain started
// by mInitial, then answers and timers until destruction, which saves the user documents
// and disconnects. The implementation is split by concern:
//   DataService.cpp          creation, destruction, status, connection, dispatch
//   DataServiceInit.cpp      mInitial, the start-up chain, re-initialisation, watchdog
//   DataServiceRequests.cpp  the start-up requests
//   DataServiceMarket.cpp    exchanges, code tables, lookups
//   DataServiceSets.cpp      security sets, quote-board tabs, boards and memberships
//   DataServiceFinance.cpp   finance and price-adjustment files
//   DataServiceConfig.cpp    documents, web addresses, marks, tags, menus, commands
//   DataServiceFields.cpp    the quote-board column model
//   DataServiceZXG.cpp       watchlists and the strategy catalogue
//   DataServiceSync.cpp      their cloud sync with the account server
//   DataServiceQuotes.cpp    quote subscriptions and quote lists (33009), cancelling pushes
//   DataServicePages.cpp     sorted pages of the quote board and board distributions
//   DataServiceStats.cpp     market snapshots and statistics, day statistics, contributions
#pragma once

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BaseTypes.h"
#include "Catalog.h"
#include "Commodity.h"
#include "DataNotify.h"
#include "Field.h"
#include "NetApi.h"
#include "NetLibrary.h"
#include "NetTypes.h"
#include "ProtoQuotes.h"
#include "ProtoStartup.h"
#include "ProtoSync.h"
#include "ServiceHost.h"
#include "Status.h"
#include "Watchlist.h"
#include "XmlDocument.h"

class TCommandManager;

// Bits of miStatus.
namespace dsbit {
constexpr int32_t kConnected = 0x0001;
constexpr int32_t kTypeXML = 0x0002;      // security-set tree loaded
constexpr int32_t kMarketBase = 0x0004;   // exchanges loaded
constexpr int32_t kCodeTables = 0x0008;   // every code table arrived
constexpr int32_t kPlankClasses = 0x0010; // boards of every plank tab arrived
constexpr int32_t kFinance = 0x0020;
constexpr int32_t kPower = 0x0040;
constexpr int32_t kZXGs = 0x0080;         // watchlists downloaded
constexpr int32_t kCatalog = 0x0100;      // strategy catalogue downloaded
constexpr int32_t kStkPlank = 0x0200;     // stock-to-board membership of SH and SZ
constexpr int32_t kLoggedIn = 0x0400;
constexpr int32_t kLoggingIn = 0x0800;
constexpr int32_t kReload = 0x1000;       // local data must be (re)loaded
constexpr int32_t kServerInit = 0x2000;   // a server re-initialisation is running
constexpr int32_t kDisconnectMask = 0x2FFF;
}  // namespace dsbit

// Code-table watchdog.
constexpr int kCodeTableWatchdogMs = 30000;
constexpr int kCodeTableWatchdogTicks = 10;
inline constexpr const char* kCodeTableTimeoutHint = "未能成功获取市场品种信息";

constexpr size_t kAskBufSize = 8192;
constexpr int kPLTabsKinds = 5;       // TListFieldsType values
constexpr int kPLSpecFirst = pltPlate;
constexpr int kPLSpecLast = pltMiniPlateMem;

struct TDataServiceOptions {
    std::string programDir;            // the program folder; documents are relative to it
    TServiceHost* host = nullptr;      // required: timers
    TCommandManager* commands = nullptr;  // the keyboard wizard's list, fed as tables load
    // Network entry points. When both are empty the library is loaded from the program
    // folder; tests put a fake here.
    std::function<int32_t(const TMULSERVADDR*, TNetCallback)> initNet;
    std::function<int32_t(const void*)> netAsk;
    TNetCallback callback = nullptr;   // given to InitNet; default TNetEventQueue::NetCallback
    uint32_t randomSeed = 0;           // 0: seeded from the system
    std::function<void(std::string_view)> trace;  // debug trace (rejected requests)
};

// Web addresses read from element "URLs" of "config.xml".
struct TWebAddresses {
    std::string FWebClose, FWebHome, FUserHome, FQQLogURL, FF10Home, FIdxF10Home,
        FFundF10Home, FBundF10Home, FMarketF10Home;
    std::string FNewsInfoListRoot, FStkInfoListRoot, FOilInfoListRoot,
        FForeignExchangeInfoListRoot, FGoldInfoListRoot, FSilverInfoListRoot,
        FCopperInfoListRoot, FAluminumInfoListRoot, FGoodsFuturesInfoListRoot,
        FStockFuturesInfoListRoot, FForeignStockInfoListRoot, FFundInfoListRoot,
        FDebenturesInfoListRoot;
    std::string FPopInfoRoot, FQuickKeyUrl, FHistoryMineURL, FCurrentMineURL, FRollURL;
    std::vector<TUrlRec> FInfoURLs;
};

class TDataService {
public:
    using TCommList = std::vector<std::unique_ptr<TCommodity>>;

    // Opens the documents and loads the network library. A missing or unparsable
    // "config.xml", "custom.xml", "CFG/catalog.dat" or "CFG/PreAlert.dat" fails with a
    // message naming the file; a missing network library does not fail creation (see
    // NetStatus()).
    static TStatus Create(TDataServiceOptions options, std::unique_ptr<TDataService>* out);
    // Saves "custom.xml", "CD/CodeCRCs.xml" and the catalogue, then disconnects.
    ~TDataService();
    TDataService(const TDataService&) = delete;
    TDataService& operator=(const TDataService&) = delete;

    // The host's notification receiver; nullptr switches notifications off.
    void mSetNotify(TDataNotify* notify);
    // Why the network library could not be loaded (OK when it was).
    const TStatus& NetStatus() const { return FNetStatus; }
    const std::string& ProgramDir() const { return FOptions.programDir; }
    std::string mPath(std::string_view relative) const;

    // ---- Life cycle and state ----
    void mBeforeInit();
    void mInitial();
    // Offers up to three configured servers, from a random start, to the library.
    TStatus mConnect();
    void mDisconnect();
    // The connection is down, so the start-up chain must stop.
    bool mCanBreakInit() const { return (FStatus & dsbit::kConnected) == 0; }
    int32_t miStatus() const { return FStatus; }
    void SetmiStatus(int32_t status) { FStatus = status; }
    const TSERVADDR& mAddrConnected() const { return FAddrConnected; }
    void SetmAddrConnected(const TSERVADDR& addr) { FAddrConnected = addr; }
    const TUserInfo& mUserInfo() const { return FUserInfo; }
    // Sets the account and rewrites "Auth.dat" (DataServiceAccount.cpp).
    void SetmUserInfo(const TUserInfo& info);
    const std::vector<TSERVADDR>& mAllAddr() const { return FAllAddr; }

    // One answer block (header and body) as the library delivered it. Never frees it.
    void mProcessData(const uint8_t* block, uint32_t length);

    // ---- Answers of the start-up chain, decoded by the ProtoStartup codecs ----
    void mHandleTypeXML(const TTypeXmlAnswer& answer);                   // 33001
    void mHandleMarketInfo(const TMarketBaseAnswer& answer);             // 33002
    void mHandleCodeTable(uint32_t tag, const TCodeTableAnswer& answer); // 33003
    void mHandleServerInit(const std::vector<uint16_t>& prefixes);      // 33011
    void mHandleFile(uint32_t tag, const TFileAnswer& answer);          // 33013
    void mHandlePlankSubClass(uint32_t tag, const std::vector<TBoardEntry>& boards);  // 33018
    void mHandleStkPlank(uint32_t tag, TRecordSpan<TPlankRef> refs);     // 33020
    // 33030: one record per security of the exchange, in code-table order.
    void mHandleMktStkPlank(uint32_t tag, TRecordSpan<TPlankRefRecord> records);
    // Cloud sync answers.
    void mHandleSyncUpload(uint32_t tag, const TSyncUploadAnswer& answer);      // 34031
    void mHandleSyncDownload(uint32_t tag, const TSyncDownloadAnswer& answer);  // 34032

    // ---- Requests of the start-up chain ----
    void mAskTypeXML();
    void mAskMarketInfo();
    void mAskCodeTable(int32_t exchange, bool serverTriggered);
    // kind: utFinance, utPower or utRoll; anything else sends nothing.
    void mAskFile(TDataUtilType kind, std::string_view fileName);
    void mAskPlankSubClass();
    void mAskStkPlank(const TCommodity* security);
    void mAskMktStkPlank(int32_t exchange);
    // Fills mAskBuf with the header and `body` and hands it to the library. False when the
    // body does not fit the buffer or the library is unavailable.
    bool mSendRequest(uint16_t cmdType, uint16_t attr, uint32_t tag,
                      std::span<const uint8_t> body);

    // ---- Real-time quotes (DataServiceQuotes.cpp, DataServicePages.cpp,
    //      DataServiceStats.cpp). Lists carry at most 255 codes; the rest are not asked. ----

    // The quote subscription (33009). The list and single-code forms replace mDynaCodeList
    // and advance mbyTag, so the answers of the subscription they replace are dropped.
    void mAskDynaInfo(TDataUtilType kind, const std::vector<std::string>& codes, bool push);
    void mAskDynaInfo(TDataUtilType kind, const std::string& fullCode, bool push);
    // One code, once, outside the subscription (kind utIntegrate).
    void mAskDynaInfo(const std::string& fullCode);
    // Quotes of a local list, always pushed; the request number is a new PLReqID.
    void mAskCommList(const std::vector<TCommodity*>& securities, TDataUtilType kind);
    void mAskZhiShuListInfo(TDataUtilType kind, const std::vector<std::string>& codes);
    // Quotes of the boards the security belongs to.
    void mAskStkPlankList(const TCommodity* security);
    // Quotes of the headline indexes.
    void mAskPrimeIndex();
    // Quotes of watchlist `listIndex` (an index into ZXGs()); a new PLReqID names the answers.
    void mAskZXList(int32_t listIndex, bool push);
    // Ends the pushes of these message types.
    void mAskCancelPush(const std::vector<uint16_t>& types);

    // Sorted pages of the quote board. `reqID` comes from PLReqID and returns in the
    // answer; `sortField` is the column's net field code (TField::mbyNetField), sent as 0
    // with stNoSort. The answers arrive as mDispPriceList.
    void mAskTypeList(int32_t setIndex, uint16_t start, uint8_t count, uint8_t sortField,
                      TSortType sortType, bool push, uint16_t reqID);
    // A ranking page from the first row (kind utIntegrate or utCompositeSort); answered by
    // mDispMarketUpDownInfo or mDispMarketUpDownInfo2.
    void mAskTypeUpDownList(int32_t setIndex, uint8_t count, uint8_t sortField,
                            TSortType sortType, bool push, TDataUtilType kind, uint16_t reqID);
    // Members of board set `setIndex` of the plank tab whose first set is `parentSet`.
    void mAskPlankMemberList(int32_t setIndex, int32_t parentSet, uint16_t start, uint8_t count,
                             uint8_t sortField, TSortType sortType, bool push, uint16_t reqID);
    // The page of a set that holds `security`. setIndex -1 lets the server pick the
    // security's market set; for a board set give its plank tab's first set as parentSet
    // (else -1). kind: utPriceList, or utCommClass (answers of an older subscription dropped).
    void mAskCommTypeList(int32_t setIndex, int32_t parentSet, const TCommodity* security,
                          uint8_t count, uint8_t sortField, TSortType sortType, bool push,
                          TDataUtilType kind, uint16_t reqID);
    // Member count, rising and falling members and leader of board set `setIndex`.
    void mAskPlankZDFB(int32_t setIndex, int32_t parentSet);

    // Market-wide snapshot (33004) and day statistics (0x8100) of "SH" or "SZ"; other
    // prefixes send nothing. mDispMktDyna follows once every outstanding one answered.
    void mAskMktDynaInfo(uint16_t prefix);
    void mAskMktCurStat(uint16_t prefix);
    // Day statistics of one security for `days` days (33022): kind utStkFund for a code of
    // the quote subscription, utPriceList for a code of a list; other kinds send nothing.
    void mAskCommDayStat(TDataUtilType kind, const std::string& fullCode, int32_t days);
    // Statistics of the three days before today (33033); answered by mDispFundInfo.
    void mAskCommMulDayStat(const std::string& fullCode, bool fromList);
    // The 15 members that move the index of `market` most (33029), members of `exchange`.
    void mAskMktIndexOfUp(uint16_t market, int32_t exchange, bool descending);

    // ---- Exchanges and securities ----
    int32_t ExcCount() const { return static_cast<int32_t>(FExcInfoList.size()); }
    TExcInfo* mGetExcInfo(int32_t exchange) const;
    // Updates attributes, book levels and trading date; prefix and trade times stay.
    void mSetExcInfo(int32_t exchange, const TExcInfo& info);
    // Index of the exchange with that prefix word, or -1.
    int32_t mGetExcIndex(uint16_t prefix) const;
    const TCommList* mGetMktCommoditList(uint16_t prefix) const;
    const TCommList* mGetCommList(int32_t exchange) const;
    TCommodity* mGetCommByCode(std::string_view fullCode) const;
    TCommodity* mGetCommBySecID(TSEC_ID id) const;
    TCommodity* mGetCommBySecID(uint32_t secId) const { return mGetCommBySecID(SecIdFromWord(secId)); }
    TCommodity* mGetCommByExcAndID(int32_t exchange, uint16_t id) const;
    // Counts reloads of the market; securities held from an earlier count are gone.
    uint64_t MarketGeneration() const { return FMarketGen; }
    // The latest quote time any answer carried (wire time, 0 before the first): the
    // market's own clock, which need not be the computer's.
    uint32_t MarketWireTime() const { return FMarketWireTime; }
    // Position of the security in its exchange's list, searched from its mwID on; 0xFFFF
    // when not found.
    uint16_t mGetCommIdxInExc(const TCommodity* security, int32_t exchange) const;
    // The kind label the keyboard wizard shows ("沪A", "指数", ...); "" for unknown codes.
    std::string GetCommKBType(std::string_view fullCode) const;
    const TInitExcSet& InitialingExc() const { return FExcToInit; }
    size_t CodeCount() const { return FCodeList.size(); }
    const std::vector<uint32_t>& mcCodeTableCRCs() const { return FCodeTableCRCs; }

    // ---- Sets, tabs, boards ----
    const std::vector<TCommSetRec>& CommSetList() const { return FCommSetList; }
    const std::vector<std::vector<int32_t>>& PLTabs() const { return FPLTabs; }
    const std::vector<std::vector<TPLTabObj>>& PLTabs2() const { return FPlTabs2; }
    const std::vector<int32_t>& PlankTabIdxes() const { return FPlankTabIdxes; }
    int32_t OilTabIdx() const { return FOilTabIdx; }
    // First tab whose list holds the set, or -1.
    int32_t mGetTabBySet(int32_t setIndex) const;
    // The set of that tab whose mcID equals the sub-index, or -1.
    int32_t mGetPlankByTabAndSubIdx(int32_t tab, int32_t subIndex) const;
    // The first board with that code over the plank tabs; -1 for both when none.
    void mFindPlankByCode(std::string_view code, int32_t* setIndex, int32_t* parentSet) const;
    // The first set with that name, or -1.
    int32_t mFindSetByName(std::string_view name) const;
    const std::vector<TClsRightMnuRec>& CRMItems() const { return FCRMItems; }
    const std::vector<TPrimeIndex>& PrimeIdxes() const { return FPrimeIdxes; }

    // ---- Finance and rights ----
    void mClearFinanceByExc(uint16_t prefix);
    void mClearPowerByExc(uint16_t prefix);
    void mLoadFinanceFile();
    void mLoadPowerFile();

    // ---- Documents and configuration ----
    TXmlDocument& TypeXML() { return mTypeXML; }
    TXmlDocument& ConfigXML() { return mConfigXML; }
    TXmlDocument& CustomXML() { return mCustomXML; }
    TXmlDocument& CodeXML() { return mCodeXML; }
    TXmlDocument& CatalogXML() { return mCatalogXML; }
    TXmlDocument& PreAlertXML() { return mPreAlertXML; }
    TXmlDocument& StkInfoXML() { return mStkInfoXML; }
    pugi::xml_node UINode() const { return mCustomXML.Child("UI"); }
    pugi::xml_node ZSNode() const { return mCustomXML.Child("ZS"); }
    pugi::xml_node ASNode() const { return mCustomXML.Child("AS"); }
    pugi::xml_node OverlyNode() const { return mCustomXML.Child("Overly"); }
    pugi::xml_node CSSNode() const { return mCustomXML.Child("CSS"); }
    pugi::xml_node CommIndexNode() const { return mConfigXML.Child("CommIndex"); }
    const TWebAddresses& WebAddresses() const { return FURLs; }
    const std::string& FCurrInfoURL() const { return FCurrInfoURLText; }
    void SetFCurrInfoURL(std::string url) { FCurrInfoURLText = std::move(url); }
    // Tag -1 removes the security's "StockTags" entry; another tag sets or adds it. The
    // caller sets the security's Tag itself.
    void mSetTagInXML(const TCommodity* security, int32_t tag);
    void mSetAutoLogin(bool on);
    // Saves "custom.xml" now (the login window stores the account settings).
    TStatus mSaveCustomXML();

    // ---- Quote-board column model ----
    const std::vector<TField>& PLFields() const { return FPLFields; }
    const std::vector<TField>& mGetDefFields(TListFieldsType kind) const;
    const std::vector<TField>& mGetCusFields(TListFieldsType kind) const;
    int32_t mGetFixedColCnt(TListFieldsType kind) const;
    // kind: pltPlate .. pltMiniPlateMem; others give an empty set and 0.
    const std::vector<TField>& mGetSpecFields(TPLType kind) const;
    int32_t mGetSpecFixedColCnt(TPLType kind) const;
    void mPLBackToDefault(TListFieldsType kind);
    void mPLReplaceField(TListFieldsType kind, int32_t index, int32_t fieldID);
    void mPLDeleteField(TListFieldsType kind, int32_t index);
    void mPLInsertField(TListFieldsType kind, int32_t index);
    void mPLSetFieldSize(TListFieldsType kind, int32_t index, int32_t width);
    // The current request id, then counts on (wrapping at 65535).
    // 0xFFFF never names a request: views keep it for "none asked".
    uint16_t PLReqID() {
        if (FPLReqID == 0xFFFF) FPLReqID = 0;
        return FPLReqID++;
    }

    // ---- Watchlists and the strategy catalogue ----
    const std::vector<TCusPlank>& ZXGs() const { return FZXGs; }
    std::vector<TCusPlank>& ZXGs() { return FZXGs; }
    TCatalog* Ctlg() const { return FCtlg.get(); }
    void mLoadZXGs();
    void mLoadCatalog();
    void mAddZXGNode(bool cloud, int32_t listID, const TZXMember& member);
    void mDelZXGNode(bool cloud, int32_t listID, std::string_view fullCode);
    void mSetZXG(int32_t listIndex);
    void mDelZXG(int32_t listIndex);
    int32_t GetNewZXGID() const;
    bool mGetEnteredZX() const;
    void mSetEnteredZX();
    TStatus mSaveCtlgToXML();
    // Registers a watchlist as a commodity set and returns its set index.
    int32_t mRegisterZXGSet(const std::string& name);
    // Cloud sync with the account server. Watchlists by group (the first cloud list of
    // that group; nothing is sent without one); the catalogue by group, 0 for its order
    // text, 1-10 for a strategy, 127 to download every group.
    void mAskUploadZX(int32_t group);
    void mAskDownloadZX(int32_t group);
    void mAskUploadCtlg(int32_t group);
    void mAskDownloadCtlg(int32_t group);
    void mAskDeleteCtlg(int32_t group);

    // ---- Accounts (DataServiceAccount.cpp) ----
    // The digest the server knows a password by: MD5 of the password and the salt that
    // "config.xml" gives as attribute "salt" of element "Account". InvalidArgument when the
    // salt is missing or malformed; the account windows show that as a damaged setup.
    TStatus mPasswordDigest(std::string_view password, std::string* digest) const;
    void mAskLogin(std::string_view userName, std::string_view digest);
    // The password is the typed one; it leaves only as its digest.
    TStatus mAskRegister(std::string_view userName, std::string_view password, uint32_t referrer,
                         uint32_t birth, uint8_t sex, std::string_view nickname,
                         std::string_view email, std::string_view mobile);
    // kind: 0 account name, 1 mobile, 2 e-mail.
    void mAskAccUsed(uint8_t kind, std::string_view key);
    // kind: 1 mobile, 2 e-mail.
    void mAskGetCode(uint8_t kind, std::string_view key);
    void mAskResetPassByKey(uint8_t kind, std::string_view key, uint32_t code,
                            std::string_view newDigest);
    // The authentication parameter of the web pages for the current account.
    std::string mAuth() const;
    // The client's address text carried by account and notice requests ("127.0.0.1" until
    // the host knows better).
    const std::string& LocalIP() const { return FLocalIP; }
    void SetLocalIP(std::string ip) { FLocalIP = std::move(ip); }
    // Major x 1000 + minor x 100 + release x 10 + build of this program.
    static uint16_t ClientVersion();

    // ---- Fields read and written by the Parts that own them ----
    uint8_t mbyTag = 0;
    std::vector<std::string> mAskCodeList;  // no duplicates, in order added; see mAddAskCode
    std::vector<std::string> mDynaCodeList, mPrimeCodeList, mZXCodeList, mZhiShuList,
        mCommonList, mPreAlertList, mMockList;
    int32_t miZXIndex = 0;
    uint16_t mwZXReqID = 0;
    uint16_t mwCommonReqID = 0;
    const std::vector<std::string>* mInterestList = nullptr;
    std::unique_ptr<TCommodity> mHistoryCmdt;
    int32_t mMarketAskCount = 0;
    uint32_t mcNoticeID = 0;
    uint16_t mwTypeXmlCRC = 0, mwMarketBaseCRC = 0;
    uint32_t mcFinanceCRC = 0, mcFinanceVer = 0, mcPowerCRC = 0, mcPowerVer = 0, mcRollCRC = 0,
             mcRollVer = 0;
    uint32_t mcSHMarketDynaCRC = 0, mcSZMarketDynaCrc = 0, mcSHMarketStatCRC = 0,
             mcSZMarketStatCrc = 0;
    // Sizes of the cached finance and rights files when their marks were stored (-1 unknown).
    int64_t FinanceFileSize = -1, PowerFileSize = -1;
    std::vector<TIndexOfUp> ArrIndexOfUp;
    std::vector<TShortNotice> mShortNoticeArys;
    std::vector<TPreAlertNotice> mPreAlertNoticeArys;
    std::array<uint8_t, kAskBufSize> mAskBuf{};

    // Position of the code in mAskCodeList, adding it at the end when missing. Positions
    // never move, so an answer still names the code it was asked for.
    int32_t mAddAskCode(const std::string& fullCode);

    // The watchdog timer and its tick count (for hosts and tests).
    TServiceTimer* CodeTableTimer() const { return FCodeTableTimer.get(); }
    int32_t CodeTableTicks() const { return FCodeTableTicks; }

private:
    explicit TDataService(TDataServiceOptions options);
    TStatus mOpen();
    TDataNotify& Notify() { return *FNotify; }
    void Trace(std::string_view text) const;

    // DataServiceInit.cpp
    void mReloadLocal();
    void mOnCodeTableArrived(int32_t exchange);
    void mOnAllCodeTables();
    void mStartWatchdog();
    void mStopWatchdog();
    void mOnWatchdog();
    bool mNamesShSz(const std::vector<int32_t>& exchanges) const;
    bool mNamesShSzPlank(const std::vector<int32_t>& exchanges) const;
    std::vector<int32_t> mAwaitedList() const;

    // DataServiceMarket.cpp
    void mFreeMarket();
    bool mLoadMarketBase();
    void mLoadCodeTableCache(int32_t exchange);
    void mFillCommodity(TCommodity* c, const TCodeItemFields& f, int32_t exchange);
    void mAddCommCmds(int32_t exchange);

    // DataServiceQuotes.cpp, DataServicePages.cpp, DataServiceStats.cpp: answers of the
    // quote messages; false for other types.
    bool mProcessQuotes(const TCMDHEAD& head, const uint8_t* body, size_t length);
    void mHandleDynaList(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleSingleDyna(uint32_t tag, const uint8_t* body, size_t length);
    void mHandlePage(uint16_t type, uint32_t tag, const uint8_t* body, size_t length);
    void mHandlePlankZDFB(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleMktDyna(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleMktCurStat(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleCommDayStat(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleCommMulDayStat(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleIndexOfUp(uint32_t tag, const uint8_t* body, size_t length);
    void mOnMarketAnswer();
    // A changed code table reorders the exchange, so snapshots held so far no longer match.
    void mForgetMarketMarks(uint16_t prefix);
    // The security a day-statistics answer names, or nullptr.
    TCommodity* mDayStatTarget(uint32_t tag, bool several, int* item) const;
    void mSendCodeList(uint16_t type, uint16_t attr, uint32_t tag, uint16_t fieldWord,
                       const std::vector<std::string>& codes);
    // A security that quotes may be applied to: known, and its exchange not awaiting its
    // code table.
    bool mQuotable(const TCommodity* c) const { return c != nullptr && !c->IsInitial(FExcToInit); }
    // The security at `position` of a subscription list (nullptr for an unknown code).
    TCommodity* mListComm(const std::vector<std::string>& list, size_t position);
    bool mAwaiting(int32_t exchange) const {
        return exchange >= 0 && static_cast<size_t>(exchange) < FExcToInit.size() &&
               FExcToInit[static_cast<size_t>(exchange)];
    }

    // DataServiceSets.cpp
    bool mLoadTypeXML();
    void mLoadPLTabs();
    void mOnPlankClassesLoaded();
    template <class Refs>
    void mFillPlanks(TCommodity* security, const Refs& refs, int count) const;

    // DataServiceConfig.cpp
    TStatus mOpenDocuments();
    void mLoadURLs();
    void mLoadServers();
    void mLoadCRMItems();
    void mLoadCommands();
    void mReadMarks();
    void mStoreMark16(const char* child, uint16_t mark);
    // Also records the size of the cached copy the mark stands for.
    void mStoreMark32(const char* child, uint32_t mark, uint32_t version, size_t size);
    void mStoreCodeTableMark(int32_t exchange, uint32_t mark);
    void mApplyStockTags();
    bool mCacheFileValid(TDataUtilType kind) const;
    void mSaveOnExit();

    // DataServiceFields.cpp
    void mLoadPLFields();
    void mLoadPLDefFields();
    void mLoadPLSpecFields();
    void mResetPLCusFields();
    void mLoadPLCusFields();
    pugi::xml_node mCusFieldsNode(TListFieldsType kind) const;

    // DataServiceAccount.cpp: answers 34011-34020; false for other types.
    bool mProcessAccount(const TCMDHEAD& head, const uint8_t* body, size_t length);

    // DataServiceZXG.cpp, DataServiceSync.cpp
    pugi::xml_node mUserZXGItem(bool create);
    // Ends a logged-in user's start-up once its watchlist download answered (mAfterInit).
    void mFinishStartup();
    int32_t mFindCloudZXG(int32_t group) const;
    TSyncHead mSyncHead(uint8_t object, int32_t group, int64_t version) const;
    std::string mAccountName() const { return FUserInfo.strUserName; }

    TDataServiceOptions FOptions;
    TDataNotify FNoNotify;
    TDataNotify* FNotify = &FNoNotify;
    bool FOpened = false;

    // Account and connection.
    TUserInfo FUserInfo;
    std::string FLocalIP = "127.0.0.1";
    TSERVADDR FAddrConnected{};
    int32_t FStatus = dsbit::kReload;

    // Exchanges and securities.
    std::vector<std::unique_ptr<TExcInfo>> FExcInfoList;
    std::vector<TCommList> FCommListArr;
    std::unordered_map<std::string, TCommodity*> FCodeList;
    std::vector<uint32_t> FCodeTableCRCs;
    TInitExcSet FExcToInit;
    std::vector<int32_t> FExcSrvInit;
    std::unique_ptr<TServiceTimer> FCodeTableTimer;
    int32_t FCodeTableTicks = 0;
    bool FTypeXmlLoaded = false;
    bool FMarketBaseLoaded = false;

    // Quotes. mCommonList holds a stock's boards after a kind-17 answer; list answers of
    // mAskCommList are then not routed through it.
    bool FCommonListIsBoards = false;
    std::vector<TCommodity*> FListScratch;  // securities of the quote list being applied
    uint32_t FQuoteListGen = 0;  // counts replacements of the lists answers are read against
    // Securities of the subscription lists' positions, resolved once and checked against the
    // code on every use, so pushes skip the code lookup; forgotten when securities are freed.
    struct TResolvedList {
        const std::vector<std::string>* list = nullptr;
        std::vector<TCommodity*> comm;
    };
    std::array<TResolvedList, 8> FResolved;
    uint64_t FMarketGen = 0;  // counts mFreeMarket
    uint32_t FMarketWireTime = 0;
    uint64_t FResolvedGen = 0;
    std::unordered_map<std::string, int32_t> FAskCodeIndex;  // positions in mAskCodeList

    // Sets, tabs, lists.
    std::vector<TCommSetRec> FCommSetList;
    std::vector<TPrimeIndex> FPrimeIdxes;
    std::vector<std::vector<int32_t>> FPLTabs;
    std::vector<std::vector<TPLTabObj>> FPlTabs2;
    std::vector<int32_t> FPlankTabIdxes;
    std::vector<bool> FPlankTabAnswered;  // plank tabs answered since the last ask
    int32_t FPlankLoaded = 0;
    int32_t FOilTabIdx = -1;
    std::vector<bool> FStkPlankAnswered;  // exchanges answered since the last ask
    int32_t FExcStkPlankLoaded = 0;
    bool FAfterInitPending = false;  // the start-up waits for its watchlist download
    std::vector<TCusPlank> FZXGs;
    std::vector<int32_t> FZXGSetSlots;    // set indexes used by watchlists, reused on reload
    size_t FZXGSetsUsed = 0;
    std::unique_ptr<TCatalog> FCtlg;
    std::vector<TField> FPLFields;
    std::array<std::vector<TField>, kPLTabsKinds> FPLDefFields;
    std::array<std::vector<TField>, kPLTabsKinds> FPLCusFields;
    std::array<int32_t, kPLTabsKinds> FPLFixedColCnt{};
    std::array<std::vector<TField>, kPLSpecLast + 1> FPLSpecFields;
    std::array<int32_t, kPLSpecLast + 1> FPLSpecFixedColCnt{};
    uint16_t FPLReqID = 0;
    std::vector<TClsRightMnuRec> FCRMItems;

    // Web addresses.
    TWebAddresses FURLs;
    std::string FCurrInfoURLText;

    // Documents.
    TXmlDocument mTypeXML, mConfigXML, mCustomXML, mCodeXML, mCatalogXML, mPreAlertXML,
        mStkInfoXML;

    // Network.
    std::unique_ptr<TNetLibrary> mLib;
    std::function<int32_t(const TMULSERVADDR*, TNetCallback)> mInitNet;
    std::function<int32_t(const void*)> mNetAsk;
    std::vector<uint8_t> mpAddr;  // kMulServAddrSize bytes
    std::vector<TSERVADDR> FAllAddr;
    TStatus FNetStatus;
    std::mt19937 mRandom;
};
