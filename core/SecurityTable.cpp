/*
 * Keeps the exchanges of the market base and one list of owned securities per exchange. A map from
 * full code to security points into those lists, beside one code-table mark per exchange and a
 * bitset of exchanges still awaiting their table. mLoadMarketBase frees everything and makes empty
 * lists and zero marks sized to the exchanges; mReadCodeTableMarks replaces the marks from the
 * config. mLoadCodeTableCache fills an empty exchange from disk, mAskCodeTable sends its mark, and
 * mApplyCodeTable merges an answer into the list in the server's order. After each of these, a
 * security's position in its list equals its mwID, which mGetCommByExcAndID relies on.
 */
#include "SecurityTable.h"

#include <algorithm>

#include "AtomicFile.h"
#include "ConfigStore.h"
#include "KBWizard.h"
#include "MarketFiles.h"
#include "ServiceContext.h"
#include "WireCodec.h"

TSecurityTable::TSecurityTable(TServiceContext& ctx, TConfigStore& config)
    : ctx_(ctx), config_(config) {}

TSecurityTable::~TSecurityTable() = default;

// The result is owned by FExcInfoList and lives until the next mFreeMarket; out-of-range indexes
// give nullptr.
TExcInfo* TSecurityTable::mGetExcInfo(int32_t exchange) const {
    if (exchange < 0 || exchange >= ExcCount()) return nullptr;
    return FExcInfoList[exchange].get();
}

void TSecurityTable::mSetExcInfo(int32_t exchange, const TExcInfo& info) {
    TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    // The prefix keys every lookup and securities point into the trade-time sets, so only
    // the plain attributes change here; a new market base replaces the rest.
    exc->mwMarketAttr = info.mwMarketAttr;
    // Book levels are capped at 5: an info with 8 stores 5.
    exc->mbyDynaBSNum = info.mbyDynaBSNum > 5 ? 5 : info.mbyDynaBSNum;
    exc->mcDate = info.mcDate;
}

// A linear scan that returns the first exchange whose prefix matches.
int32_t TSecurityTable::mGetExcIndex(uint16_t prefix) const {
    for (int32_t i = 0; i < ExcCount(); ++i) {
        if (FExcInfoList[i]->mwPrefix == prefix) return i;
    }
    return -1;
}

const TSecurityTable::TCommList* TSecurityTable::mGetCommList(int32_t exchange) const {
    if (exchange < 0 || exchange >= static_cast<int32_t>(FCommListArr.size())) return nullptr;
    return &FCommListArr[exchange];
}

const TSecurityTable::TCommList* TSecurityTable::mGetMktCommoditList(uint16_t prefix) const {
    return mGetCommList(mGetExcIndex(prefix));
}

TCommodity* TSecurityTable::mGetCommByCode(std::string_view fullCode) const {
    const auto it = FCodeList.find(std::string(fullCode));
    return it == FCodeList.end() ? nullptr : it->second;
}

// The id's market word is an exchange prefix and its number a position in that exchange's list. An
// unknown prefix gives -1, which mGetCommList turns into nullptr.
TCommodity* TSecurityTable::mGetCommBySecID(TSEC_ID id) const {
    return mGetCommByExcAndID(mGetExcIndex(id.m_wMarket), id.m_nId);
}

TCommodity* TSecurityTable::mGetCommByExcAndID(int32_t exchange, uint16_t id) const {
    const TCommList* list = mGetCommList(exchange);
    if (list == nullptr || id >= list->size()) return nullptr;
    return (*list)[id].get();
}

uint16_t TSecurityTable::mGetCommIdxInExc(const TCommodity* security, int32_t exchange) const {
    const TCommList* list = mGetCommList(exchange);
    if (security == nullptr || list == nullptr) return 0xFFFF;
    // The scan starts at the security's mwID and goes upward only, so a security sitting before
    // its mwID is not found. It stops below 0xFFFF so a real position never equals the not-found
    // value.
    for (size_t i = security->mwID(); i < list->size() && i < 0xFFFF; ++i) {
        if ((*list)[i].get() == security) return static_cast<uint16_t>(i);
    }
    return 0xFFFF;
}

