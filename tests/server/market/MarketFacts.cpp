/*
 * Measures statistical facts of a simulated market from what a client could read, with price
 * limits and ex-rights references recomputed from exchange rules rather than taken from the model.
 * LoadStocks turns the first two exchanges' stock daily bars and the power file into bars with
 * reference prices, limit prices and returns. DailyFacts aggregates these over all stocks; Sample
 * picks long-lived stocks for daily and one-minute pairwise correlations; SpreadFacts and
 * FlowFacts read current quotes and day statistics. MeasureFacts runs these steps in order and
 * fills one TMarketFacts, which ToString formats.
 */
#include "MarketFacts.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>

#include "core/BaseTypes.h"

namespace {

// One daily bar as read back from the market, with limits worked out here.
struct TBar {
    uint32_t date = 0;
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    double ref = 0;        // previous close after that day's rights
    double up = 0;         // limit-up price, 0 without a limit
    // Only counted bars have a return in TStock::r and enter the statistics.
    bool counted = false;  // a day with a limit, past the listing days
};

struct TStock {
    TSecKey key;
    std::string code;
    std::vector<TBar> bars;
    // Same length as bars, so a bar index also indexes its return.
    std::vector<double> r;  // returns of counted bars, by bar (NaN elsewhere)
};

struct TRights {
    // Read as floats from the power file: bonus and rights per share, rights price and cash per
    // share.
    float give = 0, pei = 0, peiPrice = 0, profit = 0;
};

// Drops NaNs and takes the element at size/2, the upper median for even sizes: {3, 1, 2, 4} gives
// 3. Returns NaN when nothing is left.
double Median(std::vector<double> v) {
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return std::isnan(x); }), v.end());
    if (v.empty()) return std::nan("");
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

// Pearson correlation from running sums over the pairs where both values are present; it is NaN
// with fewer than 20 pairs or with zero variance on either side.
double Corr(const std::vector<double>& x, const std::vector<double>& y) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    int n = 0;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        if (std::isnan(x[i]) || std::isnan(y[i])) continue;
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
        ++n;
    }
    if (n < 20) return std::nan("");
    const double vx = sxx - sx * sx / n, vy = syy - sy * sy / n;
    return vx > 0 && vy > 0 ? (sxy - sx * sy / n) / std::sqrt(vx * vy) : std::nan("");
}

// Pairs v[i - lag] with v[i]; NaN gaps are dropped pair by pair inside Corr.
double Autocorr(const std::vector<double>& v, int lag) {
    std::vector<double> a, b;
    for (size_t i = static_cast<size_t>(lag); i < v.size(); ++i) {
        a.push_back(v[i - static_cast<size_t>(lag)]);
        b.push_back(v[i]);
    }
    return Corr(a, b);
}

// Fourth standardized moment minus 3, so normal returns give about 0; it needs at least 100 values
// present.
double ExcessKurtosis(const std::vector<double>& v) {
    double s = 0, n = 0;
    for (double x : v) {
        if (!std::isnan(x)) s += x, n += 1;
    }
    if (n < 100) return std::nan("");
    const double mean = s / n;
    double m2 = 0, m4 = 0;
    for (double x : v) {
        if (std::isnan(x)) continue;
        const double d = x - mean;
        m2 += d * d;
        m4 += d * d * d * d;
    }
    m2 /= n;
    m4 /= n;
    return m2 > 0 ? m4 / (m2 * m2) - 3 : std::nan("");
}

// Price limit of a share on a date, by the exchanges' rules (independent of the model).
double LimitPct(std::string_view code, uint32_t date, bool st) {
    // The board is told from the code alone: 688 is STAR, 300 and 301 are ChiNext. The warning
    // flag comes from the caller, and listing days are not handled, so callers skip the first five
    // bars.
    const bool star = code.substr(0, 3) == "688";
    const bool chinext = code.substr(0, 3) == "300" || code.substr(0, 3) == "301";
    if (star) return 0.20;
    if (chinext) return date >= 20200824 ? 0.20 : (st ? 0.05 : 0.10);
    if (st) return date >= 20250707 ? 0.10 : 0.05;
    return 0.10;
}

