// TQuoteLists: the lists family of the data service: the security sets of the type document,
// the quote board's class tabs ("PLTabs", "PLTabs2" of "config.xml"), the boards of the
// plank tabs and the boards each security belongs to, the sorted pages of the quote board
// (33008, 33019, 33027) with the boards' rise/fall distributions, the class menu and the
// board's columns (TColumnModel).
//
// Set indexes are positions in CommSetList and stay valid while the program runs: boards
// answered again take their earlier indexes, watchlists reuse theirs.
//
// Main thread; owned by TDataService.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "BaseTypes.h"
#include "ColumnModel.h"
#include "ProtoStartup.h"
#include "Protocol.h"

class TAnswerTable;
class TCommodity;
class TConfigStore;
class TQuoteFeed;
class TSecurityTable;
class TServiceContext;

class TQuoteLists {
  public:
    TQuoteLists(TServiceContext& ctx, TConfigStore& config, TSecurityTable& securities,
                TQuoteFeed& quotes);
    TQuoteLists(const TQuoteLists&) = delete;
    TQuoteLists& operator=(const TQuoteLists&) = delete;

    void mRegisterAnswers(TAnswerTable& table);

    // ---- Loading (a reload of the local data) ----
    // The sets of the cached type document; false when it is missing or damaged (the sets
    // are empty then). Watchlist sets start over.
    bool mLoadTypeXML();
    // The class tabs; after the sets, since they hold set indexes.
    void mLoadPLTabs();
    void mLoadCRMItems();
    TColumnModel& Columns() { return FColumns; }
    const TColumnModel& Columns() const { return FColumns; }

    // ---- Sets and tabs ----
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
    // A watchlist's set; loading the watchlists again reuses the sets of the earlier ones
    // (after mRestartWatchlistSets) instead of growing the set list each time.
    int32_t mRegisterZXGSet(const std::string& name);
    void mRestartWatchlistSets() { FZXGSetsUsed = 0; }

    // ---- Boards ----
    // One 33018 per plank tab; true when there is no plank tab, so nothing will answer.
    bool mAskPlankSubClass();
    // The boards of one plank tab (33018). True when this answer completed the plank tabs
    // (a repeated answer counts once).
    bool mApplyPlankSubClass(uint32_t tag, const std::vector<TBoardEntry>& boards);
    // Memberships of SH and SZ (33030 for exchanges 0 and 1).
    void mAskMktStkPlanks();
    // The memberships of one exchange (33030). True when this answer completed SH and SZ.
    bool mApplyMktStkPlank(uint32_t tag, TRecordSpan<TPlankRefRecord> records);
    // The boards one security belongs to (33020, answered by mDispStkPlank).
    void mAskStkPlank(const TCommodity* security);

    // ---- Sorted pages of the quote board ----
    // `reqID` comes from PLReqID and returns in the answer; `sortField` is the column's net
    // field code (TField::mbyNetField), sent as 0 with stNoSort. The answers arrive as
    // mDispPriceList.
    void mAskTypeList(int32_t setIndex, uint16_t start, uint8_t count, uint8_t sortField,
                      TSortType sortType, bool push, uint16_t reqID);
    // A ranking page from the first row (kind utIntegrate or utCompositeSort); answered by
    // mDispMarketUpDownInfo or mDispMarketUpDownInfo2.
    void mAskTypeUpDownList(int32_t setIndex, uint8_t count, uint8_t sortField, TSortType sortType,
                            bool push, TDataUtilType kind, uint16_t reqID);
    // Members of board set `setIndex` of the plank tab whose first set is `parentSet`.
    void mAskPlankMemberList(int32_t setIndex, int32_t parentSet, uint16_t start, uint8_t count,
                             uint8_t sortField, TSortType sortType, bool push, uint16_t reqID);
    // The page of a set that holds `security`. setIndex -1 lets the server pick the
    // security's market set; for a board set give its plank tab's first set as parentSet
    // (else -1). kind: utPriceList, or utCommClass (answers of an older quote subscription
    // dropped).
    void mAskCommTypeList(int32_t setIndex, int32_t parentSet, const TCommodity* security,
                          uint8_t count, uint8_t sortField, TSortType sortType, bool push,
                          TDataUtilType kind, uint16_t reqID);
    // Member count, rising and falling members and leader of board set `setIndex`.
    void mAskPlankZDFB(int32_t setIndex, int32_t parentSet);

  private:
    template <class Refs>
    void mFillPlanks(TCommodity* security, const Refs& refs, int count) const;
    void mHandleStkPlank(uint32_t tag, TRecordSpan<TPlankRef> refs);
    void mHandlePage(uint16_t type, uint32_t tag, const uint8_t* body, size_t length);
    void mHandlePlankZDFB(uint32_t tag, const uint8_t* body, size_t length);

    TServiceContext& ctx_;
    TConfigStore& config_;
    TSecurityTable& securities_;
    TQuoteFeed& quotes_;
    TColumnModel FColumns;
    std::vector<TCommSetRec> FCommSetList;
    std::vector<std::vector<int32_t>> FPLTabs;
    std::vector<std::vector<TPLTabObj>> FPlTabs2;
    std::vector<int32_t> FPlankTabIdxes;
    std::vector<bool> FPlankTabAnswered;  // plank tabs answered since the last ask
    int32_t FPlankLoaded = 0;
    int32_t FOilTabIdx = -1;
    std::vector<bool> FStkPlankAnswered;  // exchanges answered since the last ask
    int32_t FExcStkPlankLoaded = 0;
    std::vector<int32_t> FZXGSetSlots;  // set indexes used by watchlists, reused on reload
    size_t FZXGSetsUsed = 0;
    std::vector<TClsRightMnuRec> FCRMItems;
};
