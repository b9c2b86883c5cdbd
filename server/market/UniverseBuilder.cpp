#include "server/market/UniverseBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The first word of a company name: two characters, three bytes each in UTF-8.
constexpr size_t kPrefixBytes = 6;

// Listings of generated securities spread from the history start to this date; later the
// universe only changes by operator hooks and futures contracts.
constexpr uint32_t kLastGeneratedListing = 20261030;

struct TRange {
    int from, to;  // [from, to)
};

struct TBoardSpec {
    TShareBoard board;
    int exc;
    std::vector<TRange> ranges;
    int base;            // count at size 1
    double price;        // median price at the history start
    double newFraction;  // share of the codes listed during the history
    uint32_t opened;     // earliest listing date of the board
};

const std::vector<TBoardSpec>& BoardSpecs() {
    static const std::vector<TBoardSpec> kSpecs = {
        {TShareBoard::ShMain, 0, {{600000, 602000}, {603000, 604000}, {605000, 605600}}, 1000, 11, 0.15, 0},
        {TShareBoard::Star, 0, {{688001, 689000}}, 300, 30, 1.0, 20190722},
        {TShareBoard::SzMain, 1, {{1, 1000}, {1200, 1400}}, 500, 10, 0.05, 0},
        {TShareBoard::Sme, 1, {{2001, 3000}, {3001, 3050}}, 500, 12, 0.2, 0},
        {TShareBoard::ChiNext, 1, {{300001, 301600}}, 700, 20, 0.5, 0},
        {TShareBoard::ShB, 0, {{900901, 900960}}, 40, 1.2, 0, 0},
        {TShareBoard::SzB, 1, {{200002, 200800}}, 40, 5, 0, 0},
    };
    return kSpecs;
}

std::string Code6(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

// n distinct codes spread over the ranges, avoiding `taken`.
std::vector<std::string> SpreadCodes(const std::vector<TRange>& ranges, int n, uint64_t h,
                                     const std::set<std::string>& taken) {
    std::vector<int> all;
    for (const TRange& r : ranges) {
        for (int c = r.from; c < r.to; ++c) all.push_back(c);
    }
    std::vector<std::string> out;
    if (all.empty() || n <= 0) return out;
    const double stride = static_cast<double>(all.size()) / n;
    rnd::TStream rs(h);
    for (int k = 0; k < n; ++k) {
        size_t i = static_cast<size_t>(k * stride + rs.Unit() * stride * 0.8);
        for (; i < all.size(); ++i) {
            std::string c = Code6(all[i]);
            if (!taken.count(c) && (out.empty() || c > out.back())) {
                out.push_back(c);
                break;
            }
        }
    }
    return out;
}

}  // namespace

uint64_t CodeSalt(std::string_view full_code) {
    uint64_t h = 1469598103934665603ull;
    for (char c : full_code) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return rnd::Mix(h);
}

double TSec::TickSize() const { return tick / std::pow(10.0, prec); }

double TSec::RoundTick(double price) const {
    const double t = TickSize();
    const double units = std::floor(price / t + 0.5 + 1e-9);
    return std::max(1.0, units) * t;
}

TUniverseBuilder::TUniverseBuilder(TUniverse* u, double size, const TTradingCalendar& china,
                                   const TTradingCalendar& weekdays)
    : u_(u), size_(size), china_(china), weekdays_(weekdays) {}

void TUniverseBuilder::Run() {
    AddExchanges();
    AddFamous();
    for (const TBoardSpec& b : BoardSpecs()) AddShares(b.board, Count(b.base));
    AddBoards();
    AssignBoards();
    AddIndexes();
    AddFunds();
    AddBonds();
    AddRepos();
    AddFutures();
    AddMetalsAndRates();
}

int TUniverseBuilder::Count(int base) const {
    return std::max(base >= 40 ? 5 : 2, static_cast<int>(std::lround(base * size_)));
}