// Stocks and commodities get a label chosen by their exchange letters. For example, an SZ stock
// gives "深A", while a stock of any unlisted exchange gives "". Every other type takes its
// CommodityTypeName.
std::string TSecurityTable::GetCommKBType(std::string_view fullCode) const {
    const TCommodity* c = mGetCommByCode(fullCode);
    if (c == nullptr) return {};
    const std::string letters = PrefixLetters(c->mwExcPre());
    switch (c->meCommType()) {
        case ctSTOCK:
            if (letters == "SH") return "沪A";
            if (letters == "SZ") return "深A";
            if (letters == "HK") return "港股";
            if (letters == "NY" || letters == "NS") return "美股";
            return {};
        case ctCOMM:
            if (letters == "SG" || letters == "JM") return "贵金属";
            if (letters == "NX" || letters == "IC" || letters == "OM") return "石油";
            return {};
        default:
            return std::string(CommodityTypeName(c->meCommType()));
    }
}

// Marks every exchange that fits in the bitset; exchanges past its size are never marked awaited.
void TSecurityTable::mAwaitAll() {
    FExcToInit.reset();
    for (int32_t i = 0; i < ExcCount() && i < static_cast<int32_t>(FExcToInit.size()); ++i) {
        FExcToInit.set(static_cast<size_t>(i));
    }
}

void TSecurityTable::mAwait(int32_t exchange) {
    if (exchange >= 0 && exchange < static_cast<int32_t>(FExcToInit.size())) {
        FExcToInit.set(static_cast<size_t>(exchange));
    }
}

bool TSecurityTable::mArrived(int32_t exchange) {
    if (exchange < 0 || exchange >= static_cast<int32_t>(FExcToInit.size())) return false;
    // Only the answer that empties the awaited set moves the chain on, so a repeated answer
    // does not ask the finance file twice.
    const bool was_awaited = FExcToInit.test(static_cast<size_t>(exchange));
    // For example, with {2, 5} awaited: answer 2 gives false because 5 remains, answer 5 gives
    // true, and a repeated 5 gives false because it was no longer awaited.
    FExcToInit.reset(static_cast<size_t>(exchange));
    return was_awaited && FExcToInit.none();
}

std::vector<int32_t> TSecurityTable::mAwaitedList() const {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < ExcCount() && i < static_cast<int32_t>(FExcToInit.size()); ++i) {
        if (FExcToInit.test(static_cast<size_t>(i))) out.push_back(i);
    }
    return out;
}

bool TSecurityTable::mNamesShSz(const std::vector<int32_t>& exchanges) const {
    return std::any_of(exchanges.begin(), exchanges.end(), [this](int32_t e) {
        const TExcInfo* x = mGetExcInfo(e);
        return x != nullptr && (x->mwPrefix == kPrefixSH || x->mwPrefix == kPrefixSZ);
    });
}

// True when the list names SH or SZ, or the board exchange by kPrefixPlank; unknown indexes are
// skipped.
bool TSecurityTable::mNamesShSzPlank(const std::vector<int32_t>& exchanges) const {
    return mNamesShSz(exchanges) ||
           std::any_of(exchanges.begin(), exchanges.end(), [this](int32_t e) {
               const TExcInfo* x = mGetExcInfo(e);
               return x != nullptr && x->mwPrefix == kPrefixPlank;
           });
}

void TSecurityTable::mFreeMarket() {
    // The generation rises before anything is freed. The map is cleared before the lists that own
    // the securities it points to. The commodity commands, which hold pointers to those
    // securities, are removed as well.
    ++FMarketGen;
    FCodeList.clear();
    FCommListArr.clear();
    FExcInfoList.clear();
    FCodeTableCRCs.clear();
    FExcToInit.reset();
    if (TCommandManager* commands = ctx_.Commands()) commands->mDelCmdByType(cdtCommodity);
}

bool TSecurityTable::mLoadMarketBase() {
    std::vector<uint8_t> bytes;
    // A missing, unreadable, empty or undecodable cache returns before mFreeMarket, so the market
    // in memory stays as it was.
    if (!ReadWholeFile(ctx_.mPath(kMarketBaseFile), &bytes).ok() || bytes.empty()) return false;
    std::vector<TExcInfo> exchanges;
    if (!DecodeMarketBase(bytes.data(), bytes.size(), &exchanges).ok()) return false;
    mFreeMarket();
    for (TExcInfo& e : exchanges) {
        FExcInfoList.push_back(std::make_unique<TExcInfo>(std::move(e)));
    }
    // One empty list and one zero mark per exchange, indexed in market-base order.
    FCommListArr.resize(FExcInfoList.size());
    FCodeTableCRCs.assign(FExcInfoList.size(), 0);
    return true;
}

void TSecurityTable::mReadCodeTableMarks() {
    // The stored marks replace the zeros set by mLoadMarketBase; the count asked for is the number
    // of exchanges.
    FCodeTableCRCs = config_.CodeTableMarks(FExcInfoList.size());
}

