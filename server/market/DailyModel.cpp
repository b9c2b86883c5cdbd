/*
 * Generates daily bars for simulated securities. TFactors precomputes, for each day index, a
 * market return with GARCH variance and a slowly drifting regime, plus industry, concept (with
 * hot-theme states) and product series, all hashed from the seed and the day so every day is
 * reproducible. StepDay advances one security by one day through a TDailyCursor that carries the
 * previous close, own variance, volume persistence, limit-up streak and accumulated log drift;
 * each call continues from what the previous call left. It applies rights events to the reference
 * price, derives price limits and handles halts. Stocks go to StepStock, and other models get a
 * simpler mean-reverting return.
 */
#include "server/market/DailyModel.h"

#include <algorithm>
#include <cmath>

#include "server/market/CompanyEvents.h"
#include "server/market/ExchangeRules.h"
#include "server/market/Random.h"

namespace {

// Index futures are pulled towards the followed index level less 0.3%.
constexpr double kIndexBasis = -0.003;

// Market factor: long-run daily sigma, GARCH(1,1) weights, heavy-tail spread, regime drift.
constexpr double kMarketSigma = 0.0155;
// The weights sum to 0.98, which leaves 0.02 as the constant term, so the long-run relative
// variance stays at 1.
constexpr double kMarketArch = 0.09, kMarketGarch = 0.89;
constexpr double kMarketTail = 0.15;
// The regime's log moves by 0.04 sd a day and keeps 99.6% of itself, so it changes over years
// rather than days.
constexpr double kRegimeKeep = 0.996, kRegimeStep = 0.04;
constexpr double kCrashChance = 0.0012, kRallyChance = 0.0008;
// A stock's own shocks.
constexpr double kOwnArch = 0.10, kOwnGarch = 0.89;
constexpr double kOwnTail = 0.10;
constexpr double kNewsChance = 0.003;
// Limit events: fresh limit-ups a day (scaled by the market's move), continuation of a
// limit-up the day before (hot theme or not), failed touches, limit-downs.
constexpr double kFreshUp = 0.0070;
constexpr double kHotFirstDay = 0.12, kHotDay = 0.06;
constexpr double kContinueHot = 0.45, kContinueCold = 0.17;
constexpr double kTouchShare = 0.45;
constexpr double kFreshDown = 0.0009;
constexpr double kNewShareRun = 0.85;  // before registration: a new share's limit-up run

double Clamp(double v, double lo, double hi) {
    return std::min(hi, std::max(lo, v));
}

// Close of the followed index before day d (its base before the first day).
double IndexLevelBefore(const TStepContext& ctx, int idx, int d, double base) {
    // This walks back from d - 1 to the latest bar with a positive close. On day 0, or when no
    // such bar exists, it returns `base`.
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
    // A bar without a reference counts as an unchanged day.
    return b.ref > 0 ? b.close / b.ref - 1 : 0;
}

enum class TEvent : uint8_t { None, SealUp, TouchUp, SealDown };

// The day of a stock: its close from the factors and its own shocks, or from a limit event;
// then open, high, low and volume around it.
void StepStock(const TSec& s, TDailyCursor& c, int d, const TStepContext& ctx, double ref,
               double up, double down, bool free_listing, TDailyBar* bar) {
    const TFactors& f = *ctx.factors;
    rnd::TStream rs(rnd::Hash(ctx.seed, s.salt, rnd::kDaily, static_cast<uint64_t>(d)));
    const int listed = s.ListedDays(d);
    const TRisk risk = s.RiskOn(d);
    const bool warned = risk != TRisk::None;
    // The market sd is floored at 1e-4, which keeps `total` and ratios built on it away from zero.
    const double m = f.Market(d), sm = std::max(1e-4, f.MarketSigma(d)), regime = f.Regime(d);
    // The stock's own sd is its sigma, raised 30% under any warning, times the square root of its
    // GARCH state and the regime.
    const double own = s.sigma * (warned ? 1.3 : 1.0) * std::sqrt(c.garch) * regime;
    const double total = std::sqrt(own * own + s.beta * s.beta * sm * sm);
    int hot = 0;
    // hot takes the strongest theme state among the stock's concepts: 2 on a theme's first hot
    // day, 1 while it stays hot.
    for (int k : s.concepts) hot = std::max(hot, f.Hot(k, d));
    const double common = s.beta * m + s.style * f.Style(d) +
                          s.indLoad * f.Industry(s.industry, d) +
                          (s.concepts.empty() ? 0.0 : s.conLoad * f.Concept(s.concepts[0], d));
    const double z = rnd::Heavy(rs.Normal8(), rs.Normal8(), kOwnTail);
    // Subtracting 0.0015 * c.dev pulls accumulated log drift back. *ST adds a 0.08% daily drag.
    double r = common + own * z - 0.0015 * c.dev - (risk == TRisk::StarSt ? 0.0008 : 0.0);
    // News and limit events come with turbulent markets, as their variance does.
    const double busy = std::min(3.0, regime);
    // A news day moves the return by ±2% to 6%, and turbulent regimes make such days up to three
    // times as likely.
    if (rs.Chance(kNewsChance * busy)) r += (rs.Chance(0.5) ? 1 : -1) * (0.02 + 0.04 * rs.Unit());

    const bool limited = up > 0;
    // An older-style new share with limits seals its first day limit up 97% of the time and
    // touches otherwise.
    const bool old_first_day = s.ipo && listed == 0 && limited;
    // Before registration a new share rose limit up day after day until the run broke.
    const bool new_share_run =
        s.ipo && limited && listed > 0 && c.streak == listed && !RegistrationListing(s);
    TEvent event = TEvent::None;
    bool one_word = false;
    const double u = rs.Unit(), w = rs.Unit();
    if (old_first_day) {
        event = u < 0.97 ? TEvent::SealUp : TEvent::TouchUp;
    } else if (limited && !free_listing) {
        const bool first_warning_day =
            risk == TRisk::StarSt && d > 0 && s.RiskOn(d - 1) != TRisk::StarSt;
        // Wider limits are reached less often, narrower ones more often.
        const double pct = up / ref - 1;
        // For example, a 10% limit (pct 0.1) has a reach of 1.0, a 5% limit 2.0 and a 20% limit
        // 0.4.
        const double reach = pct < 0.075 ? 2.0 : (pct < 0.15 ? 1.0 : (pct < 0.3 ? 0.4 : 0.3));
        double p_up, p_touch;
        if (new_share_run) {
            p_up = kNewShareRun;
            p_touch = 0.08;
        } else if (c.streak > 0) {
            // A continuing run on a hot theme seals with probability 0.45 plus 0.03 per streak day
            // up to four, so at most 0.57. Without a hot theme it is 0.17.
            p_up = hot > 0 ? kContinueHot + 0.03 * std::min(c.streak, 4) : kContinueCold;
            p_touch = 0.12;
        } else {
            // Limit-ups come with up days, themes and rallies.
            const double fresh = kFreshUp * busy * f.UpTilt(d) +
                                 (hot == 2   ? kHotFirstDay
                                  : hot == 1 ? kHotDay
                                             : 0.0) +
                                 (f.Shock(d) > 0 ? 0.12 : 0.0);
            p_up = fresh;
            p_touch = kTouchShare * fresh;
        }
        // Limit-downs are few, but widespread on crash days.
        const double p_down = kFreshDown * busy * f.DownTilt(d) + (f.Shock(d) < 0 ? 0.35 : 0.0) +
                              (first_warning_day ? 0.6 : 0.0);
        if (!new_share_run) {
            p_up *= reach;
            p_touch *= reach;
        }
        // Unlike the up chances, the down chance is scaled by reach even during a new-share run.
        const double p_dn = p_down * reach;
        // A single draw u picks one event from consecutive bands. With p_up 0.02, p_touch 0.009
        // and p_dn 0.001: u < 0.02 seals up, u < 0.029 touches, and u < 0.030 seals down.
        if (u < p_up) {
            event = TEvent::SealUp;
            // A separate draw w decides a one-price (open = high = low = close) bar, most likely
            // in a new-share run and least likely on a fresh seal.
            one_word = w < (new_share_run ? 0.9 : c.streak > 0 ? 0.3 : 0.05);
        } else if (u < p_up + p_touch) {
            event = TEvent::TouchUp;
        } else if (u < p_up + p_touch + p_dn) {
            event = TEvent::SealDown;
            one_word = w < (first_warning_day ? 0.8 : 0.25);
        }
    }

    auto clamp_price = [&](double p) {
        p = s.RoundTick(p);
        // Prices are rounded to the tick before clamping. When up is 0 there are no limits and
        // only the rounding applies.
        return limited ? Clamp(p, down, up) : p;
    };
    const double tick = s.TickSize();
    double close, open;
    if (free_listing && listed == 0) {
        // A new share without limits: large, heavy-tailed first-day moves, sometimes below
        // its issue price.
        const double first = std::max(-0.35, std::exp(0.55 + 0.6 * rs.Normal8()) - 1);
        close = clamp_price(ref * (1 + first));
        open = clamp_price(ref * (1 + first * (0.5 + 0.6 * rs.Unit())));
    } else if (free_listing) {
        // Later free-listing days centre close at -1% with a 7% swing per unit of z.
        close = clamp_price(ref * (1 - 0.01 + 0.07 * z));
        open = clamp_price(ref * (1 + 0.02 * rs.Normal8()));
    } else {
        switch (event) {
            case TEvent::SealUp:
                close = up;
                break;
            case TEvent::SealDown:
                close = down;
                break;
            case TEvent::TouchUp:
                // A touch closes at least one tick below the limit.
                close = std::min(up - tick, clamp_price(up - ref * (0.01 + 0.06 * rs.Unit())));
                break;
            default:
                close = clamp_price(ref * (1 + r));
                break;
        }
        // The day after a limit-up opens higher on average.
        const double premium = c.streak > 0 ? 0.015 + 0.025 * rs.Normal8() : 0.0;
        // The open takes a quarter of the close's move plus noise, and the limit-up premium when a
        // streak is running. An older-style first day opens at +20%, clamped to the limit.
        open = old_first_day ? clamp_price(ref * 1.2)
                             : clamp_price(ref * (1 + 0.25 * (close / ref - 1) +
                                                  0.3 * own * rs.Normal8() + premium));
    }
    if (one_word) open = close;
    double high = std::max(open, close) * (1 + std::fabs(rs.Normal8()) * 0.45 * total);
    double low = std::min(open, close) * (1 - std::fabs(rs.Normal8()) * 0.45 * total);
    if (free_listing) {
        high = std::max(open, close) * (1 + std::fabs(rs.Normal8()) * 0.08);
        low = std::min(open, close) * (1 - std::fabs(rs.Normal8()) * 0.06);
    }
    high = clamp_price(high);
    low = clamp_price(low);
    if (limited) {
        // Limits are touched by the events and by closes on them, not by chance.
        if (event == TEvent::TouchUp || close == up || open == up)
            high = up;
        else
            high = std::min(high, up - tick);
        if (close == down || open == down)
            low = down;
        else
            low = std::max(low, down + tick);
    }
    if (one_word) high = low = close;
    // After the clamps, the high and low are widened again to contain open and close, so every bar
    // stays consistent.
    high = std::max({high, open, close});
    low = std::min({low, open, close});
    bar->open = static_cast<float>(open);
    bar->high = static_cast<float>(high);
    bar->low = static_cast<float>(low);
    bar->close = static_cast<float>(close);
    bar->oneWord = one_word;

    // Turnover: the stock's level, its persistent part, the market's, its variance and the
    // day's surprise; sealed boards trade little.
    const double log_move = std::log(close / ref);
    // surprise is the day's move in units of total sd, capped at 4. Turnover rises with it above
    // 0.8.
    const double surprise = std::min(4.0, std::fabs(log_move) / total);
    double turnover = s.turnover * std::exp(c.volume + f.Turnover(d) + 0.35 * std::log(c.garch) +
                                            0.35 * (surprise - 0.8) + 0.2 * rs.Normal8());
    if (one_word)
        turnover *= new_share_run || old_first_day ? 0.03 : 0.1;
    else if (event == TEvent::SealUp)
        turnover *= 0.7;
    else if (event == TEvent::TouchUp)
        turnover *= 1.6;
    if (free_listing)
        turnover = listed == 0 ? 0.55 + 0.25 * rs.Unit() : 0.25 * std::pow(0.7, listed);
    // Volume is at least 1, so later divisions by it stay defined.
    bar->volume = std::max<int64_t>(1, std::llround(static_cast<double>(c.floatShares) * turnover));
    // Close is counted twice. For open 10, high 11, low 9 and close 10.5: (10 + 11 + 9 + 21) / 5 =
    // 10.2.
    const double vwap = high > low ? Clamp((open + high + low + 2 * close) / 5, low, high) : close;
    bar->amount = std::llround(static_cast<double>(bar->volume) * s.lot * vwap);

    // Own variance (driven by the own shocks, not by the events) and turnover persist;
    // limit-up runs and closes below par are counted.
    c.garch = std::min(8.0, (1 - kOwnArch - kOwnGarch) +
                                kOwnArch * c.garch * std::min(z * z, 25.0) + kOwnGarch * c.garch);
    c.volume = 0.93 * c.volume + 0.2 * rs.Normal8();
    // streak counts consecutive limit-up closes and resets to 0 on any other close.
    c.streak = limited && close == up ? c.streak + 1 : 0;
    // below counts consecutive closes of ordinary stocks under face value.
    c.below = s.type == ctSTOCK && close < kFaceValue - 1e-9 ? c.below + 1 : 0;
    c.dev += log_move;
    if (s.ipo && listed + 1 == kFreeListingDays) c.dev = 0;  // the market has priced the new share
    c.close = c.lastTrade = close;
}

}  // namespace

