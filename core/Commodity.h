// TCommodity: one listed instrument (stock, fund, bond, index, future, commodity, board)
// with its static data, latest quote, day statistics, finance and rights records, the
// boards it belongs to, and the series the charts draw (intraday minutes, call-auction
// minutes, trade ticks, K-line bars of ten periods).
//
// Owned by the data service from the code table that first lists it until the market base
// is reloaded; everyone else holds plain pointers. Main thread only. Text is UTF-8.
//
// Properties follow one pattern: `msNew()` reads, `SetmsNew(v)` writes; computed ones are
// read-only and documented where they are declared.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "BaseTypes.h"

// Number of K-line period slots: 0 1min, 1 5min, 2 15min, 3 30min, 4 60min, 5 240min,
// 6 unused, 7 day, 8 week, 9 month.
constexpr int kKLinePeriods = 10;
constexpr int kKLineDay = 7;
constexpr int kKLineWeek = 8;
constexpr int kKLineMonth = 9;
// Display name of a period slot ("日线"); "" for slot 6 and out-of-range values.
std::string_view KLinePeriodName(int period);

// Exchanges whose code table is still awaited, by exchange index.
using TInitExcSet = std::bitset<256>;

// The last trade's volume (现手) after a quote moved the day's volume from `before` to
// `after`: the increase; kept when the total did not move (the same quote sent again, a
// push of other fields); 0 when it went down (a new day, a corrected total) or for a
// security's first quote, whose total is the day's and says nothing about the last trade.
inline int64_t NextLastTradeVolume(bool quoteSeen, int64_t before, int64_t after, int64_t last) {
    if (!quoteSeen || after < before) return 0;
    return after > before ? after - before : last;
}

class TCommodity {
  public:
    TCommodity();
    ~TCommodity();
    TCommodity(const TCommodity&) = delete;
    TCommodity& operator=(const TCommodity&) = delete;

    // ---- Fields (decoders of quotes, series, finance write them directly) ----
    PTradeTime mTradeTime = nullptr;
    PExcInfo mExcInfo = nullptr;
    TBasicInfo mBasicInfo;
    // Kept beside the quote: applying one writes these too.
    // Volume added by the last quote, never negative; 0 (shown as "--") for the first quote a
    // security receives, whose whole day's volume is no trade of its own.
    int64_t mi64ManualNewVol = 0;
    bool mbQuoteSeen = false;  // a quote has been applied since the security was made
    std::array<int32_t, 5> mnBuyVolDiff{};
    std::array<int32_t, 5> mnSellVolDiff{};
    std::array<std::unique_ptr<TSTKDayStat>, 4> mpDayStat;  // 0 today, 1-3 earlier days
    TCommFinance mpCommFin;                                 // count 0 when none
    TCommPower mpCommPower;                                 // count 0 when none
    int32_t miTag = -1;                                     // user mark, -1 none
    bool mbChecked = false;
    std::vector<TCommodity*> mPlanks;  // boards this security belongs to (not owned)
    uint16_t mwMemberCnt = 0;          // boards: members, leader, rising and falling
    std::string mstrLeader;
    uint16_t mwUpCnt = 0, mwDownCnt = 0;
    bool mbIsClose = false;
    bool mbAuctionFinished = false;
    bool mbCJMXReqFinished = false;
    int32_t miCJMXReqCount = 0;
    int32_t miCJMXPos = 0;
    int32_t miMinAskCount = 0;
    int32_t miMinDays = 0;
    int32_t miTimeCount = 0;
    int32_t miMinInterval = 0;
    int32_t miTradeInterval = 0;  // trading minutes a day; a day has this + 1 slots
    int32_t miAuctionInterval = 0;
    PTimeFrag mAuctionTimeFrag = nullptr;
    float msOverlyScale = 0;
    int32_t miMinNum = 0;
    uint8_t mKLineType = 0;
    std::array<std::vector<TKLineInfo>, kKLinePeriods> mpKLineArys;  // bars per period
    uint16_t mHistoryMineCrc = 0;
    std::vector<TInfoMines> mHistoryMines;
    TInfoMines mCurrentMines;
    std::vector<TSingalInfoMine> mMines;
    std::vector<TDateTime> MinTimes;  // date of each day in MinAry
    std::vector<TMinInfo> MinAry;     // miTimeCount x (miTradeInterval + 1), oldest day first
    std::vector<TMinInfo> AuctionAry;
    std::vector<TCJMXInfo> CJMXAry;  // trade ticks; miCJMXNum() of them
    std::array<int32_t, kKLinePeriods> KLineDrawedIndex{};
    std::array<bool, kKLinePeriods> KLineReqFinished{};
    std::array<bool, kKLinePeriods> KLineFirstReqFinished{};
    std::array<int64_t, kKLinePeriods> KLineLastVol{};
    std::array<int64_t, kKLinePeriods> KLineLastAmount{};
    std::array<int32_t, kKLinePeriods> miKLineReceiveCount{};
    std::array<int32_t, kKLinePeriods> miKLineReqCount{};
    bool mbKLineFirstReq = false;

