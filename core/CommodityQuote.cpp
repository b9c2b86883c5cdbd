// TCommodity: quote properties and the values derived from them.
#include <algorithm>
#include <cmath>

#include "Commodity.h"
#include "QuoteApply.h"

namespace {

// Prices below this count as zero, meaning no trade; the halt, ransom and market-value code all
// tests against it.
constexpr float kEpsilon = 0.000001f;

bool InRange(int i, int n) {
    return i >= 0 && i < n;
}

// Percentage change from base, e.g. now 11 against base 10 gives 10. Unless both prices are
// positive it gives 0, so a missing price reads as no change.
float PercentAgainst(float now, float base) {
    if (now > 0 && base > 0) return (now - base) * 100.0f / base;
    return 0;
}

}  // namespace

// Futures with a market settle price keep the previous settlement in the total-issued field; a
// zero there means none is known.
bool TCommodity::HasPrevSettle() const {
    return BaseType() == cbtFuture && HasMarketSettlePrice() && mi64TotalIssued() != 0;
}

float TCommodity::msPrevSettle() const {
    if (!HasPrevSettle()) return 0;
    return static_cast<float>(static_cast<double>(mi64TotalIssued()) / PowerOfTen(mbyPrec()));
}

int64_t TCommodity::miPrevOpenInterest() const {
    // Keeps only the low 32 bits of the float-issued field, read as unsigned, so the result lies
    // in 0..4294967295. For example, a field of 2^32 + 5 gives 5.
    return int64_t{static_cast<uint32_t>(static_cast<uint64_t>(mi64FloatIssued()))};
}

float TCommodity::msLastClose() const {
    // For such futures the previous settlement replaces the static last close, so msRisePercent
    // measures against it.
    return HasPrevSettle() ? msPrevSettle() : st().msLastClose;
}

void TCommodity::Setmi64Volume(int64_t v) {
    // mNoteVolume must see the old volume, so it runs before the overwrite.
    mNoteVolume(dy().mi64Volume, v);
    dy().mi64Volume = v;
}

void TCommodity::mNoteVolume(int64_t before, int64_t after) {
    // NextLastTradeVolume receives false on the first call and true on every later one.
    mi64ManualNewVol = NextLastTradeVolume(mbQuoteSeen, before, after, mi64ManualNewVol);
    mbQuoteSeen = true;
}

void TCommodity::mApplyDynaItem(const TDYNAITEM& item, bool withTime, bool volumeChanges) {
    TQuoteApplier(withTime, volumeChanges).Apply(*this, item);
}

// The book has five levels per side (0..4) and the index arrays four groups (0..3). Reads outside
// give 0 and writes outside are dropped.
float TCommodity::mGetBuyPrice(int level) const {
    return InRange(level, 5) ? dy().v.book.msBuyPrice[level] : 0;
}
void TCommodity::mSetBuyPrice(int level, float v) {
    if (InRange(level, 5)) dy().v.book.msBuyPrice[level] = v;
}
uint32_t TCommodity::mGetBuyVol(int level) const {
    return InRange(level, 5) ? dy().v.book.mcBuyVol[level] : 0;
}
void TCommodity::mSetBuyVol(int level, uint32_t v) {
    if (InRange(level, 5)) dy().v.book.mcBuyVol[level] = v;
}
float TCommodity::mGetSellPrice(int level) const {
    return InRange(level, 5) ? dy().v.book.msSellPrice[level] : 0;
}
void TCommodity::mSetSellPrice(int level, float v) {
    if (InRange(level, 5)) dy().v.book.msSellPrice[level] = v;
}
uint32_t TCommodity::mGetSellVol(int level) const {
    return InRange(level, 5) ? dy().v.book.mcSellVol[level] : 0;
}
void TCommodity::mSetSellVol(int level, uint32_t v) {
    if (InRange(level, 5)) dy().v.book.mcSellVol[level] = v;
}
uint32_t TCommodity::mGetUp(int group) const {
    return InRange(group, 4) ? dy().v.index.mcUp[group] : 0;
}
void TCommodity::mSetUp(int group, uint32_t v) {
    if (InRange(group, 4)) dy().v.index.mcUp[group] = v;
}
uint32_t TCommodity::mGetDown(int group) const {
    return InRange(group, 4) ? dy().v.index.mcDown[group] : 0;
}
void TCommodity::mSetDown(int group, uint32_t v) {
    if (InRange(group, 4)) dy().v.index.mcDown[group] = v;
}
uint32_t TCommodity::mGetPlane(int group) const {
    return InRange(group, 4) ? dy().v.index.mcPlane[group] : 0;
}
void TCommodity::mSetPlane(int group, uint32_t v) {
    if (InRange(group, 4)) dy().v.index.mcPlane[group] = v;
}
int64_t TCommodity::mGetTotalAmnt(int group) const {
    return InRange(group, 4) ? dy().v.index.mi64TotalAmnt[group] : 0;
}
void TCommodity::mSetTotalAmnt(int group, int64_t v) {
    if (InRange(group, 4)) dy().v.index.mi64TotalAmnt[group] = v;
}