// Builds every factor series for all days up front, so the accessors below are plain lookups.
TFactors::TFactors(uint64_t seed, int days, int industries, int concepts,
                   const std::vector<TProduct>& products)
    : days_(days) {
    const size_t n = static_cast<size_t>(days);
    market_.resize(n);
    market_sigma_.resize(n);
    regime_.resize(n);
    style_.resize(n);
    turnover_.resize(n);
    up_tilt_.resize(n);
    down_tilt_.resize(n);
    shock_.assign(n, 0);
    double level = 0;   // log level of the market, pulled back towards 0
    double x = 0;       // log regime
    double g = 1;       // GARCH variance, relative
    double wander = 0;  // market turnover's own persistent part
    for (int d = 0; d < days; ++d) {
        rnd::TStream rs(rnd::Hash(seed, rnd::kFactor, 0, static_cast<uint64_t>(d)));
        x = kRegimeKeep * x + kRegimeStep * rs.Normal8();
        // Calm years at about half the long-run variance, turbulent ones at three times.
        const double regime = std::exp(0.6 * std::tanh(x / 0.6));
        const double sigma = kMarketSigma * regime * std::sqrt(g);
        double r =
            0.0002 + sigma * rnd::Heavy(rs.Normal8(), rs.Normal8(), kMarketTail) - 0.002 * level;
        const double u = rs.Unit();
        // Shocks start only after day 5. A crash day returns -5.5% to -7.5%, and a rally day +4%
        // to +6%.
        if (d > 5 && u < kCrashChance) {
            r = -(0.055 + 0.02 * rs.Unit());
            shock_[static_cast<size_t>(d)] = -1;
        } else if (d > 5 && u < kCrashChance + kRallyChance) {
            r = 0.04 + 0.02 * rs.Unit();
            shock_[static_cast<size_t>(d)] = 1;
        }
        // z is taken from the final return, so a crash or rally day feeds a large z² into the
        // variance (capped at 16).
        const double z = (r - 0.0002) / sigma;
        g = (1 - kMarketArch - kMarketGarch) + kMarketArch * g * std::min(z * z, 16.0) +
            kMarketGarch * g;
        wander = 0.95 * wander + 0.06 * rs.Normal8();
        const size_t i = static_cast<size_t>(d);
        market_[i] = r;
        market_sigma_[i] = sigma;
        regime_[i] = regime;
        style_[i] = 0.0045 * std::sqrt(regime) * rs.Normal8();
        turnover_[i] = 0.5 * x + 0.3 * std::log(g) + wander;
        // The tilts scale fresh limit-up and limit-down chances by the day's market move in sd
        // units, bounded to e^-3..e^3.
        up_tilt_[i] = std::exp(std::clamp(0.7 * r / sigma, -3.0, 3.0));
        down_tilt_[i] = std::exp(std::clamp(-0.8 * r / sigma, -3.0, 3.0));
        level += r;
    }
    // Each series hashes group * 1000 + k with the day, so series do not share draws. The -0.01 *
    // lv term pulls each series back towards its starting level.
    auto series = [&](uint64_t group, int count, double sigma,
                      std::vector<std::vector<uint8_t>>* hot) {
        std::vector<std::vector<double>> out(static_cast<size_t>(count));
        if (hot != nullptr) hot->assign(static_cast<size_t>(count), std::vector<uint8_t>(n, 0));
        for (int k = 0; k < count; ++k) {
            auto& v = out[static_cast<size_t>(k)];
            v.resize(n);
            double lv = 0;
            int state = 0;
            for (int d = 0; d < days; ++d) {
                const size_t i = static_cast<size_t>(d);
                rnd::TStream rs(rnd::Hash(seed, rnd::kFactor,
                                          group * 1000 + static_cast<uint64_t>(k),
                                          static_cast<uint64_t>(d)));
                double r = sigma * std::sqrt(regime_[i]) * rs.Normal8() - 0.01 * lv;
                if (hot != nullptr) {
                    // A theme turns hot now and then (more often on up days) and stays hot
                    // for about five days: it rises, and its members hit the limit.
                    const int before = state;
                    // For example, regime 1 and a market return of one sd give 0.004 × (1 + 3) =
                    // 0.016.
                    const double p_start = 0.004 * std::min(3.0, regime_[i]) *
                                           (1 + 3 * std::max(0.0, market_[i] / market_sigma_[i]));
                    // State 2 marks a theme's first hot day. From then on it stays hot (state 1)
                    // with 78% chance each day.
                    state = before > 0 ? (rs.Chance(0.78) ? 1 : 0) : (rs.Chance(p_start) ? 2 : 0);
                    if (state == 2)
                        r += 0.03;
                    else if (state == 1)
                        r += 0.01 + sigma * 0.8 * rs.Normal8();
                    else if (before > 0)
                        r -= 0.012;
                    (*hot)[static_cast<size_t>(k)][i] = static_cast<uint8_t>(state);
                }
                v[i] = r;
                lv += r;
            }
        }
        return out;
    };
    industry_ = series(1, industries, 0.008, nullptr);
    concept_ = series(2, concepts, 0.009, &hot_);
    product_.resize(products.size());
    product_level_.resize(products.size());
    for (size_t p = 0; p < products.size(); ++p) {
        // Product p draws with group 3 + p and k = 0.
        auto one = series(3 + p, 1, products[p].sigma, nullptr);
        product_[p] = std::move(one[0]);
        auto& lv = product_level_[p];
        lv.resize(n);
        // The product level compounds its daily returns from its initial level.
        double level_p = products[p].level;
        for (int d = 0; d < days; ++d) {
            level_p *= 1 + product_[p][static_cast<size_t>(d)];
            lv[static_cast<size_t>(d)] = level_p;
        }
    }
}

