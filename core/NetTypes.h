// Wire records of the quote-server protocol and of the cached market files: the message
// header, security references, server addresses, code-table items, quote items and finance
// records. Every record here is packed, little-endian and checked for its exact size; the
// layouts are described byte by byte in docs/protocol.md.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Status.h"
#include "WireCodec.h"

#pragma pack(push, 1)

// Header of every request and answer. m_nLen counts the body only.
struct TCMDHEAD {
    uint16_t m_wCmdType;
    uint16_t m_wAttr;
    uint32_t m_nLen;
    uint32_t m_nExpandInfo;
};

// A security reference; as one 32-bit value the prefix is the low half.
struct TSEC_ID {
    uint16_t m_wMarket;
    uint16_t m_nId;
};

struct TSERVADDR {
    char m_szSerIp[32];  // dotted IPv4 text, zero-padded
    uint16_t m_nPort;
};

// Connection parameters handed to the network library. Declared with one server slot;
// always allocated as kMulServAddrSize bytes so that three fit.
struct TMULSERVADDR {
    int32_t m_nProxyType;
    uint8_t m_ucTimeOut;
    char m_szUserName[64];
    char m_szUserCode[64];
    TSERVADDR m_ProxyAddr;
    int32_t m_nNum;
    TSERVADDR m_ServAddr[1];
};

// One security of a code table (answer 33003 and the "CD/" cache files).
struct TCODEITEM {
    uint8_t code[32];        // packed string
    uint8_t name[32];        // packed string
    uint8_t pinyin[16];      // packed string
    uint8_t commType;        // TCommodityType
    uint8_t prec;            // price decimals
    uint16_t volUnit;        // shares per lot
    uint32_t floatShares;    // packed quantity
    uint32_t totalShares;    // packed quantity
    uint32_t lastClose;      // scaled price
    uint32_t advStop;        // limit-up, scaled price
    uint32_t decStop;        // limit-down, scaled price
    uint8_t tradeTimeIndex;  // index into the exchange's trade-time sets
    uint32_t close7Day;      // scaled price
    uint32_t close30Day;     // scaled price
    uint32_t close365Day;    // scaled price
};

// One quote (131 bytes). The 80 bytes at offset 42 are the order book for securities and
// the member statistics for indexes; use the accessors below for the index view.
struct TDYNAITEM {
    uint32_t time;  // wire time
    uint32_t open;  // scaled prices ...
    uint32_t high;
    uint32_t low;
    uint32_t last;    // 0: nothing traded yet, the previous close is taken
    uint32_t volume;  // packed quantities ...
    uint32_t amount;
    uint32_t innerVol;
    uint32_t unread32;
    uint16_t volRate;     // unsigned, x 0.01
    int16_t buySellRate;  // signed, x 0.01
    int16_t riseRate;     // signed, x 0.01
    union {
        struct {
            uint32_t buyPrice[5];  // scaled
            uint32_t buyVol[5];
            uint32_t sellPrice[5];  // scaled
            uint32_t sellVol[5];
        } book;
        uint8_t raw[80];
    } v;
    uint8_t unread122;
    uint32_t openInterest;
    uint32_t settlePrice;  // scaled
};

// Index view of TDYNAITEM::v (byte offsets within the 80-byte variant).
namespace dynaidx {
constexpr size_t kUp = 0;            // 4 x u16
constexpr size_t kDown = 8;          // 4 x u16
constexpr size_t kPlane = 16;        // 4 x u16
constexpr size_t kTotalAmnt = 24;    // 4 x packed quantity
constexpr size_t kMarketPE = 40;     // i32 x 0.01
constexpr size_t kMarketPB = 44;     // i32 x 0.01
constexpr size_t kIndexValue = 48;   // u32 x 0.01
constexpr size_t kFloatMktVal = 52;  // packed quantity x 10000
constexpr size_t kTotalMktVal = 56;  // packed quantity x 10000
constexpr size_t kRedGreen = 76;     // i8 (offset 118 of the item)
}  // namespace dynaidx

// Finance record of "full.FIN" (238 bytes).
struct TBASIC_FINANCE {
    uint16_t m_wMarket;  // exchange letters in text order
    char m_szLabel[32];  // code, ANSI, zero-padded
    uint32_t m_tPubTime;
    uint32_t m_tRepTime;  // yyyymmdd
    uint32_t m_tFloatTime;
    float m_fEarnPS, m_fAssetPS, m_fRONA, m_fCashPS, m_fAccuFundPS, m_fUnapproProfitPS,
        m_fRateOnEquity, m_fProfitInc, m_fIncomeInc, m_fGrossProfit, m_fAdjAssetPS, m_fAsset,
        m_fFloatAsset, m_fFixedAsset, m_fIntAsset, m_fFloatDebet, m_fLongDebet, m_fAllDebet,
        m_fHoderEquity, m_fCapitalFund, m_fCashFloat, m_fInvestFloat, m_fRaiseFloat, m_fCashInc,
        m_fMainIncome, m_fMainProfit, m_fTradeProfit, m_fInvestProfit, m_fOtherBalance,
        m_fAllProfit, m_fNetProfit, m_fUnapproProfit, m_fTotalShare, m_fNoRestrictShare, m_fAShare,
        m_fBShare, m_fForeignShare, m_fOtherFloatShare, m_fRestrictShare, m_fNationShare,
        m_fNatCorpShare, m_fDomestCorpShare, m_fDomestIndShare, m_fOtherLaunchShare,
        m_fRaiseCorpShare, m_fForeignCorpShare, m_fForeingIndShare, m_fPrefOrOtherShare;
};

