// TUniverseBuilder: fills a TUniverse from the seed and size (the constructor of TUniverse
// runs it). Split by concern: shares and funds (UniverseBuilder.cpp), indexes and boards
// (UniverseIndexes.cpp), futures, metals and rates (UniverseDerivatives.cpp).
#pragma once

#include <set>
#include <string>

#include "server/market/Random.h"
#include "server/market/Universe.h"
#include "server/market/UniverseTables.h"

class TUniverseBuilder {
  public:
    TUniverseBuilder(TUniverse* u, double size, const TTradingCalendar& china,
                     const TTradingCalendar& weekdays);
    void Run();

  private:
    // shares and funds
    void AddExchanges();
    void AddFamous();
    void AddShares(TShareBoard board, int count);
    void AddFunds();
    void AddBonds();
    void AddRepos();
    // indexes and boards
    void AddBoards();
    void AddIndexes();
    void AssignBoards();
    // Index slot of "SH000001", "I:<industry>" or "C:<concept>"; -1 when unknown.
    int ResolveIndex(std::string_view ref) const;
    // derivatives
    void AddFutures();
    void AddMetalsAndRates();

    int NewSec(int exc, const std::string& code, const TName& name, TCommodityType type,
               TModelKind model);
    void FillShareParams(TSec& s, double price, double shares_e8);
    TName CompanyName(int industry, uint64_t h);
    // Listing date of the generated security at `position` (0..1) of its range's new codes.
    uint32_t ListingDate(uint64_t h, double position, uint32_t earliest) const;
    void SetListing(TSec& s, uint32_t date) const;
    int Count(int base) const;
    uint64_t H(uint64_t a, uint64_t b = 0) const { return rnd::Hash(u_->seed_, a, b); }

    TUniverse* u_;
    double size_;
    const TTradingCalendar& china_;
    const TTradingCalendar& weekdays_;
    std::set<std::string> names_;
};

// Hash word of a full code: what every draw of a security is keyed by, so that a
// security's prices do not depend on the rest of the universe.
uint64_t CodeSalt(std::string_view full_code);
