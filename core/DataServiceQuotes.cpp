// TDataService: quote subscriptions and the quote lists that answer them (33009), the
// single-code answer, the headline indexes, watchlist quotes and cancelling pushes.
#include <algorithm>
#include <cstring>

#include "DataService.h"
#include "ProtoQuotes.h"

namespace {

// Each list request is cut to this many codes, so every position in an answer fits the one byte
// read back in mHandleDynaList.
constexpr size_t kMaxListCodes = 255;  // the count of a list request is one byte

// The kinds that share the one quote subscription (mDynaCodeList, mbyTag).
bool IsSubscriptionKind(uint8_t kind) {
    // The range test depends on the order of the kind values, so a new kind placed between
    // utDynaInfo and utCJMX becomes a subscription kind too.
    return (kind >= utDynaInfo && kind <= utCJMX) || kind == utMultiStock ||
           kind == utMultiCycle;
}

// Copies at most kMaxListCodes codes; with 300 codes only the first 255 are kept, so a stored list
// always matches what mSendCodeList actually asks for.
std::vector<std::string> FirstCodes(const std::vector<std::string>& codes) {
    return std::vector<std::string>(codes.begin(),
                                    codes.begin() + std::min(codes.size(), kMaxListCodes));
}

}  // namespace

// Resolves the code at a list position to its security, remembering results per list in FResolved
// so that repeated answers skip the code map lookup.
TCommodity* TDataService::mListComm(const std::vector<std::string>& list, size_t position) {
    // A new market generation means the securities may have been freed, so every remembered
    // pointer is dropped before any slot is used.
    if (FResolvedGen != FMarketGen) {
        for (TResolvedList& r : FResolved) r = TResolvedList{};
        FResolvedGen = FMarketGen;
    }
    // A slot already bound to this list is reused, otherwise the first free one is taken; when all
    // are taken by other lists the lookup just goes uncached.
    TResolvedList* slot = nullptr;
    for (TResolvedList& r : FResolved) {
        if (r.list == &list || r.list == nullptr) {
            slot = &r;
            break;
        }
    }
    const std::string& code = list[position];
    if (slot == nullptr) return mGetCommByCode(code);
    slot->list = &list;
    // A change in the list's length throws away every remembered pointer for it, since the
    // positions no longer line up.
    if (slot->comm.size() != list.size()) slot->comm.assign(list.size(), nullptr);
    TCommodity* c = slot->comm[position];
    // The lists are replaced freely; a remembered security counts only while its code is
    // still the one at that position.
    if (c != nullptr && code.size() > 2 && c->mwExcPre() == MakePrefix(code[0], code[1]) &&
        std::string_view(code).substr(2) == c->mstrCode()) {
        return c;
    }
    // Misses, including securities that do not exist, are stored too; a null entry is looked up
    // again on the next call.
    c = mGetCommByCode(code);
    slot->comm[position] = c;
    return c;
}

void TDataService::mSendCodeList(uint16_t type, uint16_t attr, uint32_t tag, uint16_t fieldWord,
                                 const std::vector<std::string>& codes) {
    TDynaListRequest q;
    q.fieldWord = fieldWord;
    // Codes past kMaxListCodes are silently left out of the request.
    const size_t n = std::min(codes.size(), kMaxListCodes);
    q.codes.reserve(n);
    for (size_t i = 0; i < n; ++i) q.codes.push_back(TCodeEntry::FromFullCode(codes[i]));
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeDynaListRequest(w, q);
    mSendRequest(type, attr, tag, body);
}

void TDataService::mAskDynaInfo(TDataUtilType kind, const std::vector<std::string>& codes,
                                bool push) {
    // Replacing the subscription list and bumping FQuoteListGen makes an answer that is being
    // applied stop at its next item; the new mbyTag makes older answers fail the TagSmall check in
    // mHandleDynaList.
    mDynaCodeList = FirstCodes(codes);
    ++FQuoteListGen;
    ++mbyTag;
    const uint32_t tag = MakeTag(static_cast<uint8_t>(kind & 0x7F), mbyTag, 0);
    mSendCodeList(msg::kDynaList, push ? msg::kAttrPush : 0, tag, 0, mDynaCodeList);
}

