// TQuoteFeed: quote subscriptions and the quote lists that answer them (33009), the
// single-code answer, and cancelling pushes.
#include "QuoteFeed.h"

#include <algorithm>
#include <cstring>

#include "AnswerTable.h"
#include "Commodity.h"
#include "ProtoQuotes.h"
#include "SecurityTable.h"
#include "ServiceContext.h"

namespace {

// The kinds that share the one quote subscription (the feed's tag).
bool IsSubscriptionKind(uint8_t kind) {
    // Covers the kind range utDynaInfo through utCJMX plus utMultiStock and utMultiCycle; answers
    // of any of these kinds are matched by TMatch::Subscription against the feed's single tag,
    // FTag.
    return (kind >= utDynaInfo && kind <= utCJMX) || kind == utMultiStock || kind == utMultiCycle;
}

// Kinds whose lists the feed keeps itself.
bool IsOwnKind(uint8_t kind) {
    // mSubscribe refuses every kind in this set, so each subscription made through it has a kind
    // outside the feed's own lists.
    return IsSubscriptionKind(kind) || kind == utPrimeIndex || kind == utPriceList ||
           kind == utZSList || kind == utStkPlank || kind == utIntegrate || kind == utTJXG;
}

// Keeps at most kMaxListCodes (255) codes, the most a one-byte list count can name; a 300-code
// list becomes its first 255.
std::vector<std::string> FirstCodes(std::vector<std::string> codes) {
    if (codes.size() > TQuoteFeed::kMaxListCodes) codes.resize(TQuoteFeed::kMaxListCodes);
    return codes;
}

}  // namespace

// What the feed's own lists tell the listeners.
class TQuoteFeed::TOwnConsumer : public TQuoteConsumer {
  public:
    // Prime, Dyna and ZS react to each applied item in mOnQuote; ZX, Boards and Selection react
    // once per answer in mOnQuotes.
    enum class TRole { Prime, Dyna, ZS, ZX, Boards, Selection };
    TOwnConsumer(TQuoteFeed& feed, TRole role) : feed_(feed), role_(role) {}

    void mOnQuote(TCommodity* c, const TSavedCmdtRecord& before) override {
        TServiceContext& ctx = feed_.ctx_;
        switch (role_) {
            // For a headline index, both the headline display and that security's own quote are
            // refreshed.
            case TRole::Prime:
                ctx.Notify([](TDataNotify& n) { n.mDispPrimIndex(); });
                ctx.Notify([c](TDataNotify& n) { n.mDispDynaInfo(c); });
                break;
            case TRole::Dyna: {
                // AnswerKind is the tag kind mApplyList stored before applying, so utMultiStock
                // and utMultiCycle answers update the security without a per-item notice.
                const uint8_t kind = feed_.AnswerKind();
                if (kind >= utDynaInfo && kind <= utCJMX) {
                    ctx.Notify([&](TDataNotify& n) { n.mDispDynaInfo(c, before); });
                }
                break;
            }
            case TRole::ZS:
                ctx.Notify([](TDataNotify& n) { n.mDispZSListInfo(); });
                break;
            default:
                break;
        }
    }

    void mOnQuotes() override {
        TServiceContext& ctx = feed_.ctx_;
        switch (role_) {
            case TRole::ZX: {
                const int32_t index = feed_.FZXIndex;
                ctx.Notify([index](TDataNotify& n) { n.mDispZXList(index); });
                break;
            }
            case TRole::Boards: {
                // FBoardsStock was set by mHandleDynaList for this same answer just before
                // mApplyList ran.
                TCommodity* stock = feed_.FBoardsStock;
                ctx.Notify([stock](TDataNotify& n) { n.mDispStkPlankList(stock); });
                break;
            }
            case TRole::Selection:
                ctx.Notify([](TDataNotify& n) { n.mDispConSelList(); });
                break;
            default:
                break;
        }
    }

  private:
    TQuoteFeed& feed_;
    TRole role_;
};

// ---- TQuoteSubscription ----

