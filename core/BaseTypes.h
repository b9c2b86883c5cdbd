// In-memory records and enumerations shared across the program: exchanges and their trade
// times, static and dynamic quote data, series items, finance and rights records, notices,
// account and list records, and the enumerations whose ordinals travel in tags, files and
// configuration documents (declaration order is the ordinal; do not reorder). The kinds of
// views and the enumerations of frames belong to the user interface (shell/ViewKinds.h).
//
// Text is UTF-8. Times are TDateTime: days since 1899-12-30, the fraction is the time of
// day; wire times convert to and from it in China time (UTC+8).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "NetTypes.h"

using TDateTime = double;

// ---- Enumerations ----

enum TCommodityType : uint8_t {
    ctINDEX,
    ctSTOCK,
    ctFUND,
    ctBOND,
    ctOTHER_STOCK,
    ctOPTION,
    ctEXCHANGE,
    ctFUTURE,
    ctFTR_IDX,
    ctRGZ,
    ctETF,
    ctLOF,
    ctCOV_BOND,
    ctTRUST,
    ctWARRANT,
    ctREPO,
    ctCOMM,
    ctSTOCKFUND,
    ctBONDFUND,
    ctHYBRIDFUND,
    ctCPTPSVFUND,
    ctMONEYFUND,
    ctNVMONEYFUND,
    ctSMFUND,
    ctQDIIFUND,
    ctLEND_MMKT,
    ctRATE_MMKT,
    ctSTOCKB,
    ctOPENFUND,
    ctINOUTBASE,
    ctPLANK
};
constexpr int kCommodityTypeCount = ctPLANK + 1;

enum TDataUtilType : uint8_t {
    utTypeXML,
    utMarketBase,
    utCodeTable,
    utPrimeIndex,
    utPriceList,
    utDynaInfo,
    utTrend,
    utKLine,
    utCJMX,
    utFinance,
    utPower,
    utRoll,
    utPlankSubClass,
    utMultiStock,
    utMultiCycle,
    utCommClass,
    utZSList,
    utStkPlank,
    utIntegrate,
    utZDFB,
    utTJXG,
    utF10,
    utHistory,
    utStkFund,
    utPreAlert,
    utMockTrade,
    utCompositeSort
};

enum TKLineReqTpye : uint8_t {
    krtBlock,
    krtMove,
    krtZoom,
    krtDynaAdd,
    krtDynaOver,
    krtTypeChange,
    krtCmdtChange,
    krtOverly
};
enum TCJMXReqType : uint8_t { crtNone, crtAuction };
// Price adjustment mode (the "ct" names clash with TCommodityType, hence the scope).
enum class TCQType : uint8_t { ctNone, ctFront, ctBack };
enum TCommBaseType : uint8_t { cbtIndex, cbtStock, cbtFuture };
enum TListFieldsType : uint8_t { lftIndex, lftStock, lftFuture, lftCommodity, lftExchange };
enum TCommandType : uint8_t { cdtHotKey, cdtCommodity, cdtPlank, cdtFormula };
enum TPLType : uint8_t {
    pltNormal,
    pltZXG,
    pltPlate,
    pltStkPlank,
    pltInteFuture,
    pltIntePlate,
    pltInteZXG,
    pltPlateMember,
    pltMiniPlateMem,
    pltMultiMember,
    pltConSel
};
enum TFieldType : uint8_t {
    ftDynamic,
    ftStatic,
    ftCapital,
    ftFinance,
    ftExtra,
    ftAssist,
    ftIndex,
    ftCommodity,
    ftPlateIdx,
    ftFuture
};
enum TFieldValueType : uint8_t {
    fvtPrice,
    fvtPercent,
    fvtInt,
    fvtBigInt,
    fvtCardinal,
    fvtFloat,
    fvtDouble,
    fvtText,
    fvtDate,
    fvtTime,
    fvtDateTime,
    fvtBool,
    fvtIncrement,
    fvtCode,
    fvtPriceDelta,
    fvtAmount,
    fvtVolume,
    fvtImage,
    fvtCustomDraw
};
enum TSortType : uint8_t { stNoSort, stDescend, stAscend };

