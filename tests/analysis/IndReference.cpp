/*
 * Computes the reference rows of each indicator in double by recomputing every window from scratch
 * at each bar. RefIndicator pads the parameters to six, first asks Standard for the built-in
 * formulas, and falls back to Own for the custom ones when Standard returns no rows. The small
 * series helpers (MA, SMA, EMA, SUM, REF, LLV/HHV, STD, AVEDEV, Signal) share one warm-up rule
 * through From: before a window is full, they use the bars that exist. Each indicator returns
 * TRefRows pairing values with a validity mask. Marker rows also carry a bottom series and a
 * per-bar flag of whether a marker is drawn.
 */
#include "IndReference.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

using Series = std::vector<double>;

size_t N(const Series& x) {
    return x.size();
}

// First bar of the window of w bars ending at i.
size_t From(size_t i, int w) {
    // Clamps at bar 0 during warm-up: with w = 3, bar 1 starts at 0 and bar 5 starts at 3.
    return i + 1 >= static_cast<size_t>(w) ? i + 1 - static_cast<size_t>(w) : 0;
}

// The average is taken over the bars actually present, so with w = 3 bar 1 is (x0 + x1)/2. This
// matches the engine's warm-up values in the hand-worked tests.
Series MA(const Series& x, int w) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        double s = 0;
        for (size_t j = From(i, w); j <= i; ++j) s += x[j];
        out[i] = s / static_cast<double>(i - From(i, w) + 1);
    }
    return out;
}

// Valid from bar w-1 on, e.g. from bar 2 for w = 3. The average before that is still computed but
// flagged.
std::vector<bool> MAValid(size_t n, int w) {
    std::vector<bool> ok(n);
    for (size_t i = 0; i < n; ++i) ok[i] = i + 1 >= static_cast<size_t>(w);
    return ok;
}

// The recursion is (m*x + (w-m)*previous)/w, seeded with the first value, so bar 0 equals x0 and
// there is no warm-up gap.
Series SMA(const Series& x, int w, int m) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        out[i] = i == 0 ? x[0] : (m * x[i] + (w - m) * out[i - 1]) / w;
    }
    return out;
}

// The weight of the new value is 2/(w+1), seeded with x0. For w = 3 each step moves halfway to the
// new value.
Series EMA(const Series& x, int w) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        const double prev = i == 0 ? x[0] : out[i - 1];
        out[i] = (2 * x[i] + (w - 1) * prev) / (w + 1);
    }
    return out;
}

// w = 0 selects a cumulative sum from bar 0, which OBV relies on; any other w uses the clamped
// window.
Series SUM(const Series& x, int w) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        double s = 0;
        for (size_t j = w == 0 ? 0 : From(i, w); j <= i; ++j) s += x[j];
        out[i] = s;
    }
    return out;
}

// Counts bars in the window whose value is nonzero, not bars equal to 1.
Series COUNT(const Series& x, int w) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        int c = 0;
        for (size_t j = From(i, w); j <= i; ++j) c += x[j] != 0;
        out[i] = c;
    }
    return out;
}

// Bars with fewer than k predecessors take x[0], e.g. with k = 2, bars 0 and 1 both read x0.
Series REF(const Series& x, int k) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) out[i] = i >= static_cast<size_t>(k) ? x[i - k] : x[0];
    return out;
}

Series LLV(const Series& x, int w) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        out[i] = *std::min_element(x.begin() + static_cast<long>(From(i, w)),
                                   x.begin() + static_cast<long>(i) + 1);
    }
    return out;
}

Series HHV(const Series& x, int w) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        out[i] = *std::max_element(x.begin() + static_cast<long>(From(i, w)),
                                   x.begin() + static_cast<long>(i) + 1);
    }
    return out;
}