// Half-up rounding of ref x (1 + pct) to the tick, in exact integer arithmetic.
double LimitPrice(double ref, double pct, int prec) {
    // ref is turned into whole ticks and pct into whole per cent, so the rounding is integer: ref
    // 12.35 at prec 2 and 0.10 gives (1235 * 110 + 50) / 100 = 1359, that is 13.59.
    const double unit = std::pow(10.0, prec);
    const int64_t ticks = std::llround(ref * unit);
    const int64_t pct100 = std::llround(pct * 100);
    return static_cast<double>((ticks * (100 + pct100) + 50) / 100) / unit;
}

std::map<std::string, std::map<uint32_t, TRights>> ParsePower(const TMarkedBytes& f) {
    std::map<std::string, std::map<uint32_t, TRights>> out;
    const std::vector<uint8_t>& b = f.bytes;
    std::string current;
    // Records are 38 bytes from offset 8, and a trailing partial record is ignored. A first word
    // of 0xFFFFFFFF starts a code record, a 2-byte prefix and a code of up to 32 bytes; any other
    // word is a wire time, followed by four floats for that code. Records before the first code
    // record go under an empty code, and a second record on the same date replaces the first.
    for (size_t at = 8; at + 38 <= b.size(); at += 38) {
        uint32_t word = 0;
        std::memcpy(&word, &b[at], 4);
        if (word == 0xFFFFFFFFu) {
            uint16_t prefix = 0;
            std::memcpy(&prefix, &b[at + 4], 2);
            const char* code = reinterpret_cast<const char*>(&b[at + 6]);
            current = PrefixLetters(prefix) + std::string(code, strnlen(code, 32));
            continue;
        }
        TRights r;
        std::memcpy(&r.give, &b[at + 4], 4);
        std::memcpy(&r.pei, &b[at + 8], 4);
        std::memcpy(&r.peiPrice, &b[at + 12], 4);
        std::memcpy(&r.profit, &b[at + 16], 4);
        out[current][DateToYmd(WireTimeToDateTime(word))] = r;
    }
    return out;
}

// Builds every stock of exchanges 0 and 1 with bars in the order DailyBars gives them. The first
// bar has no reference and is never counted.
std::vector<TStock> LoadStocks(const TMarket& m) {
    const auto power = ParsePower(m.PowerFile());
    std::vector<TStock> out;
    for (int exc = 0; exc < 2; ++exc) {
        for (int id = 0; id < m.SecurityCount(exc); ++id) {
            const TSecKey key{static_cast<uint16_t>(exc), static_cast<uint16_t>(id)};
            const TStaticInfo* st = m.Static(key);
            if (st == nullptr || st->meCommType != ctSTOCK) continue;
            TStock s;
            s.key = key;
            s.code = st->mstrCode;
            // A stock counts as warned when its name contains ST, which selects the warned limit
            // in LimitPct.
            const bool is_st = st->mstrName.find("ST") != std::string::npos;
            const std::string full = PrefixLetters(st->mwExcPre) + st->mstrCode;
            const auto rights = power.find(full);
            const double unit = std::pow(10.0, st->mbyPrec);
            for (const TKLineInfo& k : m.DailyBars(key)) {
                TBar b;
                b.date = DateToYmd(k.mTime);
                b.open = k.msOpen;
                b.high = k.msHigh;
                b.low = k.msLow;
                b.close = k.msClose;
                b.volume = static_cast<double>(k.mi64Volume);
                if (!s.bars.empty()) {
                    double ref = s.bars.back().close;
                    if (rights != power.end()) {
                        const auto ev = rights->second.find(b.date);
                        if (ev != rights->second.end()) {
                            const TRights& e = ev->second;
                            // On a rights date the previous close is adjusted by that day's event
                            // before it becomes the reference.
                            ref = (ref - e.profit + e.pei * e.peiPrice) / (1 + e.give + e.pei);
                        }
                    }
                    // Rounds the reference half up to the stock's tick.
                    b.ref = std::floor(ref * unit + 0.5) / unit;
                    // The first five days of a listing may have no limit.
                    b.counted = s.bars.size() >= 5 && b.ref > 0;
                    if (b.counted)
                        b.up = LimitPrice(b.ref, LimitPct(s.code, b.date, is_st), st->mbyPrec);
                }
                s.bars.push_back(b);
            }
            s.r.assign(s.bars.size(), std::nan(""));
            for (size_t i = 0; i < s.bars.size(); ++i) {
                if (s.bars[i].counted) s.r[i] = s.bars[i].close / s.bars[i].ref - 1;
            }
            out.push_back(std::move(s));
        }
    }
    return out;
}

