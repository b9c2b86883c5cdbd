// TSeriesStore: series requests, the routing of their answers, and the live merges.
#include "SeriesStore.h"

#include <algorithm>

#include "AnswerTable.h"
#include "Commodity.h"
#include "ConfigStore.h"
#include "KLineSynthesis.h"
#include "ProtoSeries.h"
#include "QuoteFeed.h"
#include "SecurityTable.h"
#include "ServiceContext.h"
#include "XmlDocument.h"

namespace {

// Tag kinds of the series requests (the tag's top byte).
constexpr uint8_t kTrendKind = 0x06;
constexpr uint8_t kKLineKind = 0x07;
constexpr uint8_t kTickKind = 0x08;
constexpr uint8_t kSingleTrendKind = 0x12;
constexpr uint8_t kHistoryTrendKind = 0x16;
// The history average-line tag sets bit 16. A trend tag adds 10 to the day, so an average-line
// tag's day byte is 10 or more. Positions of codes asked alone fill tag bits 8 to 23, which caps
// them at 0xFFFF.
constexpr uint32_t kHistoryAverage = 0x00010000;  // history tag: the average line
constexpr uint8_t kAverageDay = 10;               // day index + 10: the average line
constexpr uint32_t kMaxAskPosition = 0xFFFF;      // codes asked alone: tag bits 8-23

// Kind 0x07 gives 0x07000000.
uint32_t KindBits(uint8_t kind) {
    return uint32_t{kind} << 24;
}

// Matches by the full code string only, without the index-type check IsHeadlineIndex makes.
bool IsHeadlineCode(const std::string& fullCode) {
    return fullCode == "SH000001" || fullCode == "SZ399001";
}

}  // namespace

// Only references are kept, so the security table, quote feed and configuration must outlive the
// store.
TSeriesStore::TSeriesStore(TServiceContext& ctx, TSecurityTable& securities, TQuoteFeed& quotes,
                           const TConfigStore& config)
    : ctx_(ctx), securities_(securities), quotes_(quotes), config_(config) {}

TSeriesStore::~TSeriesStore() = default;

// Each handler captures this, so the table must not call them after the store is gone.
void TSeriesStore::mRegisterAnswers(TAnswerTable& table) {
    table.mAdd(msg::kTrend, [this](const TMessageView& m) { mHandleTrend(m); });
    table.mAdd(msg::kKLine, [this](const TMessageView& m) { mHandleKLine(m); });
    table.mAdd(msg::kCJMX, [this](const TMessageView& m) { mHandleCJMX(m); });
    table.mAdd(msg::kHistoryMine, [this](const TMessageView& m) { mHandleHistoryMine(m); });
    table.mAdd(msg::kCurMine, [this](const TMessageView& m) { mHandleCurMine(m); });
}

// ---- Positions ----

TCommodity* TSeriesStore::mDynaAt(uint32_t position) const {
    // The position indexes the current dynamic code list. Out of range gives null, and so does a
    // code with no security.
    const std::vector<std::string>& codes = quotes_.mDynaCodeList();
    if (position >= codes.size()) return nullptr;
    return securities_.mGetCommByCode(codes[position]);
}

TCommodity* TSeriesStore::mAskCodeAt(uint32_t position) const {
    const std::vector<std::string>& codes = quotes_.mAskCodeList();
    if (position >= codes.size()) return nullptr;
    return securities_.mGetCommByCode(codes[position]);
}

// A linear search; −1 when the code is not in the list.
int32_t TSeriesStore::mDynaPosition(const std::string& fullCode) const {
    const std::vector<std::string>& codes = quotes_.mDynaCodeList();
    const auto it = std::find(codes.begin(), codes.end(), fullCode);
    return it == codes.end() ? -1 : static_cast<int32_t>(it - codes.begin());
}

// ---- Intraday minutes ----

void TSeriesStore::mSendTrend(TCommodity* c, uint32_t tag, uint8_t day, bool averageLine,
                              bool keepLength) {
    TTrendRequest q;
    q.day = day;
    q.code = TCodeEntry::FromFullCode(c->mstrFullCode());
    const std::vector<uint8_t> body =
        WireBytes([&](TWireWriter& w) { EncodeTrendRequest(w, q, averageLine, keepLength); });
    // A request that fails to send leaves every count as it was.
    if (!ctx_.mSendRequest(msg::kTrend, 0, tag, body)) return;
    // Pending counts are keyed by tag, so the same tag sent twice waits for two answers.
    TPending& p = FPending[tag];
    p.code = c->mstrFullCode();
    ++p.count;
    ++c->miMinAskCount;
}

