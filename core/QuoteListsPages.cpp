// TQuoteLists: sorted pages of the quote board (33008, 33019, 33027) with the rankings of the
// overview panels, and a board's rise/fall distribution (33019, kind utZDFB).
#include <cstring>

#include "Commodity.h"
#include "ProtoQuotes.h"
#include "QuoteFeed.h"
#include "QuoteLists.h"
#include "SecurityTable.h"
#include "ServiceContext.h"

namespace {

// With stNoSort the field byte goes out as 0 whatever field was passed, so an unsorted request
// never names a column.
uint8_t SortByte(uint8_t field, TSortType type) {
    return type == stNoSort ? 0 : field;
}
// Only stDescend sets the flag; any other sort type sends 0, so an ascending or unsorted request
// reads the same on this byte.
uint8_t DescendingByte(TSortType type) {
    return type == stDescend ? 1 : 0;
}
// Every page request carries the page attribute; `push` adds the push attribute as well.
uint16_t PageAttr(bool push) {
    return msg::kAttrPage | (push ? msg::kAttrPush : 0);
}

// The body of a sorted page of a set (33008).
std::vector<uint8_t> TypeListBody(uint32_t setId, uint16_t start, uint16_t fieldWord, uint8_t count,
                                  uint8_t sortField, TSortType sortType) {
    // Builds the type-list request and encodes it into a fresh byte vector. The sort field and
    // direction both pass through SortByte and DescendingByte, so they always agree with
    // `sortType`.
    TTypeListRequest q;
    q.setId = setId;
    q.start = start;
    q.fieldWord = fieldWord;
    q.count = count;
    q.sortField = SortByte(sortField, sortType);
    q.descending = DescendingByte(sortType);
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeTypeListRequest(w, q);
    return body;
}

}  // namespace

// Asks `count` rows of the set at `setIndex`, from row `start` on, with the list's field word. The
// tag's kind is utPriceList and its number is `reqID`, so mHandlePage hands the answer to
// mDispPriceList with set and tab -1. An index outside FCommSetList sends nothing.
void TQuoteLists::mAskTypeList(int32_t setIndex, uint16_t start, uint8_t count, uint8_t sortField,
                               TSortType sortType, bool push, uint16_t reqID) {
    if (setIndex < 0 || setIndex >= static_cast<int32_t>(FCommSetList.size())) return;
    ctx_.mSendRequest(msg::kTypeList, PageAttr(push), MakeTag(utPriceList, 0, reqID),
                      TypeListBody(FCommSetList[setIndex].mcID, start, kCommListFieldWord, count,
                                   sortField, sortType));
}

// The caller's `kind` goes into the tag, and mHandlePage dispatches on it. A type-list answer of
// kind utIntegrate reaches mDispMarketUpDownInfo, and one of kind utCompositeSort reaches
// mDispMarketUpDownInfo2. The start is always 0.
void TQuoteLists::mAskTypeUpDownList(int32_t setIndex, uint8_t count, uint8_t sortField,
                                     TSortType sortType, bool push, TDataUtilType kind,
                                     uint16_t reqID) {
    if (setIndex < 0 || setIndex >= static_cast<int32_t>(FCommSetList.size())) return;
    // The rankings of the overview panels: the top of the set, without the field word.
    ctx_.mSendRequest(msg::kTypeList, PageAttr(push), MakeTag(kind, 0, reqID),
                      TypeListBody(FCommSetList[setIndex].mcID, 0, 0, count, sortField, sortType));
}

// Names a board by its parent set's id plus its own set id as the sub-index, and asks one page of
// its members. Both indexes must lie in FCommSetList, or nothing is sent. The answer is routed
// like mAskTypeList's, as utPriceList with `reqID`.
void TQuoteLists::mAskPlankMemberList(int32_t setIndex, int32_t parentSet, uint16_t start,
                                      uint8_t count, uint8_t sortField, TSortType sortType,
                                      bool push, uint16_t reqID) {
    const int32_t sets = static_cast<int32_t>(FCommSetList.size());
    if (setIndex < 0 || setIndex >= sets || parentSet < 0 || parentSet >= sets) return;
    TPlankMemberRequest q;
    q.parentId = FCommSetList[parentSet].mcID;
    q.start = start;
    q.count = count;
    q.sortField = SortByte(sortField, sortType);
    q.descending = DescendingByte(sortType);
    q.subIndex = static_cast<uint16_t>(FCommSetList[setIndex].mcID);
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodePlankMemberRequest(w, q);
    ctx_.mSendRequest(msg::kPlankMember, PageAttr(push), MakeTag(utPriceList, 0, reqID), body);
}

