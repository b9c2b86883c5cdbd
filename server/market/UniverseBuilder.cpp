/*
 * Fills a TUniverse with exchanges, listed shares, funds, bonds and repos here, and, through Run,
 * with boards, indexes and derivatives in a fixed order. Every security goes through NewSec.
 * NewSec appends the security to the universe, records its name in names_ so the name generators
 * can avoid repeats, and derives its salt from the exchange letters and code. Generated shares
 * take codes that SpreadCodes spreads over per-board ranges, skipping codes already used on the
 * same exchange. Their parameters come from hash streams keyed by the universe seed, so the same
 * seed and size give the same universe. ListingDate picks listing dates and SetListing snaps them
 * to the trading calendar.
 */
#include "server/market/UniverseBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The first word of a company name: two characters, three bytes each in UTF-8.
constexpr size_t kPrefixBytes = 6;

// Generated securities list from 2019 to the end of the calendar, more in the years of the
// registration reforms (2020-2023) and fewer since.
constexpr uint32_t kFirstGeneratedListing = 20190102;
constexpr uint32_t kLastGeneratedListing = 20301231;

// Relative number of listings per year. ListingDate sums these into a total and then walks them in
// order, so raising one year's weight pushes later positions into later dates. Years missing from
// the table weigh 0.5.
double ListingWeight(int year) {
    switch (year) {
        case 2019:
            return 0.6;
        case 2020:
            return 1.2;
        case 2021:
            return 1.5;
        case 2022:
            return 1.25;
        case 2023:
            return 0.9;
        case 2024:
            return 0.3;
        case 2025:
            return 0.35;
        case 2026:
            return 0.45;
        default:
            return 0.5;
    }
}

// Half-open code interval: {1, 1000} yields 1 through 999.
struct TRange {
    int from, to;  // [from, to)
};

// Generation parameters of one share board. exc is the exchange slot that NewSec uses and that
// AddShares uses to collect taken codes. Count(base) gives how many codes are generated. price
// acts as a median because AddShares multiplies it by a lognormal factor. newFraction takes the
// top share of the board's ascending codes. A zero opened adds no floor beyond the first generated
// listing.
struct TBoardSpec {
    TShareBoard board;
    int exc;
    std::vector<TRange> ranges;
    int base;            // count at size 1
    double price;        // median price at the history start
    double newFraction;  // share of the codes listed during the history
    uint32_t opened;     // earliest listing date of the board
};

// Built once on first use. Run calls AddShares once per row in this order, and AddShares keeps the
// last row matching its board. The two B boards have newFraction 0, so none of their generated
// shares list during the history.
const std::vector<TBoardSpec>& BoardSpecs() {
    static const std::vector<TBoardSpec> kSpecs = {
        {TShareBoard::ShMain,
         0,
         {{600000, 602000}, {603000, 604000}, {605000, 605600}},
         1046,
         11,
         0.187,
         0},
        {TShareBoard::Star, 0, {{688001, 689000}}, 390, 30, 1.0, 20190722},
        {TShareBoard::SzMain, 1, {{1, 1000}, {1200, 1400}}, 508, 10, 0.065, 0},
        {TShareBoard::Sme, 1, {{2001, 3000}, {3001, 3050}}, 530, 12, 0.245, 0},
        {TShareBoard::ChiNext, 1, {{300001, 301600}}, 807, 20, 0.566, 0},
        {TShareBoard::ShB, 0, {{900901, 900960}}, 40, 1.2, 0, 0},
        {TShareBoard::SzB, 1, {{200002, 200800}}, 40, 5, 0, 0},
    };
    return kSpecs;
}

// Zero-pads to six digits, so 1 becomes "000001". The padding also makes string order of codes
// match numeric order, which SpreadCodes relies on when comparing codes.
std::string Code6(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%06d", n);
    return buf;
}

