// TQuoteFeed: the quotes family of the data service. It sends the quote requests, applies
// the answers to the securities and tells who asked:
//   - quote lists (33009) through subscriptions (QuoteSubscription.h): its own lists (the
//     quote subscription, headline indexes, index list, watchlist page, a stock's boards, a
//     selection result) and the ones background consumers hold;
//   - single codes asked once (33009, kind utIntegrate), by their position in a list that
//     only grows;
//   - market-wide snapshots (33004) and day statistics (0x8100) of SH and SZ, one
//     security's day statistics (33022, 33033), the index contribution list (33029).
// Quote items of an exchange that awaits its code table are not applied.
//
// Main thread; owned by TDataService. Securities come from the security table.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BaseTypes.h"
#include "Protocol.h"
#include "QuoteSubscription.h"

class TAnswerTable;
class TSecurityTable;
class TServiceContext;
struct TDYNAITEM;

// The marks of the market-wide snapshots and statistics last applied, sent back with the
// next request so the server can answer "unchanged".
struct TMarketMarks {
    uint32_t shDyna = 0, szDyna = 0, shStat = 0, szStat = 0;
};

class TQuoteFeed {
  public:
    static constexpr size_t kMaxListCodes = 255;  // the count of a list request is one byte

    TQuoteFeed(TServiceContext& ctx, TSecurityTable& securities);
    ~TQuoteFeed();
    TQuoteFeed(const TQuoteFeed&) = delete;
    TQuoteFeed& operator=(const TQuoteFeed&) = delete;

    void mRegisterAnswers(TAnswerTable& table);

    // A subscription of `kind` told through `consumer`, for a holder outside the feed;
    // nullptr for the kinds of the feed's own lists (utPrimeIndex, utPriceList, the quote
    // subscription's kinds, utZSList, utStkPlank, utIntegrate, utTJXG).
    std::unique_ptr<TQuoteSubscription> mSubscribe(TDataUtilType kind, TQuoteConsumer& consumer);

    // ---- The quote subscription (kinds utDynaInfo .. utCJMX, utMultiStock, utMultiCycle) ----
    // The list and single-code forms replace the list and advance the subscription tag, so
    // the answers of the subscription they replace are dropped.
    void mAskDynaInfo(TDataUtilType kind, const std::vector<std::string>& codes, bool push);
    void mAskDynaInfo(TDataUtilType kind, const std::string& fullCode, bool push);
    // One code, once, outside the subscription (kind utIntegrate).
    void mAskDynaInfo(const std::string& fullCode);
    uint8_t mbyTag() const { return FTag; }
    const std::vector<std::string>& mDynaCodeList() const;
    // Position of the code among the codes asked one at a time, adding it when missing.
    // Positions never move, so an answer still names the code it was asked for.
    int32_t mAddAskCode(const std::string& fullCode);

    // ---- The feed's other lists ----
    // Quotes of a selection result, always pushed; a new request number names the answers.
    void mAskCommList(const std::vector<TCommodity*>& securities, TDataUtilType kind);
    uint16_t mwCommonReqID() const;
    const std::vector<std::string>& mCommonList() const;
    void mAskZhiShuListInfo(TDataUtilType kind, const std::vector<std::string>& codes);
    // Quotes of the boards the security belongs to.
    void mAskStkPlankList(const TCommodity* security);
    const std::vector<std::string>& mStkPlankList() const;
    // The headline indexes: "SH000001" 沪, "SZ399001" 深, "SZ399006" 创, "SZ399005" 中小.
    void mResetPrimeIndexes();
    const std::vector<TPrimeIndex>& PrimeIdxes() const { return FPrimeIdxes; }
    void mAskPrimeIndex();
    // Quotes of watchlist `listIndex` with its member codes; a new request number names the
    // answers, which must carry the same list index.
    void mAskZXList(int32_t listIndex, const std::vector<std::string>& codes, bool push);
    int32_t miZXIndex() const { return FZXIndex; }
    uint16_t mwZXReqID() const;
    const std::vector<std::string>& mZXCodeList() const;
    // Ends the pushes of these message types.
    void mAskCancelPush(const std::vector<uint16_t>& types);

    // The latest quote time any answer carried (wire time, 0 before the first): the
    // market's own clock, which need not be the computer's.
    uint32_t MarketWireTime() const { return FMarketWireTime; }