void TSeriesStore::mForgetPending(const TCommodity* c) {
    const std::string code = c->mstrFullCode();
    // Removes every pending tag of this code. Answers still coming for those tags then find no
    // entry in mCountTrend and decrement nothing.
    std::erase_if(FPending, [&](const auto& e) { return e.second.code == code; });
}

void TSeriesStore::mAskTrendOf(TCommodity* c, uint32_t tagBase, int32_t days, bool reset,
                               bool grow) {
    const int s = MinuteSlots(*c);
    if (s == 0) return;
    // Days are clamped to 1..kMaxTrendDays.
    days = std::clamp(days, 1, kMaxTrendDays);
    if (reset) {
        // Answers of the requests this replaces no longer count.
        c->miMinAskCount = 0;
        mForgetPending(c);
    }
    c->miMinDays = days;
    const int held = c->miTimeCount;
    int missing = 0;
    if (held > 0) {
        if (days > held) {
            missing = days - held;
            if (grow) GrowTrendDays(*c, days);
        }
        // On reset, the latest day counts as not received until its new answer arrives.
        if (reset) c->miMinNum = s * (c->miTimeCount - 1);
        // Nothing to ask: the trend is drawn at once unless an earlier request is still open.
        if (!reset && missing == 0) {
            if (c->miMinAskCount == 0) ctx_.Notify([c](TDataNotify& n) { n.mDispTrendInfo(c); });
            return;
        }
    } else {
        GrowTrendDays(*c, days);
        c->miMinNum = 0;
        missing = days;
        reset = false;
    }
    const bool headline = IsHeadlineCode(c->mstrFullCode());
    // Tag layout: kind in the top byte, quote tag byte in bits 16 to 23, position in bits 8 to 15,
    // day in the low byte. Position 3, tag byte 2 and day 1 give 0x06020301; the average line's
    // tag is 0x0602030B.
    const auto ask = [&](int day) {
        const uint8_t d = static_cast<uint8_t>(day);
        mSendTrend(c, tagBase + d, d, false, false);
        if (headline) mSendTrend(c, tagBase + d + kAverageDay, d, true, true);
    };
    if (reset) ask(0);
    // Asks the oldest missing days first: 5 days with 3 missing asks days 4, 3 and 2. Without
    // growing, MergeTrendDay grows the array when an answer arrives.
    for (int day = days - 1; day >= days - missing; --day) ask(day);
}

// Grows each security to the days asked and may reset. The variant below never resets or grows.
void TSeriesStore::mAskZSInfo(int32_t days, bool reset) {
    const std::vector<std::string>& codes = quotes_.mDynaCodeList();
    const uint32_t sub = uint32_t{quotes_.mbyTag()} << 16;
    for (size_t k = 0; k < codes.size(); ++k) {
        TCommodity* c = securities_.mGetCommByCode(codes[k]);
        if (c == nullptr) continue;
        mAskTrendOf(c, KindBits(kTrendKind) | sub | static_cast<uint32_t>(k) << 8, days, reset,
                    true);
    }
}

void TSeriesStore::mAskZSInfo2(int32_t days) {
    const std::vector<std::string>& codes = quotes_.mDynaCodeList();
    const uint32_t sub = uint32_t{quotes_.mbyTag()} << 16;
    for (size_t k = 0; k < codes.size(); ++k) {
        TCommodity* c = securities_.mGetCommByCode(codes[k]);
        if (c == nullptr) continue;
        mAskTrendOf(c, KindBits(kTrendKind) | sub | static_cast<uint32_t>(k) << 8, days, false,
                    false);
    }
}

void TSeriesStore::mAskSingalZSInfo(const std::string& fullCode, int32_t days, bool reset) {
    TCommodity* c = securities_.mGetCommByCode(fullCode);
    if (c == nullptr) return;
    const uint32_t position = static_cast<uint32_t>(quotes_.mAddAskCode(c->mstrFullCode()));
    // A position past 16 bits cannot travel in the tag, so nothing is asked.
    if (position > kMaxAskPosition) return;
    mAskTrendOf(c, KindBits(kSingleTrendKind) | position << 8, days, reset, true);
}