void TUniverseBuilder::AddExchanges() {
    const auto& rows = ExchangeRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        TExcInfo e;
        e.miExc = static_cast<int32_t>(i);
        e.mwPrefix = MakePrefix(rows[i].a, rows[i].b);
        e.mwMarketAttr = rows[i].attr;
        e.mbyDynaBSNum = rows[i].levels;
        for (const auto& set : rows[i].sets) e.mpTradeTime.push_back(TTradeTime{set});
        u_->exchanges_.push_back(e);
    }
}

int TUniverseBuilder::NewSec(int exc, const std::string& code, const TName& name,
                             TCommodityType type, TModelKind model) {
    TSec s;
    s.exc = static_cast<uint16_t>(exc);
    s.code = code;
    s.name = name.name;
    s.py = name.py.substr(0, 15);
    s.type = type;
    s.model = model;
    s.salt = CodeSalt(PrefixLetters(u_->exchanges_[static_cast<size_t>(exc)].mwPrefix) + code);
    names_.insert(s.name);
    u_->secs_.push_back(std::move(s));
    return static_cast<int>(u_->secs_.size()) - 1;
}

int TUniverseBuilder::ListDay(uint64_t h, double position, uint32_t earliest) const {
    // Earlier codes list earlier; a little noise keeps it from being a straight line.
    const uint32_t first = std::max(earliest, china_.Date(0));
    const int a = china_.IndexOnOrAfter(first);
    const int b = std::max(a + 60, china_.IndexOnOrBefore(kLastGeneratedListing));
    const double p = std::clamp(position + (rnd::Unit(h) - 0.5) * 0.05, 0.0, 1.0);
    return a + static_cast<int>(p * (b - a));
}

void TUniverseBuilder::FillShareParams(TSec& s, double price, double shares_e8) {
    rnd::TStream rs(rnd::Hash(u_->seed_, s.salt, rnd::kParams));
    const bool wide = s.board == TShareBoard::Star || s.board == TShareBoard::ChiNext;
    const bool bshare = s.board == TShareBoard::ShB || s.board == TShareBoard::SzB;
    s.prec = s.board == TShareBoard::ShB ? 3 : 2;
    s.lot = 100;
    s.tick = 1;
    s.initPrice = price;
    s.limitPct = s.st ? 0.05 : (wide ? 0.20 : 0.10);
    const auto& ind = IndustryRows()[static_cast<size_t>(std::max(0, s.industry))];
    s.beta = ind.beta * (0.8 + 0.4 * rs.Unit());
    s.sigma = ind.sigma * (wide ? 1.3 : 1.0) * (0.8 + 0.5 * rs.Unit()) * (bshare ? 0.6 : 1.0);
    s.indLoad = 0.6 + 0.6 * rs.Unit();
    s.conLoad = 0.3 + 0.5 * rs.Unit();
    const int64_t shares = static_cast<int64_t>(shares_e8 * 1e8 / s.lot);
    s.totalShares0 = std::max<int64_t>(shares, 10000);
    const double float_ratio = shares_e8 > 500 ? 0.95 : (wide ? 0.35 + 0.5 * rs.Unit() : 0.5 + 0.5 * rs.Unit());
    s.floatShares0 = std::max<int64_t>(1000, static_cast<int64_t>(s.totalShares0 * float_ratio));
    const double base_turn = shares_e8 > 500 ? 0.002 : (wide ? 0.035 : 0.015);
    s.turnover = base_turn * std::exp(0.5 * rs.Normal()) * (bshare ? 0.2 : 1.0);
    // Fundamentals: earnings from a price-earnings ratio at the start, a tenth lose money.
    const double pe = (wide ? 45.0 : 18.0) * std::exp(0.5 * rs.Normal());
    s.eps0 = rs.Chance(0.1) ? -price / 60.0 : price / pe;
    s.roe = 0.06 + 0.14 * rs.Unit();
    s.equityRatio = s.industry <= 2 ? 0.08 + 0.04 * rs.Unit() : 0.3 + 0.4 * rs.Unit();
    s.netMargin = 0.05 + 0.25 * rs.Unit();
    s.grossMargin = s.netMargin + 0.1 + 0.3 * rs.Unit();
}