// Up to n stocks with the longest histories, spread over code order.
std::vector<const TStock*> Sample(const std::vector<TStock>& all, size_t n) {
    size_t longest = 0;
    for (const TStock& s : all) longest = std::max(longest, s.bars.size());
    std::vector<const TStock*> full;
    for (const TStock& s : all) {
        if (s.bars.size() * 10 >= longest * 8) full.push_back(&s);
    }
    std::vector<const TStock*> out;
    for (size_t i = 0; i < n && !full.empty(); ++i) {
        const size_t at = i * full.size() / n;
        if (out.empty() || out.back() != full[at]) out.push_back(full[at]);
    }
    return out;
}

// A single pass over counted bars gathers per-date breadth and mean return, limit closes and
// per-stock series. Only stocks with at least 250 counted returns feed the per-stock medians
// (clustering, kurtosis and volume), while every counted bar feeds the per-date and limit counts.
void DailyFacts(const std::vector<TStock>& stocks, TMarketFacts* f) {
    std::vector<double> ac[4], kurt, lvac, vac;
    std::map<uint32_t, std::pair<int, int>> updown;
    std::map<uint32_t, std::pair<double, int>> mean;
    int64_t limited = 0, ups = 0, downs = 0, touched = 0, opened = 0, streaks = 0, premiums = 0;
    double premium = 0;
    static const int kLags[] = {1, 5, 10, 20};
    for (const TStock& s : stocks) {
        std::vector<double> absr, logv, r;
        for (size_t i = 0; i < s.bars.size(); ++i) {
            const TBar& b = s.bars[i];
            if (!b.counted) continue;
            absr.push_back(std::fabs(s.r[i]));
            r.push_back(s.r[i]);
            logv.push_back(b.volume > 0 ? std::log(b.volume) : std::nan(""));
            auto& ud = updown[b.date];
            ud.first += s.r[i] > 1e-9;
            ud.second += s.r[i] < -1e-9;
            auto& mn = mean[b.date];
            mn.first += s.r[i];
            mn.second += 1;
            ++limited;
            // The limit-down price is taken as the mirror of the limit-up price around the
            // reference.
            const double down = 2 * b.ref - b.up;  // symmetric limits
            const bool at_up = b.close >= b.up - 1e-6;
            ups += at_up;
            // The width and close < ref tests keep a bar from counting as limit-down when the band
            // is empty.
            downs += b.close <= down + 1e-6 && b.ref - down > 1e-6 && b.close < b.ref;
            if (b.high >= b.up - 1e-6) {
                ++touched;
                opened += !at_up;
            }
            if (at_up && i >= 2) {
                const TBar& p1 = s.bars[i - 1];
                const TBar& p2 = s.bars[i - 2];
                const bool three = p1.counted && p2.counted && p1.close >= p1.up - 1e-6 &&
                                   p2.close >= p2.up - 1e-6;
                const bool four = three && i >= 3 && s.bars[i - 3].counted &&
                                  s.bars[i - 3].close >= s.bars[i - 3].up - 1e-6;
                // A run of limit-up closes counts once, on its third day: on the fourth and later
                // days four is true.
                streaks += three && !four;
            }
            // The open after a limit-up close, relative to the day's reference.
            if (i > 0 && s.bars[i - 1].counted && s.bars[i - 1].close >= s.bars[i - 1].up - 1e-6) {
                premium += b.open / b.ref - 1;
                ++premiums;
            }
        }
        if (r.size() < 250) continue;
        for (int k = 0; k < 4; ++k) ac[k].push_back(Autocorr(absr, kLags[k]));
        kurt.push_back(ExcessKurtosis(r));
        lvac.push_back(Autocorr(logv, 1));
        vac.push_back(Corr(logv, absr));
    }
    for (int k = 0; k < 4; ++k) f->absAutocorr[k] = Median(ac[k]);
    f->kurtosis = Median(kurt);
    f->logVolAutocorr = Median(lvac);
    f->volAbsCorr = Median(vac);
    f->days = static_cast<int>(updown.size());
    for (const auto& [date, ud] : updown) {
        const int n = mean[date].second;
        // Breadth and the worst day use only dates with at least 20 counted stocks; a day is broad
        // when more than 90 % moved one way.
        if (n < 20) continue;
        f->broadUpDays += ud.first * 10 > n * 9;
        f->broadDownDays += ud.second * 10 > n * 9;
        const double avg = mean[date].first / n;
        f->worstDay = std::min(f->worstDay, avg);
        f->crashDays += avg <= -0.05;
    }
    f->limitUpShare = limited > 0 ? static_cast<double>(ups) / limited : 0;
    f->limitDownShare = limited > 0 ? static_cast<double>(downs) / limited : 0;
    f->touchedOpened = touched > 0 ? static_cast<double>(opened) / touched : 0;
    // Years are approximated as 244 trading days.
    f->streaks3PerYear = f->days > 0 ? streaks / (f->days / 244.0) : 0;
    f->nextDayPremium = premiums > 0 ? premium / premiums : 0;
}