enum TFieldID : uint8_t {
    fidXH,
    fidName,
    fidCode,
    fidXJ,
    fidZhangFu,
    fidZhangDie,
    fidZLJLR,
    fid5DayZF,
    fid20DayZF,
    fidSSHY,
    fidZhangSu,
    fidXS,
    fidZongShou,
    fidLB,
    fidHSL,
    fidZE,
    fidZuoShou,
    fidJK,
    fidZG,
    fidZuiDi,
    fidJJ,
    fidZhenFu,
    fidWBuyJ,
    fidWSellJ,
    fidNP,
    fidWP,
    fidNWB,
    fidWC,
    fidWB,
    fidZGB,
    fidLTGB,
    fidLTAG,
    fidLTBG,
    fidLTBL,
    fidGDRS,
    fidRJCGS,
    fidZSZ,
    fidLTSZ,
    fidDTSYL,
    fidJTSYL,
    fidSJL,
    fidMGSY,
    fidMGJZC,
    fidLRZE,
    fidJLR,
    fidJLRZZL,
    fidZCZJ,
    fidLDZC,
    fidGDZC,
    fidWXZC,
    fidZYYWSR,
    fidZYLRL,
    fidZJCSYL,
    fidZCFZBL,
    fidFZHJ,
    fidGDQYHJ,
    fidGJJ,
    fidMGGJJ,
    fidTZSYZB,
    fidTag,
    fidLZG,
    fidZDFB,
    fidGPS,
    fidCC,
    fidZCC,
    fidZC,
    fidJSJ,
    fidZJSJ,
    fidBuy1L,
    fidSell1L,
    fidDeLei,
    fidPreAlert
};
constexpr int kFieldIDCount = fidPreAlert + 1;
static_assert(kFieldIDCount == 72);

// The display name of a security kind ("指数", "股票", ...); "" for values out of range.
std::string_view CommodityTypeName(int type);

// Group of a kind: indexes, future-like kinds, and every other kind.
TCommBaseType CommBaseType(TCommodityType type);

// ---- Exchanges and trade times ----

struct TTimeFrag {
    uint16_t mwOpen = 0;   // HHMM
    uint16_t mwClose = 0;  // HHMM
};

// Minutes of a fragment; a fragment whose open is not before its close runs past midnight
// (equal open and close is a whole day).
int FragMinutes(uint16_t open_hhmm, uint16_t close_hhmm);
inline int FragMinutes(const TTimeFrag& f) {
    return FragMinutes(f.mwOpen, f.mwClose);
}

struct TTradeTime {
    std::vector<TTimeFrag> mpFrag;
    uint8_t mbyFragNum() const { return static_cast<uint8_t>(mpFrag.size()); }
    int TradeMinutes() const;  // sum of the fragments' lengths
};

struct TExcInfo {
    int32_t miExc = 0;
    uint16_t mwPrefix = 0;
    uint16_t mwMarketAttr = 0;
    uint8_t mbyDynaBSNum = 0;  // order-book levels, at most 5
    std::vector<TTradeTime> mpTradeTime;
    uint32_t mcDate = 0;  // current trading date from the code table
    uint8_t mbyNumTradeTime() const { return static_cast<uint8_t>(mpTradeTime.size()); }
};
using PExcInfo = TExcInfo*;
using PTradeTime = const TTradeTime*;
using PTimeFrag = const TTimeFrag*;

struct TTimeMark {
    uint8_t miDayIndex = 0;
    uint16_t mwTime = 0;  // HHMM
    int32_t miOffset = 0;
    uint8_t mbyTag = 0;
    bool mbFragEnd = false;
};

// ---- Static and dynamic data of a security ----

struct TStaticInfo {
    uint16_t mwID = 0;
    std::string mstrCode;  // code without exchange letters, at most 32 bytes
    std::string mstrName;  // at most 32 bytes
    std::string mstrPY;    // pinyin initials, at most 16 bytes
    int32_t miExc = 0;
    uint16_t mwExcPre = 0;
    TCommodityType meCommType = ctINDEX;
    uint8_t mbyPrec = 0;
    uint16_t mwVolUnit = 0;
    int64_t mi64TotalIssued = 0;
    int64_t mi64FloatIssued = 0;
    float msLastClose = 0;
    float msAdvStop = 0;
    float msDecStop = 0;
    float ms7DayClose = 0;
    float ms30DayClose = 0;
    float ms365DayClose = 0;
};

struct TDynamicInfo {
    TDateTime mTime = 0;
    float msOpen = 0, msHigh = 0, msLow = 0, msNew = 0;
    int64_t mi64Volume = 0, mi64Amount = 0, mi64InnerVol = 0;
    uint32_t mi64NewVol = 0;  // volume of the latest trade
    float msVolRate = 0, msBuySellRate = 0, msRiseRate = 0;
    uint32_t mcOpenInterest = 0;
    float msSettlePrice = 0;
    union {
        struct {
            float msBuyPrice[5];
            uint32_t mcBuyVol[5];
            float msSellPrice[5];
            uint32_t mcSellVol[5];
        } book;
        struct {
            uint32_t mcUp[4];
            uint32_t mcDown[4];
            uint32_t mcPlane[4];
            int64_t mi64TotalAmnt[4];
        } index;
    } v{};
    float msMarketPE = 0, msMarketPB = 0, msIndexValue = 0;
    int64_t mi64FloatMktValue = 0, mi64TotalMktValue = 0;
    int8_t msiRedGreen = 0;
};
static_assert(sizeof(TDynamicInfo::v.book) == sizeof(TDynamicInfo::v.index));

struct TBasicInfo {
    TStaticInfo mStatic;
    TDynamicInfo mDynamic;
};

// Day statistics of one security (fund flow ratios as sent).
struct TSTKDayStat {
    int64_t mi64TotalAmt = 0;
    uint16_t mBuyOrderRatios[3] = {};
    uint16_t mSellOrderRatios[3] = {};
};
static_assert(sizeof(TSTKDayStat) == 24);

