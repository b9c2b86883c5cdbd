// TStartupChain: the data service's start-up chain across the families: local reload, type
// document (33001), market base (33002), the code tables of every exchange (33003), the
// finance and rights files (33013), the boards of the plank tabs (33018) and the
// memberships of SH and SZ (33030), then for a logged-in user the downloads of the
// accounts family; mAfterInit ends it. Also the server's re-initialisation of named
// exchanges (33011) and the code-table watchdog, which asks missing tables again every
// 30 s and after ten ticks has the login window start over.
//
// Every step checks the connection first and stops when it is down, so a lost connection
// ends the chain; the next connection runs it again from mInitial.
//
// Main thread; owned by TDataService.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ProtoStartup.h"

class TAccountSync;
class TAnswerTable;
class TConfigStore;
class TMarketCaches;
class TQuoteFeed;
class TQuoteLists;
class TSecurityTable;
class TServiceContext;
class TServiceTimer;

// Code-table watchdog.
constexpr int kCodeTableWatchdogMs = 30000;
constexpr int kCodeTableWatchdogTicks = 10;
inline constexpr const char* kCodeTableTimeoutHint = "未能成功获取市场品种信息";

// The families the chain moves through.
struct TStartupFamilies {
    TConfigStore& config;
    TSecurityTable& securities;
    TQuoteFeed& quotes;
    TQuoteLists& lists;
    TMarketCaches& caches;
    TAccountSync& accounts;
};

class TStartupChain {
  public:
    TStartupChain(TServiceContext& ctx, TStartupFamilies families);
    ~TStartupChain();
    TStartupChain(const TStartupChain&) = delete;
    TStartupChain& operator=(const TStartupChain&) = delete;

    void mRegisterAnswers(TAnswerTable& table);

    // Starts the chain: the headline indexes, the local reload when it is due, the user's
    // catalogue and watchlists, then the type document.
    void mInitial();
    void mAskTypeXML();
    void mAskMarketInfo();
    void mStopWatchdog();
    // The watchdog timer and its tick count (for hosts and tests).
    TServiceTimer* CodeTableTimer() const { return FCodeTableTimer.get(); }
    int32_t CodeTableTicks() const { return FCodeTableTicks; }

    // ---- The chain's answers ----
    void mHandleTypeXML(const TTypeXmlAnswer& answer);                                // 33001
    void mHandleMarketInfo(const TMarketBaseAnswer& answer);                          // 33002
    void mHandleCodeTable(uint32_t tag, const TCodeTableAnswer& answer);              // 33003
    void mHandleServerInit(const std::vector<uint16_t>& prefixes);                    // 33011
    void mHandleFile(uint32_t tag, const TFileAnswer& answer);                        // 33013
    void mHandlePlankSubClass(uint32_t tag, const std::vector<TBoardEntry>& boards);  // 33018
    void mHandleMktStkPlank(uint32_t tag, TRecordSpan<TPlankRefRecord> records);      // 33030

  private:
    void mReloadLocal();
    void mOnCodeTableArrived(int32_t exchange);
    void mOnAllCodeTables();
    void mOnPlankClassesLoaded();
    // A server re-initialisation is complete: tell who waits for it.
    void mFinishServerInit();
    void mStartWatchdog();
    void mOnWatchdog();

    TServiceContext& ctx_;
    TStartupFamilies f_;
    std::unique_ptr<TServiceTimer> FCodeTableTimer;
    int32_t FCodeTableTicks = 0;
    std::vector<int32_t> FExcSrvInit;  // exchanges the last re-initialisation named
    bool FTypeXmlLoaded = false;
    bool FMarketBaseLoaded = false;
};