    // Bars held per period (the size of that period's array).
    int32_t KLineNums(int period) const;
    int32_t miCJMXNum() const { return static_cast<int32_t>(CJMXAry.size()); }

    // ---- Life cycle of the series ----

    // Forgets every series (minutes, auction, ticks, K-lines, today's and the chart's
    // marks) with their counters and flags; static data, quote, day statistics, finance
    // and boards stay.
    void mInitial();
    // Copies trade time, exchange and all static and dynamic data into `target`.
    void mAssign(TCommodity* target) const;

    TSTKDayStat* mGetDayStat(int index) const;
    void mSetDayStat(int index, std::unique_ptr<TSTKDayStat> item);
    void mSetKLineAry(int period, std::vector<TKLineInfo> bars);

    // The exchange is still awaiting its code table.
    bool IsInitial(const TInitExcSet& awaited) const {
        const int32_t exc = miExc();
        return exc >= 0 && exc < static_cast<int32_t>(awaited.size()) && awaited.test(exc);
    }

    // ---- Identity and static data ----
    uint16_t mwID() const { return st().mwID; }
    void SetmwID(uint16_t v) { st().mwID = v; }
    const std::string& mstrCode() const { return st().mstrCode; }
    void SetmstrCode(std::string_view v);  // at most 32 ANSI bytes
    const std::string& mstrName() const { return st().mstrName; }
    void SetmstrName(std::string_view v);  // at most 32 ANSI bytes
    // Pinyin initials of the name (PinyinInitials), the key a sort by name compares; worked
    // out once and again only after the name changed.
    const std::string& NameInitials() const;
    const std::string& mstrPY() const { return st().mstrPY; }
    void SetmstrPY(std::string_view v);  // at most 16 ANSI bytes
    int32_t miExc() const { return st().miExc; }
    void SetmiExc(int32_t v) { st().miExc = v; }
    uint16_t mwExcPre() const { return st().mwExcPre; }
    void SetmwExcPre(uint16_t v) { st().mwExcPre = v; }
    TCommodityType meCommType() const { return st().meCommType; }
    void SetmeCommType(TCommodityType v) { st().meCommType = v; }
    uint8_t mbyPrec() const { return st().mbyPrec; }
    void SetmbyPrec(uint8_t v) { st().mbyPrec = v; }
    uint16_t mwVolUnit() const { return st().mwVolUnit; }
    void SetmwVolUnit(uint16_t v) { st().mwVolUnit = v; }
    int64_t mi64TotalIssued() const { return st().mi64TotalIssued; }
    void Setmi64TotalIssued(int64_t v) { st().mi64TotalIssued = v; }
    int64_t mi64FloatIssued() const { return st().mi64FloatIssued; }
    void Setmi64FloatIssued(int64_t v) { st().mi64FloatIssued = v; }
    float msAdvStop() const { return st().msAdvStop; }
    void SetmsAdvStop(float v) { st().msAdvStop = v; }
    float msDecStop() const { return st().msDecStop; }
    void SetmsDecStop(float v) { st().msDecStop = v; }
    float ms7DayClose() const { return st().ms7DayClose; }
    void Setms7DayClose(float v) { st().ms7DayClose = v; }
    float ms30DayClose() const { return st().ms30DayClose; }
    void Setms30DayClose(float v) { st().ms30DayClose = v; }
    float ms365DayClose() const { return st().ms365DayClose; }
    void Setms365DayClose(float v) { st().ms365DayClose = v; }
    // Prefix letters followed by the code ("SH600000").
    std::string mstrFullCode() const;
    // Previous close; for a future-like kind with a previous settlement price
    // (msPrevSettle), that price.
    float msLastClose() const;
    // Futures reuse two share fields of the code table, and only these read them so:
    // mi64TotalIssued carries the previous settlement price x 10^prec (0 none) on an exchange
    // with settlement prices, the low 32 bits of mi64FloatIssued the previous open interest.
    bool HasPrevSettle() const;
    float msPrevSettle() const;  // 0 without one
    int64_t miPrevOpenInterest() const;
    void SetmsLastClose(float v) { st().msLastClose = v; }
    // The stored previous close, whatever the kind.
    float StoredLastClose() const { return st().msLastClose; }