TQuoteSubscription::TQuoteSubscription(TQuoteFeed& feed, TDataUtilType kind, TMatch match,
                                       TQuoteConsumer& consumer)
    : feed_(feed), kind_(kind), match_(match), consumer_(consumer) {
    // Registration appends to FLive; the feed's own lists, made in its constructor, therefore come
    // first and are tried first by mRoute.
    feed_.mAdd(this);
}

TQuoteSubscription::~TQuoteSubscription() {
    // Removal also advances the list generation, so an answer being applied against this
    // subscription stops before its next item.
    feed_.mRemove(this);
}

uint32_t TQuoteSubscription::Tag() const {
    return MakeTag(kind_, index_, id_);
}

// Kind serves lists with one outstanding request; KindAndID also needs the request number in id_;
// IndexAndID adds the watchlist index; Subscription ignores the number and compares the tag's
// small field with the current FTag, so answers to an earlier quote subscription match nothing.
bool TQuoteSubscription::mMatches(uint32_t tag) const {
    const uint8_t kind = TagKind(tag);
    switch (match_) {
        case TMatch::Kind:
            return kind == kind_;
        case TMatch::KindAndID:
            return kind == kind_ && TagNumber(tag) == id_;
        case TMatch::IndexAndID:
            return kind == kind_ && TagSmall(tag) == index_ && TagNumber(tag) == id_;
        case TMatch::Subscription:
            return IsSubscriptionKind(kind) && TagSmall(tag) == feed_.FTag;
    }
    return false;
}

void TQuoteSubscription::mSetCodes(std::vector<std::string> codes) {
    // The generation advances even when the new codes equal the old, since positions in an answer
    // in flight are read against the list.
    codes_ = FirstCodes(std::move(codes));
    feed_.mListsChanged();
}

void TQuoteSubscription::mAsk(std::vector<std::string> codes, bool push) {
    mSetCodes(std::move(codes));
    // A fresh request number goes into the tag; with KindAndID matching, answers to this
    // subscription's previous request no longer route to it.
    id_ = feed_.ctx_.mNextRequestID();
    feed_.mSendCodeList(msg::kDynaList, msg::kAttrPage | (push ? msg::kAttrPush : 0), Tag(),
                        kCommListFieldWord, codes_);
}

void TQuoteSubscription::mPrepareResolved() {
    const uint64_t generation = feed_.securities_.MarketGeneration();
    // The cache is emptied when the market generation changed or the list length differs; a
    // same-length list with other codes keeps its entries and relies on the code check in
    // mSecurityAt.
    if (resolvedGen_ != generation || resolved_.size() != codes_.size()) {
        resolved_.assign(codes_.size(), nullptr);
        resolvedGen_ = generation;
    }
}

// Example: code "SH600000" with a cached security of prefix SH and code "600000" is reused;
// "SZ000001" at that position after a replacement fails the check and is looked up anew; a code of
// two characters or fewer is always looked up.
inline TCommodity* TQuoteSubscription::mSecurityAt(size_t position) {
    const std::string& code = codes_[position];
    TCommodity* c = resolved_[position];
    // The lists are replaced freely; a remembered security counts only while its code is
    // still the one at that position.
    if (c != nullptr && code.size() > 2 && c->mwExcPre() == MakePrefix(code[0], code[1]) &&
        std::string_view(code).substr(2) == c->mstrCode()) {
        return c;
    }
    c = feed_.securities_.mGetCommByCode(code);
    resolved_[position] = c;
    return c;
}

// ---- TQuoteFeed ----

