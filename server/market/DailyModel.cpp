#include "server/market/DailyModel.h"

#include <algorithm>
#include <cmath>

#include "server/market/Random.h"

namespace {

constexpr double kIndexBasis = -0.003;

double Clamp(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// Close of the followed index before day d (its base before the first day).
double IndexLevelBefore(const TStepContext& ctx, int idx, int d, double base) {
    const auto& bars = (*ctx.indexBars)[static_cast<size_t>(idx)];
    for (int k = std::min<int>(d - 1, static_cast<int>(bars.size()) - 1); k >= 0; --k) {
        if (bars[static_cast<size_t>(k)].close > 0) return bars[static_cast<size_t>(k)].close;
    }
    return base;
}

double IndexReturn(const TStepContext& ctx, int idx, int d) {
    const auto& bars = (*ctx.indexBars)[static_cast<size_t>(idx)];
    if (d < 0 || d >= static_cast<int>(bars.size())) return 0;
    const TDailyBar& b = bars[static_cast<size_t>(d)];
    return b.ref > 0 ? b.close / b.ref - 1 : 0;
}

}  // namespace

TFactors::TFactors(uint64_t seed, int days, int industries, int concepts,
                   const std::vector<TProduct>& products)
    : days_(days) {
    market_.resize(static_cast<size_t>(days));
    double level = 0;  // log level of the market, pulled back towards 0
    for (int d = 0; d < days; ++d) {
        const uint64_t h = rnd::Hash(seed, rnd::kFactor, 0, static_cast<uint64_t>(d));
        double r = 0.0003 + 0.011 * rnd::Normal(h) - 0.004 * level;
        if (rnd::Unit(rnd::Mix(h)) < 0.02) r += 0.025 * (rnd::Unit(rnd::Mix(h + 1)) < 0.5 ? -1 : 1);
        market_[static_cast<size_t>(d)] = r;
        level += r;
    }
    auto series = [&](uint64_t group, int count, double sigma) {
        std::vector<std::vector<double>> out(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k) {
            auto& v = out[static_cast<size_t>(k)];
            v.resize(static_cast<size_t>(days));
            double lv = 0;
            for (int d = 0; d < days; ++d) {
                const double r = sigma * rnd::Normal(rnd::Hash(seed, rnd::kFactor, group * 1000 + static_cast<uint64_t>(k), static_cast<uint64_t>(d))) - 0.01 * lv;
                v[static_cast<size_t>(d)] = r;
                lv += r;
            }
        }
        return out;
    };
    industry_ = series(1, industries, 0.008);
    concept_ = series(2, concepts, 0.009);
    product_.resize(products.size());
    product_level_.resize(products.size());
    for (size_t p = 0; p < products.size(); ++p) {
        auto one = series(3 + p, 1, products[p].sigma);
        product_[p] = std::move(one[0]);
        auto& lv = product_level_[p];
        lv.resize(static_cast<size_t>(days));
        double level_p = products[p].level;
        for (int d = 0; d < days; ++d) {
            level_p *= 1 + product_[p][static_cast<size_t>(d)];
            lv[static_cast<size_t>(d)] = level_p;
        }
    }
}

double TFactors::Industry(int k, int d) const {
    return k < 0 ? 0 : industry_[static_cast<size_t>(k)][static_cast<size_t>(d)];
}
double TFactors::Concept(int k, int d) const {
    return k < 0 ? 0 : concept_[static_cast<size_t>(k)][static_cast<size_t>(d)];
}
double TFactors::Product(int p, int d) const {
    return p < 0 ? 0 : product_[static_cast<size_t>(p)][static_cast<size_t>(d)];
}
double TFactors::ProductLevel(int p, int d) const {
    return p < 0 || d < 0 ? 0 : product_level_[static_cast<size_t>(p)][static_cast<size_t>(d)];
}

void LimitPrices(const TSec& s, double ref, bool first_day, double* up, double* down) {
    double pct = s.limitPct;
    if (first_day && s.model == TModelKind::Stock) {
        // New shares: no limit on the growth boards, 44 % / -36 % on the main boards.
        const bool wide = s.board == TShareBoard::Star || s.board == TShareBoard::ChiNext;
        pct = wide ? 0 : 0.44;
        if (!wide) {
            *up = s.RoundTick(ref * 1.44);
            *down = s.RoundTick(ref * 0.64);
            return;
        }
    }
    if (pct <= 0) {
        *up = *down = 0;
        return;
    }
    *up = s.RoundTick(ref * (1 + pct));
    *down = s.RoundTick(ref * (1 - pct));
}

bool HaltedOn(const TSec& s, uint64_t seed, int d) {
    if (s.model != TModelKind::Stock) return false;
    if (s.salt % 400 == 7) {
        // A long suspension (restructuring) somewhere in the history.
        const int start = static_cast<int>((s.salt >> 20) % 1500);
        if (d >= start && d < start + 25) return true;
    }
    return rnd::Unit(rnd::Hash(seed, s.salt, rnd::kHalt, static_cast<uint64_t>(d))) < 0.003;
}

double AnnualEps(const TSec& s, uint64_t seed, int year, int first_year) {
    double eps = s.eps0;
    for (int y = first_year; y < year; ++y) {
        const double g = 0.06 + 0.12 * rnd::Normal(rnd::Hash(seed, s.salt, rnd::kFinance, static_cast<uint64_t>(y)));
        eps *= 1 + std::max(-0.5, g);
    }
    return eps;
}

std::vector<TRightsEvent> MakeRights(const TSec& s, uint64_t seed, const TTradingCalendar& cal) {
    std::vector<TRightsEvent> out;
    if (s.model != TModelKind::Stock || cal.DayCount() == 0) return out;
    const int first_year = static_cast<int>(cal.Date(0) / 10000);
    const int last_year = static_cast<int>(cal.Date(cal.DayCount() - 1) / 10000);
    double share_factor = 1;
    for (int y = first_year; y <= last_year; ++y) {
        rnd::TStream rs(rnd::Hash(seed, s.salt, rnd::kRights, static_cast<uint64_t>(y)));
        const uint32_t when = AddDays(static_cast<uint32_t>(y * 10000 + 520), static_cast<int>(rs.Below(50)));
        TRightsEvent ev;
        ev.day = cal.IndexOnOrAfter(when);
        if (ev.day >= cal.DayCount() || ev.day <= s.listDay) continue;
        const double eps = AnnualEps(s, seed, y - 1, first_year) / share_factor;
        if (eps > 0 && rs.Chance(0.7)) {
            ev.profit = static_cast<float>(std::floor(eps * (0.2 + 0.3 * rs.Unit()) * 1000) / 1000);
        }
        if (rs.Chance(0.12)) {
            static const float kGive[] = {0.2f, 0.3f, 0.4f, 0.5f, 1.0f};
            ev.give = kGive[rs.Below(5)];
        }
        if (rs.Chance(0.02)) {
            ev.pei = 0.1f * static_cast<float>(1 + rs.Below(3));
            ev.peiFraction = 0.75f;
        }
        if (ev.profit > 0 || ev.give > 0 || ev.pei > 0) {
            share_factor *= 1 + ev.give + ev.pei;
            out.push_back(ev);
        }
    }
    return out;
}

TDailyBar StepDay(const TSec& s, TDailyCursor& c, int d, const TStepContext& ctx) {
    const TFactors& f = *ctx.factors;
    const bool first_day = !c.started;
    if (first_day) {
        c.started = true;
        c.totalShares = s.totalShares0;
        c.floatShares = s.floatShares0;
        c.openInterest = s.openInterest0;
        c.dev = 0;
        double start = s.initPrice;
        if (s.track >= 0 && ctx.indexBars != nullptr) {
            const double base = (*ctx.indexBars)[static_cast<size_t>(s.track)].empty() ? 1000 : 0;
            const double level = IndexLevelBefore(ctx, s.track, d, base > 0 ? base : 1000);
            start = s.model == TModelKind::IndexFuture ? level : level * s.trackRatio;
        } else if (s.product >= 0) {
            start = d > 0 ? f.ProductLevel(s.product, d - 1) : s.initPrice;
        }
        c.close = c.lastTrade = s.RoundTick(start);
    }
    TDailyBar bar;
    bar.day = d;
    double ref = c.close;
    for (const TRightsEvent& ev : s.rights) {
        if (ev.day != d) continue;
        const double pei_price = ev.peiPrice > 0 ? ev.peiPrice : s.RoundTick(ref * ev.peiFraction);
        ref = (ref - ev.profit + ev.pei * pei_price) / (1 + ev.give + ev.pei);
        const double k = 1 + ev.give + ev.pei;
        c.totalShares = static_cast<int64_t>(std::llround(c.totalShares * k));
        c.floatShares = static_cast<int64_t>(std::llround(c.floatShares * k));
    }
    ref = s.RoundTick(ref);
    bar.ref = static_cast<float>(ref);
    double up = 0, down = 0;
    LimitPrices(s, ref, first_day, &up, &down);
    c.day = d;

    rnd::TStream rs(rnd::Hash(ctx.seed, s.salt, rnd::kDaily, static_cast<uint64_t>(d)));
    if (HaltedOn(s, ctx.seed, d)) {
        bar.halted = true;
        bar.open = bar.high = bar.low = bar.close = static_cast<float>(ref);
        bar.openInterest = c.openInterest;
        c.close = c.lastTrade = ref;
        return bar;
    }
    const double z = rs.Normal();
    double r = 0;
    const int dd = std::min(d, static_cast<int>(1e9));
    switch (s.model) {
        case TModelKind::Stock: {
            r = s.beta * f.Market(dd) + s.indLoad * f.Industry(s.industry, dd) +
                (s.concepts.empty() ? 0 : s.conLoad * f.Concept(s.concepts[0], dd)) + s.sigma * z -
                0.003 * c.dev;
            if (s.IsShare() && rs.Chance(0.012 * (1 + 25 * std::fabs(f.Market(dd))))) {
                const double dir = (f.Market(dd) + 0.01 * rs.Normal()) >= 0 ? 1 : -1;
                r = dir * s.limitPct * (0.6 + 0.5 * rs.Unit());
            }
            break;
        }
        case TModelKind::Fund:
        case TModelKind::IndexFuture: {
            if (s.track >= 0 && ctx.indexBars != nullptr) {
                const double level = IndexLevelBefore(ctx, s.track, d, 1000);
                const double target = s.model == TModelKind::IndexFuture ? level * (1 + kIndexBasis) : level * s.trackRatio;
                const double dev = std::log(ref / target);
                r = IndexReturn(ctx, s.track, d) + s.sigma * z - 0.3 * dev;
            } else {
                r = f.Market(dd) + s.sigma * z;
            }
            break;
        }
        case TModelKind::Future:
        case TModelKind::Metal: {
            const double level = f.ProductLevel(s.product, d - 1);
            const double dev = level > 0 ? std::log(ref / level) : 0;
            r = f.Product(s.product, dd) + s.sigma * z - 0.2 * dev;
            break;
        }
        case TModelKind::Bond: r = s.sigma * z - 0.05 * c.dev; break;
        case TModelKind::ConvBond: r = 0.5 * f.Market(dd) + s.sigma * z - 0.02 * c.dev; break;
        case TModelKind::Repo: r = s.sigma * z - 0.3 * c.dev; break;
        case TModelKind::Fx: r = s.sigma * z - 0.01 * c.dev; break;
        default: break;
    }
    auto clamp_price = [&](double p) {
        p = s.RoundTick(p);
        if (up > 0) p = Clamp(p, down, up);
        return p;
    };
    const double close = clamp_price(ref * (1 + r));
    double open = clamp_price(ref * (1 + 0.3 * r + 0.3 * s.sigma * rs.Normal()));
    const bool at_limit = up > 0 && (close == up || close == down);
    bar.oneWord = at_limit && rs.Chance(0.25) && !first_day;
    const double sd = s.sigma + 0.4 * std::fabs(r) + (s.model == TModelKind::Stock ? 0.006 : 0.001);
    double high = clamp_price(std::max(open, close) * (1 + std::fabs(rs.Normal()) * 0.45 * sd));
    double low = clamp_price(std::min(open, close) * (1 - std::fabs(rs.Normal()) * 0.45 * sd));
    if (bar.oneWord) open = high = low = close;
    if (up > 0 && close == up) high = up;
    if (up > 0 && close == down) low = down;
    high = std::max({high, open, close});
    low = std::min({low, open, close});
    bar.open = static_cast<float>(open);
    bar.high = static_cast<float>(high);
    bar.low = static_cast<float>(low);
    bar.close = static_cast<float>(close);

    if (s.model != TModelKind::Fx) {
        const double base = s.model == TModelKind::Future || s.model == TModelKind::IndexFuture
                                ? static_cast<double>(std::max<uint32_t>(c.openInterest, 100))
                                : static_cast<double>(c.floatShares);
        double v = base * s.turnover * std::exp(0.35 * rs.Normal()) * (1 + 8 * std::fabs(r));
        if (bar.oneWord) v *= 0.08;
        bar.volume = std::max<int64_t>(1, std::llround(v));
        const double vwap = high > low ? Clamp((open + high + low + 2 * close) / 5, low, high) : close;
        bar.amount = std::llround(static_cast<double>(bar.volume) * s.lot * vwap);
    }
    if (s.model == TModelKind::Future || s.model == TModelKind::IndexFuture) {
        const double left = s.lastDay - d;
        const double life = std::min(1.0, std::min(left / 15.0, (d - s.listDay + 1) / 20.0));
        const double target = s.openInterest0 * std::max(0.05, life);
        const double oi = c.openInterest + (target - c.openInterest) * 0.15 + c.openInterest * 0.02 * rs.Normal();
        c.openInterest = static_cast<uint32_t>(std::max(100.0, oi));
        bar.openInterest = c.openInterest;
        const double vwap = bar.volume > 0 ? static_cast<double>(bar.amount) / bar.volume : close;
        bar.settle = static_cast<float>(Clamp(s.RoundTick(vwap), low, high));
        c.close = bar.settle;
    } else {
        c.close = close;
    }
    c.lastTrade = close;
    c.dev += std::log(close / ref);
    return bar;
}