// n distinct codes spread over the ranges, avoiding `taken`.
std::vector<std::string> SpreadCodes(const std::vector<TRange>& ranges, int n, uint64_t h,
                                     const std::set<std::string>& taken) {
    // Flattens all ranges into one candidate list, in range order.
    std::vector<int> all;
    for (const TRange& r : ranges) {
        for (int c = r.from; c < r.to; ++c) all.push_back(c);
    }
    std::vector<std::string> out;
    if (all.empty() || n <= 0) return out;
    // Candidates per requested code. With 2000 candidates and n = 100 the stride is 20, so code k
    // starts its search at 20k plus up to 16 positions of jitter.
    const double stride = static_cast<double>(all.size()) / n;
    rnd::TStream rs(h);
    for (int k = 0; k < n; ++k) {
        size_t i = static_cast<size_t>(k * stride + rs.Unit() * stride * 0.8);
        // Scans forward for the first code that is not taken and is greater than the last one
        // kept, which keeps the output ascending and free of repeats. When the scan runs off the
        // end that k adds nothing, so fewer than n codes can come back.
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

// Multiply-xor hash over each byte of the full code, finished with rnd::Mix. It depends only on
// the string, so a security keeps its salt whatever else the universe contains.
uint64_t CodeSalt(std::string_view full_code) {
    uint64_t h = 1469598103934665603ull;
    for (char c : full_code) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return rnd::Mix(h);
}

// Under a warning on `day` the name becomes the marker plus shortWord, the name's first six bytes;
// otherwise it is the full name.
std::string TSec::NameOn(int day) const {
    switch (RiskOn(day)) {
        case TRisk::St:
            return "ST" + shortWord;
        case TRisk::StarSt:
            return "*ST" + shortWord;
        default:
            return name;
    }
}

// Any warning, starred or not, gives "ST" plus the first two pinyin letters, so the pinyin does
// not mark the star.
std::string TSec::PyOn(int day) const {
    return RiskOn(day) == TRisk::None ? py : "ST" + shortPy;
}

// Keeps references to both calendars, so they must outlive the builder.
TUniverseBuilder::TUniverseBuilder(TUniverse* u, double size, const TTradingCalendar& china,
                                   const TTradingCalendar& weekdays)
    : u_(u), size_(size), china_(china), weekdays_(weekdays) {}

// The order carries dependencies. Exchanges come first because NewSec reads their prefixes, and
// famous shares precede generated ones so generated codes avoid them. Boards precede AssignBoards,
// which fills their member lists, and indexes follow all shares because they pick constituents
// from what exists. Funds and futures follow indexes and boards because ResolveIndex looks those
// up, and bonds follow shares because convertibles are named after stocks.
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

// Scales base by size_ with a floor of 5 for bases of 40 or more and 2 otherwise. Base 390 at size
// 0.01 gives lround(3.9) = 4, raised to 5; base 20 at size 0.05 gives 1, raised to 2.
int TUniverseBuilder::Count(int base) const {
    return std::max(base >= 40 ? 5 : 2, static_cast<int>(std::lround(base * size_)));
}

// The exchange slot is the row index, which is the exc value every other method passes around.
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

// py is cut to 15 letters, shortWord to the first kPrefixBytes bytes and shortPy to two letters.
// shortWord and shortPy later build warning names and convertible bond names.
int TUniverseBuilder::NewSec(int exc, const std::string& code, const TName& name,
                             TCommodityType type, TModelKind model) {
    TSec s;
    s.exc = static_cast<uint16_t>(exc);
    s.code = code;
    s.name = name.name;
    s.py = name.py.substr(0, 15);
    s.shortWord = s.name.substr(0, std::min(s.name.size(), kPrefixBytes));
    s.shortPy = s.py.substr(0, 2);
    s.type = type;
    s.model = model;
    // The salt covers the exchange letters as well as the code, so the same code on two exchanges
    // draws different streams. exc must be a valid exchange slot.
    s.salt = CodeSalt(PrefixLetters(u_->exchanges_[static_cast<size_t>(exc)].mwPrefix) + code);
    // Recording every name here is what lets CompanyName and AddBonds avoid names already in use.
    names_.insert(s.name);
    u_->secs_.push_back(std::move(s));
    return static_cast<int>(u_->secs_.size()) - 1;
}

uint32_t TUniverseBuilder::ListingDate(uint64_t h, double position, uint32_t earliest) const {
    // Earlier codes list earlier; a little noise keeps it from being a straight line. The
    // position runs through the years by their listing weights.
    const uint32_t from = std::max(earliest, kFirstGeneratedListing);
    const int y0 = static_cast<int>(from / 10000),
              y1 = static_cast<int>(kLastGeneratedListing / 10000);
    // Share of the first year still open after `from`. With `from` 200 days past the first of the
    // year this is 1 - 200/365 ≈ 0.45, so that year counts at under half its weight.
    const double first_part =
        1.0 -
        static_cast<double>(YmdToDays(from) - YmdToDays(static_cast<uint32_t>(y0 * 10000 + 101))) /
            365.0;
    double total = 0;
    for (int y = y0; y <= y1; ++y) total += ListingWeight(y) * (y == y0 ? first_part : 1.0);
    // The position moves by at most ±0.01 of noise drawn from h, then is clamped to [0, 1] and
    // scaled to the weight total.
    double left = std::clamp(position + (rnd::Unit(h) - 0.5) * 0.02, 0.0, 1.0) * total;
    // Walks the years spending weight until the remainder fits in one year. With no earliest date
    // the first year weighs about 0.6, so a remainder of 1.0 passes it and lands 0.4/1.2, a third
    // of the way through the second year. The last year takes whatever is left.
    for (int y = y0; y <= y1; ++y) {
        const double w = ListingWeight(y) * (y == y0 ? first_part : 1.0);
        if (left <= w || y == y1) {
            const int64_t start =
                y == y0 ? YmdToDays(from) : YmdToDays(static_cast<uint32_t>(y * 10000 + 101));
            const int64_t end = YmdToDays(static_cast<uint32_t>(y * 10000 + 1231));
            const double frac = w > 0 ? std::clamp(left / w, 0.0, 1.0) : 0.0;
            // Interpolates linearly between the year's first day (or `from` in the first year) and
            // its last day.
            return DaysToYmd(start + static_cast<int64_t>(frac * static_cast<double>(end - start)));
        }
        left -= w;
    }
    // Reached only when `from` falls after the last generated year, so the loop has no years to
    // walk.
    return kLastGeneratedListing;
}

// Any date before the first calendar day, including 0, means listed before the history: not ipo,
// listDay 0. Otherwise listDay is the first trading day on or after the date, and listDate moves
// to that trading day when it lies inside the calendar. A date past the calendar's end keeps its
// raw value.
void TUniverseBuilder::SetListing(TSec& s, uint32_t date) const {
    // A date before the history means listed at its start.
    s.ipo = date >= china_.Date(0);
    s.listDate = s.ipo ? date : 0;
    s.listDay = s.ipo ? china_.IndexOnOrAfter(date) : 0;
    if (s.ipo && s.listDay < china_.DayCount()) s.listDate = china_.Date(s.listDay);
    s.firstTradeDay = s.listDay;
}

void TUniverseBuilder::FillShareParams(TSec& s, double price, double shares_e8) {
    // Keyed by seed and salt, so parameters do not depend on generation order. The order of the rs
    // calls below does matter: inserting a draw shifts every later value.
    rnd::TStream rs(rnd::Hash(u_->seed_, s.salt, rnd::kParams));
    const bool wide = s.board == TShareBoard::Star || s.board == TShareBoard::ChiNext;
    const bool bshare = s.board == TShareBoard::ShB || s.board == TShareBoard::SzB;
    s.SetPrec(s.board == TShareBoard::ShB ? 3 : 2);
    s.lot = 100;
    s.tick = 1;
    s.initPrice = price;
    s.limitPct = wide ? 20 : 10;  // the ordinary limit; ExchangeRules has the rest
    // Factor turning the quoted price into yuan for the market cap below.
    s.cnyRate = s.board == TShareBoard::ShB ? 7.0 : (s.board == TShareBoard::SzB ? 0.9 : 1.0);
    // A negative industry is read as industry 0.
    const auto& ind = IndustryRows()[static_cast<size_t>(std::max(0, s.industry))];
    s.beta = ind.beta * (0.8 + 0.4 * rs.Unit());
    s.sigma =
        0.75 * ind.sigma * (wide ? 1.3 : 1.0) * (0.8 + 0.5 * rs.Unit()) * (bshare ? 0.6 : 1.0);
    s.indLoad = 0.6 + 0.6 * rs.Unit();
    s.conLoad = 0.3 + 0.5 * rs.Unit();
    // shares_e8 counts units of 1e8 shares and the result counts lots. For example, 12 gives 1.2e9
    // shares, or 12,000,000 lots, with a floor of 10,000 lots.
    const int64_t shares = static_cast<int64_t>(shares_e8 * 1e8 / s.lot);
    s.totalShares0 = std::max<int64_t>(shares, 10000);
    // Above 500 (5e10 shares) the float is fixed at 0.95 and no draw is taken, so these shares
    // consume one fewer stream value than others.
    const double float_ratio =
        shares_e8 > 500 ? 0.95 : (wide ? 0.35 + 0.5 * rs.Unit() : 0.5 + 0.5 * rs.Unit());
    s.floatShares0 = std::max<int64_t>(1000, static_cast<int64_t>(s.totalShares0 * float_ratio));
    const double base_turn = shares_e8 > 500 ? 0.002 : (wide ? 0.035 : 0.015);
    s.turnover = base_turn * std::exp(0.5 * rs.Normal()) * (bshare ? 0.2 : 1.0);
    // Small caps move with the style factor, large caps against it.
    const double cap = static_cast<double>(s.floatShares0) * s.lot * price * s.cnyRate;
    // A cap of 5e9 yuan gives 0, about 1.1e9 gives +1 and about 2.2e10 gives -1, before the
    // growth-board shift and the clamp.
    s.style = std::clamp(-(std::log(cap) - std::log(5e9)) / 1.5 + (wide ? 0.3 : 0.0), -1.0, 1.0);
    // Fundamentals: earnings from a price-earnings ratio at the start; some lose money, all
    // of those that start under a risk warning.
    const double pe = (wide ? 45.0 : 18.0) * std::exp(0.5 * rs.Normal());
    // The 4% draw is always taken, even for warned shares, so the stream stays aligned. Losing
    // shares get a fixed loss of price/60 per share.
    const bool losing = rs.Chance(0.04) || s.riskAtStart != TRisk::None;
    s.eps0 = losing ? -price / 60.0 : price / pe;
    s.roe = 0.06 + 0.14 * rs.Unit();
    // Industries 0 to 2, which AddShares draws only rarely, get equity ratios of 0.08 to 0.12; the
    // rest get 0.3 to 0.7.
    s.equityRatio = s.industry <= 2 ? 0.08 + 0.04 * rs.Unit() : 0.3 + 0.4 * rs.Unit();
    s.netMargin = 0.05 + 0.25 * rs.Unit();
    // Gross margin always exceeds net margin by 0.1 to 0.4.
    s.grossMargin = s.netMargin + 0.1 + 0.3 * rs.Unit();
}

// Tries up to 400 random prefix and suffix pairs from the industry's table, seeded by h, and
// returns the first not in names_. It does not record the name; NewSec does, so two calls without
// a NewSec between them can return the same name.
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
    // Reached only when every prefix with every suffix of every industry is taken; this fixed name
    // can repeat.
    return {"新股", "XG"};
}

// Adds the hand-listed shares before any generated ones, so their codes land in the taken sets of
// AddShares.
void TUniverseBuilder::AddFamous() {
    for (const TFamousRow& f : FamousRows()) {
        const int slot =
            NewSec(f.exc, std::string(f.code), {std::string(f.name.text), std::string(f.name.py)},
                   ctSTOCK, TModelKind::Stock);
        TSec& s = u_->Sec(slot);
        s.industry = f.industry;
        // Board from code: exchange 0 with prefix 688 is Star, else main. Otherwise a leading 3 is
        // ChiNext, and a third digit of 2 or more is Sme, so "002100" is Sme and "000001" is
        // SzMain.
        if (f.exc == 0)
            s.board = f.code.substr(0, 3) == "688" ? TShareBoard::Star : TShareBoard::ShMain;
        else if (f.code[0] == '3')
            s.board = TShareBoard::ChiNext;
        else
            s.board = f.code[2] >= '2' ? TShareBoard::Sme : TShareBoard::SzMain;
        s.famous = true;
        // Runs after industry and board are set, since FillShareParams reads both.
        FillShareParams(s, f.price, f.shares);
        SetListing(s, f.listed == 0 ? 0 : f.listed);
    }
}

void TUniverseBuilder::AddShares(TShareBoard board, int count) {
    // Precondition: board appears in BoardSpecs, since spec is used directly below.
    const TBoardSpec* spec = nullptr;
    for (const auto& b : BoardSpecs()) {
        if (b.board == board) spec = &b;
    }
    std::set<std::string> taken;
    // Codes already on this exchange, from famous shares and earlier boards, are kept out of the
    // spread.
    for (const TSec& s : u_->secs_) {
        if (s.exc == spec->exc) taken.insert(s.code);
    }
    // h depends only on seed and board, and hk on h and the position k. A share's name and draws
    // therefore follow its place in the board's code list.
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
        TRisk risk = TRisk::None;
        // B shares append the B-share word to a name whose uniqueness was checked without it. They
        // also skip the warning draws, so their streams diverge from those of A shares.
        if (bshare) {
            name = Join(name, TWord{"B股", "BG"});
        } else if (rs.Chance(0.03)) {
            risk = rs.Chance(0.5) ? TRisk::StarSt : TRisk::St;
        }
        const TCommodityType type = bshare ? ctSTOCKB : ctSTOCK;
        const int slot = NewSec(spec->exc, codes[k], name, type, TModelKind::Stock);
        TSec& s = u_->Sec(slot);
        s.board = board;
        s.industry = industry;
        // Lognormal around spec->price, floored at a fifth of it when passed on below.
        const double price = spec->price * std::exp(0.6 * rs.Normal());
        const double shares =
            (board == TShareBoard::ShMain ? 12.0 : 5.0) * std::exp(0.8 * rs.Normal());
        // Codes are ascending, so the top newFraction of them get in-history listing dates, with
        // higher codes listing later. For ChiNext's 0.566 and 100 codes, new_from is 0.434. The
        // first such share is k = 44, at ListingDate position (0.44 - 0.434)/0.566 ≈ 0.011.
        const double position = static_cast<double>(k) / static_cast<double>(codes.size());
        const double new_from = 1.0 - spec->newFraction;
        if (position >= new_from && spec->newFraction > 0) {
            SetListing(s, ListingDate(hk, (position - new_from) / spec->newFraction, spec->opened));
        }
        // A company already listed may start under a warning; new ones list clean.
        if (!s.ipo) s.riskAtStart = risk;
        // Runs after riskAtStart is set, because FillShareParams makes every warned share lose
        // money.
        FillShareParams(s, std::max(spec->price * 0.2, price), shares);
    }
}