TName TUniverseBuilder::CompanyName(int industry, uint64_t h) {
    const auto& prefixes = CompanyPrefixWords();
    const auto& suffixes = IndustryRows()[static_cast<size_t>(industry)].suffixes;
    rnd::TStream rs(h);
    for (int attempt = 0; attempt < 400; ++attempt) {
        TName n = Join(prefixes[rs.Below(static_cast<uint32_t>(prefixes.size()))],
                       suffixes[rs.Below(static_cast<uint32_t>(suffixes.size()))]);
        if (!names_.count(n.name)) return n;
    }
    // Every pair taken: any industry's ending will do.
    for (const auto& p : prefixes) {
        for (const auto& row : IndustryRows()) {
            for (const auto& sfx : row.suffixes) {
                TName n = Join(p, sfx);
                if (!names_.count(n.name)) return n;
            }
        }
    }
    return {"新股", "XG"};
}

void TUniverseBuilder::AddFamous() {
    for (const TFamousRow& f : FamousRows()) {
        const int slot = NewSec(f.exc, std::string(f.code), {std::string(f.name.text), std::string(f.name.py)},
                                ctSTOCK, TModelKind::Stock);
        TSec& s = u_->Sec(slot);
        s.industry = f.industry;
        if (f.exc == 0) s.board = f.code.substr(0, 3) == "688" ? TShareBoard::Star : TShareBoard::ShMain;
        else if (f.code[0] == '3') s.board = TShareBoard::ChiNext;
        else s.board = f.code[2] >= '2' ? TShareBoard::Sme : TShareBoard::SzMain;
        FillShareParams(s, f.price, f.shares);
        s.listDay = f.listed == 0 ? 0 : china_.IndexOnOrAfter(f.listed);
    }
}

void TUniverseBuilder::AddShares(TShareBoard board, int count) {
    const TBoardSpec* spec = nullptr;
    for (const auto& b : BoardSpecs()) {
        if (b.board == board) spec = &b;
    }
    std::set<std::string> taken;
    for (const TSec& s : u_->secs_) {
        if (s.exc == spec->exc) taken.insert(s.code);
    }
    const uint64_t h = H(rnd::kUniverse, static_cast<uint64_t>(board));
    const auto codes = SpreadCodes(spec->ranges, count, h, taken);
    const bool bshare = board == TShareBoard::ShB || board == TShareBoard::SzB;
    const int industries = static_cast<int>(IndustryRows().size());
    for (size_t k = 0; k < codes.size(); ++k) {
        const uint64_t hk = rnd::Hash(u_->seed_, rnd::kNames, h, k);
        rnd::TStream rs(hk);
        // Banks and brokers are few; the rest spread evenly.
        int industry = 3 + static_cast<int>(rs.Below(static_cast<uint32_t>(industries - 3)));
        if (rs.Chance(0.03)) industry = static_cast<int>(rs.Below(3));
        TName name = CompanyName(industry, hk);
        bool st = false;
        if (bshare) {
            name = Join(name, TWord{"B股", "BG"});
        } else if (rs.Chance(0.03)) {
            st = true;
            const bool star_st = rs.Chance(0.5);
            // As the exchanges shorten them: the mark and the first word of the name
            // ("*ST丰原"), or the whole name when another company has that short one.
            const std::string mark = star_st ? "*ST" : "ST";
            TName st_name{mark + name.name.substr(0, kPrefixBytes), "ST" + name.py.substr(0, 2)};
            if (names_.count(st_name.name)) st_name = {mark + name.name, "ST" + name.py};
            name = std::move(st_name);
        }
        const TCommodityType type = bshare ? ctSTOCKB : ctSTOCK;
        const int slot = NewSec(spec->exc, codes[k], name, type, TModelKind::Stock);
        TSec& s = u_->Sec(slot);
        s.board = board;
        s.st = st;
        s.industry = industry;
        const double price = spec->price * std::exp(0.6 * rs.Normal());
        const double shares = (board == TShareBoard::ShMain ? 12.0 : 5.0) * std::exp(0.8 * rs.Normal());
        FillShareParams(s, std::max(spec->price * 0.2, price), shares);
        const double position = static_cast<double>(k) / static_cast<double>(codes.size());
        const double new_from = 1.0 - spec->newFraction;
        if (position >= new_from && spec->newFraction > 0) {
            s.listDay = ListDay(hk, (position - new_from) / spec->newFraction, spec->opened);
        }
    }
}

