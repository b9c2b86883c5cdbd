// TMarketCache: what many requests of one market state share, built the first time a request
// of that state asks and kept until the model changes: each exchange's 33004 and 0x8100
// answers with their marks, the members of each set or board, and each (set, field,
// direction)'s sorted order with the set's rise and fall counts. Every start position, every
// terminal and every push round of a state is served from one sort.
//
// Owned by TMarketGate and used only under its lock: every function REQUIRES the gate's lock
// (inside Read or Write). The first call after the model's ChangeSerial moved drops all
// that was built for the earlier state. What it hands out is immutable and shared, so an
// answer may keep it after the lock is released.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "Reply.h"
#include "server/market/Market.h"

// A set of securities a page request names: a type-document set, a board of a plank tab, or
// nothing (an empty set).
struct TSetRef {
    enum class TKind : uint8_t { None, Set, Board };
    TKind kind = TKind::None;
    uint32_t id = 0;   // set id, or the plank tab's id for a board
    uint16_t sub = 0;  // board: its position in the tab
    static TSetRef Set(uint32_t id) { return {TKind::Set, id, 0}; }
    static TSetRef Board(uint32_t parent, uint16_t sub) { return {TKind::Board, parent, sub}; }
    friend bool operator<(const TSetRef& a, const TSetRef& b) {
        return std::tie(a.kind, a.id, a.sub) < std::tie(b.kind, b.id, b.sub);
    }
};

// Members of a set in page order, with the rise and fall counts of the whole set.
struct TSortedSet {
    std::vector<TSecKey> keys;
    uint16_t up = 0, down = 0;
};

class TMarketCache {
  public:
    using TMembers = std::shared_ptr<const std::vector<TSecKey>>;

    // An answer about a whole exchange with its mark (33004: prefix, mark and every quote
    // item; 0x8100: mark and every day-statistics record), built by build() (returning a
    // TMarkedAnswer) the first time the state is asked.
    enum class TExchangeAnswer : uint8_t { Snapshot, Statistics };
    struct TMarkedAnswer {
        uint32_t mark = 0;
        TBody body;
    };
    template <class Build>
    const TMarkedAnswer& ExchangeAnswer(const TMarket& m, TExchangeAnswer kind, int exc,
                                        Build&& build) {
        Sync(m);
        TMarkedAnswer& a = exchangeAnswers_[static_cast<size_t>(kind)].at(static_cast<size_t>(exc));
        if (!a.body) a = build();
        return a;
    }

    // Members in natural order (empty for a set the model does not know).
    TMembers Members(const TMarket& m, const TSetRef& set);
    // Members sorted by a quote-board column (0 or an unknown field: natural order).
    std::shared_ptr<const TSortedSet> Sorted(const TMarket& m, const TSetRef& set,
                                             uint8_t sort_field, bool descending);

  private:
    void Sync(const TMarket& m);

    // Requests may name any set, board and column; beyond these counts a state's entries
    // start afresh rather than grow.
    static constexpr size_t kMaxSets = 1024;
    static constexpr size_t kMaxSorted = 1024;

    uint64_t serial_ = 0;
    std::vector<TMarkedAnswer> exchangeAnswers_[2];  // by kind and exchange; null: not built
    std::map<TSetRef, TMembers> members_;
    std::map<TSetRef, std::pair<uint16_t, uint16_t>> riseFall_;
    std::map<std::tuple<TSetRef, uint8_t, bool>, std::shared_ptr<const TSortedSet>> sorted_;
};
