/*
 * Builds the board indexes, ties shares to them, adds the rule-based indexes and resolves index
 * references. AddBoards gives each industry, concept and region a board security and an index
 * entry, keeping their index slots in boards_[parent - 50]. AssignBoards adds every ctSTOCK share
 * to its industry, concept and region boards through those slots. AddIndexes picks constituents by
 * each row's rule and sorts every index's members, boards included, by exchange and code.
 * ResolveIndex turns "I:", "C:" and full-code references into index slots.
 */
#include <algorithm>
#include <cstdio>

#include "server/market/UniverseBuilder.h"

namespace {

// Only ctSTOCK counts, so B shares, funds and bonds stay out of boards and A-share indexes.
bool IsA(const TSec& s) {
    return s.type == ctSTOCK;
}

// Base 880501 with k = 3 gives "880504".
std::string BoardCode(int base, int k) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06d", base + k);
    return buf;
}

}  // namespace

void TUniverseBuilder::AddBoards() {
    struct TTab {
        uint32_t parent;
        int base;
        const std::vector<TWord>* names;
    };
    std::vector<TWord> industries;
    // Industry board k is the k-th IndustryRows entry, which lets AssignBoards and ResolveIndex
    // use that position directly.
    for (const auto& row : IndustryRows()) industries.push_back(row.name);
    const TTab tabs[] = {
        {50, 880101, &industries}, {51, 880501, &ConceptRows()}, {52, 880901, &RegionRows()}};
    for (const TTab& tab : tabs) {
        for (size_t k = 0; k < tab.names->size(); ++k) {
            const TWord& w = (*tab.names)[k];
            const int slot =
                NewSec(kExcPlank, BoardCode(tab.base, static_cast<int>(k)),
                       {std::string(w.text), std::string(w.py)}, ctINDEX, TModelKind::Board);
            TSec& s = u_->Sec(slot);
            s.SetPrec(2);
            s.lot = 100;
            s.limitPct = 0;
            s.initPrice = 1000;
            TIndexDef def;
            def.sec = slot;
            def.base = 1000;
            def.boardParent = tab.parent;
            def.boardSub = static_cast<uint16_t>(k);
            // indexSlot links the board security to its index entry, and boards_ maps the board
            // position to the same slot.
            s.indexSlot = static_cast<int>(u_->indexes_.size());
            u_->boards_[tab.parent - 50].push_back(s.indexSlot);
            u_->indexes_.push_back(def);
        }
    }
}

void TUniverseBuilder::AssignBoards() {
    const int concepts = static_cast<int>(ConceptRows().size());
    const int regions = static_cast<int>(RegionRows().size());
    for (int slot = 0; slot < u_->SecCount(); ++slot) {
        TSec& s = u_->Sec(slot);
        if (!IsA(s)) continue;
        // Keyed by the share's salt, so board membership does not depend on other shares.
        rnd::TStream rs(rnd::Hash(u_->seed_, s.salt, rnd::kUniverse, 7));
        // One to four concept draws; repeats are dropped, so a share may end up with fewer
        // concepts.
        const int n = 1 + static_cast<int>(rs.Below(4));
        for (int k = 0; k < n; ++k) {
            const int c = static_cast<int>(rs.Below(static_cast<uint32_t>(concepts)));
            if (std::find(s.concepts.begin(), s.concepts.end(), c) == s.concepts.end())
                s.concepts.push_back(c);
        }
        // 5% of shares get region -1 and join no region board.
        s.region =
            rs.Chance(0.95) ? static_cast<int>(rs.Below(static_cast<uint32_t>(regions))) : -1;
        auto add = [&](uint32_t parent, int k) {
            const int idx = u_->boards_[parent - 50][static_cast<size_t>(k)];
            u_->indexes_[static_cast<size_t>(idx)].members.push_back(slot);
        };
        // s.industry must be a valid IndustryRows position here.
        add(50, s.industry);
        for (int c : s.concepts) add(51, c);
        if (s.region >= 0) add(52, s.region);
    }
}

