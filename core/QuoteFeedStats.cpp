// TQuoteFeed: market-wide snapshots (33004) and day statistics (0x8100), one security's day
// statistics (33022, 33033) and the index contribution list (33029).
#include <algorithm>
#include <memory>

#include "Commodity.h"
#include "ProtoQuotes.h"
#include "QuoteFeed.h"
#include "SecurityTable.h"
#include "ServiceContext.h"
#include "WireCodec.h"

namespace {

// Items 1 to 3 hold earlier days; item 0 is today, filled by the market statistics and single-day
// answers. mHandleCommMulDayStat fills at most this many items from one answer.
constexpr int kMulDayItems = 3;  // earlier days kept, items 1-3
// Used both as the row count asked for in the contribution request and as the length of
// FIndexOfUp, so after any valid answer the list has exactly this many entries.
constexpr size_t kIndexOfUpSize = 15;

// Fills day-statistics item `index`, allocating it when missing. The turnover is the
// security's own at the time the statistics arrive.
void FillDayStat(TCommodity* c, int index, int64_t amount, const uint16_t (&buy)[3],
                 const uint16_t (&sell)[3]) {
    // Only the turnover and the two ratio triples are written; other fields of an existing item
    // keep their values. A missing item is created first and then fetched again, because the new
    // object is now held by the commodity.
    TSTKDayStat* day = c->mGetDayStat(index);
    if (day == nullptr) {
        c->mSetDayStat(index, std::make_unique<TSTKDayStat>());
        day = c->mGetDayStat(index);
    }
    day->mi64TotalAmt = amount;
    std::copy(buy, buy + 3, day->mBuyOrderRatios);
    std::copy(sell, sell + 3, day->mSellOrderRatios);
}

}  // namespace

// Only SH and SZ are asked; other prefixes return without counting a request. The request carries
// the last mark kept for that market. FMarketAskCount grows only when the send succeeds, so
// mOnMarketAnswer waits only for requests that actually went out.
void TQuoteFeed::mAskMktDynaInfo(uint16_t prefix) {
    if (prefix != kPrefixSH && prefix != kPrefixSZ) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    const uint32_t mark = prefix == kPrefixSH ? FMarketMarks.shDyna : FMarketMarks.szDyna;
    EncodeMarketMarkRequest(w, TMarketMarkRequest{prefix, mark});
    if (ctx_.mSendRequest(msg::kMktDyna, 0, prefix, body)) ++FMarketAskCount;
}

// Works like mAskMktDynaInfo but carries the market's statistics mark. Both request kinds share
// FMarketAskCount, so the display notice waits until every outstanding snapshot and statistics
// answer has returned.
void TQuoteFeed::mAskMktCurStat(uint16_t prefix) {
    if (prefix != kPrefixSH && prefix != kPrefixSZ) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    const uint32_t mark = prefix == kPrefixSH ? FMarketMarks.shStat : FMarketMarks.szStat;
    EncodeMarketMarkRequest(w, TMarketMarkRequest{prefix, mark});
    if (ctx_.mSendRequest(msg::kMktCurStat, 0, prefix, body)) ++FMarketAskCount;
}

// Codes missing from the dynamic code list or the security table, and kinds other than utStkFund
// and utPriceList, send nothing. For utStkFund the number part of the tag is the list position
// shifted left by 8, leaving 0 below it. Example: position 2 gives 0x0200, which mDayStatTarget
// reads back as position 2 (bits 8 to 15) and item 0 (bits 0 to 7).
void TQuoteFeed::mAskCommDayStat(TDataUtilType kind, const std::string& fullCode, int32_t days) {
    uint32_t tag = 0;
    if (kind == utStkFund) {
        const std::vector<std::string>& list = mDynaCodeList();
        const auto it = std::find(list.begin(), list.end(), fullCode);
        if (it == list.end()) return;
        const uint32_t position = static_cast<uint32_t>(it - list.begin());
        tag = MakeTag(utStkFund, FTag, static_cast<uint16_t>((position & 0xFF) << 8));
    } else if (kind == utPriceList) {
        const TCommodity* c = securities_.mGetCommByCode(fullCode);
        if (c == nullptr) return;
        // Kind goes in the top byte, the exchange (six bits) at bit 18 and the ID below. Bits 16
        // and 17 stay 0, and mDayStatTarget reads them back as item 0. Example: exchange 1, ID 5
        // gives (kind << 24) | (1 << 18) | 5.
        tag = (uint32_t{utPriceList} << 24) | ((static_cast<uint32_t>(c->miExc()) & 0x3F) << 18) |
              c->mwID();
    } else {
        return;
    }
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCommDayStatRequest(w, TCommDayStatRequest{days, TCodeEntry::FromFullCode(fullCode)});
    ctx_.mSendRequest(msg::kCommDayStat, 0, tag, body);
}