bool TSeriesStore::mAskHistoryZSInfo(const std::string& fullCode, int32_t day) {
    // The day travels in one byte.
    if (day < 0 || day > 0xFF) return false;
    TCommodity* c = securities_.mGetCommByCode(fullCode);
    if (c == nullptr || MinuteSlots(*c) == 0) return false;
    // One history security is reused and reinitialised before each ask.
    if (!FHistory) {
        FHistory = std::make_unique<TCommodity>();
    } else {
        FHistory->mInitial();
    }
    c->mAssign(FHistory.get());
    FHistory->miMinDays = 1;
    // Clearing the pending tags makes answers to an earlier history ask be ignored.
    FHistoryPending.clear();
    FHistoryHasData = false;
    TTrendRequest q;
    q.day = static_cast<uint8_t>(day);
    q.code = TCodeEntry::FromFullCode(c->mstrFullCode());
    const uint32_t tag = KindBits(kHistoryTrendKind) | static_cast<uint32_t>(day);
    if (!ctx_.mSendRequest(msg::kTrend, 0, tag,
                           WireBytes([&](TWireWriter& w) { EncodeTrendRequest(w, q); }))) {
        return false;
    }
    FHistoryPending.push_back(tag);
    if (IsHeadlineCode(c->mstrFullCode())) {
        const uint32_t avg = tag | kHistoryAverage;
        if (ctx_.mSendRequest(msg::kTrend, 0, avg,
                              WireBytes([&](TWireWriter& w) { EncodeTrendRequest(w, q, true); }))) {
            FHistoryPending.push_back(avg);
        }
    }
    // True once the trend request went out, even when the average-line request did not.
    return true;
}

void TSeriesStore::mCountTrend(uint32_t tag) {
    const auto it = FPending.find(tag);
    if (it == FPending.end()) return;
    // The code is copied before erase, which invalidates the iterator.
    const std::string code = it->second.code;
    if (--it->second.count <= 0) FPending.erase(it);
    TCommodity* c = securities_.mGetCommByCode(code);
    if (c == nullptr) return;
    if (c->miMinAskCount > 0) --c->miMinAskCount;
    // The trend is redrawn only when the security has no request left open.
    if (c->miMinAskCount == 0) ctx_.Notify([c](TDataNotify& n) { n.mDispTrendInfo(c); });
}

void TSeriesStore::mHandleTrend(const TMessageView& m) {
    const uint32_t tag = m.head.m_nExpandInfo;
    const uint8_t kind = TagKind(tag);
    if (kind == kHistoryTrendKind) return mHandleHistoryTrend(tag, m.body, m.length, false);
    if (kind != kTrendKind && kind != kSingleTrendKind) return;
    TCommodity* c = nullptr;
    if (kind == kSingleTrendKind) {
        c = mAskCodeAt((tag >> 8) & kMaxAskPosition);
    } else if (TagSmall(tag) == quotes_.mbyTag()) {
        c = mDynaAt((tag >> 8) & 0xFF);
    }
    if (c != nullptr) {
        // The low byte is the day, or the day + 10 for the average line: 11 is day 1's average.
        int day = static_cast<int>(tag & 0xFF);
        const bool average = day >= kAverageDay;
        if (average) day -= kAverageDay;
        const TTrendAnswer a = DecodeTrendAnswer(m.body, m.length);
        if (average) {
            MergeAverageDay(*c, day, a);
        } else {
            MergeTrendDay(*c, day, a);
        }
    }
    // Counted even when no security was found, so the pending entry still drains.
    mCountTrend(tag);
}

void TSeriesStore::mHandleHistoryTrend(uint32_t tag, const uint8_t* body, size_t length,
                                       bool refused) {
    const auto it = std::find(FHistoryPending.begin(), FHistoryPending.end(), tag);
    if (it == FHistoryPending.end() || !FHistory) return;  // not the day being asked
    FHistoryPending.erase(it);
    if (!refused) {
        // The history security holds the one day asked, whichever day it was.
        const TTrendAnswer a = DecodeTrendAnswer(body, length);
        if ((tag & kHistoryAverage) != 0) {
            MergeAverageDay(*FHistory, 0, a);
        } else {
            MergeTrendDay(*FHistory, 0, a);
            // Only the trend answer decides whether there is data; the average line never does.
            FHistoryHasData = a.hasHead && a.recordCount > 0;
        }
    }
    // Notifies once every pending tag has been answered or refused.
    if (!FHistoryPending.empty()) return;
    TCommodity* h = FHistory.get();
    const bool hasData = FHistoryHasData;
    ctx_.Notify([h, hasData](TDataNotify& n) { n.mDispHistoryTrendInfo(h, hasData); });
}