// Mean pairwise correlation of daily returns aligned by date.
double DailyPairCorr(const std::vector<const TStock*>& sample) {
    // One column per date in any sampled stock, ordered by date, so rows line up across stocks.
    // Dates without a counted bar hold NaN and drop out of each pair in Corr.
    std::map<uint32_t, size_t> index;
    for (const TStock* s : sample) {
        for (const TBar& b : s->bars) index.emplace(b.date, 0);
    }
    size_t n = 0;
    for (auto& [date, at] : index) at = n++;
    std::vector<std::vector<double>> rows;
    for (const TStock* s : sample) {
        std::vector<double> row(n, std::nan(""));
        for (size_t i = 0; i < s->bars.size(); ++i) row[index[s->bars[i].date]] = s->r[i];
        rows.push_back(std::move(row));
    }
    double sum = 0;
    int pairs = 0;
    for (size_t a = 0; a < rows.size(); ++a) {
        for (size_t b = a + 1; b < rows.size(); ++b) {
            const double c = Corr(rows[a], rows[b]);
            if (!std::isnan(c)) sum += c, ++pairs;
        }
    }
    // Pairs with an undefined correlation are left out; with none left the result is 0.
    return pairs > 0 ? sum / pairs : 0;
}

void IntradayFacts(const TMarket& m, const std::vector<const TStock*>& sample, int days,
                   TMarketFacts* f) {
    const int kDays = days;
    std::vector<std::vector<double>> rows;
    double open_v = 0, mid_v = 0, close_v = 0;
    for (const TStock* s : sample) {
        std::vector<double> row;
        // Each day holds exactly 240 slots, NaN when the line is incomplete, so rows stay aligned
        // across stocks and days.
        for (int ago = 1; ago <= kDays; ++ago) {
            const TMinuteLine line = m.MinuteLine(s->key, ago);
            std::vector<double> day(240, std::nan(""));
            // A usable day has 241 points and a nonzero final volume. Volumes are differenced
            // between points, so they are read as running totals.
            if (line.minutes.size() == 241 && line.minutes.back().volume > 0) {
                for (int k = 1; k <= 240; ++k) {
                    const double p0 = line.minutes[static_cast<size_t>(k - 1)].price;
                    const double p1 = line.minutes[static_cast<size_t>(k)].price;
                    if (p0 > 0 && p1 > 0) day[static_cast<size_t>(k - 1)] = std::log(p1 / p0);
                    const double v =
                        static_cast<double>(line.minutes[static_cast<size_t>(k)].volume -
                                            line.minutes[static_cast<size_t>(k - 1)].volume);
                    // Minutes 1 to 30 make up the opening, 61 to 180 the middle and 211 to 240 the
                    // close, summed over every stock and day.
                    if (k <= 30)
                        open_v += v;
                    else if (k > 60 && k <= 180)
                        mid_v += v;
                    else if (k > 210)
                        close_v += v;
                }
            }
            row.insert(row.end(), day.begin(), day.end());
        }
        rows.push_back(std::move(row));
    }
    double sum = 0;
    int pairs = 0;
    for (size_t a = 0; a < rows.size(); ++a) {
        for (size_t b = a + 1; b < rows.size(); ++b) {
            const double c = Corr(rows[a], rows[b]);
            if (!std::isnan(c)) sum += c, ++pairs;
        }
    }
    f->minuteCorr = pairs > 0 ? sum / pairs : 0;
    // Per minute: 30 opening minutes and 30 closing minutes against 120 middle minutes.
    f->openingVolume = mid_v > 0 ? (open_v / 30) / (mid_v / 120) : 0;
    f->closingVolume = mid_v > 0 ? (close_v / 30) / (mid_v / 120) : 0;
}