// The sample deviation (divisor k-1) is taken over the clamped window. A one-bar window is skipped
// and keeps the 0 the vector was built with, which avoids dividing by zero.
Series STD(const Series& x, int w) {
    Series out(N(x));
    for (size_t i = 0; i < N(x); ++i) {
        const size_t f = From(i, w);
        const double k = static_cast<double>(i - f + 1);
        if (k == 1) continue;
        double mean = 0;
        for (size_t j = f; j <= i; ++j) mean += x[j];
        mean /= k;
        double ss = 0;
        for (size_t j = f; j <= i; ++j) ss += (x[j] - mean) * (x[j] - mean);
        out[i] = std::sqrt(ss / (k - 1));
    }
    return out;
}

// Bars before w-1 stay 0. From there each bar averages |x - MA| over the full window, dividing by
// w, with the MA of the current bar as centre.
Series AVEDEV(const Series& x, int w) {
    const Series ma = MA(x, w);
    Series out(N(x));
    for (size_t i = static_cast<size_t>(w) - 1; i < N(x); ++i) {
        double s = 0;
        for (size_t j = From(i, w); j <= i; ++j) s += std::fabs(x[j] - ma[i]);
        out[i] = s / w;
    }
    return out;
}

// Emits 1 on a bar where a equals 1 and 2 where only b equals 1, but never the same signal twice
// in a row. a wins when both are set, even if its own signal is then suppressed.
Series Signal(const Series& a, const Series& b) {
    Series out(N(a));
    int last = 0;  // the last signal given: 0 none, 1 or 2
    for (size_t i = 0; i < N(a); ++i) {
        if (a[i] == 1) {
            if (last != 1) out[i] = 1, last = 1;
        } else if (b[i] == 1 && last != 2) {
            out[i] = 2, last = 2;
        }
    }
    return out;
}

TRefRow Row(Series v, std::vector<bool> ok) {
    TRefRow r;
    r.value = std::move(v);
    r.ok = std::move(ok);
    return r;
}

std::vector<bool> All(size_t n, bool v = true) {
    return std::vector<bool>(n, v);
}

// num / den * scale where den != 0, else 0; the mask of den != 0.
std::pair<Series, std::vector<bool>> Guarded(const Series& num, const Series& den, double scale) {
    Series out(N(num));
    std::vector<bool> ok(N(num));
    for (size_t i = 0; i < N(num); ++i) {
        ok[i] = den[i] != 0;
        out[i] = ok[i] ? num[i] / den[i] * scale : 0;
    }
    return {out, ok};
}

// f is applied bar by bar over the length of a, so b must have at least as many bars.
Series Map2(const Series& a, const Series& b, double (*f)(double, double)) {
    Series out(N(a));
    for (size_t i = 0; i < N(a); ++i) out[i] = f(a[i], b[i]);
    return out;
}

struct TInputs {
    Series O, H, L, C, V;
};

// Volume is converted to double so it can go through the same series helpers as prices.
TInputs Inputs(const std::vector<TKLineInfo>& bars) {
    TInputs in;
    for (const TKLineInfo& b : bars) {
        in.O.push_back(b.msOpen);
        in.H.push_back(b.msHigh);
        in.L.push_back(b.msLow);
        in.C.push_back(b.msClose);
        in.V.push_back(static_cast<double>(b.mi64Volume));
    }
    return in;
}

// RSV puts the close in the p0-bar low-high range as 0..100. K and D are successive SMAs with
// weight 1, and J is 3K - 2D. All rows share the RSV mask: a bar with a flat range contributes RSV
// 0 and is invalid, but smoothing still carries through it.
std::vector<TRefRow> KDJ(const TInputs& in, const std::vector<int>& p, bool with_j) {
    const size_t n = in.C.size();
    const Series llv = LLV(in.L, p[0]), hhv = HHV(in.H, p[0]);
    Series rsv(n);
    std::vector<bool> ok(n);
    for (size_t i = 0; i < n; ++i) {
        ok[i] = hhv[i] - llv[i] != 0;
        rsv[i] = ok[i] ? (in.C[i] - llv[i]) / (hhv[i] - llv[i]) * 100 : 0;
    }
    const Series k = SMA(rsv, p[1], 1), d = SMA(k, p[2], 1);
    std::vector<TRefRow> rows{Row(k, ok), Row(d, ok)};
    if (with_j)
        rows.push_back(Row(Map2(k, d, [](double a, double b) { return 3 * a - 2 * b; }), ok));
    return rows;
}