    // ---- Market-wide data and statistics (QuoteFeedStats.cpp) ----
    // Snapshot (33004) and day statistics (0x8100) of "SH" or "SZ"; other prefixes send
    // nothing. mDispMktDyna follows once every outstanding one answered.
    void mAskMktDynaInfo(uint16_t prefix);
    void mAskMktCurStat(uint16_t prefix);
    int32_t mMarketAskCount() const { return FMarketAskCount; }
    TMarketMarks& MarketMarks() { return FMarketMarks; }
    // A changed code table reorders the exchange, so snapshots held so far no longer match.
    void mForgetMarketMarks(uint16_t prefix);
    // Day statistics of one security for `days` days (33022): kind utStkFund for a code of
    // the quote subscription, utPriceList for a code of a list; other kinds send nothing.
    void mAskCommDayStat(TDataUtilType kind, const std::string& fullCode, int32_t days);
    // Statistics of the three days before today (33033); answered by mDispFundInfo.
    void mAskCommMulDayStat(const std::string& fullCode, bool fromList);
    // The 15 members that move the index of `market` most (33029), members of `exchange`.
    void mAskMktIndexOfUp(uint16_t market, int32_t exchange, bool descending);
    const std::vector<TIndexOfUp>& ArrIndexOfUp() const { return FIndexOfUp; }

    // The connection dropped: outstanding market requests will not be answered.
    void mOnDisconnect() { FMarketAskCount = 0; }
    // The market was loaded anew: securities held by the index contributions are gone.
    void mForgetSecurities();

  private:
    friend class TQuoteSubscription;
    class TOwnConsumer;

    void mAdd(TQuoteSubscription* s) { FLive.push_back(s); }
    void mRemove(TQuoteSubscription* s);
    TQuoteSubscription* mRoute(uint32_t tag) const;
    void mSendCodeList(uint16_t type, uint16_t attr, uint32_t tag, uint16_t fieldWord,
                       const std::vector<std::string>& codes);
    // The list replaced: answers being applied against the old codes must stop.
    void mListsChanged() { ++FQuoteListGen; }
    uint8_t AnswerKind() const { return FAnswerKind; }

    // Answers.
    void mHandleDynaList(const TMessageView& m);
    void mApplyList(TQuoteSubscription& list, uint8_t kind, const TMessageView& m);
    void mHandleSingleDyna(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleMktDyna(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleMktCurStat(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleCommDayStat(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleCommMulDayStat(uint32_t tag, const uint8_t* body, size_t length);
    void mHandleIndexOfUp(uint32_t tag, const uint8_t* body, size_t length);
    void mOnMarketAnswer();
    // The security a day-statistics answer names, or nullptr.
    TCommodity* mDayStatTarget(uint32_t tag, bool several, int* item) const;

    TServiceContext& ctx_;
    TSecurityTable& securities_;
    std::vector<TQuoteSubscription*> FLive;  // every subscription, the feed's own first
    // The feed's own lists and what they tell.
    std::unique_ptr<TOwnConsumer> FPrimeTold, FDynaTold, FZSTold, FZXTold, FBoardsTold,
        FSelectionTold;
    std::unique_ptr<TQuoteSubscription> FPrime, FDyna, FZS, FZX, FBoards, FSelection;
    uint8_t FTag = 0;                    // the quote subscription's tag
    int32_t FZXIndex = 0;                // the watchlist whose page was asked last
    TCommodity* FBoardsStock = nullptr;  // whose boards the boards list holds
    std::vector<TPrimeIndex> FPrimeIdxes;
    std::vector<std::string> FAskCodeList;  // codes asked one at a time, in order added
    std::unordered_map<std::string, int32_t> FAskCodeIndex;
    uint32_t FQuoteListGen = 0;  // counts replacements of the lists answers are read against
    uint8_t FAnswerKind = 0;     // the tag kind of the answer being applied
    std::vector<TCommodity*> FListScratch;  // securities of the quote list being applied
    uint32_t FMarketWireTime = 0;
    int32_t FMarketAskCount = 0;  // outstanding 33004 and 0x8100 requests
    TMarketMarks FMarketMarks;
    std::vector<TIndexOfUp> FIndexOfUp;
};