bool TSeriesStore::mOnReject(uint32_t tag) {
    const uint8_t kind = TagKind(tag);
    if (kind == kTrendKind || kind == kSingleTrendKind) {
        // A trend tag that is not pending is left to other handlers.
        if (FPending.count(tag) == 0) return false;
        mCountTrend(tag);
        return true;
    }
    if (kind == kHistoryTrendKind) {
        mHandleHistoryTrend(tag, nullptr, 0, true);
        return true;
    }
    if (kind == kTickKind && TagSmall(tag) == quotes_.mbyTag()) {
        TCommodity* c = mDynaAt((tag >> 8) & 0xFF);
        if (c == nullptr) return false;
        if (c->miCJMXReqCount > 0) --c->miCJMXReqCount;
        // A refused plain tick request marks ticks finished, so the view stops waiting.
        if ((tag & 0xFF) == crtNone) c->mbCJMXReqFinished = true;
        ctx_.Notify([c](TDataNotify& n) { n.mDispCJMX(c); });
        return true;
    }
    return false;
}

void TSeriesStore::mOnDisconnect() {
    std::vector<uint32_t> tags;
    // One mCountTrend per outstanding answer, so each security's ask count drops by all it waited
    // for. The tags are collected first because mCountTrend erases from FPending.
    for (const auto& [tag, pending] : FPending) {
        for (int32_t i = 0; i < pending.count; ++i) tags.push_back(tag);
    }
    for (uint32_t tag : tags) mCountTrend(tag);
    FPending.clear();
    // Iterates over a copy, because mHandleHistoryTrend erases from FHistoryPending.
    for (uint32_t tag : std::vector<uint32_t>(FHistoryPending)) {
        mHandleHistoryTrend(tag, nullptr, 0, true);
    }
}

// ---- K-lines ----

void TSeriesStore::mAskKLineInfo(const std::string& fullCode, int32_t period, int32_t count,
                                 TKLineReqTpye kind, int32_t bars, uint32_t start) {
    // Slot 6 is never asked.
    if (bars == 0 || period < 0 || period >= kKLinePeriods || period == 6) return;
    TCommodity* c = securities_.mGetCommByCode(fullCode);
    if (c == nullptr) return;
    // Request kind in bits 5 to 7. Dynamic position 4, tag byte 1, kind 2 and period 3 asked alone
    // give 0x07000000 | 0x10000 | 0x400 | 0x40 | 13 = 0x0701044D. A block position fills bits 8 to
    // 23, over the tag byte.
    uint32_t tag = KindBits(kKLineKind) | uint32_t{static_cast<uint8_t>(kind & 7)} << 5;
    if (kind == krtBlock) {
        const uint32_t position = static_cast<uint32_t>(quotes_.mAddAskCode(c->mstrFullCode()));
        if (position > kMaxAskPosition) return;
        tag |= position << 8;
    } else {
        const int32_t position = mDynaPosition(c->mstrFullCode());
        if (position < 0) return;
        tag |= uint32_t{quotes_.mbyTag()} << 16 | static_cast<uint32_t>(position) << 8;
    }
    c->mKLineType = static_cast<uint8_t>(period);
    if (kind == krtCmdtChange) c->KLineFirstReqFinished[static_cast<size_t>(period)] = false;
    TKLineRequest q;
    q.code = TCodeEntry::FromFullCode(c->mstrFullCode());
    q.period = static_cast<uint8_t>(period);
    q.start = start;
    q.bars = bars;
    int counted = period;  // the slot whose answers the request fills
    // Week and month ask every daily bar before the first one held and count against the daily
    // slot. kNoStart is used when no daily bar is held.
    if (period == kKLineWeek || period == kKLineMonth) {
        // Every daily bar before the first held; weeks and months are built from them.
        const std::vector<TKLineInfo>& days = c->mpKLineArys[kKLineDay];
        q.period = kKLineDay;
        q.start = days.empty() ? kNoStart : DateTimeToWireTime(days.front().mTime);
        q.bars = kAllBars;
        counted = kKLineDay;
    }
    const auto send = [&](int slot, uint32_t low) {
        c->miKLineReceiveCount[static_cast<size_t>(slot)] = 0;
        // The bar count is stored as asked. A negative count, as the −20 from mKLineFollowQuote,
        // is read by mHandleKLine as that many bars back.
        c->miKLineReqCount[static_cast<size_t>(slot)] = q.bars;
        ctx_.mSendRequest(msg::kKLine, 0, tag | low,
                          WireBytes([&](TWireWriter& w) { EncodeKLineRequest(w, q); }));
    };
    // A batch asks the first count periods, skipping 6. Its low bits carry the plain period, so
    // its answers are not checked against mKLineType.
    if (count > 0) {
        for (int p = 0; p < std::min(count, kKLinePeriods); ++p) {
            if (p == 6) continue;
            q.period = static_cast<uint8_t>(p >= kKLineWeek ? kKLineDay : p);
            send(q.period, static_cast<uint32_t>(p));
        }
        return;
    }
    // A single ask carries the period + 10. Its answers are dropped once mKLineType has moved to
    // another period.
    send(counted, static_cast<uint32_t>(period) + 10);
}