// Returns no rows for a name it does not handle, which RefIndicator uses to fall back to Own. p
// always has six entries.
std::vector<TRefRow> Standard(const std::string& name, const TInputs& in,
                              const std::vector<int>& p) {
    const size_t n = in.C.size();
    const Series& C = in.C;
    // The previous close. Bar 0 reads its own close, so bar 0 shows no move.
    const Series LC = REF(C, 1);
    std::vector<TRefRow> rows;
    if (name == "MA") {
        for (int k = 0; k < 6; ++k) rows.push_back(Row(MA(C, p[k]), MAValid(n, p[k])));
    } else if (name == "VOL") {
        rows.push_back(Row(in.V, All(n)));
        for (int k = 0; k < 3; ++k) rows.push_back(Row(MA(in.V, p[k]), MAValid(n, p[k])));
    } else if (name == "MACD") {
        // DIF is the fast minus slow EMA, DEA its p2-bar EMA, and the bar row twice their gap. The
        // EMAs need no warm-up, so every bar is valid.
        const Series dif =
            Map2(EMA(C, p[0]), EMA(C, p[1]), [](double a, double b) { return a - b; });
        const Series dea = EMA(dif, p[2]);
        rows = {Row(dif, All(n)), Row(dea, All(n)),
                Row(Map2(dif, dea, [](double a, double b) { return (a - b) * 2; }), All(n))};
    } else if (name == "KDJ" || name == "KD") {
        rows = KDJ(in, p, name == "KDJ");
    } else if (name == "RSI") {
        // At bar 0 both moves are 0, so both SMAs are 0 and the first RSI bar is invalid. It stays
        // so until the first price change.
        Series u(n), a(n);
        for (size_t i = 0; i < n; ++i) {
            u[i] = std::max(C[i] - LC[i], 0.0);
            a[i] = std::fabs(C[i] - LC[i]);
        }
        for (int k = 0; k < 3; ++k) {
            auto [v, ok] = Guarded(SMA(u, p[k], 1), SMA(a, p[k], 1), 100);
            rows.push_back(Row(v, ok));
        }
    } else if (name == "BOLL") {
        // Only the middle line takes the MA warm-up mask. The bands are marked valid on every bar,
        // and with a one-bar window their width is 0.
        const Series mid = MA(C, p[0]), sd = STD(C, p[0]);
        Series up(n), lo(n);
        for (size_t i = 0; i < n; ++i) {
            up[i] = mid[i] + p[1] * sd[i];
            lo[i] = mid[i] - p[1] * sd[i];
        }
        rows = {Row(mid, MAValid(n, p[0])), Row(up, All(n)), Row(lo, All(n))};
    } else if (name == "W&R") {
        // Williams %R for two windows: distance of the close below the high, as a percent of the
        // range. A bar with a flat range is invalid.
        for (int k = 0; k < 2; ++k) {
            const Series hhv = HHV(in.H, p[k]), llv = LLV(in.L, p[k]);
            Series num(n), den(n);
            for (size_t i = 0; i < n; ++i) {
                num[i] = hhv[i] - C[i];
                den[i] = hhv[i] - llv[i];
            }
            auto [v, ok] = Guarded(num, den, 100);
            rows.push_back(Row(v, ok));
        }
    } else if (name == "OBV") {
        // Volume is signed by the direction of the close against the previous close, with 0 on
        // unchanged bars, then summed cumulatively.
        Series s(n);
        for (size_t i = 0; i < n; ++i)
            s[i] = C[i] == LC[i] ? 0 : (C[i] > LC[i] ? in.V[i] : -in.V[i]);
        const Series obv = SUM(s, 0);
        rows = {Row(obv, All(n)), Row(MA(obv, p[0]), All(n))};
    } else if (name == "BIAS") {
        for (int k = 0; k < 3; ++k) {
            const Series ma = MA(C, p[k]);
            auto [v, ok] = Guarded(Map2(C, ma, [](double a, double b) { return a - b; }), ma, 100);
            rows.push_back(Row(v, ok));
        }
    } else if (name == "BRAR") {
        const Series ho = Map2(in.H, in.O, [](double a, double b) { return a - b; });
        const Series ol = Map2(in.O, in.L, [](double a, double b) { return a - b; });
        auto [ar, ar_ok] = Guarded(SUM(ho, p[0]), SUM(ol, p[0]), 100);
        const Series rc = REF(C, p[0]);
        const Series hr = Map2(in.H, rc, [](double h, double r) { return std::max(h - r, 0.0); });
        const Series rl = Map2(rc, in.L, [](double r, double l) { return std::max(r - l, 0.0); });
        auto [br, br_ok] = Guarded(SUM(hr, p[0]), SUM(rl, p[0]), 100);
        rows = {Row(ar, ar_ok), Row(br, br_ok)};
    } else if (name == "CCI") {
        // The typical price is (H+L+C)/3. AVEDEV is 0 before the window fills, so those bars come
        // out invalid.
        Series typ(n);
        for (size_t i = 0; i < n; ++i) typ[i] = (in.H[i] + in.L[i] + C[i]) / 3;
        const Series ma = MA(typ, p[0]), dev = AVEDEV(typ, p[0]);
        Series v(n);
        std::vector<bool> ok(n);
        for (size_t i = 0; i < n; ++i) {
            ok[i] = dev[i] != 0;
            v[i] = ok[i] ? (typ[i] - ma[i]) / (0.015 * dev[i]) : 0;
        }
        rows = {Row(v, ok)};
    } else if (name == "DMI") {
        // TR is the widest of the three ranges against the previous close. DM+ counts only when
        // the rise of the high is positive and beats the fall of the low, and DM- the reverse. All
        // four rows share the TR mask, while DX is guarded separately against a zero sum.
        const Series PH = REF(in.H, 1), PL = REF(in.L, 1);
        Series tr(n), dmp(n), dmm(n);
        for (size_t i = 0; i < n; ++i) {
            tr[i] = std::max(
                {in.H[i] - in.L[i], std::fabs(in.H[i] - LC[i]), std::fabs(in.L[i] - LC[i])});
            const double hd = in.H[i] - PH[i], ld = PL[i] - in.L[i];
            dmp[i] = hd > 0 && hd > ld ? hd : 0;
            dmm[i] = ld > 0 && ld > hd ? ld : 0;
        }
        const Series str = SUM(tr, p[0]), sp = SUM(dmp, p[0]), sm = SUM(dmm, p[0]);
        Series pdi(n), mdi(n), dx(n);
        std::vector<bool> ok(n);
        for (size_t i = 0; i < n; ++i) {
            ok[i] = str[i] != 0;
            pdi[i] = ok[i] ? sp[i] * 100 / str[i] : 0;
            mdi[i] = ok[i] ? sm[i] * 100 / str[i] : 0;
            dx[i] = pdi[i] + mdi[i] != 0 ? std::fabs(mdi[i] - pdi[i]) / (mdi[i] + pdi[i]) * 100 : 0;
        }
        const Series adx = MA(dx, p[1]), radx = REF(adx, p[1]);
        rows = {Row(pdi, ok), Row(mdi, ok), Row(adx, ok),
                Row(Map2(adx, radx, [](double a, double b) { return (a + b) / 2; }), ok)};
    } else if (name == "CR") {
        Series mid(n);
        for (size_t i = 0; i < n; ++i) mid[i] = (in.H[i] + in.L[i]) / 2;
        const Series lm = REF(mid, 1);
        const Series a = Map2(in.H, lm, [](double h, double m) { return std::max(h - m, 0.0); });
        const Series b = Map2(lm, in.L, [](double m, double l) { return std::max(m - l, 0.0); });
        auto [cr, ok] = Guarded(SUM(a, p[0]), SUM(b, p[0]), 100);
        rows.push_back(Row(cr, ok));
        for (int k = 1; k < 5; ++k) {
            // The lag grows with the window: p = 10 gives floor(5) = 5, p = 20 gives 9, p = 40
            // gives 17.
            const int shift = static_cast<int>(std::floor(p[k] / 2.5 + 1));
            rows.push_back(Row(REF(MA(cr, p[k]), shift), ok));
        }
    } else if (name == "PSY") {
        // Up bars are counted over p0 bars but always divided by p0, so warm-up bars read lower
        // than a full window would.
        Series up(n);
        for (size_t i = 0; i < n; ++i) up[i] = C[i] > LC[i] ? 1 : 0;
        Series psy = COUNT(up, p[0]);
        for (double& v : psy) v = v / p[0] * 100;
        rows = {Row(psy, All(n)), Row(MA(psy, p[1]), All(n))};
    } else if (name == "BBI") {
        // BBI is the plain average of four MAs of the close, each with its own warm-up.
        Series v(n);
        const Series a = MA(C, p[0]), b = MA(C, p[1]), c = MA(C, p[2]), d = MA(C, p[3]);
        for (size_t i = 0; i < n; ++i) v[i] = (a[i] + b[i] + c[i] + d[i]) / 4;
        rows = {Row(v, All(n))};
    } else if (name == "DMA") {
        // DDD is the gap between two MAs of the close, and its p2-bar MA is the second row. Both
        // are valid on every bar.
        const Series ddd = Map2(MA(C, p[0]), MA(C, p[1]), [](double a, double b) { return a - b; });
        rows = {Row(ddd, All(n)), Row(MA(ddd, p[2]), All(n))};
    } else if (name == "TRIX") {
        // TRIX is the bar-on-bar percent change of a triple EMA. At bar 0 the change is 0, valid
        // whenever the EMA is nonzero.
        const Series tr = EMA(EMA(EMA(C, p[0]), p[0]), p[0]);
        auto [trix, ok] = Guarded(Map2(tr, REF(tr, 1), [](double a, double b) { return a - b; }),
                                  REF(tr, 1), 100);
        rows = {Row(trix, ok), Row(MA(trix, p[1]), All(n))};
    }
    return rows;
}