TQuoteFeed::TQuoteFeed(TServiceContext& ctx, TSecurityTable& securities)
    : ctx_(ctx), securities_(securities) {
    using TRole = TOwnConsumer::TRole;
    using TMatch = TQuoteSubscription::TMatch;
    // Each consumer is made before its subscription, which keeps a reference to it; the order of
    // these calls is the order in FLive and so the order mRoute tries them.
    const auto own = [this](std::unique_ptr<TOwnConsumer>* told, TRole role, TDataUtilType kind,
                            TMatch match, std::unique_ptr<TQuoteSubscription>* list) {
        *told = std::make_unique<TOwnConsumer>(*this, role);
        list->reset(new TQuoteSubscription(*this, kind, match, **told));
    };
    own(&FPrimeTold, TRole::Prime, utPrimeIndex, TMatch::Kind, &FPrime);
    own(&FZXTold, TRole::ZX, utPriceList, TMatch::IndexAndID, &FZX);
    own(&FDynaTold, TRole::Dyna, utDynaInfo, TMatch::Subscription, &FDyna);
    own(&FZSTold, TRole::ZS, utZSList, TMatch::Kind, &FZS);
    own(&FSelectionTold, TRole::Selection, utTJXG, TMatch::KindAndID, &FSelection);
    // Routed by the stock its tag names, not by matching (mHandleDynaList).
    own(&FBoardsTold, TRole::Boards, utStkPlank, TMatch::Kind, &FBoards);
}

// Each reset runs ~TQuoteSubscription, which takes the list out of FLive and advances
// FQuoteListGen while both members still exist.
TQuoteFeed::~TQuoteFeed() {
    // The own lists go first, while their consumers are still there.
    FPrime.reset();
    FZX.reset();
    FDyna.reset();
    FZS.reset();
    FSelection.reset();
    FBoards.reset();
}

void TQuoteFeed::mRegisterAnswers(TAnswerTable& table) {
    // Single-code answers and list answers share message type 33009; only the tag kind utIntegrate
    // tells them apart.
    table.mAdd(msg::kDynaList, [this](const TMessageView& m) {
        if (TagKind(m.head.m_nExpandInfo) == utIntegrate) {
            mHandleSingleDyna(m.head.m_nExpandInfo, m.body, m.length);
        } else {
            mHandleDynaList(m);
        }
    });
    table.mAdd(msg::kMktDyna, [this](const TMessageView& m) {
        mHandleMktDyna(m.head.m_nExpandInfo, m.body, m.length);
    });
    table.mAdd(msg::kMktCurStat, [this](const TMessageView& m) {
        mHandleMktCurStat(m.head.m_nExpandInfo, m.body, m.length);
    });
    table.mAdd(msg::kCommDayStat, [this](const TMessageView& m) {
        mHandleCommDayStat(m.head.m_nExpandInfo, m.body, m.length);
    });
    table.mAdd(msg::kCommMulDayStat, [this](const TMessageView& m) {
        mHandleCommMulDayStat(m.head.m_nExpandInfo, m.body, m.length);
    });
    table.mAdd(msg::kIndexOfUp, [this](const TMessageView& m) {
        mHandleIndexOfUp(m.head.m_nExpandInfo, m.body, m.length);
    });
    table.mAdd(msg::kCancelPush, [](const TMessageView&) {});  // nothing to do with it
}

std::unique_ptr<TQuoteSubscription> TQuoteFeed::mSubscribe(TDataUtilType kind,
                                                           TQuoteConsumer& consumer) {
    // Outside subscriptions match by kind and request number (KindAndID); their id_ is set when
    // they call mAsk.
    if (IsOwnKind(kind)) return nullptr;
    return std::unique_ptr<TQuoteSubscription>(
        new TQuoteSubscription(*this, kind, TQuoteSubscription::TMatch::KindAndID, consumer));
}

void TQuoteFeed::mRemove(TQuoteSubscription* s) {
    // std::erase removes every occurrence of the pointer.
    std::erase(FLive, s);
    // An answer being applied to it must not go on.
    mListsChanged();
}

TQuoteSubscription* TQuoteFeed::mRoute(uint32_t tag) const {
    for (TQuoteSubscription* s : FLive) {
        // FBoards is skipped because its answers name a stock's exchange and ID rather than a
        // request, and mHandleDynaList picks it directly; the first matching subscription wins.
        if (s != FBoards.get() && s->mMatches(tag)) return s;
    }
    return nullptr;
}