void TUniverseBuilder::AddFunds() {
    struct TFundRange { int exc; std::vector<TRange> ranges; int base; TCommodityType type; };
    const std::vector<TFundRange> ranges = {
        {0, {{510010, 510990}, {512010, 512990}, {513010, 513990}, {515010, 515990}, {588000, 588400}}, 100, ctETF},
        {0, {{501000, 501999}, {502000, 502099}}, 20, ctLOF},
        {1, {{159001, 159999}}, 60, ctETF},
        {1, {{160105, 169999}}, 40, ctLOF},
    };
    const auto& themes = FundThemes();
    const auto& companies = FundCompanies();
    std::set<std::string> used_names;
    for (const TFundRange& fr : ranges) {
        const uint64_t h = H(rnd::kUniverse, 100 + static_cast<uint64_t>(fr.type) * 2 + static_cast<uint64_t>(fr.exc));
        const auto codes = SpreadCodes(fr.ranges, Count(fr.base), h, {});
        for (size_t k = 0; k < codes.size(); ++k) {
            rnd::TStream rs(rnd::Hash(u_->seed_, rnd::kNames, h, k));
            const auto& theme = themes[rs.Below(static_cast<uint32_t>(themes.size()))];
            const TWord tag = fr.type == ctETF ? TWord{"ETF", "ETF"} : TWord{"LOF", "LOF"};
            TName name = Join(TName{std::string(theme.stem.text), std::string(theme.stem.py)}, tag);
            for (size_t c = 0; used_names.count(name.name) && c < companies.size(); ++c) {
                name = Join(Join(TName{std::string(theme.stem.text), std::string(theme.stem.py)}, tag),
                            companies[(c + k) % companies.size()]);
            }
            used_names.insert(name.name);
            const int slot = NewSec(fr.exc, codes[k], name, fr.type, TModelKind::Fund);
            TSec& s = u_->Sec(slot);
            s.prec = 3;
            s.lot = 100;
            const bool star = codes[k].compare(0, 3, "588") == 0;
            s.limitPct = star ? 0.20 : 0.10;
            s.sigma = fr.type == ctETF ? 0.001 : 0.004;
            s.beta = 1;
            s.turnover = fr.type == ctETF ? 0.03 * std::exp(0.5 * rs.Normal()) : 0.004;
            s.totalShares0 = static_cast<int64_t>(2e7 * std::exp(rs.Normal()));
            s.floatShares0 = s.totalShares0;
            s.initPrice = 1.0 + 3.0 * rs.Unit();
            s.track = ResolveIndex(theme.tracks);
            if (s.track >= 0) s.trackRatio = s.initPrice / u_->indexes_[static_cast<size_t>(s.track)].base;
            s.listDay = rs.Chance(0.5) ? 0 : ListDay(rs.Next(), rs.Unit(), 0);
        }
    }
}