    // ---- Quote ----
    TDateTime mTime() const { return dy().mTime; }
    void SetmTime(TDateTime v) { dy().mTime = v; }
    float msOpen() const { return dy().msOpen; }
    void SetmsOpen(float v) { dy().msOpen = v; }
    float msHigh() const { return dy().msHigh; }
    void SetmsHigh(float v) { dy().msHigh = v; }
    float msLow() const { return dy().msLow; }
    void SetmsLow(float v) { dy().msLow = v; }
    float msNew() const { return dy().msNew; }
    void SetmsNew(float v) { dy().msNew = v; }
    int64_t mi64Volume() const { return dy().mi64Volume; }
    // Also sets mi64ManualNewVol (NextLastTradeVolume).
    void Setmi64Volume(int64_t v);
    int64_t mi64Amount() const { return dy().mi64Amount; }
    void Setmi64Amount(int64_t v) { dy().mi64Amount = v; }
    int64_t mi64InnerVol() const { return dy().mi64InnerVol; }
    void Setmi64InnerVol(int64_t v) { dy().mi64InnerVol = v; }
    int64_t mi64NewVol() const { return mi64ManualNewVol; }
    int64_t mManualNewVol() const { return mi64ManualNewVol; }
    float msVolRate() const { return dy().msVolRate; }
    void SetmsVolRate(float v) { dy().msVolRate = v; }
    float msBuySellRate() const { return dy().msBuySellRate; }
    void SetmsBuySellRate(float v) { dy().msBuySellRate = v; }
    float msRiseRate() const { return dy().msRiseRate; }
    void SetmsRiseRate(float v) { dy().msRiseRate = v; }
    uint32_t mcOpenInterest() const { return dy().mcOpenInterest; }
    void SetmcOpenInterest(uint32_t v) { dy().mcOpenInterest = v; }
    float msSettlePrice() const { return dy().msSettlePrice; }
    void SetmsSettlePrice(float v) { dy().msSettlePrice = v; }
    float msMarketPE() const { return dy().msMarketPE; }
    void SetmsMarketPE(float v) { dy().msMarketPE = v; }
    float msMarketPB() const { return dy().msMarketPB; }
    void SetmsMarketPB(float v) { dy().msMarketPB = v; }
    float msIndexValue() const { return dy().msIndexValue; }
    void SetmsIndexValue(float v) { dy().msIndexValue = v; }
    int8_t msiRedGreen() const { return dy().msiRedGreen; }
    void SetmsiRedGreen(int8_t v) { dy().msiRedGreen = v; }