// Asks the page of a set around one security, given by its prefix and code; a null security sends
// nothing. With an out-of-range `setIndex`, setId and subIndex are left as TCommTypeListRequest
// initialises them, so only the security names the set.
void TQuoteLists::mAskCommTypeList(int32_t setIndex, int32_t parentSet, const TCommodity* security,
                                   uint8_t count, uint8_t sortField, TSortType sortType, bool push,
                                   TDataUtilType kind, uint16_t reqID) {
    if (security == nullptr) return;
    const int32_t sets = static_cast<int32_t>(FCommSetList.size());
    const bool has_set = setIndex >= 0 && setIndex < sets;
    TCommTypeListRequest q;
    if (has_set && parentSet >= 0 && parentSet < sets) {
        // A board is named by its plank tab's parent set and its sub-index there.
        q.setId = static_cast<int32_t>(FCommSetList[parentSet].mcID);
        q.subIndex = static_cast<uint16_t>(FCommSetList[setIndex].mcID);
    } else if (has_set) {
        q.setId = static_cast<int32_t>(FCommSetList[setIndex].mcID);
    }
    q.count = count;
    q.sortField = SortByte(sortField, sortType);
    q.descending = DescendingByte(sortType);
    q.prefix = security->mwExcPre();
    q.code = security->mstrCode();
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCommTypeListRequest(w, q);
    // The page of a security page follows the quote subscription, so it carries mbyTag.
    const uint8_t subscription = kind == utCommClass ? quotes_.mbyTag() : 0;
    // For utCommClass the tag's small byte is the quote subscription tag at asking time.
    // mHandlePage drops the answer if the subscription has moved on since, which ignores a page
    // asked under an older subscription.
    ctx_.mSendRequest(msg::kCommTypeList, PageAttr(push), MakeTag(kind, subscription, reqID), body);
}

// Asks for one member of a board, sorted descending by the net field of the fifth price-list
// column. The answer carries the member count, the up and down counts, and the leader. It is sent
// without the push attribute.
void TQuoteLists::mAskPlankZDFB(int32_t setIndex, int32_t parentSet) {
    const int32_t sets = static_cast<int32_t>(FCommSetList.size());
    if (setIndex < 0 || setIndex >= sets || parentSet < 0 || parentSet >= sets) return;
    // One row sorted by the change-percent column: its leader.
    TPlankMemberRequest q;
    q.parentId = FCommSetList[parentSet].mcID;
    q.start = 0;
    q.fieldWord = 0;
    q.count = 1;
    // With fewer than five price-list columns the sort field is 0.
    q.sortField = FColumns.PLFields().size() > 4 ? FColumns.PLFields()[4].mbyNetField : 0;
    q.descending = 1;
    q.subIndex = static_cast<uint16_t>(FCommSetList[setIndex].mcID);
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodePlankMemberRequest(w, q);
    // The tag holds utZDFB in its top byte and the set index in its low 24 bits, with no request
    // number. mHandlePlankZDFB finds the board from the tag alone: for set index 7 the tag is
    // (utZDFB << 24) | 7.
    const uint32_t tag = (uint32_t{utZDFB} << 24) | (static_cast<uint32_t>(setIndex) & 0xFFFFFF);
    ctx_.mSendRequest(msg::kPlankMember, msg::kAttrPage, tag, body);
}