const std::vector<std::string>& TQuoteFeed::mDynaCodeList() const {
    return FDyna->Codes();
}
const std::vector<std::string>& TQuoteFeed::mCommonList() const {
    return FSelection->Codes();
}
uint16_t TQuoteFeed::mwCommonReqID() const {
    return FSelection->RequestID();
}
const std::vector<std::string>& TQuoteFeed::mStkPlankList() const {
    return FBoards->Codes();
}
const std::vector<std::string>& TQuoteFeed::mZXCodeList() const {
    return FZX->Codes();
}
uint16_t TQuoteFeed::mwZXReqID() const {
    return FZX->RequestID();
}

void TQuoteFeed::mSendCodeList(uint16_t type, uint16_t attr, uint32_t tag, uint16_t fieldWord,
                               const std::vector<std::string>& codes) {
    TDynaListRequest q;
    q.fieldWord = fieldWord;
    // Lists are cut at 255 here too; a code shorter than two characters becomes an empty entry
    // through FromFullCode.
    const size_t n = std::min(codes.size(), kMaxListCodes);
    q.codes.reserve(n);
    for (size_t i = 0; i < n; ++i) q.codes.push_back(TCodeEntry::FromFullCode(codes[i]));
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeDynaListRequest(w, q);
    ctx_.mSendRequest(type, attr, tag, body);
}

void TQuoteFeed::mAskDynaInfo(TDataUtilType kind, const std::vector<std::string>& codes,
                              bool push) {
    FDyna->mSetCodes(codes);
    // FTag is one byte and wraps from 255 to 0; advancing it before sending makes answers carrying
    // the previous tag fail TMatch::Subscription.
    ++FTag;
    const uint32_t tag = MakeTag(static_cast<uint8_t>(kind & 0x7F), FTag, 0);
    mSendCodeList(msg::kDynaList, push ? msg::kAttrPush : 0, tag, 0, FDyna->Codes());
}

void TQuoteFeed::mAskDynaInfo(TDataUtilType kind, const std::string& fullCode, bool push) {
    FDyna->mSetCodes({fullCode});
    ++FTag;
    mSendCodeList(msg::kDynaList, push ? msg::kAttrPush : 0, MakeTag(kind, FTag, 0), 0,
                  FDyna->Codes());
}

void TQuoteFeed::mAskDynaInfo(const std::string& fullCode) {
    // Only the low 24 bits of the position fit beside the kind byte placed in the top byte at the
    // send below; mHandleSingleDyna reads the same 24 bits back.
    const uint32_t position = static_cast<uint32_t>(mAddAskCode(fullCode)) & 0xFFFFFF;
    mSendCodeList(msg::kDynaList, 0, (uint32_t{utIntegrate} << 24) | position, 0, {fullCode});
}

int32_t TQuoteFeed::mAddAskCode(const std::string& fullCode) {
    // A sorted list would move the codes after an insertion, and an answer in flight would
    // then be applied to the wrong security; positions are therefore kept in order added.
    const auto [it, added] =
        FAskCodeIndex.try_emplace(fullCode, static_cast<int32_t>(FAskCodeList.size()));
    // An existing code keeps its position; a new one gets the list's size. Example: "SH600000"
    // gives 0, "SZ000001" gives 1, "SH600000" again gives 0.
    if (added) FAskCodeList.push_back(fullCode);
    return it->second;
}

void TQuoteFeed::mAskCommList(const std::vector<TCommodity*>& securities, TDataUtilType kind) {
    std::vector<std::string> codes;
    for (const TCommodity* c : securities) {
        // Stops once 255 codes are collected; null entries are skipped without using a slot.
        if (codes.size() == kMaxListCodes) break;
        if (c != nullptr) codes.push_back(c->mstrFullCode());
    }
    FSelection->mSetCodes(std::move(codes));
    // The new request number goes into the tag, and FSelection matches KindAndID, so answers to an
    // earlier selection are not applied.
    FSelection->id_ = ctx_.mNextRequestID();
    mSendCodeList(msg::kDynaList, msg::kAttrPage | msg::kAttrPush,
                  MakeTag(kind, 0, FSelection->id_), kCommListFieldWord, FSelection->Codes());
}