void TDataService::mAskDynaInfo(TDataUtilType kind, const std::string& fullCode, bool push) {
    mDynaCodeList.assign(1, fullCode);
    ++FQuoteListGen;
    ++mbyTag;
    mSendCodeList(msg::kDynaList, push ? msg::kAttrPush : 0, MakeTag(kind, mbyTag, 0), 0,
                  mDynaCodeList);
}

// Not part of the shared subscription: the low 24 bits of the tag carry the value from
// mAddAskCode, which mHandleSingleDyna reads back as an index into mAskCodeList.
void TDataService::mAskDynaInfo(const std::string& fullCode) {
    const uint32_t position = static_cast<uint32_t>(mAddAskCode(fullCode)) & 0xFFFFFF;
    mSendCodeList(msg::kDynaList, 0, (uint32_t{utIntegrate} << 24) | position, 0, {fullCode});
}

// Null entries are skipped rather than sent, and collection stops at kMaxListCodes kept codes.
void TDataService::mAskCommList(const std::vector<TCommodity*>& securities, TDataUtilType kind) {
    mCommonList.clear();
    for (const TCommodity* c : securities) {
        if (mCommonList.size() == kMaxListCodes) break;
        if (c != nullptr) mCommonList.push_back(c->mstrFullCode());
    }
    // Clearing the boards flag and storing a new request id lets only this request's utTJXG
    // answers pass the checks in mHandleDynaList.
    FCommonListIsBoards = false;
    ++FQuoteListGen;
    mwCommonReqID = PLReqID();
    mSendCodeList(msg::kDynaList, msg::kAttrPage | msg::kAttrPush,
                  MakeTag(kind, 0, mwCommonReqID), kCommListFieldWord, mCommonList);
}

void TDataService::mAskZhiShuListInfo(TDataUtilType kind, const std::vector<std::string>& codes) {
    mZhiShuList = FirstCodes(codes);
    ++FQuoteListGen;
    mSendCodeList(msg::kDynaList, 0, MakeTag(kind, 0, 0), 0, mZhiShuList);
}

void TDataService::mAskStkPlankList(const TCommodity* security) {
    if (security == nullptr) return;
    std::vector<std::string> boards;
    for (const TCommodity* b : security->mPlanks) boards.push_back(b->mstrFullCode());
    // The tag carries the exchange index and the security's id so the answer can find the security
    // again; the answer rebuilds mCommonList from the security's boards instead of using a stored
    // list.
    const uint32_t tag = MakeTag(utStkPlank, static_cast<uint8_t>(security->miExc()),
                                 security->mwID());
    mSendCodeList(msg::kDynaList, 0, tag, 0, boards);
}

void TDataService::mAskPrimeIndex() {
    mSendCodeList(msg::kDynaList, msg::kAttrPage, MakeTag(utPrimeIndex, 0, 0), 0,
                  mPrimeCodeList);
}

void TDataService::mAskZXList(int32_t listIndex, bool push) {
    if (listIndex < 0 || listIndex >= static_cast<int32_t>(FZXGs.size())) return;
    mZXCodeList.clear();
    for (const TZXMember& m : FZXGs[listIndex].mMembers) {
        if (mZXCodeList.size() == kMaxListCodes) break;
        mZXCodeList.push_back(m.mstrCode);
    }
    ++FQuoteListGen;
    miZXIndex = listIndex;
    mwZXReqID = PLReqID();
    // The tag holds the watchlist index and a fresh request id; answers to an earlier watchlist or
    // an earlier request of the same one are dropped when they arrive.
    const uint32_t tag = MakeTag(utPriceList, static_cast<uint8_t>(listIndex), mwZXReqID);
    mSendCodeList(msg::kDynaList, msg::kAttrPage | (push ? msg::kAttrPush : 0), tag,
                  kCommListFieldWord, mZXCodeList);
}