// Dereferences the exchange info without a check, so `exchange` must be valid; both callers check
// it first.
void TSecurityTable::mFillCommodity(TCommodity* c, const TCodeItemFields& f, int32_t exchange) {
    TExcInfo* exc = mGetExcInfo(exchange);
    c->SetmstrCode(f.code);
    c->SetmstrName(f.name);
    c->SetmstrPY(f.pinyin);
    c->SetmiExc(exchange);
    c->SetmwExcPre(exc->mwPrefix);
    // Type numbers past the known types become ctOTHER_STOCK.
    c->SetmeCommType(f.commType < kCommodityTypeCount ? static_cast<TCommodityType>(f.commType)
                                                      : ctOTHER_STOCK);
    c->SetmbyPrec(f.prec);
    c->SetmwVolUnit(f.volUnit);
    c->Setmi64TotalIssued(f.totalShares);
    c->Setmi64FloatIssued(f.floatShares);
    c->SetmsLastClose(f.lastClose);
    c->SetmsAdvStop(f.advStop);
    c->SetmsDecStop(f.decStop);
    c->Setms7DayClose(f.close7Day);
    c->Setms30DayClose(f.close30Day);
    c->Setms365DayClose(f.close365Day);
    // An index past the exchange's sets falls back to the first set rather than to none.
    const size_t sets = exc->mpTradeTime.size();
    // This is a pointer into the exchange's trade-time vector. It stays valid because mSetExcInfo
    // never touches mpTradeTime, and only a new market base replaces it.
    c->mTradeTime =
        sets == 0 ? nullptr : &exc->mpTradeTime[f.tradeTimeIndex < sets ? f.tradeTimeIndex : 0];
    c->mExcInfo = exc;
}

// Replaces this exchange's commodity commands with one per security, in list order. Without a
// command manager nothing happens; the caller must pass an exchange that has a list.
void TSecurityTable::mAddCommCmds(int32_t exchange) {
    TCommandManager* commands = ctx_.Commands();
    if (commands == nullptr) return;
    commands->mDelCmdByTypeAndExc(cdtCommodity, exchange);
    for (const auto& c : FCommListArr[exchange]) commands->mAddCmd(cdtCommodity, c.get());
}

void TSecurityTable::mLoadCodeTableCache(int32_t exchange) {
    TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    // After a reconnection the securities are already in memory and at least as new as the
    // cache; loading it again would duplicate every one of them.
    if (!FCommListArr[exchange].empty()) return;
    std::vector<uint8_t> bytes;
    std::vector<TCODEITEM> items;
    std::vector<TCodeItemFields> fields;
    // A file of 0 or 1 byte counts as missing.
    bool ok = ReadWholeFile(ctx_.mPath(CodeTableFileName(exc->mwPrefix)), &bytes).ok() &&
              bytes.size() > 1 && DecodeCodeTableFile(bytes.data(), bytes.size(), &items).ok();
    // The first item that fails to decode stops the loop, and then nothing from the file is added.
    for (size_t i = 0; ok && i < items.size(); ++i) {
        TCodeItemFields f;
        ok = DecodeCodeItem(items[i], &f).ok();
        fields.push_back(std::move(f));
    }
    if (!ok) {
        // The server answers an equal mark with no items; without a usable cache the
        // exchange would stay empty, so it is asked with mark 0.
        FCodeTableCRCs[exchange] = 0;
        return;
    }
    TCommList& list = FCommListArr[exchange];
    for (const TCodeItemFields& f : fields) {
        const std::string full = PrefixLetters(exc->mwPrefix) + f.code;
        if (FCodeList.count(full) != 0) continue;  // a damaged table listing a code twice
        auto c = std::make_unique<TCommodity>();
        mFillCommodity(c.get(), f, exchange);
        // The security's mwID is its position, so the first code gets 0 and the next 1.
        c->SetmwID(static_cast<uint16_t>(list.size()));
        FCodeList[c->mstrFullCode()] = c.get();
        list.push_back(std::move(c));
    }
    mAddCommCmds(exchange);
}

void TSecurityTable::mAskCodeTable(int32_t exchange, bool serverTriggered) {
    const TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return;
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    // The mark sent is the current one; it is 0 after a failed cache, so the server sends the
    // table whole.
    EncodeCodeTableRequest(w, TCodeTableRequest{exc->mwPrefix, FCodeTableCRCs[exchange]});
    // The tag records the exchange index and whether the server asked for it; mApplyCodeTable
    // reads both back with TagNumber and TagSmall.
    ctx_.mSendRequest(msg::kCodeTable, 0, CodeTableTag(exchange, serverTriggered), body);
}