void TUniverseBuilder::AddFunds() {
    struct TFundRange {
        int exc;
        std::vector<TRange> ranges;
        int base;
        TCommodityType type;
    };
    const std::vector<TFundRange> ranges = {
        {0,
         {{510010, 510990}, {512010, 512990}, {513010, 513990}, {515010, 515990}, {588000, 588400}},
         100,
         ctETF},
        {0, {{501000, 501999}, {502000, 502099}}, 20, ctLOF},
        {1, {{159001, 159999}}, 60, ctETF},
        {1, {{160105, 169999}}, 40, ctLOF},
    };
    const auto& themes = FundThemes();
    const auto& companies = FundCompanies();
    std::set<std::string> used_names;
    for (const TFundRange& fr : ranges) {
        // Each fund range gets its own hash from type and exchange. The empty set means fund codes
        // are not checked against codes already added.
        const uint64_t h = H(rnd::kUniverse, 100 + static_cast<uint64_t>(fr.type) * 2 +
                                                 static_cast<uint64_t>(fr.exc));
        const auto codes = SpreadCodes(fr.ranges, Count(fr.base), h, {});
        for (size_t k = 0; k < codes.size(); ++k) {
            rnd::TStream rs(rnd::Hash(u_->seed_, rnd::kNames, h, k));
            const auto& theme = themes[rs.Below(static_cast<uint32_t>(themes.size()))];
            const TWord tag = fr.type == ctETF ? TWord{"ETF", "ETF"} : TWord{"LOF", "LOF"};
            TName name = Join(TName{std::string(theme.stem.text), std::string(theme.stem.py)}, tag);
            // On a clash within used_names, which holds only fund names, a fund company is
            // appended. Companies are tried from index k onward and wrap around; k = 3 tries
            // company 3, then 4. If all clash, the last try is kept.
            for (size_t c = 0; used_names.count(name.name) && c < companies.size(); ++c) {
                name =
                    Join(Join(TName{std::string(theme.stem.text), std::string(theme.stem.py)}, tag),
                         companies[(c + k) % companies.size()]);
            }
            used_names.insert(name.name);
            const int slot = NewSec(fr.exc, codes[k], name, fr.type, TModelKind::Fund);
            TSec& s = u_->Sec(slot);
            s.SetPrec(3);
            s.lot = 100;
            // Codes starting 588 get the 20% limit.
            const bool star = codes[k].compare(0, 3, "588") == 0;
            s.limitPct = star ? 20 : 10;
            s.sigma = fr.type == ctETF ? 0.001 : 0.004;
            s.beta = 1;
            s.turnover = fr.type == ctETF ? 0.03 * std::exp(0.5 * rs.Normal()) : 0.004;
            s.totalShares0 = static_cast<int64_t>(2e7 * std::exp(rs.Normal()));
            s.floatShares0 = s.totalShares0;
            s.initPrice = 1.0 + 3.0 * rs.Unit();
            // Needs AddIndexes and AddBoards to have run. An unresolved theme gives -1 and leaves
            // trackRatio unset.
            s.track = ResolveIndex(theme.tracks);
            if (s.track >= 0)
                s.trackRatio = s.initPrice / u_->indexes_[static_cast<size_t>(s.track)].base;
            // Half the funds list before the history; the rest get a random position with no
            // earliest date.
            SetListing(s, rs.Chance(0.5) ? 0 : ListingDate(rs.Next(), rs.Unit(), 0));
        }
    }
}