    // Order book (level 0-4) and, for indexes, member statistics (group 0-3). Out-of-range
    // levels and groups read 0 and are not written.
    float mGetBuyPrice(int level) const;
    void mSetBuyPrice(int level, float v);
    uint32_t mGetBuyVol(int level) const;
    void mSetBuyVol(int level, uint32_t v);
    float mGetSellPrice(int level) const;
    void mSetSellPrice(int level, float v);
    uint32_t mGetSellVol(int level) const;
    void mSetSellVol(int level, uint32_t v);
    uint32_t mGetUp(int group) const;
    void mSetUp(int group, uint32_t v);
    uint32_t mGetDown(int group) const;
    void mSetDown(int group, uint32_t v);
    uint32_t mGetPlane(int group) const;
    void mSetPlane(int group, uint32_t v);
    int64_t mGetTotalAmnt(int group) const;
    void mSetTotalAmnt(int group, int64_t v);

    // Applies one quote item: its time when `withTime`; open, high, low and last price (a
    // last price of 0 takes msLastClose); the day's totals (mi64ManualNewVol follows the
    // volume); the three ratios; the order book over the exchange's levels, or an index's
    // member statistics and market values; open interest and settlement price. With
    // `volumeChanges`, on an exchange that reports volumes, level i of mnBuyVolDiff
    // (mnSellVolDiff) becomes the new bid (ask) volume at level i minus the old volume at the
    // same price, or 0 when that price was not in the old book or the new price is 0.
    void mApplyDynaItem(const TDYNAITEM& item, bool withTime, bool volumeChanges);
    // Last price and totals before a quote is applied, for views that turn quotes into ticks.
    TSavedCmdtRecord mSaveRecord() const {
        TSavedCmdtRecord r;
        r.msNewPrice = msNew();
        r.mi64Amount = mi64Amount();
        r.mi64Volume = mi64Volume();
        r.mi64InnerVol = mi64InnerVol();
        r.mi64OutVol = mi64OuterVol();
        r.mcOpenInterest = mcOpenInterest();
        return r;
    }
    // Asks the processor to bring what applying a quote reads and writes into the cache
    // ahead of the update: from the precision and previous close through the quote to the
    // volume differences, which lie together.
    void mPrefetchQuote() const {
        const char* p = reinterpret_cast<const char*>(&mBasicInfo.mStatic.miExc);
        const char* end = reinterpret_cast<const char*>(&mnSellVolDiff + 1);
        for (; p < end; p += 64) __builtin_prefetch(p, 1);
        __builtin_prefetch(end - 1, 1);
    }

    // ---- Derived quote values ----
    // Amount / (volume x lot) when both are positive, else the last price.
    float msAvg() const;
    int64_t mi64OuterVol() const { return mi64Volume() - mi64InnerVol(); }
    // Inner / outer volume; -1 when inner >= volume.
    float msInOutRate() const;
    float msRise() const { return msNew() - msLastClose(); }
    // Percent against the previous close (7-day, 30-day close); 0 unless both are positive.
    float msRisePercent() const;
    float ms7DayRisePercent() const;
    float ms30DayRisePercent() const;
    // (high - low) x 100 / stored previous close; 0 when that is not positive.
    float msSwingPercent() const;
    // Volume x 100 / float shares; -1 when the float is not positive.
    float msTurnover() const;
    // Float x 100 / total shares; -1 when the total is not positive.
    float msFloatPercent() const;
    // Indexes: the stored market values. Others: shares x price x lot, rounded, with the
    // previous close standing in for a missing last price. Writing only affects indexes.
    int64_t mi64TotalValue() const;
    void Setmi64TotalValue(int64_t v);
    int64_t mi64FloatValue() const;
    void Setmi64FloatValue(int64_t v);
    // Bid (ask) volume over the exchange's book levels; 0 for an index or without exchange.
    int64_t mnBuy() const;
    int64_t mnSell() const;
    int64_t mnBuySellDiff() const { return mnBuy() - mnSell(); }
    // Not an ETF and nothing traded (last price below 0.000001).
    bool mbIsHalt() const;
    // Neither a last price nor a stored previous close.
    bool mbIsRansom() const;
    // Open interest minus the previous open interest (miPrevOpenInterest).
    int64_t miAddInterest() const;
    // Main fund flow from today's day statistics; 0 without them.
    float msInflow() const;
    float msOutflow() const { return -msInflow(); }
    // Name of the first board, or "".
    std::string mstrIndustry() const;