void TSeriesStore::mHandleKLine(const TMessageView& m) {
    const uint32_t tag = m.head.m_nExpandInfo;
    if (TagKind(tag) != kKLineKind) return;
    const auto kind = static_cast<TKLineReqTpye>((tag >> 5) & 7);
    // A block tag has its position over the tag byte, so only the other kinds are checked against
    // it.
    if (kind != krtBlock && TagSmall(tag) != quotes_.mbyTag()) return;
    TCommodity* c =
        kind == krtBlock ? mAskCodeAt((tag >> 8) & kMaxAskPosition) : mDynaAt((tag >> 8) & 0xFF);
    if (c == nullptr) return;
    uint32_t period = tag & 0x1F;
    if (period >= 10) {
        period -= 10;
        if (period != c->mKLineType) return;
    }
    const TKLineAnswer a = DecodeKLineAnswer(m.body, m.length);
    if (!a.valid || a.period >= kKLinePeriods || a.period == 6) return;
    // The slot comes from the answer's own period, which is the daily slot for week and month
    // asks.
    const int slot = a.period;
    const size_t k = static_cast<size_t>(slot);
    std::vector<TKLineInfo> bars;
    bars.reserve(a.bars.size());
    for (size_t i = 0; i < a.bars.size(); ++i) {
        bars.push_back(KLineBarToInfo(a.bars[i], c->mbyPrec(), c->mwVolUnit()));
    }
    c->miKLineReceiveCount[k] += static_cast<int32_t>(bars.size());
    const TKLineMerge merged = MergeKLineBars(*c, slot, bars);
    // Moving by the bars added in front keeps the view on the same bars.
    if (kind == krtMove) c->KLineDrawedIndex[k] += merged.inFront;
    if ((m.head.m_wAttr & msg::kAttrMorePackets) == 0) {
        FinishFirstKLineRequest(*c, slot);
        // An answer without bars does not ask again: that is how the asking would loop.
        FollowQuoteKLine(*c, slot, LiveRules());
        const int64_t asked = c->miKLineReqCount[k];
        const int64_t received = c->miKLineReceiveCount[k];
        // A backward ask answered with fewer bars than asked has reached the start: −20 asked and
        // 12 received finishes it. A daily slot then rebuilds the weeks and months and brings
        // their last bars up to the quote.
        if (asked < 0 && received < -asked) {
            c->KLineReqFinished[k] = true;
            if (slot == kKLineDay && !c->mpKLineArys[k].empty()) {
                BuildLongerKLines(*c);
                FollowQuoteKLine(*c, kKLineWeek, LiveRules());
                FollowQuoteKLine(*c, kKLineMonth, LiveRules());
            }
        } else if (asked > 0 && received < asked) {
            c->KLineFirstReqFinished[k] = true;
        }
    }
    ctx_.Notify([c, kind](TDataNotify& n) { n.mDispKLineInfo(c, kind); });
}

// ---- Ticks ----