Series Mean3(const Series& a, const Series& b, const Series& c) {
    Series out(N(a));
    for (size_t i = 0; i < N(a); ++i) out[i] = (a[i] + b[i] + c[i]) / 3;
    return out;
}

// For marker rows, value holds the marker's top and bottom its lower end. has says whether a
// marker exists and ok whether the engine should report it valid.
TRefRow Markers(const std::vector<bool>& has, const Series& top, const Series& bottom,
                const std::vector<bool>& ok) {
    TRefRow r;
    r.marker = true;
    r.has = has;
    r.value = top;
    r.bottom = bottom;
    r.ok = ok;
    return r;
}

// The index's close, low and high of the bar in the same day, week or month (0 without).
void AlignIndex(const std::vector<TKLineInfo>& bars, const std::vector<TKLineInfo>& index,
                int k_type, Series* ic, Series* il, Series* ih) {
    auto key = [k_type](TDateTime t) -> long long {
        int y, m, d;
        DecodeDate(t, &y, &m, &d);
        if (k_type == 9) return y * 100LL + m;
        if (k_type == 8) {
            // ISO week-year and week: the Thursday of the week decides the year.
            const int dow = (DayOfWeek(t) + 5) % 7;  // Monday 0
            const TDateTime thursday = std::floor(t) - dow + 3;
            int ty, tm, td;
            DecodeDate(thursday, &ty, &tm, &td);
            // The week is counted from 1 January of the Thursday's year: a Thursday on 1 January
            // is week 1, on 8 January week 2.
            const int week = static_cast<int>((thursday - EncodeDate(ty, 1, 1)) / 7) + 1;
            return ty * 100LL + week;
        }
        // Time is in days, so multiplying by 1440 and rounding gives whole minutes and absorbs
        // tiny float differences in bar times.
        return static_cast<long long>(std::llround(t * 1440));  // to the minute
    };
    std::map<long long, const TKLineInfo*> by_key;
    for (const TKLineInfo& b : index) by_key.emplace(key(b.mTime), &b);
    ic->assign(bars.size(), 0);
    il->assign(bars.size(), 0);
    ih->assign(bars.size(), 0);
    for (size_t i = 0; i < bars.size(); ++i) {
        const auto it = by_key.find(key(bars[i].mTime));
        if (it == by_key.end()) continue;
        (*ic)[i] = it->second->msClose;
        (*il)[i] = it->second->msLow;
        (*ih)[i] = it->second->msHigh;
    }
}