// Median top-of-book spread in ticks, taken separately for stocks priced above 100 and below 10.
// Stocks without a price or with an empty side are skipped.
void SpreadFacts(const TMarket& m, const std::vector<TStock>& stocks, TMarketFacts* f) {
    std::vector<double> high, low;
    for (const TStock& s : stocks) {
        const TDynamicInfo* q = m.Quote(s.key);
        const TStaticInfo* st = m.Static(s.key);
        if (q == nullptr || q->msNew <= 0) continue;
        const double bid = q->v.book.msBuyPrice[0], ask = q->v.book.msSellPrice[0];
        if (bid <= 0 || ask <= 0) continue;
        const double ticks = std::round((ask - bid) * std::pow(10.0, st->mbyPrec));
        if (q->msNew > 100) high.push_back(ticks);
        if (q->msNew < 10) low.push_back(ticks);
    }
    f->spreadTicksHigh = Median(high);
    f->spreadTicksLow = Median(low);
}

void FlowFacts(const TMarket& m, const std::vector<TStock>& stocks, int flow_days,
               TMarketFacts* f) {
    std::vector<double> net;
    int agree = 0, moved = 0;
    for (const TStock& s : stocks) {
        const size_t n = s.bars.size();
        // Pairs DayStat for ago with bars[n - 1 - ago]; the bound ago < n keeps that index in
        // range.
        for (int ago = 1; ago <= flow_days && static_cast<size_t>(ago) < n; ++ago) {
            const auto st = m.DayStat(s.key, ago);
            const TBar& b = s.bars[n - 1 - static_cast<size_t>(ago)];
            if (!st || st->mi64TotalAmt <= 0 || b.ref <= 0) continue;
            // Net flow is taken from index 1 of the buy and sell ratio arrays, scaled by 1/1000.
            const double x = (st->mBuyOrderRatios[1] - st->mSellOrderRatios[1]) / 1000.0;
            net.push_back(std::fabs(x));
            const double change = b.close / b.ref - 1;
            if (std::fabs(change) >= 0.02) {
                ++moved;
                // Agreement is counted only on days that moved at least 2 %; a flow of exactly 0
                // counts with falling days.
                agree += (x > 0) == (change > 0);
            }
        }
    }
    std::sort(net.begin(), net.end());
    if (net.empty()) return;
    f->mainNetMedian = net[net.size() / 2];
    // Takes the element at 95 % of the sorted length.
    f->mainNetP95 = net[net.size() * 95 / 100];
    f->mainNetMax = net.back();
    f->mainNetAgrees = moved > 0 ? static_cast<double>(agree) / moved : 0;
}

}  // namespace

