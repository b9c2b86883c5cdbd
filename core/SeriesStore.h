// TSeriesStore: the series family of the data service: the intraday minutes (33005), the
// K-line bars (33006) and the trade ticks (33007) the charts draw, with their requests
// (mAskZSInfo, mAskKLineInfo, mAskCJMX) and the notifications mDispTrendInfo,
// mDispHistoryTrendInfo, mDispKLineInfo and mDispCJMX. It holds nothing yet: the charts that
// ask for series come next, and add their requests, answers and state here.
//
// Main thread; owned by TDataService.
#pragma once

class TAnswerTable;
class TQuoteFeed;
class TSecurityTable;
class TServiceContext;

class TSeriesStore {
  public:
    TSeriesStore(TServiceContext& ctx, TSecurityTable& securities, TQuoteFeed& quotes);
    TSeriesStore(const TSeriesStore&) = delete;
    TSeriesStore& operator=(const TSeriesStore&) = delete;

    // The series answers (33005, 33006, 33007) join the table here.
    void mRegisterAnswers(TAnswerTable& table);

  private:
    TServiceContext& ctx_;
    TSecurityTable& securities_;
    TQuoteFeed& quotes_;
};
