// TCommodity: construction, identity and the series it owns.
#include "Commodity.h"

namespace {

// Indexed by K-line period slot; slot 6 is unused and named "" so its lookup gives an empty view
// like an out-of-range period.
constexpr std::string_view kPeriodNames[kKLinePeriods] = {
    "1分钟", "5分钟", "15分钟", "30分钟", "60分钟", "240分钟", "", "日线", "周线", "月线"};

}  // namespace

std::string_view KLinePeriodName(int period) {
    if (period < 0 || period >= kKLinePeriods) return {};
    return kPeriodNames[period];
}

// Each character's byte length comes from its lead byte (3 for 0xE0-0xEF), and its width is 1
// below 0x80, else 2. Example: four 3-byte Chinese characters with max_ansi_bytes 5 keep two of
// them (width 4, 6 bytes), since a third would make 6.
std::string CutToAnsiWidth(std::string_view utf8, size_t max_ansi_bytes) {
    size_t used = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        size_t len = 1;
        if (b >= 0xF0)
            len = 4;
        else if (b >= 0xE0)
            len = 3;
        else if (b >= 0xC0)
            len = 2;
        const size_t width = b < 0x80 ? 1 : 2;
        // Also stops at a character whose bytes run past the end, so a truncated sequence is
        // dropped, not copied.
        if (used + width > max_ansi_bytes || i + len > utf8.size()) break;
        used += width;
        i += len;
    }
    return std::string(utf8.substr(0, i));
}

TCommodity::TCommodity() = default;
TCommodity::~TCommodity() = default;

// An out-of-range period reads as 0 bars.
int32_t TCommodity::KLineNums(int period) const {
    if (period < 0 || period >= kKLinePeriods) return 0;
    return static_cast<int32_t>(mpKLineArys[period].size());
}

// shrink_to_fit gives back the capacity of the large series, not just their contents.
void TCommodity::mInitial() {
    mbAuctionFinished = false;
    mbCJMXReqFinished = false;
    mbKLineFirstReq = false;
    miCJMXReqCount = 0;
    miCJMXPos = 0;
    miMinAskCount = 0;
    miMinDays = 0;
    miTimeCount = 0;
    miMinInterval = 0;
    miTradeInterval = 0;
    miAuctionInterval = 0;
    mAuctionTimeFrag = nullptr;
    msOverlyScale = 0;
    miMinNum = 0;
    MinTimes.clear();
    AuctionAry.clear();
    mCurrentMines = TInfoMines{};
    mMines.clear();
    MinAry.clear();
    MinAry.shrink_to_fit();
    CJMXAry.clear();
    CJMXAry.shrink_to_fit();
    for (auto& bars : mpKLineArys) {
        bars.clear();
        bars.shrink_to_fit();
    }
    KLineDrawedIndex.fill(0);
    KLineReqFinished.fill(false);
    KLineFirstReqFinished.fill(false);
    KLineLastVol.fill(0);
    KLineLastAmount.fill(0);
    miKLineReceiveCount.fill(0);
    miKLineReqCount.fill(0);
}

void TCommodity::mAssign(TCommodity* target) const {
    // A null target or this object itself leaves everything unchanged; only these three members
    // are copied, not series or day statistics.
    if (target == nullptr || target == this) return;
    target->mTradeTime = mTradeTime;
    target->mExcInfo = mExcInfo;
    target->mBasicInfo = mBasicInfo;
}

TSTKDayStat* TCommodity::mGetDayStat(int index) const {
    if (index < 0 || index >= 4) return nullptr;
    return mpDayStat[index].get();
}

// An index outside the four slots drops `item`, which is destroyed on return.
void TCommodity::mSetDayStat(int index, std::unique_ptr<TSTKDayStat> item) {
    if (index < 0 || index >= 4) return;
    mpDayStat[index] = std::move(item);
}

// An out-of-range period drops `bars`.
void TCommodity::mSetKLineAry(int period, std::vector<TKLineInfo> bars) {
    if (period < 0 || period >= kKLinePeriods) return;
    mpKLineArys[period] = std::move(bars);
}

// The range check comes before test(), which would throw for an index outside the bitset.
bool TCommodity::IsInitial(const TInitExcSet& awaited) const {
    const int32_t exc = miExc();
    return exc >= 0 && exc < static_cast<int32_t>(awaited.size()) && awaited.test(exc);
}

void TCommodity::SetmstrCode(std::string_view v) {
    st().mstrCode = CutToAnsiWidth(v, 32);
}
void TCommodity::SetmstrName(std::string_view v) {
    st().mstrName = CutToAnsiWidth(v, 32);
}
void TCommodity::SetmstrPY(std::string_view v) {
    st().mstrPY = CutToAnsiWidth(v, 16);
}

std::string TCommodity::mstrFullCode() const {
    return PrefixLetters(mwExcPre()) + mstrCode();
}

// Empty when there are no boards or the first is null.
std::string TCommodity::mstrIndustry() const {
    return mPlanks.empty() || mPlanks.front() == nullptr ? std::string()
                                                         : mPlanks.front()->mstrName();
}