#pragma pack(pop)

static_assert(sizeof(TCMDHEAD) == 12);
static_assert(sizeof(TSEC_ID) == 4);
static_assert(sizeof(TSERVADDR) == 34);
static_assert(sizeof(TMULSERVADDR) == 205);
static_assert(offsetof(TMULSERVADDR, m_nNum) == 167);
static_assert(offsetof(TMULSERVADDR, m_ServAddr) == 171);
static_assert(sizeof(TCODEITEM) == 117);
static_assert(offsetof(TCODEITEM, tradeTimeIndex) == 104);
static_assert(sizeof(TDYNAITEM) == 131);
static_assert(offsetof(TDYNAITEM, v) == 42);
static_assert(offsetof(TDYNAITEM, openInterest) == 123);
static_assert(sizeof(TBASIC_FINANCE) == 238);

constexpr size_t kMulServAddrSize = offsetof(TMULSERVADDR, m_ServAddr) + 3 * sizeof(TSERVADDR);
static_assert(kMulServAddrSize == 273);
constexpr int kMaxServers = 3;

// Largest body the terminal and the network library accept in one answer.
constexpr uint32_t kMaxMessageBody = 64u << 20;

// ---- Exchange prefix words: two ASCII letters, first letter in the low byte ----

constexpr uint16_t MakePrefix(char a, char b) {
    return static_cast<uint16_t>(static_cast<uint8_t>(a) | (static_cast<uint8_t>(b) << 8));
}
constexpr uint16_t kPrefixSH = MakePrefix('S', 'H');
constexpr uint16_t kPrefixSZ = MakePrefix('S', 'Z');
constexpr uint16_t kPrefixPlank = MakePrefix('B', '$');
static_assert(kPrefixSH == 0x4853 && kPrefixSZ == 0x5A53 && kPrefixPlank == 0x2442);

// "SH" for 0x4853; non-printable letters give an empty text.
std::string PrefixLetters(uint16_t prefix);
// The prefix word of the first two letters of a full code, or 0 when shorter.
uint16_t PrefixOfCode(std::string_view full_code);

inline uint32_t SecIdToWord(TSEC_ID id) {
    return id.m_wMarket | (uint32_t{id.m_nId} << 16);
}
inline TSEC_ID SecIdFromWord(uint32_t w) {
    return TSEC_ID{static_cast<uint16_t>(w & 0xFFFF), static_cast<uint16_t>(w >> 16)};
}

// ---- Request tags (m_nExpandInfo): kind << 24 | small << 16 | number ----

constexpr uint32_t MakeTag(uint8_t kind, uint8_t small, uint16_t number) {
    return (uint32_t{kind} << 24) | (uint32_t{small} << 16) | number;
}
constexpr uint8_t TagKind(uint32_t tag) {
    return static_cast<uint8_t>(tag >> 24);
}
constexpr uint8_t TagSmall(uint32_t tag) {
    return static_cast<uint8_t>(tag >> 16);
}
constexpr uint16_t TagNumber(uint32_t tag) {
    return static_cast<uint16_t>(tag);
}

// ---- Header and server addresses ----

// Reads the header of a message and checks that the body it declares is all there.
TStatus DecodeHeader(const uint8_t* data, size_t size, TCMDHEAD* head);

// Fills a server address; an address longer than 31 bytes is refused.
TStatus MakeServAddr(std::string_view ip, uint16_t port, TSERVADDR* out);
inline std::string ServAddrIp(const TSERVADDR& addr) {
    size_t n = 0;
    while (n < sizeof addr.m_szSerIp && addr.m_szSerIp[n] != 0) ++n;
    return std::string(addr.m_szSerIp, n);
}

// Server slot i (0..2) of a block of kMulServAddrSize bytes.
inline TSERVADDR* ServSlot(TMULSERVADDR* block, int i) {
    return &block->m_ServAddr[0] + i;
}
inline const TSERVADDR* ServSlot(const TMULSERVADDR* block, int i) {
    return &block->m_ServAddr[0] + i;
}

// ---- Code-table item, decoded ----

struct TCodeItemFields {
    std::string code, name, pinyin;  // UTF-8
    uint8_t commType = 0;
    uint8_t prec = 0;
    uint16_t volUnit = 0;
    int64_t floatShares = 0, totalShares = 0;
    float lastClose = 0, advStop = 0, decStop = 0;
    uint8_t tradeTimeIndex = 0;
    float close7Day = 0, close30Day = 0, close365Day = 0;
};

// Decodes one 117-byte item; a string field whose declared length leaves its field is
// corruption.
TStatus DecodeCodeItem(const TCODEITEM& item, TCodeItemFields* out);
// Encodes one item (strings are UTF-8 on the wire, cut to their fields).
TCODEITEM EncodeCodeItem(const TCodeItemFields& f);
