// TUniverse: the exchanges of the market base, every security with its model parameters,
// the indexes and boards with their members, and the per-exchange code-table order.
//
// Built once from the options (seed and size); afterwards only the operator hooks change it
// (listing appends, delisting removes from the code-table order). Owned by TMarketState;
// used on the market thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/BaseTypes.h"
#include "server/market/Calendar.h"
#include "server/market/Security.h"

// Exchange indexes (market-base order, docs/universe.md).
enum TExcIndex : uint16_t {
    kExcSH = 0,
    kExcSZ = 1,
    kExcPlank = 2,
    kExcSF = 3,
    kExcSG = 4,
    kExcFE = 5
};
constexpr int kExchangeCount = 6;

// An index or board: its security and members. The level is chain-linked: each day (and
// each moment of today) it moves by the weighted change of its members against their
// reference prices, so rights events and listings cause no jumps.
struct TIndexDef {
    int sec = -1;
    std::vector<int> members;   // security slots, in code order
    bool totalWeights = false;  // composite indexes weigh total shares, others float shares
    double base = 1000;         // level at the history start
    uint32_t boardParent = 0;   // boards: 50, 51 or 52
    uint16_t boardSub = 0;      // boards: sub-index in that tab
};

// A futures or metals product: the shared daily factor of its contracts.
struct TProduct {
    std::string root;     // "cu", "IF", "Au"
    double level = 1000;  // price level at the history start
    double sigma = 0.012;
    int index = -1;  // index slot for index futures
};

class TUniverse {
  public:
    TUniverse(uint64_t seed, double size, const TTradingCalendar& china,
              const TTradingCalendar& weekdays, int start_day);

    const std::vector<TExcInfo>& Exchanges() const { return exchanges_; }
    std::vector<TSec>& Secs() { return secs_; }
    const std::vector<TSec>& Secs() const { return secs_; }
    TSec& Sec(int slot) { return secs_[static_cast<size_t>(slot)]; }
    const TSec& Sec(int slot) const { return secs_[static_cast<size_t>(slot)]; }
    int SecCount() const { return static_cast<int>(secs_.size()); }

    // Code-table order of an exchange (security slots).
    const std::vector<int>& Order(int exc) const { return order_[static_cast<size_t>(exc)]; }
    // Slot of a security by exchange and code-table position; -1 when out of range.
    int SlotAt(int exc, int pos) const;
    // Code-table position of a slot (-1 when not listed).
    int PositionOf(int slot) const;
    int FindSlot(int exc, std::string_view code) const;

    std::vector<TIndexDef>& Indexes() { return indexes_; }
    const std::vector<TIndexDef>& Indexes() const { return indexes_; }
    const std::vector<TProduct>& Products() const { return products_; }
    int IndustryCount() const;
    int ConceptCount() const;
    // Index slots of the boards of a plank tab (50, 51, 52), in sub-index order.
    const std::vector<int>& BoardsOf(uint32_t parent) const;
    // Index slot of a headline index by full code ("SH000001"), or -1.
    int IndexSlotOf(std::string_view full_code) const;
    // Index slots that hold a security (for live aggregation).
    const std::vector<int>& IndexesOf(int slot) const {
        return member_of_[static_cast<size_t>(slot)];
    }

    // The day (index in the security's calendar) whose listings an exchange's code table
    // shows; securities listed later or expired earlier are left out. Rebuilds the order.
    void SetDay(int exc, int day);
    int Day(int exc) const { return day_[static_cast<size_t>(exc)]; }
    bool ActiveOn(int slot, int day) const;

    // Operator hooks.
    // A new share in the code table from `day`, first trading on the next day (first_date).
    int AddListing(int exc, const std::string& code, const std::string& name, double price, int day,
                   uint32_t first_date);
    bool Remove(int slot);

    uint64_t seed() const { return seed_; }

  private:
    friend class TUniverseBuilder;
    void Reindex();
    void RebuildOrder(int exc);

    uint64_t seed_;
    std::vector<TExcInfo> exchanges_;
    std::vector<TSec> secs_;
    std::vector<std::vector<int>> order_;
    std::vector<int> position_;                     // by slot
    std::unordered_map<std::string, int> by_code_;  // full code -> slot
    std::vector<TIndexDef> indexes_;
    std::vector<TProduct> products_;
    std::vector<std::vector<int>> boards_;  // 0 industry, 1 concept, 2 region: index slots
    std::vector<std::vector<int>> member_of_;
    std::vector<int> day_;  // by exchange
};

// Full code "SH600000" of a slot.
std::string FullCode(const TUniverse& u, int slot);