double TFactors::Industry(int k, int d) const {
    // A negative index, or a day outside 0..days-1, gives 0, so callers can pass -1 for none and d
    // - 1 on day 0.
    return k < 0 || d < 0 || d >= days_ ? 0
                                        : industry_[static_cast<size_t>(k)][static_cast<size_t>(d)];
}
double TFactors::Concept(int k, int d) const {
    return k < 0 || d < 0 || d >= days_ ? 0
                                        : concept_[static_cast<size_t>(k)][static_cast<size_t>(d)];
}
int TFactors::Hot(int k, int d) const {
    return k < 0 || d < 0 || d >= days_ ? 0 : hot_[static_cast<size_t>(k)][static_cast<size_t>(d)];
}
double TFactors::Product(int p, int d) const {
    return p < 0 || d < 0 || d >= days_ ? 0
                                        : product_[static_cast<size_t>(p)][static_cast<size_t>(d)];
}
double TFactors::ProductLevel(int p, int d) const {
    return p < 0 || d < 0 || d >= days_
               ? 0
               : product_level_[static_cast<size_t>(p)][static_cast<size_t>(d)];
}

bool HaltedOn(const TSec& s, uint64_t seed, int d) {
    if (s.model != TModelKind::Stock) return false;
    if (d < s.firstTradeDay) return true;  // in the code table before its first trade
    // A new share is never halted during its free-listing days.
    if (s.ipo && s.ListedDays(d) < kFreeListingDays) return false;
    // About one salt in 400 gets a 25-day suspension starting at a day index from 0 to 1499, taken
    // from the salt's upper bits.
    if (s.salt % 400 == 7) {
        // A long suspension (restructuring) somewhere in the history.
        const int start = static_cast<int>((s.salt >> 20) % 1500);
        if (d >= start && d < start + 25) return true;
    }
    // Any other day halts with a chance of 0.3%.
    return rnd::Unit(rnd::Hash(seed, s.salt, rnd::kHalt, static_cast<uint64_t>(d))) < 0.003;
}