TSecurityTable::TTableResult TSecurityTable::mApplyCodeTable(uint32_t tag,
                                                             const TCodeTableAnswer& answer,
                                                             int32_t* exchange_out) {
    const int32_t exchange = TagNumber(tag);
    *exchange_out = exchange;
    const bool server_triggered = TagSmall(tag) != 0;
    TExcInfo* exc = mGetExcInfo(exchange);
    if (exc == nullptr) return TTableResult::NoExchange;
    // Too short to say anything; the exchange stays awaited and is asked again.
    if (!answer.hasHead) return TTableResult::Incomplete;
    // The trading date is taken from every answer with a head, even one later found unchanged or
    // incomplete.
    exc->mcDate = answer.date;
    // An equal mark means the cache and memory already hold this table, so nothing else changes.
    if (answer.mark == FCodeTableCRCs[exchange]) return TTableResult::Unchanged;

    std::vector<TCODEITEM> items;
    std::vector<TCodeItemFields> fields;
    items.reserve(answer.items.size());
    fields.reserve(answer.items.size());
    // A table cut short of its count, or with an item that does not decode, is not taken:
    // its mark would make the server think the cache is whole. The exchange stays awaited,
    // so the watchdog asks it again.
    bool ok = answer.items.size() == answer.declaredCount;
    for (size_t i = 0; ok && i < answer.items.size(); ++i) {
        items.push_back(answer.items[i]);
        TCodeItemFields f;
        ok = DecodeCodeItem(items.back(), &f).ok();
        fields.push_back(std::move(f));
    }
    if (!ok) return TTableResult::Incomplete;
    // The cache file is written before the table is applied. A failed write is raised as an error,
    // but the table is still applied in memory.
    const TStatus s = WriteFileAtomicBehind(ctx_.mPath(CodeTableFileName(exc->mwPrefix)),
                                            EncodeCodeTableFile(items));
    if (!s.ok()) {
        const std::string text = s.ToString();
        ctx_.Notify([&](TDataNotify& n) { n.mRaiseError(text); });
    }
    TCommList& list = FCommListArr[exchange];
    const std::string letters = PrefixLetters(exc->mwPrefix);
    // Reorders the list to the server's order. For example, take list [A,B,C] and answer [B,D,A].
    // B is found at 1 and swapped to 0, giving [B,A,C]. D is new and inserted at 1, giving
    // [B,D,A,C]. A is already at k=2. C stays after the listed ones, and the mwIDs become 0 to 3.
    size_t k = 0;  // position of the next listed security
    for (const TCodeItemFields& f : fields) {
        const std::string full = letters + f.code;
        TCommodity* c = mGetCommByCode(full);
        if (c == nullptr) {
            auto made = std::make_unique<TCommodity>();
            c = made.get();
            FCodeList[full] = c;
            // The min keeps the insert in range should k ever pass the list's end.
            list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(k, list.size())),
                        std::move(made));
        } else {
            // Positions before k are settled; a code found there is listed twice.
            size_t at = k;
            while (at < list.size() && list[at].get() != c) ++at;
            // The code was not found from k on, so it was already placed by an earlier item: the
            // repeat is skipped without refilling.
            if (at == list.size()) continue;
            if (at != k) std::swap(list[k], list[at]);
            // On a table the server triggered, an existing security is reset with mInitial before
            // it is refilled.
            if (server_triggered) c->mInitial();
        }
        mFillCommodity(c, f, exchange);
        ++k;
    }
    // Securities that left the table stay after the listed ones; every position and mwID
    // agree again.
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetmwID(static_cast<uint16_t>(i));
    mAddCommCmds(exchange);
    // Without the new copy on disk the old mark stays, so the table is asked again.
    if (s.ok()) {
        FCodeTableCRCs[exchange] = answer.mark;
        config_.mStoreCodeTableMark(exchange, answer.mark);
    }
    return TTableResult::Changed;
}

// Tags whose code is not loaded are skipped; with no codes at all nothing is read.
void TSecurityTable::mApplyStockTags() {
    if (FCodeList.empty()) return;
    for (const TStockTag& t : config_.StockTags()) {
        if (TCommodity* c = mGetCommByCode(t.fullCode)) c->SetTag(t.tag);
    }
}