void TQuoteFeed::mAskZhiShuListInfo(TDataUtilType kind, const std::vector<std::string>& codes) {
    FZS->mSetCodes(codes);
    mSendCodeList(msg::kDynaList, 0, MakeTag(kind, 0, 0), 0, FZS->Codes());
}

void TQuoteFeed::mAskStkPlankList(const TCommodity* security) {
    if (security == nullptr) return;
    std::vector<std::string> boards;
    for (const TCommodity* b : security->mPlanks) boards.push_back(b->mstrFullCode());
    // The tag carries the stock's exchange and ID instead of a request number; mHandleDynaList
    // uses them to find the stock and rebuilds the boards list from it then.
    const uint32_t tag =
        MakeTag(utStkPlank, static_cast<uint8_t>(security->miExc()), security->mwID());
    mSendCodeList(msg::kDynaList, 0, tag, 0, boards);
}

void TQuoteFeed::mResetPrimeIndexes() {
    struct TPrimeSeed {
        const char* code;
        const char* label;
    };
    static constexpr TPrimeSeed kPrimeIndexes[] = {
        {"SH000001", "沪"}, {"SZ399001", "深"}, {"SZ399006", "创"}, {"SZ399005", "中小"}};
    FPrimeIdxes.clear();
    std::vector<std::string> codes;
    for (const TPrimeSeed& p : kPrimeIndexes) {
        FPrimeIdxes.push_back(TPrimeIndex{p.code, p.label});
        codes.emplace_back(p.code);
    }
    FPrime->mSetCodes(std::move(codes));
    // Fifteen empty slots, one for each member the index-contribution request asks for.
    FIndexOfUp.assign(15, TIndexOfUp{});
}

void TQuoteFeed::mAskPrimeIndex() {
    mSendCodeList(msg::kDynaList, msg::kAttrPage, MakeTag(utPrimeIndex, 0, 0), 0, FPrime->Codes());
}

void TQuoteFeed::mAskZXList(int32_t listIndex, const std::vector<std::string>& codes, bool push) {
    FZX->mSetCodes(codes);
    FZXIndex = listIndex;
    FZX->index_ = static_cast<uint8_t>(listIndex);
    FZX->id_ = ctx_.mNextRequestID();
    mSendCodeList(msg::kDynaList, msg::kAttrPage | (push ? msg::kAttrPush : 0), FZX->Tag(),
                  kCommListFieldWord, FZX->Codes());
}

void TQuoteFeed::mAskCancelPush(const std::vector<uint16_t>& types) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCancelPushRequest(w, types);
    // Cancel requests go with tag 0; their answers are ignored by the handler registered in
    // mRegisterAnswers.
    ctx_.mSendRequest(msg::kCancelPush, msg::kAttrCancel, 0, body);
}

void TQuoteFeed::mHandleDynaList(const TMessageView& m) {
    const uint32_t tag = m.head.m_nExpandInfo;
    const uint8_t kind = TagKind(tag);
    TQuoteSubscription* list = nullptr;
    if (kind == utStkPlank) {
        // An answer without items returns before the boards list is replaced, so FBoards and
        // FBoardsStock keep what the last answer set.
        if (!DecodeDynaListAnswer(m.body, m.length).hasItems) return;
        // The answer names the stock; its boards are the list, as they are now.
        TCommodity* stock = securities_.mGetCommByExcAndID(TagSmall(tag), TagNumber(tag));
        // A stock no longer in the table drops the answer.
        if (stock == nullptr) return;
        std::vector<std::string> boards;
        for (const TCommodity* b : stock->mPlanks) boards.push_back(b->mstrFullCode());
        FBoards->mSetCodes(std::move(boards));
        FBoardsStock = stock;
        list = FBoards.get();
    } else {
        list = mRoute(tag);
    }
    if (list != nullptr) mApplyList(*list, kind, m);
}