void TDataService::mAskCancelPush(const std::vector<uint16_t>& types) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCancelPushRequest(w, types);
    mSendRequest(msg::kCancelPush, msg::kAttrCancel, 0, body);
}

// Returns false only for command types not handled here, leaving them to other handlers;
// cancel-push answers are accepted and ignored.
bool TDataService::mProcessQuotes(const TCMDHEAD& head, const uint8_t* body, size_t length) {
    const uint32_t tag = head.m_nExpandInfo;
    switch (head.m_wCmdType) {
        case msg::kDynaList:
            if (TagKind(tag) == utIntegrate) {
                mHandleSingleDyna(tag, body, length);
            } else {
                mHandleDynaList(tag, body, length);
            }
            return true;
        case msg::kTypeList:
        case msg::kCommTypeList: mHandlePage(head.m_wCmdType, tag, body, length); return true;
        case msg::kPlankMember:
            if (TagKind(tag) == utZDFB) {
                mHandlePlankZDFB(tag, body, length);
            } else {
                mHandlePage(head.m_wCmdType, tag, body, length);
            }
            return true;
        case msg::kMktDyna: mHandleMktDyna(tag, body, length); return true;
        case msg::kMktCurStat: mHandleMktCurStat(tag, body, length); return true;
        case msg::kCommDayStat: mHandleCommDayStat(tag, body, length); return true;
        case msg::kCommMulDayStat: mHandleCommMulDayStat(tag, body, length); return true;
        case msg::kIndexOfUp: mHandleIndexOfUp(tag, body, length); return true;
        case msg::kCancelPush: return true;  // nothing to do with it
        default: return false;
    }
}

