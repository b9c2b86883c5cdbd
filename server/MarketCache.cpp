/*
 * Keeps, for one market state, the members of sets and boards, their sorted orders and each set's
 * rise and fall counts. Sync drops all of them together when the model's change serial moves.
 * Members and Sorted call Sync first, fill a map slot on a miss and hand out shared pointers to
 * immutable data. Sorted builds on Members and records a set's counts the first time any order of
 * that set is sorted.
 */
#include "MarketCache.h"

#include <algorithm>

void TMarketCache::Sync(const TMarket& m) {
    const uint64_t serial = m.ChangeSerial();
    const auto excs = static_cast<size_t>(m.ExchangeCount());
    // The size test also rebuilds when the exchange count differs from the vectors' size, as on a
    // first call with the serial still at 0.
    if (serial == serial_ && exchangeAnswers_[0].size() == excs) return;
    serial_ = serial;
    // Every slot becomes an empty answer, so ExchangeAnswer builds it again the next time it is
    // asked.
    for (auto& answers : exchangeAnswers_) answers.assign(excs, {});
    members_.clear();
    riseFall_.clear();
    sorted_.clear();
}

TMarketCache::TMembers TMarketCache::Members(const TMarket& m, const TSetRef& set) {
    Sync(m);
    TMembers& slot = members_[set];
    // A missing entry is built here. For TKind::None, keys stays empty.
    if (!slot) {
        std::vector<TSecKey> keys;
        if (set.kind == TSetRef::TKind::Set) keys = m.SetMembers(set.id);
        if (set.kind == TSetRef::TKind::Board) keys = m.BoardMembers(set.id, set.sub);
        slot = std::make_shared<const std::vector<TSecKey>>(std::move(keys));
    }
    // The pointer is copied before the size check, so clearing the map cannot take the answer from
    // this caller.
    TMembers out = slot;
    // Past kMaxSets entries the whole map is cleared instead of evicting one; callers keep the
    // data they hold.
    if (members_.size() > kMaxSets) members_.clear();
    return out;
}

std::shared_ptr<const TSortedSet> TMarketCache::Sorted(const TMarket& m, const TSetRef& set,
                                                       uint8_t sort_field, bool descending) {
    Sync(m);
    // Columns the model cannot sort by keep the natural order; they share one entry.
    const bool natural = sort_field == fidXH || sort_field >= kFieldIDCount;
    if (natural) {
        sort_field = fidXH;
        descending = false;
    }
    auto& slot = sorted_[{set, sort_field, descending}];
    if (!slot) {
        const TMembers members = Members(m, set);
        auto sorted = std::make_shared<TSortedSet>();
        // The counts belong to the set, whatever its order: the first sort of the set counts
        // them on its way through the members.
        auto counts = riseFall_.find(set);
        const bool count = counts == riseFall_.end();
        TRiseFall rf;
        if (natural) {
            sorted->keys = *members;
            if (count) rf = m.RiseFall(*members);
        } else {
            // Only the first sort of a set gets &rf and counts rise and fall on its way through
            // the members; later orders of the set pass null.
            sorted->keys = m.Sorted(*members, static_cast<TFieldID>(sort_field), descending,
                                    count ? &rf : nullptr);
        }
        if (count) {
            counts = riseFall_
                         .emplace(set, std::make_pair(static_cast<uint16_t>(rf.up),
                                                      static_cast<uint16_t>(rf.down)))
                         .first;
        }
        sorted->up = counts->second.first;
        sorted->down = counts->second.second;
        slot = std::move(sorted);
    }
    std::shared_ptr<const TSortedSet> out = slot;
    // riseFall_ is cleared with sorted_, so a set without counts gets them again from its next
    // sort.
    if (sorted_.size() > kMaxSorted) {
        sorted_.clear();
        riseFall_.clear();
    }
    return out;
}