float TCommodity::msAvg() const {
    // Amount divided by volume in units, e.g. amount 1000000, volume 100 and unit 100 give 100. A
    // nonpositive amount, volume or unit falls back to the last price.
    if (mi64Volume() > 0 && mi64Amount() > 0 && mwVolUnit() > 0) {
        return static_cast<float>(static_cast<double>(mi64Amount()) /
                                  (static_cast<double>(mi64Volume()) * mwVolUnit()));
    }
    return msNew();
}

float TCommodity::msInOutRate() const {
    // -1 marks an inner volume that reaches the total volume; otherwise inner over outer volume,
    // e.g. 300 over 600 gives 0.5.
    if (mi64InnerVol() >= mi64Volume()) return -1;
    return static_cast<float>(static_cast<double>(mi64InnerVol()) /
                              static_cast<double>(mi64OuterVol()));
}

float TCommodity::msRisePercent() const {
    return PercentAgainst(msNew(), msLastClose());
}
float TCommodity::ms7DayRisePercent() const {
    return PercentAgainst(msNew(), ms7DayClose());
}
float TCommodity::ms30DayRisePercent() const {
    return PercentAgainst(msNew(), ms30DayClose());
}

float TCommodity::msSwingPercent() const {
    // Uses the stored last close, not msLastClose(), so a settlement never serves as the base
    // here. High 11, low 9 and base 10 give 20.
    const float base = st().msLastClose;
    return base > 0 ? (msHigh() - msLow()) * 100.0f / base : 0;
}

float TCommodity::msTurnover() const {
    // -1 marks unknown float shares; a volume of 5000 against 100000 float shares gives 5.
    if (mi64FloatIssued() <= 0) return -1;
    return static_cast<float>(static_cast<double>(mi64Volume()) * 100.0 /
                              static_cast<double>(mi64FloatIssued()));
}

float TCommodity::msFloatPercent() const {
    if (mi64TotalIssued() <= 0) return -1;
    return static_cast<float>(static_cast<double>(mi64FloatIssued()) * 100.0 /
                              static_cast<double>(mi64TotalIssued()));
}

int64_t TCommodity::mi64TotalValue() const {
    // An index keeps its market value as received. For other securities the value is derived, and
    // Setmi64TotalValue ignores writes.
    if (meCommType() == ctINDEX) return dy().mi64TotalMktValue;
    // Without a trade the last close stands in for the price; the product is rounded to the
    // nearest integer.
    const double price = msNew() < kEpsilon ? msLastClose() : msNew();
    return std::llround(static_cast<double>(mi64TotalIssued()) * price * mwVolUnit());
}

void TCommodity::Setmi64TotalValue(int64_t v) {
    if (meCommType() == ctINDEX) dy().mi64TotalMktValue = v;
}

int64_t TCommodity::mi64FloatValue() const {
    if (meCommType() == ctINDEX) return dy().mi64FloatMktValue;
    const double price = msNew() < kEpsilon ? msLastClose() : msNew();
    return std::llround(static_cast<double>(mi64FloatIssued()) * price * mwVolUnit());
}

void TCommodity::Setmi64FloatValue(int64_t v) {
    if (meCommType() == ctINDEX) dy().mi64FloatMktValue = v;
}

int TCommodity::BookLevels() const {
    // Index securities count no book levels. The exchange's level count is capped at the five
    // array slots, so mnBuy and mnSell stay inside the arrays.
    if (mExcInfo == nullptr || meCommType() == ctINDEX) return 0;
    return mExcInfo->mbyDynaBSNum > 5 ? 5 : mExcInfo->mbyDynaBSNum;
}

int64_t TCommodity::mnBuy() const {
    int64_t sum = 0;
    for (int i = 0; i < BookLevels(); ++i) sum += dy().v.book.mcBuyVol[i];
    return sum;
}

int64_t TCommodity::mnSell() const {
    int64_t sum = 0;
    for (int i = 0; i < BookLevels(); ++i) sum += dy().v.book.mcSellVol[i];
    return sum;
}

bool TCommodity::mbIsHalt() const {
    // An ETF never counts as halted; any other security without a trade price does.
    return meCommType() != ctETF && msNew() < kEpsilon;
}

bool TCommodity::mbIsRansom() const {
    return msNew() < kEpsilon && st().msLastClose < kEpsilon;
}

int64_t TCommodity::miAddInterest() const {
    // Widened to 64 bits so that a fall in open interest gives a negative difference.
    return int64_t{mcOpenInterest()} - miPrevOpenInterest();
}

float TCommodity::msInflow() const {
    const TSTKDayStat* day = mpDayStat[0].get();
    if (day == nullptr) return 0;
    // Takes the second buy and sell ratios of the first day-statistics entry; their difference
    // counts in thousandths of the total amount. For example, 600 against 400 gives 0.2 of it, and
    // no statistics give 0.
    const int diff = int{day->mBuyOrderRatios[1]} - int{day->mSellOrderRatios[1]};
    return static_cast<float>(diff * 0.001 * static_cast<double>(day->mi64TotalAmt));
}