const TTimeFrag* TSeriesStore::mAuctionFrag() {
    // Read once and cached. The defaults are 915 and 925 when the attributes are missing. No ZS
    // node, or an open not before the close, gives null.
    if (!FAuctionRead) {
        FAuctionRead = true;
        const pugi::xml_node zs = config_.ZSNode();
        if (zs) {
            FAuctionFrag.mwOpen = static_cast<uint16_t>(AttrInt(zs, "AuctionStart", 915));
            FAuctionFrag.mwClose = static_cast<uint16_t>(AttrInt(zs, "AuctionEnd", 925));
            FHasAuction = FAuctionFrag.mwOpen < FAuctionFrag.mwClose;
        }
    }
    return FHasAuction ? &FAuctionFrag : nullptr;
}

void TSeriesStore::mAskCJMX(const std::string& fullCode, int32_t position, int32_t count,
                            TCJMXReqType kind) {
    TCommodity* c = securities_.mGetCommByCode(fullCode);
    if (c == nullptr) return;
    const int32_t k = mDynaPosition(c->mstrFullCode());
    if (k < 0) return;
    // Each security gets the auction fragment once.
    if (kind == crtAuction && c->mAuctionTimeFrag == nullptr) c->mAuctionTimeFrag = mAuctionFrag();
    TCJMXRequest q;
    q.position = position;
    q.count = count;
    q.code = TCodeEntry::FromFullCode(c->mstrFullCode());
    // The low byte carries the request kind, which the answer's handler routes on.
    const uint32_t tag = KindBits(kTickKind) | uint32_t{quotes_.mbyTag()} << 16 |
                         static_cast<uint32_t>(k) << 8 | kind;
    if (!ctx_.mSendRequest(msg::kCJMX, 0, tag,
                           WireBytes([&](TWireWriter& w) { EncodeCJMXRequest(w, q); }))) {
        return;
    }
    ++c->miCJMXReqCount;
    // A plain tick request makes ticks unfinished until its last packet.
    if (kind == crtNone) c->mbCJMXReqFinished = false;
}

void TSeriesStore::mHandleCJMX(const TMessageView& m) {
    const uint32_t tag = m.head.m_nExpandInfo;
    if (TagKind(tag) != kTickKind || TagSmall(tag) != quotes_.mbyTag()) return;
    TCommodity* c = mDynaAt((tag >> 8) & 0xFF);
    if (c == nullptr) return;
    const uint8_t kind = tag & 0xFF;
    const bool last = (m.head.m_wAttr & msg::kAttrMorePackets) == 0;
    const TCJMXAnswer a = DecodeCJMXAnswer(m.body, m.length);
    // One request is counted off per last packet.
    if (last && c->miCJMXReqCount > 0) --c->miCJMXReqCount;
    if (kind == crtAuction) {
        // Auction answers for a security without a fragment are dropped.
        if (c->mAuctionTimeFrag == nullptr) return;
        if (MergeAuctionTicks(*c, *c->mAuctionTimeFrag, a)) {
            ctx_.Notify([c](TDataNotify& n) { n.mDispCJMX(c); });
        }
        return;
    }
    if (kind != crtNone) return;
    AppendTicks(*c, a);
    // An answer that does not decode also ends the request, so the view does not wait forever.
    if (last || !a.valid) {
        c->mbCJMXReqFinished = true;
        ctx_.Notify([c](TDataNotify& n) { n.mDispCJMX(c); });
    }
}

// ---- Information marks ----

void TSeriesStore::mAskHistoryMine(const std::string& fullCode) {
    TCommodity* c = securities_.mGetCommByCode(fullCode);
    if (c == nullptr) return;
    const int32_t k = mDynaPosition(c->mstrFullCode());
    if (k < 0) return;
    THistoryMineRequest q;
    q.mark = c->mHistoryMineCrc;
    q.code = TCodeEntry::FromFullCode(c->mstrFullCode());
    // These tags carry no kind byte: the position is in the low byte and the quote tag byte in
    // bits 16 to 23.
    ctx_.mSendRequest(msg::kHistoryMine, 0,
                      static_cast<uint32_t>(k) | uint32_t{quotes_.mbyTag()} << 16,
                      WireBytes([&](TWireWriter& w) { EncodeHistoryMineRequest(w, q); }));
}