TDailyBar StepDay(const TSec& s, TDailyCursor& c, int d, const TStepContext& ctx) {
    const TFactors& f = *ctx.factors;
    const bool first_day = !c.started;
    // The first call resets the cursor and seeds the share counts, open interest and starting
    // close.
    if (first_day) {
        c = TDailyCursor{};
        c.started = true;
        c.totalShares = s.totalShares0;
        c.floatShares = s.floatShares0;
        c.openInterest = s.openInterest0;
        double start = s.initPrice;
        // Securities that follow an index start at the index level before d (1000 when none is
        // known). Futures take that level as it is, and funds scale it by trackRatio.
        if (s.track >= 0 && ctx.indexBars != nullptr) {
            const double level = IndexLevelBefore(ctx, s.track, d, 1000);
            start = s.model == TModelKind::IndexFuture ? level : level * s.trackRatio;
        } else if (s.product >= 0) {
            start = d > 0 ? f.ProductLevel(s.product, d - 1) : s.initPrice;
        }
        c.close = c.lastTrade = s.RoundTick(start);
    }
    TDailyBar bar;
    bar.day = d;
    // The reference is kept in integer price units so ex-rights adjustment and limits use exact
    // tick arithmetic.
    int64_t ref_units = s.Units(c.close);
    for (const TRightsEvent& stored : s.rights) {
        if (stored.day != d) continue;
        TRightsEvent ev = stored;
        ResolveRights(s, ref_units, &ev);
        ref_units = ExRightsReference(ref_units, ev, s.tick);
        // Share counts grow by the same factor MakeRights used.
        const double k = (10.0 + ev.give10 + ev.pei10) / 10.0;
        c.totalShares = static_cast<int64_t>(std::llround(static_cast<double>(c.totalShares) * k));
        c.floatShares = static_cast<int64_t>(std::llround(static_cast<double>(c.floatShares) * k));
    }
    const double ref = s.Price(ref_units);
    bar.ref = static_cast<float>(ref);
    const uint32_t date =
        ctx.calendar != nullptr && d < ctx.calendar->DayCount() ? ctx.calendar->Date(d) : 0;
    const TLimitRule rule = LimitRuleOn(s, date, s.ListedDays(d), s.RiskOn(d));
    double up = 0, down = 0;
    // Under a free rule, up and down stay 0, which the clamping below treats as no limit.
    if (!rule.Free()) {
        up = s.Price(LimitPrice(ref_units, rule.upPct, s.tick));
        down = s.Price(LimitPrice(ref_units, -rule.downPct, s.tick));
    }
    bar.up = static_cast<float>(up);
    bar.down = static_cast<float>(down);
    c.day = d;

    // A halted bar is flat at the reference. The streak breaks, and the cursor's close takes the
    // adjusted reference, so the next day starts after any rights event of this one.
    if (HaltedOn(s, ctx.seed, d)) {
        bar.halted = true;
        bar.open = bar.high = bar.low = bar.close = static_cast<float>(ref);
        bar.openInterest = c.openInterest;
        c.close = c.lastTrade = ref;
        c.streak = 0;
        return bar;
    }
    if (s.model == TModelKind::Stock) {
        // A free rule counts as a free listing only for a new share.
        StepStock(s, c, d, ctx, ref, up, down, rule.Free() && s.ipo, &bar);
        return bar;
    }

    rnd::TStream rs(rnd::Hash(ctx.seed, s.salt, rnd::kDaily, static_cast<uint64_t>(d)));
    const double z = rs.Normal8();
    double r = 0;
    switch (s.model) {
        case TModelKind::Fund:
        case TModelKind::IndexFuture: {
            if (s.track >= 0 && ctx.indexBars != nullptr) {
                const double level = IndexLevelBefore(ctx, s.track, d, 1000);
                const double target = s.model == TModelKind::IndexFuture ? level * (1 + kIndexBasis)
                                                                         : level * s.trackRatio;
                // This removes 30% of the log gap to the index-based target each day.
                const double dev = std::log(ref / target);
                r = IndexReturn(ctx, s.track, d) + s.sigma * z - 0.3 * dev;
            } else {
                r = f.Market(d) + s.sigma * z;
            }
            break;
        }
        case TModelKind::Future:
        case TModelKind::Metal: {
            // On day 0 the level is 0, and dev stays 0.
            const double level = f.ProductLevel(s.product, d - 1);
            const double dev = level > 0 ? std::log(ref / level) : 0;
            r = f.Product(s.product, d) + s.sigma * z - 0.2 * dev;
            break;
        }
        case TModelKind::Bond:
            r = s.sigma * z - 0.05 * c.dev;
            break;
        case TModelKind::ConvBond:
            r = 0.5 * f.Market(d) + s.sigma * z - 0.02 * c.dev;
            break;
        case TModelKind::Repo:
            r = s.sigma * z - 0.3 * c.dev;
            break;
        case TModelKind::Fx:
            r = s.sigma * z - 0.01 * c.dev;
            break;
        default:
            break;
    }
    auto clamp_price = [&](double p) {
        p = s.RoundTick(p);
        return up > 0 ? Clamp(p, down, up) : p;
    };
    const double close = clamp_price(ref * (1 + r));
    double open = clamp_price(ref * (1 + 0.3 * r + 0.3 * s.sigma * rs.Normal8()));
    // The range's sd grows with the size of the day's move.
    const double sd = s.sigma + 0.4 * std::fabs(r) + 0.001;
    double high = clamp_price(std::max(open, close) * (1 + std::fabs(rs.Normal8()) * 0.45 * sd));
    double low = clamp_price(std::min(open, close) * (1 - std::fabs(rs.Normal8()) * 0.45 * sd));
    high = std::max({high, open, close});
    low = std::min({low, open, close});
    bar.open = static_cast<float>(open);
    bar.high = static_cast<float>(high);
    bar.low = static_cast<float>(low);
    bar.close = static_cast<float>(close);

    if (s.model != TModelKind::Fx) {
        // Futures base their volume on open interest floored at 100, and other models on float
        // shares.
        const double base = s.model == TModelKind::Future || s.model == TModelKind::IndexFuture
                                ? static_cast<double>(std::max<uint32_t>(c.openInterest, 100))
                                : static_cast<double>(c.floatShares);
        // Volume rises with the move. For example, r = 2% gives a factor of 1.16.
        const double v = base * s.turnover * std::exp(0.35 * rs.Normal8()) * (1 + 8 * std::fabs(r));
        bar.volume = std::max<int64_t>(1, std::llround(v));
        const double vwap =
            high > low ? Clamp((open + high + low + 2 * close) / 5, low, high) : close;
        bar.amount = std::llround(static_cast<double>(bar.volume) * s.lot * vwap);
    }
    if (s.model == TModelKind::Future || s.model == TModelKind::IndexFuture) {
        const double left = s.lastDay - d;
        // Life ramps up over the first 20 days after listing and down over the last 15 before
        // lastDay, with target open interest never below 5% of the initial figure.
        const double life = std::min(1.0, std::min(left / 15.0, (d - s.listDay + 1) / 20.0));
        const double target = s.openInterest0 * std::max(0.05, life);
        const double oi = c.openInterest + (target - c.openInterest) * 0.15 +
                          c.openInterest * 0.02 * rs.Normal8();
        // Open interest moves 15% towards its target each day with 2% noise and never falls below
        // 100.
        c.openInterest = static_cast<uint32_t>(std::max(100.0, oi));
        bar.openInterest = c.openInterest;
        const double vwap = bar.volume > 0
                                ? static_cast<double>(bar.amount) / static_cast<double>(bar.volume)
                                : close;
        // The settle price is the rounded average trade price within the bar's range. Through
        // c.close it becomes the next day's reference.
        bar.settle = static_cast<float>(Clamp(s.RoundTick(vwap), low, high));
        c.close = bar.settle;
    } else {
        c.close = close;
    }
    c.lastTrade = close;
    // dev accumulates the log move, which the mean reversion of later days pulls back.
    c.dev += std::log(close / ref);
    return bar;
}
