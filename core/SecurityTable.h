// TSecurityTable: the universe family of the data service: the exchanges of the market base,
// every security in code-table order per exchange, the lookup by full code, the code-table
// marks, and the set of exchanges whose code table is still awaited (their securities take
// no quotes until it arrives).
//
// Securities live from the code table (or its cached copy) that first lists them until the
// market base is loaded again; MarketGeneration counts those reloads, so holders of
// pointers can tell theirs are gone.
//
// Main thread; owned by TDataService.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "BaseTypes.h"
#include "Commodity.h"
#include "ProtoStartup.h"

class TConfigStore;
class TServiceContext;

class TSecurityTable {
  public:
    using TCommList = std::vector<std::unique_ptr<TCommodity>>;

    TSecurityTable(TServiceContext& ctx, TConfigStore& config);
    ~TSecurityTable();
    TSecurityTable(const TSecurityTable&) = delete;
    TSecurityTable& operator=(const TSecurityTable&) = delete;

    // ---- Exchanges ----
    int32_t ExcCount() const { return static_cast<int32_t>(FExcInfoList.size()); }
    TExcInfo* mGetExcInfo(int32_t exchange) const;
    // Updates attributes, book levels and trading date; prefix and trade times stay.
    void mSetExcInfo(int32_t exchange, const TExcInfo& info);
    // Index of the exchange with that prefix word, or -1.
    int32_t mGetExcIndex(uint16_t prefix) const;

    // ---- Securities ----
    const TCommList* mGetMktCommoditList(uint16_t prefix) const;
    const TCommList* mGetCommList(int32_t exchange) const;
    TCommodity* mGetCommByCode(std::string_view fullCode) const;
    TCommodity* mGetCommBySecID(TSEC_ID id) const;
    TCommodity* mGetCommByExcAndID(int32_t exchange, uint16_t id) const;
    // Position of the security in its exchange's list, searched from its mwID on; 0xFFFF
    // when not found.
    uint16_t mGetCommIdxInExc(const TCommodity* security, int32_t exchange) const;
    // The kind label the keyboard wizard shows ("沪A", "指数", ...); "" for unknown codes.
    std::string GetCommKBType(std::string_view fullCode) const;
    size_t CodeCount() const { return FCodeList.size(); }
    uint64_t MarketGeneration() const { return FMarketGen; }

    // ---- Awaited code tables ----
    const TInitExcSet& InitialingExc() const { return FExcToInit; }
    // A security that quotes may be applied to: known, and its exchange not awaiting its
    // code table.
    bool mQuotable(const TCommodity* c) const { return c != nullptr && !c->IsInitial(FExcToInit); }
    bool mAwaiting(int32_t exchange) const {
        return exchange >= 0 && static_cast<size_t>(exchange) < FExcToInit.size() &&
               FExcToInit[static_cast<size_t>(exchange)];
    }
    // Every exchange becomes awaited.
    void mAwaitAll();
    // One more exchange is awaited (indexes outside the set are ignored).
    void mAwait(int32_t exchange);
    // The exchange's table arrived. True when it was awaited and no table is awaited now:
    // only that answer moves the start-up on.
    bool mArrived(int32_t exchange);
    std::vector<int32_t> mAwaitedList() const;
    // Whether the list names SH or SZ, or (with the boards) the board exchange "B$".
    bool mNamesShSz(const std::vector<int32_t>& exchanges) const;
    bool mNamesShSzPlank(const std::vector<int32_t>& exchanges) const;

    // ---- Code tables ----
    // Frees every exchange and security and loads the exchanges of the cached market base;
    // false (nothing freed) when the cache is missing or damaged.
    bool mLoadMarketBase();
    // The cached code table of one exchange, unless its securities are already loaded. A
    // missing or damaged cache forgets the exchange's mark so the server sends it whole.
    void mLoadCodeTableCache(int32_t exchange);
    // The marks stored for the exchanges' cached tables.
    void mReadCodeTableMarks();
    const std::vector<uint32_t>& mcCodeTableCRCs() const { return FCodeTableCRCs; }
    void mAskCodeTable(int32_t exchange, bool serverTriggered);

    enum class TTableResult { NoExchange, Incomplete, Unchanged, Changed };
    // Applies a code-table answer (33003): writes the cache and its mark, adds, reorders
    // and refreshes securities. Incomplete: too short, cut off or damaged; the exchange stays
    // awaited. The caller marks the table arrived for every result but NoExchange and
    // Incomplete.
    TTableResult mApplyCodeTable(uint32_t tag, const TCodeTableAnswer& answer, int32_t* exchange);
    // The user's marks of "custom.xml" onto the securities.
    void mApplyStockTags();

  private:
    void mFreeMarket();
    void mFillCommodity(TCommodity* c, const TCodeItemFields& f, int32_t exchange);
    void mAddCommCmds(int32_t exchange);

    TServiceContext& ctx_;
    TConfigStore& config_;
    std::vector<std::unique_ptr<TExcInfo>> FExcInfoList;
    std::vector<TCommList> FCommListArr;
    std::unordered_map<std::string, TCommodity*> FCodeList;
    std::vector<uint32_t> FCodeTableCRCs;
    TInitExcSet FExcToInit;
    uint64_t FMarketGen = 0;  // counts mFreeMarket
};