void TUniverseBuilder::AddBonds() {
    struct TBondRange { int exc; std::vector<TRange> ranges; int base; TCommodityType type; };
    const std::vector<TBondRange> ranges = {
        {0, {{10000, 10999}, {19000, 19999}}, 30, ctBOND},
        {0, {{110000, 110999}, {113000, 113699}}, 80, ctCOV_BOND},
        {1, {{100000, 109999}}, 20, ctBOND},
        {1, {{123000, 123299}, {127000, 127099}, {128000, 128149}}, 80, ctCOV_BOND},
    };
    std::vector<int> shares;
    for (int i = 0; i < u_->SecCount(); ++i) {
        if (u_->Sec(i).type == ctSTOCK) shares.push_back(i);
    }
    for (const TBondRange& br : ranges) {
        const uint64_t h = H(rnd::kUniverse, 200 + static_cast<uint64_t>(br.type) * 2 + static_cast<uint64_t>(br.exc));
        const auto codes = SpreadCodes(br.ranges, Count(br.base), h, {});
        for (size_t k = 0; k < codes.size(); ++k) {
            rnd::TStream rs(rnd::Hash(u_->seed_, rnd::kNames, h, k));
            TName name;
            if (br.type == ctBOND) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%02d", 19 + static_cast<int>(rs.Below(8)));
                const std::string yy = buf;
                std::snprintf(buf, sizeof buf, "%02d", 1 + static_cast<int>(k % 30));
                name = {yy + "国债" + buf, yy + "GZ" + buf};
            } else {
                // Named after a stock: its first two characters and 转债.
                const TSec& st = u_->Sec(shares[rs.Below(static_cast<uint32_t>(shares.size()))]);
                const size_t cut = st.name.rfind("ST") != std::string::npos ? st.name.find("ST") + 2 : 0;
                std::string stem = st.name.substr(cut, 6);
                name = {stem + "转债", st.py.substr(cut == 0 ? 0 : 2, 2) + "ZZ"};
                for (int n = 2; names_.count(name.name); ++n) {
                    name = {stem + "转" + std::to_string(n), st.py.substr(cut == 0 ? 0 : 2, 2) + "Z" + std::to_string(n)};
                }
            }
            const int slot = NewSec(br.exc, codes[k], name, br.type,
                                    br.type == ctBOND ? TModelKind::Bond : TModelKind::ConvBond);
            TSec& s = u_->Sec(slot);
            s.prec = 3;
            s.lot = 10;
            s.limitPct = br.type == ctBOND ? 0 : 0.20;
            s.sigma = br.type == ctBOND ? 0.0008 : 0.012;
            s.beta = br.type == ctBOND ? 0 : 0.5;
            s.initPrice = br.type == ctBOND ? 99 + 3 * rs.Unit() : 100 + 30 * rs.Unit();
            s.totalShares0 = static_cast<int64_t>(5e6 * std::exp(rs.Normal()));
            s.floatShares0 = s.totalShares0;
            s.turnover = br.type == ctBOND ? 0.002 : 0.08;
            s.listDay = rs.Chance(0.4) ? 0 : ListDay(rs.Next(), rs.Unit(), 0);
        }
    }
}

void TUniverseBuilder::AddRepos() {
    static const char* kTerms[] = {"001", "002", "003", "004", "007", "014", "028", "091", "182"};
    static const char* kSh[] = {"204001", "204002", "204003", "204004", "204007", "204014", "204028", "204091", "204182"};
    static const char* kSz[] = {"131810", "131811", "131800", "131809", "131801", "131802", "131803", "131805", "131806"};
    for (int exc = 0; exc < 2; ++exc) {
        for (int k = 0; k < 9; ++k) {
            const std::string term = kTerms[k];
            TName name = exc == 0 ? TName{"GC" + term, "GC" + term} : TName{"R-" + term, "R" + term};
            const int slot = NewSec(exc, exc == 0 ? kSh[k] : kSz[k], name, ctREPO, TModelKind::Repo);
            TSec& s = u_->Sec(slot);
            s.prec = 3;
            s.lot = 10;
            s.tick = exc == 0 ? 5 : 1;
            s.limitPct = 0;
            s.sigma = 0.06;
            s.beta = 0;
            s.initPrice = 2.0 + 0.1 * k;
            s.totalShares0 = 100'000'000;
            s.floatShares0 = s.totalShares0;
            s.turnover = 0.05;
        }
    }
}