// Uses the same two addressings as mAskCommDayStat. The price-list tag, however, is built with
// MakeTag from exchange and ID, and mDayStatTarget decodes it with TagSmall and TagNumber because
// `several` is true.
void TQuoteFeed::mAskCommMulDayStat(const std::string& fullCode, bool fromList) {
    uint32_t tag = 0;
    if (fromList) {
        const TCommodity* c = securities_.mGetCommByCode(fullCode);
        if (c == nullptr) return;
        tag = MakeTag(utPriceList, static_cast<uint8_t>(c->miExc()), c->mwID());
    } else {
        const std::vector<std::string>& list = mDynaCodeList();
        const auto it = std::find(list.begin(), list.end(), fullCode);
        if (it == list.end()) return;
        const uint32_t position = static_cast<uint32_t>(it - list.begin());
        tag = MakeTag(utStkFund, FTag, static_cast<uint16_t>((position & 0xFF) << 8));
    }
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCommMulDayStatRequest(w, TCodeEntry::FromFullCode(fullCode));
    ctx_.mSendRequest(msg::kCommMulDayStat, 0, tag, body);
}

// A negative exchange sends nothing. The tag is exchange * 10 plus 1 when descending. Example:
// exchange 1, descending gives 11, and mHandleIndexOfUp recovers the exchange as 11 / 10 = 1; the
// order digit is not read back.
void TQuoteFeed::mAskMktIndexOfUp(uint16_t market, int32_t exchange, bool descending) {
    if (exchange < 0) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeIndexOfUpRequest(w, TIndexOfUpRequest{market, static_cast<uint8_t>(kIndexOfUpSize),
                                                static_cast<uint8_t>(descending ? 1 : 0)});
    ctx_.mSendRequest(msg::kIndexOfUp, 0,
                      static_cast<uint32_t>(exchange) * 10 + (descending ? 1 : 0), body);
}

// Zeroing both marks makes the next mAskMktDynaInfo and mAskMktCurStat for that market send mark
// 0. Other prefixes change nothing.
void TQuoteFeed::mForgetMarketMarks(uint16_t prefix) {
    if (prefix == kPrefixSH) FMarketMarks.shDyna = FMarketMarks.shStat = 0;
    if (prefix == kPrefixSZ) FMarketMarks.szDyna = FMarketMarks.szStat = 0;
}

// Only the security pointers are dropped. The values stay until the next contribution answer
// rewrites every entry.
void TQuoteFeed::mForgetSecurities() {
    for (TIndexOfUp& up : FIndexOfUp) up.comm = nullptr;
}

// The display notice is sent only on the step down to zero. An answer that arrives with the count
// already at zero changes nothing.
void TQuoteFeed::mOnMarketAnswer() {
    // Every answer ends one request, whatever it held; otherwise a short answer would keep
    // the waiting view waiting for good.
    if (FMarketAskCount > 0 && --FMarketAskCount == 0) {
        ctx_.Notify([](TDataNotify& n) { n.mDispMktDyna(); });
    }
}

// Item i applies to the security at position i of the exchange's list, and surplus on either side
// is ignored. Example: 500 securities and 480 items update the first 480. The request count is
// released whether or not anything was applied.
void TQuoteFeed::mHandleMktDyna(uint32_t tag, const uint8_t* body, size_t length) {
    const TMktDynaAnswer a = DecodeMktDynaAnswer(body, length);
    const uint16_t prefix = TagNumber(tag);
    const int32_t exchange = securities_.mGetExcIndex(prefix);
    const TSecurityTable::TCommList* list = securities_.mGetCommList(exchange);
    // During a code-table reload the positions do not name the securities yet; the mark is
    // not kept either, so the next request gets the whole snapshot again.
    if (a.valid && list != nullptr && !securities_.mAwaiting(exchange)) {
        const size_t n = std::min(list->size(), a.items.size());
        for (size_t i = 0; i < n; ++i) (*list)[i]->mApplyDynaItem(a.items[i], true, false);
        if (prefix == kPrefixSH) FMarketMarks.shDyna = a.mark;
        if (prefix == kPrefixSZ) FMarketMarks.szDyna = a.mark;
    }
    mOnMarketAnswer();
}

// Each record becomes today's item 0, matched by position as in mHandleMktDyna. The turnover comes
// from the security's current amount, not from the record.
void TQuoteFeed::mHandleMktCurStat(uint32_t tag, const uint8_t* body, size_t length) {
    const TMktCurStatAnswer a = DecodeMktCurStatAnswer(body, length);
    const uint16_t prefix = TagNumber(tag);
    const int32_t exchange = securities_.mGetExcIndex(prefix);
    const TSecurityTable::TCommList* list = securities_.mGetCommList(exchange);
    if (a.valid && list != nullptr && !securities_.mAwaiting(exchange)) {
        const size_t n = std::min(list->size(), a.records.size());
        for (size_t i = 0; i < n; ++i) {
            TCommodity* c = (*list)[i].get();
            const TDayStatRecord rec = a.records[i];
            FillDayStat(c, 0, c->mi64Amount(), rec.buyRatios, rec.sellRatios);
        }
        if (prefix == kPrefixSH) FMarketMarks.shStat = a.mark;
        if (prefix == kPrefixSZ) FMarketMarks.szStat = a.mark;
    }
    mOnMarketAnswer();
}