std::vector<TRefRow> Own(const std::string& name, const TInputs& in, int k_type,
                         const std::vector<TKLineInfo>& bars,
                         const std::vector<TKLineInfo>& index) {
    const size_t n = in.C.size();
    const Series& C = in.C;
    std::vector<TRefRow> rows;
    if (name == "金钱线") {
        Series t(n);
        // t weighs the close three times against open, high and low. w is an 8-bar weighted mean
        // of t with weights 8 down to 1, whose sum 36 is the divisor. REF makes early bars repeat
        // t[0].
        for (size_t i = 0; i < n; ++i) t[i] = (3 * C[i] + in.L[i] + in.H[i] + in.O[i]) / 6;
        Series w(n);
        for (int k = 0; k < 8; ++k) {
            const Series tk = REF(t, k);
            for (size_t i = 0; i < n; ++i) w[i] += (8 - k) * tk[i];
        }
        for (double& v : w) v /= 36;
        // Each band averages three window extremes of W, then the same is applied again to the
        // first bands for the outer pair.
        const Series up1 = Mean3(HHV(w, 5), HHV(w, 10), HHV(w, 20));
        const Series dn1 = Mean3(LLV(w, 5), LLV(w, 10), LLV(w, 20));
        const Series up2 = Mean3(HHV(up1, 5), HHV(up1, 10), HHV(up1, 20));
        const Series dn2 = Mean3(LLV(dn1, 5), LLV(dn1, 10), LLV(dn1, 20));
        const Series s = Mean3(LLV(w, 2), LLV(w, 4), LLV(w, 6));
        std::vector<bool> touch(n);
        Series a(n), b(n);
        for (size_t i = 0; i < n; ++i) {
            // S is the mean of three lows of W; when all three are W itself it equals W,
            // which in double (W not being a float here) holds only up to rounding.
            const bool at = std::fabs(w[i] - s[i]) <= 1e-9 * std::fabs(w[i]);
            touch[i] = at;
            // a holds while W is strictly above S and b while W sits on it. Signal then marks
            // alternating switches between the two states.
            a[i] = !at && w[i] > s[i];
            b[i] = at;
        }
        // Width is how far the upper band exceeds the lower in percent, e.g. 110 over 100 gives
        // 10. A zero lower band leaves 0 and invalid.
        auto [width, width_ok] = Guarded(up2, dn2, 100);
        for (size_t i = 0; i < n; ++i) width[i] = width_ok[i] ? width[i] - 100 : 0;
        rows = {Row(up2, All(n)),
                Row(dn2, All(n)),
                Row(w, All(n)),
                Row(s, All(n)),
                Row(s, touch),
                Row(width, width_ok),
                Row(Signal(a, b), All(n)),
                Row(Signal(b, a), All(n))};
    } else if (name == "牛股侦探") {
        // An 8-bar RSV is smoothed by a 3-bar EMA and stretched from 0..100 to -100..100, e.g. RSV
        // 0 becomes -100.
        const Series llv = LLV(in.L, 8), hhv = HHV(in.H, 8);
        Series rsv(n);
        std::vector<bool> ok(n);
        for (size_t i = 0; i < n; ++i) {
            ok[i] = hhv[i] - llv[i] != 0;
            rsv[i] = ok[i] ? (C[i] - llv[i]) / (hhv[i] - llv[i]) * 100 : 0;
        }
        Series line = EMA(rsv, 3);
        for (double& v : line) v = (v - 50) * 2;
        // The thresholds follow the 250-bar MA. The lower one is -70 unless the MA falls, and the
        // upper one is 93 only while it rises, otherwise 70.
        const Series m = MA(C, 250), pm = REF(m, 1);
        Series low(n), high(n), zero(n);
        std::vector<bool> under(n), over(n), under_ok(n), over_ok(n);
        for (size_t i = 0; i < n; ++i) {
            low[i] = m[i] >= pm[i] ? -70 : -93;
            high[i] = m[i] > pm[i] ? 93 : 70;
            under[i] = line[i] < low[i];
            over[i] = line[i] > high[i];
            under_ok[i] = under[i] && ok[i];
            over_ok[i] = over[i] && ok[i];
        }
        // The markers span from the threshold to the line. They are drawn wherever it crosses, but
        // count as valid only where the RSV itself is valid.
        rows = {Row(line, ok),
                Row(low, All(n)),
                Row(high, All(n)),
                Row(line, ok),
                Markers(under, low, line, under_ok),
                Markers(over, line, high, over_ok)};
    } else if (name == "翻倍起航") {
        // The six MAs are reported with their own warm-up masks, and the 2500-bar MAs of low and
        // high frame the price position.
        const int windows[6] = {20, 30, 60, 120, 250, 576};
        Series ma[6];
        for (int k = 0; k < 6; ++k) {
            ma[k] = MA(C, windows[k]);
            rows.push_back(Row(ma[k], MAValid(n, windows[k])));
        }
        const Series lo = MA(in.L, 2500), hi = MA(in.H, 2500);
        Series spread(n), start(n);
        std::vector<bool> spread_ok(n), start_ok(n);
        for (size_t i = 0; i < n; ++i) {
            double mx = ma[0][i], mn = ma[0][i];
            bool five = true;
            for (int k = 0; k < 5; ++k) {
                mx = std::max(mx, ma[k][i]);
                mn = std::min(mn, ma[k][i]);
                // Spread needs the first five MAs (20 to 250 bars) to be past warm-up and a
                // nonzero smallest one.
                five = five && rows[static_cast<size_t>(k)].ok[i];
            }
            spread_ok[i] = five && mn != 0;
            spread[i] = spread_ok[i] ? (mx / mn - 1) * 100 : 0;
            start_ok[i] = spread_ok[i] && rows[5].ok[i] && lo[i] != hi[i];
            if (!start_ok[i]) continue;
            // Position of the close within the long low-high frame, e.g. low 10, high 20, close 12
            // gives 0.2, below the 0.29 limit.
            const double pos = (C[i] - lo[i]) / (hi[i] - lo[i]);
            start[i] = ma[0][i] > ma[1][i] && ma[1][i] > ma[2][i] && ma[2][i] > ma[3][i] &&
                       ma[1][i] > ma[4][i] && C[i] > in.O[i] && C[i] > ma[1][i] && pos < 0.29 &&
                       spread[i] < 10 && ma[0][i] > ma[5][i];
        }
        rows.push_back(Row(spread, spread_ok));
        rows.push_back(Row(start, start_ok));
    } else if (name == "先锋量能") {
        // Every bar gets a marker row entry from 0 up to the volume, or two thirds of it for the
        // burst row. Only the ok mask carries each condition.
        const Series& V = in.V;
        const Series pv = REF(V, 1), lv21 = REF(LLV(V, 21), 1), lv100 = REF(LLV(V, 100), 1);
        const Series ma5ref = REF(MA(V, 5), 1);
        Series zero(n), two_thirds(n);
        std::vector<bool> every = All(n), doubled(n), shrunk(n), lowest(n), steady(n), burst(n);
        for (size_t i = 0; i < n; ++i) {
            two_thirds[i] = V[i] * 2 / 3;
            // The small slack admits exactly 1.9 times the previous volume despite rounding. C > 0
            // excludes bars without a price.
            doubled[i] = V[i] >= 1.9 * pv[i] - 1e-9 && C[i] > 0;
            shrunk[i] = V[i] < lv21[i];
            lowest[i] = V[i] < lv100[i];
            // Steady means within 5% of the previous bar's volume, and the previous volume must be
            // positive.
            steady[i] = pv[i] > 0 && std::fabs(V[i] - pv[i]) / pv[i] <= 0.05 + 1e-12;
            // Burst compares against the 5-bar MA of volume up to the previous bar, so a ratio
            // above 3 is a jump over recent volume.
            const double r = ma5ref[i] > 0 ? V[i] / ma5ref[i] : 0;
            burst[i] = r > 3 && C[i] > 0;
        }
        rows = {Row(V, All(n)),
                Markers(every, V, zero, doubled),
                Markers(every, V, zero, shrunk),
                Markers(every, V, zero, lowest),
                Markers(every, V, zero, steady),
                Row(MA(V, 5), MAValid(n, 5)),
                Row(MA(V, 60), MAValid(n, 60)),
                Row(MA(V, 135), MAValid(n, 135)),
                Markers(every, two_thirds, zero, burst)};
    } else if (name == "飞龙在天") {
        // A 34-bar stochastic position of a close in its low-high range, 0..100, with its own
        // validity mask.
        auto position = [n](const Series& c, const Series& l, const Series& h,
                            std::vector<bool>* ok) {
            const Series llv = LLV(l, 34), hhv = HHV(h, 34);
            Series rsv(n);
            ok->assign(n, false);
            for (size_t i = 0; i < n; ++i) {
                (*ok)[i] = hhv[i] - llv[i] != 0;
                rsv[i] = (*ok)[i] ? (c[i] - llv[i]) * 100 / (hhv[i] - llv[i]) : 0;
            }
            return rsv;
        };
        std::vector<bool> ok, iok;
        const Series mine = EMA(position(C, in.L, in.H, &ok), 3);
        Series ic, il, ih;
        // Index bars are matched by the same day, week or month. Bars without a match read zeros,
        // which the loop below marks invalid.
        AlignIndex(bars, index, k_type, &ic, &il, &ih);
        const Series theirs = EMA(position(ic, il, ih, &iok), 3);
        const Series llv = LLV(il, 34), hhv = HHV(ih, 34);
        for (size_t i = 0; i < n; ++i) {
            iok[i] = iok[i] && ic[i] != 0 && il[i] != 0 && ih[i] != 0 && llv[i] != 0 && hhv[i] != 0;
        }
        // The last three rows are constant guide lines at 20, 50 and 80.
        rows = {Row(mine, ok), Row(theirs, iok), Row(Series(n, 20), All(n)),
                Row(Series(n, 50), All(n)), Row(Series(n, 80), All(n))};
    }
    return rows;
}

}  // namespace

std::vector<TRefRow> RefIndicator(const std::string& name, const std::vector<TKLineInfo>& bars,
                                  const std::vector<int>& params, int k_type,
                                  const std::vector<TKLineInfo>& index) {
    // Missing parameters become 0 so the formulas can index p[0]..p[5] without a bounds check.
    std::vector<int> p = params;
    p.resize(6, 0);
    const TInputs in = Inputs(bars);
    std::vector<TRefRow> rows = Standard(name, in, p);
    // A name unknown to both Standard and Own yields no rows at all.
    if (rows.empty()) rows = Own(name, in, k_type, bars, index);
    return rows;
}