void TQuoteFeed::mApplyList(TQuoteSubscription& list, uint8_t kind, const TMessageView& m) {
    const TDynaListAnswer a = DecodeDynaListAnswer(m.body, m.length);
    if (!a.hasItems) return;
    // Quote time is set only for the subscription kinds and the kinds of outside subscriptions,
    // not for headline, watchlist, index-list, boards or selection answers.
    const bool with_time = kind != utPrimeIndex && kind != utPriceList && kind != utZSList &&
                           kind != utStkPlank && kind != utTJXG;
    // Only kinds utDynaInfo..utCJMX take a snapshot before applying; that record is what the Dyna
    // role passes to mDispDynaInfo.
    const bool saves_record = kind >= utDynaInfo && kind <= utCJMX;
    const bool volume_changes = kind == utTrend || kind == utKLine;
    const uint32_t generation = FQuoteListGen;
    // Read back through AnswerKind by the Dyna consumer while this answer is applied.
    FAnswerKind = kind;
    // The securities are resolved first, each one's quote fetched into the cache as it is
    // found: they lie scattered in memory, and one pass that only touches them lets the
    // processor fetch several at once instead of waiting for each in turn while applying.
    std::vector<TCommodity*>& comms = FListScratch;
    comms.clear();
    list.mPrepareResolved();
    const size_t codes = list.Codes().size();
    for (size_t i = 0; i < a.items.size(); ++i) {
        // The first byte of each packed 132-byte TListDynaItem is its position; item i=2 reads
        // byte 264.
        const uint8_t position = a.items.bytes()[i * sizeof(TListDynaItem)];
        // A position at or past the answer's count ends the pass; because comms fills in item
        // order, comms[i] still pairs with item i in the loop below.
        if (position >= a.count) break;  // the rest cannot be trusted
        // Positions past the list's codes leave a null slot, which the loop below skips.
        TCommodity* c = position < codes ? list.mSecurityAt(position) : nullptr;
        if (c != nullptr) c->mPrefetchQuote();
        comms.push_back(c);
    }
    TQuoteConsumer& consumer = list.consumer_;
    const TInitExcSet& awaited = securities_.InitialingExc();
    bool suppressed = false;
    for (size_t i = 0; i < comms.size(); ++i) {
        const uint8_t* raw = a.items.bytes() + i * sizeof(TListDynaItem);
        TCommodity* c = comms[i];
        if (c == nullptr) continue;
        // Securities of an exchange still awaiting its code table are skipped, and one such skip
        // withholds mOnQuotes for the whole answer.
        if (c->IsInitial(awaited)) {
            suppressed = true;
            continue;
        }
        TDYNAITEM item;
        // Offset 1 skips the position byte; memcpy copes with the packed, possibly unaligned item.
        std::memcpy(&item, raw + 1, sizeof item);
        // Keeps the largest quote time seen in any answer.
        if (item.time > FMarketWireTime) FMarketWireTime = item.time;
        TSavedCmdtRecord saved;
        if (saves_record) saved = c->mSaveRecord();
        c->mApplyDynaItem(item, with_time, volume_changes);
        consumer.mOnQuote(c, saved);
        // A holder that subscribed anew (or dropped its subscription) from inside the call
        // replaced the list this answer is read against.
        if (FQuoteListGen != generation) return;
    }
    // Reached only when no list replacement returned early; then mOnQuotes runs once unless some
    // item was withheld.
    if (!suppressed) consumer.mOnQuotes();
}

void TQuoteFeed::mHandleSingleDyna(uint32_t tag, const uint8_t* body, size_t length) {
    // The low 24 bits are the position in FAskCodeList that mAskDynaInfo(fullCode) encoded; a
    // position past the list drops the answer.
    const uint32_t position = tag & 0xFFFFFF;
    if (position >= FAskCodeList.size()) return;
    TCommodity* c = securities_.mGetCommByCode(FAskCodeList[position]);
    if (!securities_.mQuotable(c)) return;
    const TDynaListAnswer a = DecodeDynaListAnswer(body, length);
    // Only the first item is applied, with time and without order-book volume changes.
    if (!a.hasItems || a.count == 0 || a.items.empty()) return;
    c->mApplyDynaItem(a.items[0].item, true, false);
    ctx_.Notify([c](TDataNotify& n) { n.mDispDynaInfo(c); });
}