// Chooses the list the answer's positions index by the tag's kind, applies each item to its
// security, then sends the list-level notification.
void TDataService::mHandleDynaList(uint32_t tag, const uint8_t* body, size_t length) {
    const TDynaListAnswer a = DecodeDynaListAnswer(body, length);
    if (!a.hasItems) return;
    const uint8_t kind = TagKind(tag);
    const std::vector<std::string>* list = nullptr;
    TCommodity* stock = nullptr;
    switch (kind) {
        case utPrimeIndex: list = &mPrimeCodeList; break;
        case utPriceList:
            // Only the latest watchlist request counts: both the list index and the request id
            // must match.
            if (TagSmall(tag) != static_cast<uint8_t>(miZXIndex) || TagNumber(tag) != mwZXReqID) {
                return;
            }
            list = &mZXCodeList;
            break;
        case utZSList: list = &mZhiShuList; break;
        case utStkPlank:
            stock = mGetCommByExcAndID(TagSmall(tag), TagNumber(tag));
            if (stock == nullptr) return;
            mCommonList.clear();
            for (const TCommodity* b : stock->mPlanks) mCommonList.push_back(b->mstrFullCode());
            FCommonListIsBoards = true;
            ++FQuoteListGen;
            list = &mCommonList;
            break;
        case utTJXG:
            // After a stock's boards took the list, its positions no longer name the
            // securities that this request asked for.
            if (TagNumber(tag) != mwCommonReqID || FCommonListIsBoards) return;
            list = &mCommonList;
            break;
        case utPreAlert: list = &mPreAlertList; break;
        case utMockTrade: list = &mMockList; break;
        default:
            // Subscription answers count only when their tag carries the current mbyTag; any other
            // unknown kind is ignored.
            if (!IsSubscriptionKind(kind) || TagSmall(tag) != mbyTag) return;
            list = &mDynaCodeList;
            break;
    }
    mInterestList = list;

    // The list kinds apply the quote without its time field; the subscription, alert and mock
    // lists apply it with the time.
    const bool with_time = kind != utPrimeIndex && kind != utPriceList && kind != utZSList &&
                           kind != utStkPlank && kind != utTJXG;
    // For the detail views the security's record is saved before applying so the notification gets
    // both old and new values.
    const bool saves_record = kind >= utDynaInfo && kind <= utCJMX;
    const bool volume_changes = kind == utTrend || kind == utKLine;
    const uint32_t generation = FQuoteListGen;
    // The securities are resolved first, each one's quote fetched into the cache as it is
    // found: they lie scattered in memory, and one pass that only touches them lets the
    // processor fetch several at once instead of waiting for each in turn while applying.
    std::vector<TCommodity*>& comms = FListScratch;
    comms.clear();
    for (size_t i = 0; i < a.items.size(); ++i) {
        // Each item starts with one position byte; the first position at or past the answer's
        // count ends the reading.
        const uint8_t position = a.items.bytes()[i * sizeof(TListDynaItem)];
        if (position >= a.count) break;  // the rest cannot be trusted
        // A position past the list's length gives a null entry, which keeps comms aligned with the
        // items and is skipped below.
        TCommodity* c = position < list->size() ? mListComm(*list, position) : nullptr;
        if (c != nullptr) c->mPrefetchQuote();
        comms.push_back(c);
    }
    bool suppressed = false;
    for (size_t i = 0; i < comms.size(); ++i) {
        const uint8_t* raw = a.items.bytes() + i * sizeof(TListDynaItem);
        TCommodity* c = comms[i];
        if (c == nullptr) continue;
        // A security whose exchange still awaits its code table is not updated, and the list-level
        // notification is held back so a half-applied list is not shown.
        if (c->IsInitial(FExcToInit)) {
            suppressed = true;
            continue;
        }
        TDYNAITEM item;
        // The item follows the position byte and may be unaligned, so it is copied out rather than
        // read in place.
        std::memcpy(&item, raw + 1, sizeof item);
        // FMarketWireTime only ever moves forward to the newest time seen in any item.
        if (item.time > FMarketWireTime) FMarketWireTime = item.time;
        TSavedCmdtRecord saved;
        if (saves_record) saved = c->mSaveRecord();
        c->mApplyDynaItem(item, with_time, volume_changes);
        switch (kind) {
            case utPrimeIndex:
                Notify().mDispPrimIndex();
                Notify().mDispDynaInfo(c);
                break;
            case utDynaInfo:
            case utTrend:
            case utKLine:
            case utCJMX: Notify().mDispDynaInfo(c, saved); break;
            case utZSList: Notify().mDispZSListInfo(); break;
            default: break;
        }
        // A view that subscribed anew from inside a notification replaced the list this
        // answer is read against.
        if (FQuoteListGen != generation) return;
    }
    // Reached only when no item was skipped for a reloading exchange and no notification replaced
    // the list.
    if (suppressed) return;
    switch (kind) {
        case utPriceList: Notify().mDispZXList(miZXIndex); break;
        case utStkPlank: Notify().mDispStkPlankList(stock); break;
        case utTJXG: Notify().mDispConSelList(); break;
        case utPreAlert: Notify().mDispPreAlert(); break;
        case utMockTrade: Notify().mDispMockDynaInfo(); break;
        default: break;
    }
}

// Applies only the first item, always with its time, to the code registered at the tag's position.
void TDataService::mHandleSingleDyna(uint32_t tag, const uint8_t* body, size_t length) {
    const uint32_t position = tag & 0xFFFFFF;
    if (position >= mAskCodeList.size()) return;
    TCommodity* c = mGetCommByCode(mAskCodeList[position]);
    if (!mQuotable(c)) return;
    const TDynaListAnswer a = DecodeDynaListAnswer(body, length);
    if (!a.hasItems || a.count == 0 || a.items.empty()) return;
    c->mApplyDynaItem(a.items[0].item, true, false);
    Notify().mDispDynaInfo(c);
}