// Answers of kCommTypeList are decoded with the decoder that also yields setId and subIndex; every
// other type goes through DecodePageAnswer.
void TQuoteLists::mHandlePage(uint16_t type, uint32_t tag, const uint8_t* body, size_t length) {
    const bool holds_security = type == msg::kCommTypeList;
    const TPageAnswer a =
        holds_security ? DecodeCommTypePageAnswer(body, length) : DecodePageAnswer(body, length);
    if (!a.valid) return;
    const uint8_t kind = TagKind(tag);
    if (holds_security && kind == utCommClass && TagSmall(tag) != quotes_.mbyTag()) return;

    std::vector<TCommodity*> list;
    list.reserve(a.items.size());
    // A page cut short of its count would show rows that are not there.
    bool suppressed = a.items.size() < a.count;
    for (size_t i = 0; i < a.items.size(); ++i) {
        // Items lie sizeof(TPageDynaItem) apart, each a TSEC_ID followed by a TDYNAITEM. Both are
        // copied out with memcpy rather than read in place.
        const uint8_t* raw = a.items.bytes() + i * sizeof(TPageDynaItem);
        TSEC_ID id;
        std::memcpy(&id, raw, sizeof id);
        TCommodity* c = securities_.mGetCommBySecID(id);
        // An unknown security, or one whose exchange still awaits its code table, suppresses the
        // notification for the whole page. The loop still goes on, so every other row's quote is
        // applied to its security.
        if (!securities_.mQuotable(c)) {
            suppressed = true;
            continue;
        }
        TDYNAITEM item;
        std::memcpy(&item, raw + sizeof id, sizeof item);
        c->mApplyDynaItem(item, false, false);
        list.push_back(c);
    }
    // A suppressed page notifies nothing; only the securities' quotes changed.
    if (suppressed) return;

    const uint16_t req = TagNumber(tag);
    if (holds_security) {
        // The answer's setId is looked up among the sets' ids, giving -1 when none matches.
        int32_t set = -1;
        for (size_t i = 0; i < FCommSetList.size(); ++i) {
            if (FCommSetList[i].mcID == a.setId) {
                set = static_cast<int32_t>(i);
                break;
            }
        }
        const int32_t tab = mGetTabBySet(set);
        // A sub-index other than 0xFFFF means the page belongs to a board, so the set becomes that
        // board's index under the tab.
        if (a.subIndex != 0xFFFF) set = mGetPlankByTabAndSubIdx(tab, a.subIndex);
        ctx_.Notify([&](TDataNotify& n) {
            n.mDispPriceList(list, req, a.total, a.position, a.count, set, tab);
        });
    } else if (kind == utPriceList) {
        ctx_.Notify([&](TDataNotify& n) {
            n.mDispPriceList(list, req, a.total, a.position, a.count, -1, -1);
        });
    } else if (type == msg::kTypeList && kind == utIntegrate) {
        ctx_.Notify([&](TDataNotify& n) { n.mDispMarketUpDownInfo(req, list); });
    } else if (type == msg::kTypeList && kind == utCompositeSort) {
        ctx_.Notify([&](TDataNotify& n) { n.mDispMarketUpDownInfo2(req, list); });
    }
}

// Reads the set index back from the low 24 bits of the tag written by mAskPlankZDFB. It finds the
// board's own security by the set's code and stores the member, up and down counts. It then names
// the leader from the raw body and notifies.
void TQuoteLists::mHandlePlankZDFB(uint32_t tag, const uint8_t* body, size_t length) {
    const TPageAnswer a = DecodePageAnswer(body, length);
    if (!a.valid) return;
    const uint32_t set = tag & 0xFFFFFF;
    if (set >= FCommSetList.size()) return;
    TCommodity* board = securities_.mGetCommByCode(FCommSetList[set].mstrCode);
    // A board page with no rows leaves the board's counts as they were.
    if (board == nullptr || a.count == 0) return;
    board->mwMemberCnt = a.total;
    board->mwUpCnt = a.upCount;
    board->mwDownCnt = a.downCount;
    constexpr size_t kLeaderAt = 11;
    // The leader's id is read at byte 11 of the raw body, not from the decoded items. A body too
    // short for it returns after the counts are already stored, and without a notification.
    if (length < kLeaderAt + sizeof(TSEC_ID)) return;
    TSEC_ID id;
    std::memcpy(&id, body + kLeaderAt, sizeof id);
    const TCommodity* leader = securities_.mGetCommBySecID(id);
    if (leader == nullptr) return;
    board->mstrLeader = leader->mstrName();
    // The lambda captures the board pointer by value, so the notification does not depend on this
    // frame.
    ctx_.Notify([board](TDataNotify& n) { n.mDispPlankZDFB(board); });
}