// Resolves an answer tag to the security and the day item it fills. A utStkFund tag is dropped
// when its small part differs from the current FTag or its position is past the code list. Items
// above 3, and securities that mQuotable rejects, yield nullptr.
TCommodity* TQuoteFeed::mDayStatTarget(uint32_t tag, bool several, int* item) const {
    *item = 0;
    TCommodity* c = nullptr;
    if (TagKind(tag) == utStkFund) {
        if (TagSmall(tag) != FTag) return nullptr;
        const size_t position = (tag >> 8) & 0xFF;
        const std::vector<std::string>& list = mDynaCodeList();
        if (position >= list.size()) return nullptr;
        *item = static_cast<int>(tag & 0xFF);
        c = securities_.mGetCommByCode(list[position]);
    } else if (several) {
        c = securities_.mGetCommByExcAndID(TagSmall(tag), TagNumber(tag));
    } else {
        *item = static_cast<int>((tag >> 16) & 3);
        c = securities_.mGetCommByExcAndID(static_cast<int32_t>((tag >> 18) & 0x3F),
                                           TagNumber(tag));
    }
    if (*item > 3 || !securities_.mQuotable(c)) return nullptr;
    return c;
}

// Only the first record is used. The fund display is notified even when the answer held no record.
void TQuoteFeed::mHandleCommDayStat(uint32_t tag, const uint8_t* body, size_t length) {
    int item = 0;
    TCommodity* c = mDayStatTarget(tag, false, &item);
    if (c == nullptr) return;
    const TRecordSpan<TDayStatRecord> records = DecodeCommDayStatAnswer(body, length);
    if (!records.empty()) {
        const TDayStatRecord rec = records[0];
        FillDayStat(c, item, c->mi64Amount(), rec.buyRatios, rec.sellRatios);
    }
    ctx_.Notify([c](TDataNotify& n) { n.mDispFundInfo(c); });
}

void TQuoteFeed::mHandleCommMulDayStat(uint32_t tag, const uint8_t* body, size_t length) {
    int item = 0;
    TCommodity* c = mDayStatTarget(tag, true, &item);
    if (c == nullptr) return;
    // An answer of at most 15 bytes is taken as holding no day records. The view is refreshed with
    // what the security already has, and today's item is not asked again.
    if (length <= 15) {
        ctx_.Notify([c](TDataNotify& n) { n.mDispFundInfo(c); });
        return;
    }
    const TRecordSpan<TMulDayStatRecord> records = DecodeCommMulDayStatAnswer(body, length);
    // Records 0 to 2 fill items 1 to 3, and each record's packed amount is unpacked into the
    // turnover.
    const size_t n = std::min<size_t>(records.size(), kMulDayItems);
    for (size_t i = 0; i < n; ++i) {
        const TMulDayStatRecord rec = records[i];
        FillDayStat(c, static_cast<int>(i) + 1, UnpackQuantity(rec.amount), rec.buyRatios,
                    rec.sellRatios);
    }
    // Today's item is asked again so that it stands beside the earlier days.
    mAskCommDayStat(static_cast<TDataUtilType>(TagKind(tag)), c->mstrFullCode(), 1);
}

// An invalid answer leaves the list as it was and sends no notice. Each entry's index is resolved
// within the exchange taken from the tag; an unknown index leaves comm null but still keeps the
// value.
void TQuoteFeed::mHandleIndexOfUp(uint32_t tag, const uint8_t* body, size_t length) {
    const TIndexOfUpAnswer a = DecodeIndexOfUpAnswer(body, length);
    if (!a.valid) return;
    const int32_t exchange = static_cast<int32_t>(tag / 10);
    if (FIndexOfUp.size() < kIndexOfUpSize) FIndexOfUp.resize(kIndexOfUpSize);
    for (size_t i = 0; i < kIndexOfUpSize; ++i) {
        // Entries past a shorter answer are cleared rather than left from an earlier one.
        TIndexOfUp entry;
        if (i < a.entries.size()) {
            const TIndexOfUpEntry e = a.entries[i];
            entry.comm = securities_.mGetCommByExcAndID(exchange, e.index);
            entry.m_nValue = e.value;
        }
        FIndexOfUp[i] = entry;
    }
    ctx_.Notify([](TDataNotify& n) { n.mDispZSOffer(); });
}