void TUniverseBuilder::AddIndexes() {
    using R = TIndexRule;
    // Constituent indexes are chosen among the shares listed at the start.
    auto by_value = [&](std::vector<int> v) {
        // Drops shares listed during the history.
        v.erase(std::remove_if(v.begin(), v.end(), [&](int slot) { return u_->Sec(slot).ipo; }),
                v.end());
        // Ranks by floatShares0 × initPrice, largest first, ignoring lot and cnyRate. The stable
        // sort keeps slot order on ties.
        std::stable_sort(v.begin(), v.end(), [&](int a, int b) {
            const TSec& x = u_->Sec(a);
            const TSec& y = u_->Sec(b);
            return x.floatShares0 * x.initPrice > y.floatShares0 * y.initPrice;
        });
        return v;
    };
    auto pick = [&](auto pred) {
        std::vector<int> v;
        for (int i = 0; i < u_->SecCount(); ++i) {
            if (pred(u_->Sec(i))) v.push_back(i);
        }
        return v;
    };
    auto sh_a = [](const TSec& s) { return IsA(s) && s.exc == kExcSH; };
    auto sz_a = [](const TSec& s) { return IsA(s) && s.exc == kExcSZ; };
    for (const TIndexRow& row : IndexRows()) {
        std::vector<int> members;
        bool top = false;
        switch (row.rule) {
            case R::ShComposite:
                // Takes every share on this exchange that IsShare accepts, not only IsA ones.
                members = pick([](const TSec& s) { return s.exc == kExcSH && s.IsShare(); });
                break;
            case R::ShA:
                members = pick(sh_a);
                break;
            case R::ShB:
                members = pick([](const TSec& s) { return s.board == TShareBoard::ShB; });
                break;
            case R::SzA:
                members = pick(sz_a);
                break;
            case R::SzB:
                members = pick([](const TSec& s) { return s.board == TShareBoard::SzB; });
                break;
            case R::SmeAll:
                members = pick([](const TSec& s) { return s.board == TShareBoard::Sme; });
                break;
            case R::ChiNextAll:
                members = pick([](const TSec& s) { return s.board == TShareBoard::ChiNext; });
                break;
            case R::ShTop:
            case R::ShNext:
                members = by_value(pick(sh_a));
                top = true;
                break;
            case R::StarTop:
                members =
                    by_value(pick([](const TSec& s) { return s.board == TShareBoard::Star; }));
                top = true;
                break;
            case R::SzTop:
                members = by_value(pick(sz_a));
                top = true;
                break;
            case R::SmeTop:
                members = by_value(pick([](const TSec& s) { return s.board == TShareBoard::Sme; }));
                top = true;
                break;
            case R::ChiNextTop:
                members =
                    by_value(pick([](const TSec& s) { return s.board == TShareBoard::ChiNext; }));
                top = true;
                break;
            case R::BothTop:
            case R::BothNext:
                members = by_value(pick(IsA));
                top = true;
                break;
        }
        if (top && !members.empty()) {
            // Scaled universes keep the index a fraction of the pool, never empty.
            const int pool = static_cast<int>(members.size());
            // Skip and count scale with size_ capped at 1; skip stays below the pool and count is
            // at least 1. Skip 50 and count 50 at size 0.1 with a pool of 30 give 5 and 5: the 6th
            // to 10th largest. Next-tier rules rank the same pool and take a later slice through
            // their row's skip.
            const int skip =
                std::min(pool - 1, static_cast<int>(row.skip * std::min(1.0, size_ * 1.0)));
            const int count = std::max(
                1, std::min(pool - skip,
                            static_cast<int>(std::lround(row.count * std::min(1.0, size_)))));
            members = std::vector<int>(members.begin() + std::max(0, skip),
                                       members.begin() + std::max(0, skip) + count);
            std::sort(members.begin(), members.end());
        }
        const int slot = NewSec(row.exc, std::string(row.code),
                                {std::string(row.name.text), std::string(row.name.py)}, ctINDEX,
                                TModelKind::Index);
        TSec& s = u_->Sec(slot);
        s.SetPrec(2);
        s.lot = 100;
        s.limitPct = 0;
        s.initPrice = row.base;
        TIndexDef def;
        def.sec = slot;
        def.members = std::move(members);
        def.base = row.base;
        // Set only for indexes that keep their whole pool.
        def.totalWeights = !top;
        s.indexSlot = static_cast<int>(u_->indexes_.size());
        u_->indexes_.push_back(std::move(def));
    }
    // Members in code order (natural order of board member lists).
    for (TIndexDef& def : u_->indexes_) {
        // Also covers board indexes, whose members AssignBoards added in slot order.
        std::sort(def.members.begin(), def.members.end(), [&](int a, int b) {
            const TSec& x = u_->Sec(a);
            const TSec& y = u_->Sec(b);
            return x.exc != y.exc ? x.exc < y.exc : x.code < y.code;
        });
    }
}

// "I:" and "C:" find a board by name text and return its index slot. Any other reference is
// compared by linear scan with each Index-model security's exchange letters plus code. Region
// boards have no prefix and cannot be resolved, and every miss returns -1.
int TUniverseBuilder::ResolveIndex(std::string_view ref) const {
    auto board = [&](uint32_t parent, const std::vector<TWord>& names, std::string_view name) {
        for (size_t k = 0; k < names.size(); ++k) {
            if (names[k].text == name) return u_->boards_[parent - 50][k];
        }
        return -1;
    };
    if (ref.substr(0, 2) == "I:") {
        std::vector<TWord> industries;
        for (const auto& row : IndustryRows()) industries.push_back(row.name);
        return board(50, industries, ref.substr(2));
    }
    if (ref.substr(0, 2) == "C:") return board(51, ConceptRows(), ref.substr(2));
    for (const TSec& s : u_->secs_) {
        if (s.model == TModelKind::Index &&
            PrefixLetters(u_->exchanges_[s.exc].mwPrefix) + s.code == ref) {
            return s.indexSlot;
        }
    }
    return -1;
}