    // ---- Finance (record 0; all 0 without finance data) ----
    bool HasFinance() const { return !mpCommFin.mpFinance.empty(); }
    float msAShare() const;
    float msBShare() const;
    float msEarnPS() const;
    float msAssetPS() const;
    float msAllProfit() const;
    float msNetProfit() const;
    float msProfitInc() const;
    float msAsset() const;
    float msFloatAsset() const;
    float msFixedAsset() const;
    float msIntAsset() const;
    float msMainIncome() const;
    float msRONA() const;
    float msAllDebet() const;
    float msHolderEquity() const;
    float msCapitalFund() const;
    float msAccuFundPS() const;
    // Ratios in percent; 0 when the divisor is 0.
    float msMainProfitRate() const;
    float msAssetDebetRate() const;
    float msIPIA() const;
    // Report quarter 1-4 from the report date (mmdd 331, 630, 930, 1231), else 255.
    uint8_t mbyPeriod() const;
    // mbyPeriod x price / (EPS x 4); 0 when EPS is 0.
    float msPE() const;
    // Price / assets per share; 0 when that is 0.
    float msPB() const;

    // ---- Exchange capabilities (false without an exchange) ----
    bool HasMarketVOL() const { return HasAttr(0x1); }
    bool HasMarketAMT() const { return HasAttr(0x2); }
    bool HasMarketOpenInterest() const { return HasAttr(0x4); }
    bool HasMarketSettlePrice() const { return HasAttr(0x8); }
    bool HasMoveAvg() const { return HasAttr(0x200); }
    bool Has240Min() const { return HasAttr(0x400); }
    TCommBaseType BaseType() const { return CommBaseType(meCommType()); }

    // ---- Direct field access under the names the views use ----
    int32_t Tag() const { return miTag; }
    void SetTag(int32_t v) { miTag = v; }
    bool Checked() const { return mbChecked; }
    void SetChecked(bool v) { mbChecked = v; }
    PTradeTime TradeTime() const { return mTradeTime; }
    PExcInfo ExcInfo() const { return mExcInfo; }
    const TCommFinance* CommFin() const { return &mpCommFin; }
    TCommFinance* CommFin() { return &mpCommFin; }
    const TCommPower* CommPower() const { return &mpCommPower; }
    TCommPower* CommPower() { return &mpCommPower; }
    const std::vector<TCommodity*>& Planks() const { return mPlanks; }

  private:
    TStaticInfo& st() { return mBasicInfo.mStatic; }
    const TStaticInfo& st() const { return mBasicInfo.mStatic; }
    TDynamicInfo& dy() { return mBasicInfo.mDynamic; }
    const TDynamicInfo& dy() const { return mBasicInfo.mDynamic; }
    mutable std::string initialsOf_;  // the name NameInitials was worked out for
    mutable std::string initials_;
    bool HasAttr(uint16_t bit) const {
        return mExcInfo != nullptr && (mExcInfo->mwMarketAttr & bit) != 0;
    }
    const TBASIC_FINANCE* Fin() const {
        return mpCommFin.mpFinance.empty() ? nullptr : &mpCommFin.mpFinance[0];
    }
    int BookLevels() const;
    void mNoteVolume(int64_t before, int64_t after);
};

// UTF-8 text cut so that its code page 936 form takes at most `max_ansi_bytes` (ASCII one
// byte, every other character two), without splitting a character.
std::string CutToAnsiWidth(std::string_view utf8, size_t max_ansi_bytes);