void TUniverseBuilder::AddBonds() {
    struct TBondRange {
        int exc;
        std::vector<TRange> ranges;
        int base;
        TCommodityType type;
    };
    const std::vector<TBondRange> ranges = {
        {0, {{10000, 10999}, {19000, 19999}}, 30, ctBOND},
        {0, {{110000, 110999}, {113000, 113699}}, 80, ctCOV_BOND},
        {1, {{100000, 109999}}, 20, ctBOND},
        {1, {{123000, 123299}, {127000, 127099}, {128000, 128149}}, 80, ctCOV_BOND},
    };
    // Only ctSTOCK shares, not B shares, lend their names to convertibles.
    std::vector<int> shares;
    for (int i = 0; i < u_->SecCount(); ++i) {
        if (u_->Sec(i).type == ctSTOCK) shares.push_back(i);
    }
    for (const TBondRange& br : ranges) {
        const uint64_t h = H(rnd::kUniverse, 200 + static_cast<uint64_t>(br.type) * 2 +
                                                 static_cast<uint64_t>(br.exc));
        const auto codes = SpreadCodes(br.ranges, Count(br.base), h, {});
        for (size_t k = 0; k < codes.size(); ++k) {
            rnd::TStream rs(rnd::Hash(u_->seed_, rnd::kNames, h, k));
            TName name;
            if (br.type == ctBOND) {
                char buf[32];
                // Government bonds are named by a two-digit year from 19 to 26, then a serial
                // cycling 01 to 30 with k, so k = 31 gives 02.
                std::snprintf(buf, sizeof buf, "%02d", 19 + static_cast<int>(rs.Below(8)));
                const std::string yy = buf;
                std::snprintf(buf, sizeof buf, "%02d", 1 + static_cast<int>(k % 30));
                name = {yy + "国债" + buf, yy + "GZ" + buf};
            } else {
                // Named after a stock: its first two characters and 转债.
                const TSec& st = u_->Sec(shares[rs.Below(static_cast<uint32_t>(shares.size()))]);
                const std::string& stem = st.shortWord;
                name = {stem + "转债", st.shortPy + "ZZ"};
                // Clashing names try 转2, 转3 and so on until names_ holds none of them.
                for (int n = 2; names_.count(name.name); ++n) {
                    name = {stem + "转" + std::to_string(n), st.shortPy + "Z" + std::to_string(n)};
                }
            }
            const int slot = NewSec(br.exc, codes[k], name, br.type,
                                    br.type == ctBOND ? TModelKind::Bond : TModelKind::ConvBond);
            TSec& s = u_->Sec(slot);
            s.SetPrec(3);
            s.lot = 10;
            // Government bonds get limit 0, beta 0 and prices of 99 to 102; convertibles get 20%,
            // beta 0.5 and 100 to 130.
            s.limitPct = br.type == ctBOND ? 0 : 20;
            s.sigma = br.type == ctBOND ? 0.0008 : 0.012;
            s.beta = br.type == ctBOND ? 0 : 0.5;
            s.initPrice = br.type == ctBOND ? 99 + 3 * rs.Unit() : 100 + 30 * rs.Unit();
            s.totalShares0 = static_cast<int64_t>(5e6 * std::exp(rs.Normal()));
            s.floatShares0 = s.totalShares0;
            s.turnover = br.type == ctBOND ? 0.002 : 0.08;
            // 40% of bonds list before the history.
            SetListing(s, rs.Chance(0.4) ? 0 : ListingDate(rs.Next(), rs.Unit(), 0));
        }
    }
}