// Runs the steps in the order their inputs need: intraday uses the intraday sample's own daily
// correlation, so minute and daily figures compare the same stocks. Flows look back at most five
// days. Setting ZT_FACTS_TIMING prints elapsed times to stderr.
TMarketFacts MeasureFacts(const TMarket& m, int sample_size, int intraday_size, int days) {
    TMarketFacts f;
    const auto t0 = std::chrono::steady_clock::now();
    auto lap = [&](const char* what) {
        if (std::getenv("ZT_FACTS_TIMING") == nullptr) return;
        std::fprintf(
            stderr, "%s %.0f ms\n", what,
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
    };
    const std::vector<TStock> stocks = LoadStocks(m);
    lap("load");
    f.stocks = static_cast<int>(stocks.size());
    DailyFacts(stocks, &f);
    const std::vector<const TStock*> sample = Sample(stocks, static_cast<size_t>(sample_size));
    f.pairCorr = DailyPairCorr(sample);
    lap("pairs");
    const std::vector<const TStock*> intraday = Sample(stocks, static_cast<size_t>(intraday_size));
    f.dailyCorrSample = DailyPairCorr(intraday);
    IntradayFacts(m, intraday, days, &f);
    lap("intraday");
    SpreadFacts(m, stocks, &f);
    FlowFacts(m, stocks, std::min(days, 5), &f);
    lap("flows");
    return f;
}

std::string TMarketFacts::ToString() const {
    // snprintf cuts the text to fit the 2000-byte buffer.
    char buf[2000];
    std::snprintf(
        buf, sizeof buf,
        "%d A shares, %d days\n"
        "  |r| autocorrelation (lags 1, 5, 10, 20): %.3f %.3f %.3f %.3f\n"
        "  median excess kurtosis: %.2f\n"
        "  mean pairwise correlation: %.3f\n"
        "  days >90%% up / >90%% down: %d / %d; worst equal-weighted day %.2f%%; days <= -5%%: %d\n"
        "  limit-up closes %.2f%%, limit-down closes %.2f%% of stock-days\n"
        "  touched limit-ups that opened again: %.1f%%\n"
        "  three-day limit-up streaks per year: %.1f; next-day open after a limit-up: %+.2f%%\n"
        "  log-volume autocorrelation (lag 1): %.3f; corr(log volume, |r|): %.3f\n"
        "  one-minute pairwise correlation %.3f against daily %.3f (same stocks)\n"
        "  volume per minute, opening and closing half hours over midday: %.2f, %.2f\n"
        "  median spread in ticks: above 100 yuan %.0f, below 10 yuan %.0f\n"
        "  main-force net flow over turnover: median %.1f%%, 95th percentile %.1f%%, largest "
        "%.1f%%;"
        " its sign agrees with a 2%% move on %.0f%% of days\n",
        stocks, days, absAutocorr[0], absAutocorr[1], absAutocorr[2], absAutocorr[3], kurtosis,
        pairCorr, broadUpDays, broadDownDays, worstDay * 100, crashDays, limitUpShare * 100,
        limitDownShare * 100, touchedOpened * 100, streaks3PerYear, nextDayPremium * 100,
        logVolAutocorr, volAbsCorr, minuteCorr, dailyCorrSample, openingVolume, closingVolume,
        spreadTicksHigh, spreadTicksLow, mainNetMedian * 100, mainNetP95 * 100, mainNetMax * 100,
        mainNetAgrees * 100);
    return buf;
}