// ---- Series items ----

struct TMinInfo {
    float msPrice = 0;
    uint32_t mcNewVol = 0;
    uint32_t mcNewAmount = 0;
    int32_t miNewOpenInterest = 0;
    int64_t mi64Volume = 0;
    int64_t mi64Amount = 0;
    float msAvgPrice = 0;
    uint32_t mcOpenInterest = 0;
    int32_t miUpDownPercent = 0;
};

struct TKLineInfo {
    TDateTime mTime = 0;
    float msOpen = 0, msHigh = 0, msLow = 0, msClose = 0, msAvg = 0;
    int64_t mi64Volume = 0, mi64Amount = 0;
    uint32_t mcOpenInterest = 0;
    float msSettlePrice = 0;
};

struct TCJMXInfo {
    TDateTime m_time = 0;
    int32_t miTag = 0;
    float msPrice = 0;
    uint32_t mcVolume = 0, mcOpenInterest = 0;
    int32_t miOpen = 0, miEven = 0;
    int32_t miTradeTag = 0;
};

struct TSavedCmdtRecord {
    float msNewPrice = 0;
    int64_t mi64Amount = 0, mi64Volume = 0, mi64InnerVol = 0, mi64OutVol = 0;
    uint32_t mcOpenInterest = 0;
};

// ---- Finance and price adjustment ----

struct TCommFinance {
    std::vector<TBASIC_FINANCE> mpFinance;
    int32_t miCount() const { return static_cast<int32_t>(mpFinance.size()); }
};
using PCommFin = TCommFinance*;

struct TPower {
    TDateTime mDate = 0;
    float msGive = 0;      // bonus shares per share
    float msPei = 0;       // rights shares per share
    float msPeiPrice = 0;  // rights issue price
    float msProfit = 0;    // cash dividend per share
    float msMul = 0, msAdd = 0;
};
using PPower = TPower*;

struct TCommPower {
    std::vector<TPower> mpPower;
    int32_t miCount() const { return static_cast<int32_t>(mpPower.size()); }
};
using PCommPower = TCommPower*;

struct TRect {
    int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
struct TPowerPoint {
    TRect mRect;
    PPower mpPower = nullptr;
};
struct TMinePoint {
    TRect mRect;
    int32_t mIndex = 0;
};

// ---- Information marks and notices ----

enum TMineType : uint8_t { mtSimple, mtNormal };
struct TSingalInfoMine {
    TMineType mType = mtSimple;
    std::string mID;
    std::string mTitle;
};
struct TInfoMines {
    TDateTime mDate = 0;
    std::vector<TSingalInfoMine> mMines;
};

struct TShortNotice {
    uint16_t mwID = 0;
    int32_t miExc = 0;
    std::string mstrName;
    uint16_t m_time = 0;  // HHMM
    uint16_t mType = 0;   // signal kind
    int32_t mcData = 0;
};
struct TPreAlertNotice {
    uint16_t mwID = 0;
    int32_t miExc = 0;
    std::string mstrTime, mstrName, mstrContent;
};
struct TNoticeRec {
    std::string strTitle, strContent, strURL, strImg;
};

struct TUserInfo {
    std::string strUserName;  // empty when nobody is logged in
    std::string strUserPass;  // the password digest as sent to the server
    int64_t i64Right = 0;
};

// ---- Lists kept by the data service ----

struct TCommSetRec {
    uint32_t mcID = 0;
    std::string mstrCode;
    std::string mstrName;
    TCommodityType meCommType = ctINDEX;
    bool mbPlateSet = false;
    std::vector<uint16_t> mMemberList;
};
struct TPrimeIndex {
    std::string mstrCode;       // full code, at most 32
    std::string mstrShortName;  // one- or two-character label
};
struct TUrlRec {
    std::string strURL, strName;
};
struct TClsRightMnuRec {
    int32_t iID = 0;
    std::string strName;
    uint8_t byType = 0;
};
struct TPLTabObj {
    int32_t csID = 0;
    std::string ShortName;
};
class TCommodity;
struct TIndexOfUp {
    TCommodity* comm = nullptr;
    int16_t m_nValue = 0;
};

// ---- Times ----

constexpr int kUnixEpochDays = 25569;      // TDateTime of 1970-01-01
constexpr int kChinaUtcOffset = 8 * 3600;  // seconds

TDateTime WireTimeToDateTime(uint32_t wire_time);
uint32_t DateTimeToWireTime(TDateTime dt);

TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second);
void DecodeDate(TDateTime dt, int* year, int* month, int* day);
void DecodeTime(TDateTime dt, int* hour, int* minute, int* second);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dt);
// yyyymmdd of the date part.
uint32_t DateToYmd(TDateTime dt);
TDateTime YmdToDate(uint32_t ymd);
// "2024-05-06 09:30:00"
std::string FormatDateTime(TDateTime dt);