void TSeriesStore::mAskCurMine(const std::string& fullCode) {
    TCommodity* c = securities_.mGetCommByCode(fullCode);
    if (c == nullptr) return;
    const int32_t k = mDynaPosition(c->mstrFullCode());
    if (k < 0) return;
    TCurMineRequest q;
    // The held count travels in one byte and is capped at 255.
    q.held = static_cast<uint8_t>(std::min<size_t>(c->mCurrentMines.mMines.size(), 0xFF));
    q.code = TCodeEntry::FromFullCode(c->mstrFullCode());
    ctx_.mSendRequest(msg::kCurMine, 0, static_cast<uint32_t>(k) | uint32_t{quotes_.mbyTag()} << 16,
                      WireBytes([&](TWireWriter& w) { EncodeCurMineRequest(w, q); }));
}

namespace {

TSingalInfoMine ToMine(const TInfoMarkItem& m) {
    TSingalInfoMine x;
    // Every kind other than mtNormal becomes mtSimple.
    x.mType = m.kind == mtNormal ? mtNormal : mtSimple;
    x.mID = m.id;
    x.mTitle = m.title;
    return x;
}

}  // namespace

void TSeriesStore::mHandleHistoryMine(const TMessageView& m) {
    const uint32_t tag = m.head.m_nExpandInfo;
    if (TagSmall(tag) != quotes_.mbyTag()) return;
    TCommodity* c = mDynaAt(tag & 0xFF);
    if (c == nullptr) return;
    const THistoryMineAnswer a = DecodeHistoryMineAnswer(m.body, m.length);
    if (!a.valid) return;
    // The server sends the marks only when the mark word changed; they are then the whole
    // set, replacing what is held.
    if (!a.marks.empty() || a.mark != c->mHistoryMineCrc) {
        c->mHistoryMines.clear();
        for (const TInfoMarkItem& item : a.marks) {
            const TDateTime date = WireTimeToDateTime(item.date);
            // Marks are grouped by consecutive equal dates; a date that reappears after another
            // starts a new group.
            if (c->mHistoryMines.empty() || c->mHistoryMines.back().mDate != date) {
                c->mHistoryMines.push_back(TInfoMines{date, {}});
            }
            c->mHistoryMines.back().mMines.push_back(ToMine(item));
        }
    }
    // The word is stored even when the marks did not change.
    c->mHistoryMineCrc = a.mark;
}

void TSeriesStore::mHandleCurMine(const TMessageView& m) {
    const uint32_t tag = m.head.m_nExpandInfo;
    if (TagSmall(tag) != quotes_.mbyTag()) return;
    TCommodity* c = mDynaAt(tag & 0xFF);
    if (c == nullptr) return;
    const std::vector<TInfoMarkItem> marks = DecodeCurMineAnswer(m.body, m.length);
    const bool heldBefore = !c->mCurrentMines.mMines.empty();
    // The current marks are replaced whole; their date is that of the first mark.
    c->mCurrentMines = TInfoMines{};
    if (!marks.empty()) c->mCurrentMines.mDate = WireTimeToDateTime(marks.front().date);
    for (const TInfoMarkItem& item : marks) c->mCurrentMines.mMines.push_back(ToMine(item));
    // Redraws only when marks were held before, so a first set arriving onto none draws nothing.
    if (heldBefore) ctx_.Notify([c](TDataNotify& n) { n.mDispKLineInfo(c, krtDynaOver); });
}

// ---- Following the live quote ----

const TLiveRules& TSeriesStore::LiveRules() {
    if (!FRulesRead) {
        FRulesRead = true;
        const pugi::xml_node zs = config_.ZSNode();
        // Read once: −1 without a ZS node, 925 when the attribute is missing.
        FRules.auctionEnd = zs ? static_cast<int>(AttrInt(zs, "AuctionEnd", 925)) : -1;
    }
    return FRules;
}

int TSeriesStore::mKLineFollowQuote(TCommodity* security, int32_t slot) {
    if (security == nullptr) return 0;
    const TBarFollow r = FollowQuoteKLine(*security, slot, LiveRules());
    // A slot with no bars outside the auction asks its last 20 bars and reports no change.
    // Otherwise Added gives 3 and Updated gives 4.
    if (r == TBarFollow::AskHistory) {
        mAskKLineInfo(security->mstrFullCode(), slot, 0, krtCmdtChange, -20, kNoStart);
        return 0;
    }
    return r == TBarFollow::None ? 0 : static_cast<int>(r);
}

bool TSeriesStore::mTrendFollowQuote(TCommodity* security) {
    // A null security never redraws.
    return security != nullptr && FollowQuoteTrend(*security, LiveRules());
}