// A fixed set regardless of size_ and seed: nine terms per exchange. kTerms, kSh and kSz are
// matched by index, so they must keep the same length and order.
void TUniverseBuilder::AddRepos() {
    static const char* kTerms[] = {"001", "002", "003", "004", "007", "014", "028", "091", "182"};
    static const char* kSh[] = {"204001", "204002", "204003", "204004", "204007",
                                "204014", "204028", "204091", "204182"};
    static const char* kSz[] = {"131810", "131811", "131800", "131809", "131801",
                                "131802", "131803", "131805", "131806"};
    for (int exc = 0; exc < 2; ++exc) {
        for (int k = 0; k < 9; ++k) {
            const std::string term = kTerms[k];
            TName name =
                exc == 0 ? TName{"GC" + term, "GC" + term} : TName{"R-" + term, "R" + term};
            const int slot =
                NewSec(exc, exc == 0 ? kSh[k] : kSz[k], name, ctREPO, TModelKind::Repo);
            TSec& s = u_->Sec(slot);
            s.SetPrec(3);
            s.lot = 10;
            // Tick 5 on exchange 0 and 1 on exchange 1.
            s.tick = exc == 0 ? 5 : 1;
            s.limitPct = 0;
            s.sigma = 0.06;
            s.beta = 0;
            // Price rises with the term index: k = 8 gives 2.8.
            s.initPrice = 2.0 + 0.1 * k;
            s.totalShares0 = 100'000'000;
            s.floatShares0 = s.totalShares0;
            s.turnover = 0.05;
        }
    }
}
