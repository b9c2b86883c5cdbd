// TSeriesStore: the series family of the data service. It asks the series the charts draw
// and merges their answers into the securities (SeriesMerge.h):
//   - intraday minutes and the average line of the headline indexes (33005): of the quote
//     subscription's codes (tag kind 6), of one code asked alone (kind 18), of one past day
//     into the private history security (kind 22);
//   - K-line bars of every period (33006), weekly and monthly built from daily bars;
//   - trade and call-auction ticks (33007);
//   - information marks of past days (33031) and of today (33032);
// and tells the listeners: mDispTrendInfo, mDispHistoryTrendInfo, mDispKLineInfo, mDispCJMX.
// Views call the live merges (mKLineFollowQuote, mTrendFollowQuote) on every quote of a
// security they show.
//
// Requests of the subscription's codes carry the subscription tag (mbyTag) and the code's
// position in it; answers of a replaced subscription are dropped. Codes asked alone are
// named by their position among the codes asked one at a time (the quote feed's list),
// which may use 16 bits of the tag there, so no position aliases another.
//
// Main thread; owned by TDataService.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BaseTypes.h"
#include "SeriesMerge.h"

class TAnswerTable;
class TCommodity;
class TConfigStore;
class TQuoteFeed;
class TSecurityTable;
class TServiceContext;
struct TMessageView;

class TSeriesStore {
  public:
    // Days a trend may span: day indexes 0-9, since an index of 10 or more names the
    // average line in the tag.
    static constexpr int kMaxTrendDays = 10;

    TSeriesStore(TServiceContext& ctx, TSecurityTable& securities, TQuoteFeed& quotes,
                 const TConfigStore& config);
    ~TSeriesStore();
    TSeriesStore(const TSeriesStore&) = delete;
    TSeriesStore& operator=(const TSeriesStore&) = delete;

    // The series answers (33005, 33006, 33007, 33031, 33032) join the table here.
    void mRegisterAnswers(TAnswerTable& table);
    // A refusal (0x8002) with this tag: an outstanding trend, history or tick request ends
    // as if answered empty. False when the tag is none of them.
    bool mOnReject(uint32_t tag);
    // The connection dropped: outstanding trend and history requests will not be answered,
    // so their counters end (the securities are told, so no chart waits for good).
    void mOnDisconnect();

    // ---- Intraday minutes ----
    // The trend of `days` days (1-10) of every code of the quote subscription. With `reset`
    // the latest day is asked again; the days not held are asked in any case. A security
    // that holds what is asked is told at once.
    void mAskZSInfo(int32_t days, bool reset);
    // The days from those held up to `days`, without re-asking the latest.
    void mAskZSInfo2(int32_t days);
    // The trend of one code outside the subscription (asked as for mAskZSInfo).
    void mAskSingalZSInfo(const std::string& fullCode, int32_t days = 1, bool reset = true);
    // One past day (0 the latest, at most 255) of a security into HistoryCmdt(), told with
    // mDispHistoryTrendInfo(HistoryCmdt(), has data). False when not sent.
    bool mAskHistoryZSInfo(const std::string& fullCode, int32_t day);
    TCommodity* HistoryCmdt() const { return FHistory.get(); }

    // ---- K-lines ----
    // Bars of period slot `period` (0-5, 7 daily, 8 weekly, 9 monthly): `bars` < 0 the
    // |bars| bars before `start` (kNoStart: the newest), > 0 the bars from `start` on.
    // Weekly and monthly are asked as every daily bar before the first held. With
    // `count` > 0, slots 0 to count - 1 are asked at once. krtBlock asks a code outside the
    // subscription. Nothing is sent for 0 bars or a code that cannot be named.
    void mAskKLineInfo(const std::string& fullCode, int32_t period, int32_t count,
                       TKLineReqTpye kind, int32_t bars, uint32_t start);

    // ---- Ticks ----
    // Up to `count` ticks from `position` (-1 and a negative count: all of today's), or
    // with crtAuction the call-auction ticks (into AuctionAry, by minute of the auction
    // fragment of "ZS" in "custom.xml" unless the security has its own).
    void mAskCJMX(const std::string& fullCode, int32_t position, int32_t count, TCJMXReqType kind);

    // ---- Information marks ----
    void mAskHistoryMine(const std::string& fullCode);
    void mAskCurMine(const std::string& fullCode);

    // ---- Following the live quote ----
    // The last bar of `slot`: 3 when a bar was added, 4 when it was updated, 0 otherwise;
    // an intraday slot without bars asks its last 20 bars instead.
    int mKLineFollowQuote(TCommodity* security, int32_t slot);
    // The minute line; true when the trend is to be redrawn.
    bool mTrendFollowQuote(TCommodity* security);
    const TLiveRules& LiveRules();

  private:
    struct TPending {
        std::string code;
        int32_t count = 0;
    };

    void mAskTrendOf(TCommodity* c, uint32_t tagBase, int32_t days, bool reset, bool grow);
    void mSendTrend(TCommodity* c, uint32_t tag, uint8_t day, bool averageLine, bool keepLength);
    void mForgetPending(const TCommodity* c);
    // The security at a position of the subscription or of the codes asked alone.
    TCommodity* mDynaAt(uint32_t position) const;
    TCommodity* mAskCodeAt(uint32_t position) const;
    int32_t mDynaPosition(const std::string& fullCode) const;
    // One trend or refusal of `tag` counted off its security; tells it at 0.
    void mCountTrend(uint32_t tag);

    void mHandleTrend(const TMessageView& m);
    void mHandleHistoryTrend(uint32_t tag, const uint8_t* body, size_t length, bool refused);
    void mHandleKLine(const TMessageView& m);
    void mHandleCJMX(const TMessageView& m);
    void mHandleHistoryMine(const TMessageView& m);
    void mHandleCurMine(const TMessageView& m);
    const TTimeFrag* mAuctionFrag();

    TServiceContext& ctx_;
    TSecurityTable& securities_;
    TQuoteFeed& quotes_;
    const TConfigStore& config_;
    std::unordered_map<uint32_t, TPending> FPending;  // trend requests not yet answered
    std::unique_ptr<TCommodity> FHistory;
    std::vector<uint32_t> FHistoryPending;  // tags of the history day being asked
    bool FHistoryHasData = false;
    TLiveRules FRules;
    bool FRulesRead = false;
    TTimeFrag FAuctionFrag;
    bool FAuctionRead = false;
    bool FHasAuction = false;
};
