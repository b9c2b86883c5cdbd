// The eighteen standard indicators. Rows are written in catalogue order; a guarded division
// by zero gives 0 and "not valid". Intermediate series are stored as floats, as the
// indicators are defined over stored series. Loops over bars are kept free of branches
// and of references to the previous bar's index arithmetic, so that they vectorise.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "IndCalc.h"
#include "IndFunctions.h"
#include "IndVector.h"

namespace {

using namespace ind_vec;

// Lane-wise absolute value by a select on the sign, so a vector loop needs no per-lane branch.
IND_INLINE F4 Abs(F4 v) {
    return v < 0 ? -v : v;
}
// Lane-wise max(v, 0), written as a select in the same way.
IND_INLINE F4 Positive(F4 v) {
    return v > 0 ? v : F4{};
}

// Copies n validity flags, used where later rows share the validity of one guarded division.
void CopyValid(bool* to, const bool* from, int n) {
    std::memcpy(to, from, static_cast<size_t>(n));
}

// out[i] = a[i] - b[i].
void Difference(const float* a, const float* b, int n, float* out) {
    for (int i = 0; i < n; ++i) out[i] = a[i] - b[i];
}

// K, D (and J) of KDJ and KD. Valid where the window's range is not empty.
IND_HOT void StochasticKD(TCalc& c, bool with_j) {
    // RSV is the close's position in the low-high range of the last P[0] bars, K is RSV smoothed
    // by mFnSMA over P[1] with weight 1, and D is K smoothed over P[2]. Only the division sets
    // validity, and rows 1 and 2 copy it. Example: window low 10, high 20, close 15 gives RSV 50.
    const int n = c.n;
    float* llv = c.Tmp(0);
    float* hhv = c.Tmp(1);
    float* rsv = c.Tmp(2);
    mFnLLV(c.L, n, c.P[0], llv);
    mFnHHV(c.H, n, c.P[0], hhv);
    bool* ok = c.Ok(0);
    // (C - LLV) * 100 / (HHV - LLV); a window whose high equals its low gives 0 and not valid
    // instead of a division by zero.
    GuardedSpanRatio(c.C, llv, hhv, llv, n, 100, rsv, ok);
    float* k = c.Val(0);
    float* d = c.Val(1);
    mFnSMA(rsv, n, c.P[1], 1, k);
    mFnSMA(k, n, c.P[2], 1, d);
    CopyValid(c.Ok(1), ok, n);
    if (!with_j) return;
    float* j = c.Val(2);
    // J = 3K - 2D; for example K 60 and D 50 give J 80.
    for (int i = 0; i < n; ++i) j[i] = 3 * k[i] - 2 * d[i];
    CopyValid(c.Ok(2), ok, n);
}

IND_HOT void MA(TCalc& c) {
    // Six averages of the close with P[0]..P[5]; all of them take the same Wide(C) series, so the
    // close is converted to double once per calculation.
    for (int k = 0; k < 6; ++k) mFnMA(c.C, c.n, c.P[k], c.Val(k), c.Ok(k), c.Wide(c.C));
}

IND_HOT void VOL(TCalc& c) {
    // Row 0 is the volume itself and valid on every bar; rows 1..3 are its averages over
    // P[0]..P[2], so the parameter index is one less than the row.
    std::memcpy(c.Val(0), c.V, static_cast<size_t>(c.n) * sizeof(float));
    SetAllValid(c.Ok(0), c.n);
    for (int k = 1; k <= 3; ++k) mFnMA(c.V, c.n, c.P[k - 1], c.Val(k), c.Ok(k), c.Wide(c.V));
}

IND_HOT void MACD(TCalc& c) {
    const int n = c.n;
    float* fast = c.Tmp(0);
    float* slow = c.Tmp(1);
    // DIF = EMA(C, P[0]) - EMA(C, P[1]), DEA = EMA(DIF, P[2]), and the MACD bar is 2 * (DIF -
    // DEA); for example DIF 0.5 and DEA 0.3 give 0.4. Every row is marked valid on every bar.
    mFnEMA(c.C, n, c.P[0], fast, c.Wide(c.C));
    mFnEMA(c.C, n, c.P[1], slow, c.Wide(c.C));
    float* dif = c.Val(0);
    float* dea = c.Val(1);
    float* macd = c.Val(2);
    Difference(fast, slow, n, dif);
    mFnEMA(dif, n, c.P[2], dea);
    for (int i = 0; i < n; ++i) macd[i] = (dif[i] - dea[i]) * 2.0f;
    for (int k = 0; k < 3; ++k) SetAllValid(c.Ok(k), n);
}

IND_HOT void RSI(TCalc& c) {
    const int n = c.n;
    float* up = c.Tmp(0);
    float* move = c.Tmp(1);
    up[0] = move[0] = 0;  // no change before the first bar
    int i = 1;
    // Starts at bar 1 because each bar needs the previous close; four bars a step, then the scalar
    // loop finishes the rest.
    for (; i + 4 <= n; i += 4) {
        const F4 d = LoadF4(c.C + i) - LoadF4(c.C + i - 1);
        StoreF4(up + i, Positive(d));
        StoreF4(move + i, Abs(d));
    }
    for (; i < n; ++i) {
        const float d = c.C[i] - c.C[i - 1];
        up[i] = std::max(d, 0.0f);
        move[i] = std::fabs(d);
    }
    float* su = c.Tmp(2);
    float* sa = c.Tmp(3);
    double* up_wide = c.WideScratch(0);
    double* move_wide = c.WideScratch(1);
    // The double copies are filled once before the loop and handed to all three smoothings.
    for (int i = 0; i < n; ++i) {
        up_wide[i] = up[i];
        move_wide[i] = move[i];
    }
    for (int k = 0; k < 3; ++k) {
        mFnSMA(up, n, c.P[k], 1, su, up_wide);
        mFnSMA(move, n, c.P[k], 1, sa, move_wide);
        // RSI = smoothed rise * 100 / smoothed absolute change; for example 2 against 4 gives 50.
        // A window with no change at all gives 0 and not valid.
        GuardedRatio(su, sa, n, 100, c.Val(k), c.Ok(k));
    }
}

IND_HOT void BOLL(TCalc& c) {
    const int n = c.n;
    float* mid = c.Val(0);
    float* sd = c.Tmp(0);
    // mFnSTD writes the standard deviation into sd and the middle band into mid in the same call.
    mFnSTD(c.C, n, c.P[0], sd, c.Wide(c.C), mid);
    // Ok(0) is cleared, then set from bar P[0] - 1 on: with P[0] = 20 and n = 100, bars 0..18 are
    // not valid and bars 19..99 are.
    SetAllValid(c.Ok(0), n, false);
    SetAllValid(c.Ok(0) + std::min(n, c.P[0] - 1), n - std::min(n, c.P[0] - 1));
    // The bands lie P[1] deviations away from the middle: mid 10, sd 0.5 and P[1] = 2 give 11 and
    // 9. Rows 1 and 2 are valid on every bar.
    const auto width = static_cast<float>(c.P[1]);
    float* upper = c.Val(1);
    float* lower = c.Val(2);
    for (int i = 0; i < n; ++i) {
        upper[i] = mid[i] + width * sd[i];
        lower[i] = mid[i] - width * sd[i];
    }
    SetAllValid(c.Ok(1), n);
    SetAllValid(c.Ok(2), n);
}

IND_HOT void WR(TCalc& c) {
    const int n = c.n;
    // Highest highs and lowest lows over the windows P[0] and P[1], both passes sharing Tmp(4) as
    // scratch.
    float* hhv[2] = {c.Tmp(0), c.Tmp(1)};
    float* llv[2] = {c.Tmp(2), c.Tmp(3)};
    mFnExtremes(c.H, n, true, c.P, 2, hhv, c.Tmp(4));
    mFnExtremes(c.L, n, false, c.P, 2, llv, c.Tmp(4));
    for (int k = 0; k < 2; ++k) {
        // WR = (HHV - C) * 100 / (HHV - LLV); HHV 20, LLV 10 and close 15 give 50, and an empty
        // range gives 0 and not valid.
        GuardedSpanRatio(hhv[k], c.C, hhv[k], llv[k], n, 100, c.Val(k), c.Ok(k));
    }
}

IND_HOT void OBV(TCalc& c) {
    const int n = c.n;
    float* signed_vol = c.Tmp(0);
    signed_vol[0] = 0;  // the first bar has no previous close to differ from
    const float* close = c.C;
    const float* vol = c.V;
    int i = 1;
    // Signed volume: +V when the close rose, -V when it fell, 0 when unchanged. Row 0 is mFnSUM of
    // these with window 0, and row 1 is its P[0]-bar average.
    for (; i + 4 <= n; i += 4) {
        const F4 now = LoadF4(close + i), before = LoadF4(close + i - 1), v = LoadF4(vol + i);
        StoreF4(signed_vol + i, now > before ? v : (now < before ? -v : F4{}));
    }
    for (; i < n; ++i) {
        const float lc = close[i - 1];
        signed_vol[i] = close[i] > lc ? vol[i] : (close[i] < lc ? -vol[i] : 0.0f);
    }
    mFnSUM(signed_vol, n, 0, c.Val(0));
    mFnMA(c.Val(0), n, c.P[0], c.Val(1));
    SetAllValid(c.Ok(0), n);
    SetAllValid(c.Ok(1), n);
}

IND_HOT void BIAS(TCalc& c) {
    const int n = c.n;
    float* ma = c.Tmp(0);
    for (int k = 0; k < 3; ++k) {
        // One scratch average serves the three periods, since each is used up before the next is
        // computed. BIAS = (C - MA) * 100 / MA, so C 11 against MA 10 gives 10.
        mFnMA(c.C, n, c.P[k], ma, nullptr, c.Wide(c.C));
        // A zero average (a series of zero prices) would give an infinite bias and wreck
        // the window's scale: such bars are not valid instead.
        GuardedSpanRatio(c.C, ma, ma, nullptr, n, 100, c.Val(k), c.Ok(k));
    }
}

IND_HOT void BRAR(TCalc& c) {
    const int n = c.n;
    const int w = c.P[0];
    float* a = c.Tmp(0);
    float* b = c.Tmp(1);
    float* sa = c.Tmp(2);
    float* sb = c.Tmp(3);
    // AR = sum(H - O) * 100 / sum(O - L) over w bars; a window with no O - L range gives 0 and not
    // valid.
    Difference(c.H, c.O, n, a);
    Difference(c.O, c.L, n, b);
    mFnSUM(a, n, w, sa);
    mFnSUM(b, n, w, sb);
    GuardedRatio(sa, sb, n, 100, c.Val(0), c.Ok(0));
    // BR measures against the close w bars back, not the previous bar's.
    float* rc = c.Tmp(4);
    mFnREF(c.C, n, w, rc);
    int i = 0;
    // a and b are refilled because AR has already consumed them; each difference is clamped at 0
    // by Positive.
    for (; i + 4 <= n; i += 4) {
        const F4 r = LoadF4(rc + i);
        StoreF4(a + i, Positive(LoadF4(c.H + i) - r));
        StoreF4(b + i, Positive(r - LoadF4(c.L + i)));
    }
    for (; i < n; ++i) {
        a[i] = std::max(c.H[i] - rc[i], 0.0f);
        b[i] = std::max(rc[i] - c.L[i], 0.0f);
    }
    mFnSUM(a, n, w, sa);
    mFnSUM(b, n, w, sb);
    GuardedRatio(sa, sb, n, 100, c.Val(1), c.Ok(1));
}

IND_HOT void CCI(TCalc& c) {
    const int n = c.n;
    const int w = c.P[0];
    float* typ = c.Tmp(0);
    float* ma = c.Tmp(1);
    float* dev = c.Tmp(2);
    for (int i = 0; i < n; ++i) {
        // The typical price is summed in double before it is stored as a float.
        typ[i] = static_cast<float>((static_cast<double>(c.H[i]) + c.L[i] + c.C[i]) / 3);
    }
    mFnMA(typ, n, w, ma);
    mFnAVEDEV(typ, ma, n, w, dev, nullptr);
    // (TYP - MA) / (0.015 x AVEDEV)
    GuardedSpanRatio(typ, ma, dev, nullptr, n, static_cast<float>(1 / 0.015), c.Val(0), c.Ok(0));
}

IND_HOT void DMI(TCalc& c) {
    const int n = c.n;
    const int w = c.P[0];
    float* tr = c.Tmp(0);
    float* dmp = c.Tmp(1);
    float* dmm = c.Tmp(2);
    // The first bar has no previous close, so its own close stands in and both DM values are 0.
    tr[0] =
        std::max(std::max(c.H[0] - c.L[0], std::fabs(c.H[0] - c.C[0])), std::fabs(c.L[0] - c.C[0]));
    dmp[0] = dmm[0] = 0;
    int i = 1;
    for (; i + 4 <= n; i += 4) {
        const F4 h = LoadF4(c.H + i), l = LoadF4(c.L + i), lc = LoadF4(c.C + i - 1);
        StoreF4(tr + i, Max(Max(h - l, Abs(h - lc)), Abs(l - lc)));
        const F4 hd = h - LoadF4(c.H + i - 1);
        const F4 ld = LoadF4(c.L + i - 1) - l;
        // +DM counts only when the high rose and rose more than the low fell, and -DM the reverse;
        // equal moves give 0 to both. For example hd 2 and ld 1 give +DM 2 and -DM 0.
        StoreF4(dmp + i, ((hd > 0) & (hd > ld)) != 0 ? hd : F4{});
        StoreF4(dmm + i, ((ld > 0) & (ld > hd)) != 0 ? ld : F4{});
    }
    for (; i < n; ++i) {
        const float lc = c.C[i - 1];
        tr[i] = std::max(std::max(c.H[i] - c.L[i], std::fabs(c.H[i] - lc)), std::fabs(c.L[i] - lc));
        const float hd = c.H[i] - c.H[i - 1];
        const float ld = c.L[i - 1] - c.L[i];
        dmp[i] = (hd > 0) & (hd > ld) ? hd : 0.0f;
        dmm[i] = (ld > 0) & (ld > hd) ? ld : 0.0f;
    }
    float* str = c.Tmp(3);
    float* sp = c.Tmp(4);
    float* sm = c.Tmp(5);
    mFnSUM(tr, n, w, str);
    mFnSUM(dmp, n, w, sp);
    mFnSUM(dmm, n, w, sm);
    float* pdi = c.Val(0);
    float* mdi = c.Val(1);
    bool* ok = c.Ok(0);
    // Only the +DI division records validity, and rows 1..3 copy it; a zero true-range sum makes
    // both DI values 0.
    GuardedRatio(sp, str, n, 100, pdi, ok);
    GuardedRatio(sm, str, n, 100, mdi, nullptr);
    // Tmp(1) and Tmp(2) are reused here because the DM series have already been summed.
    float* spread = c.Tmp(1);
    float* total = c.Tmp(2);
    for (int i = 0; i < n; ++i) {
        spread[i] = std::fabs(mdi[i] - pdi[i]);
        total[i] = mdi[i] + pdi[i];
    }
    float* dx = c.Tmp(6);
    GuardedRatio(spread, total, n, 100, dx, nullptr);
    float* adx = c.Val(2);
    float* adxr = c.Val(3);
    // ADX is the P[1]-bar average of DX, and ADXR is the mean of ADX and ADX from P[1] bars back.
    mFnMA(dx, n, c.P[1], adx);
    mFnREF(adx, n, c.P[1], adxr);
    for (int i = 0; i < n; ++i) adxr[i] = (adx[i] + adxr[i]) / 2;
    for (int k = 1; k < 4; ++k) CopyValid(c.Ok(k), ok, n);
}

IND_HOT void CR(TCalc& c) {
    const int n = c.n;
    float* up = c.Tmp(0);
    float* down = c.Tmp(1);
    float* mid = c.Tmp(2);
    for (int i = 0; i < n; ++i) mid[i] = (c.H[i] + c.L[i]) / 2;
    // The first bar compares with its own midpoint; later bars use the previous bar's midpoint.
    up[0] = std::max(c.H[0] - mid[0], 0.0f);
    down[0] = std::max(mid[0] - c.L[0], 0.0f);
    int i = 1;
    for (; i + 4 <= n; i += 4) {
        const F4 lm = LoadF4(mid + i - 1);
        StoreF4(up + i, Positive(LoadF4(c.H + i) - lm));
        StoreF4(down + i, Positive(lm - LoadF4(c.L + i)));
    }
    for (; i < n; ++i) {
        up[i] = std::max(c.H[i] - mid[i - 1], 0.0f);
        down[i] = std::max(mid[i - 1] - c.L[i], 0.0f);
    }
    // su takes Tmp(2), overwriting mid, which is no longer read once up and down are built.
    float* su = c.Tmp(2);
    float* sd = c.Tmp(3);
    mFnSUM(up, n, c.P[0], su);
    mFnSUM(down, n, c.P[0], sd);
    float* cr = c.Val(0);
    bool* ok = c.Ok(0);
    GuardedRatio(su, sd, n, 100, cr, ok);
    float* ma = c.Tmp(4);
    for (int k = 1; k < 5; ++k) {
        // Each average is drawn shifted right by floor(P / 2.5 + 1) bars.
        mFnMA(cr, n, c.P[k], ma);
        // The shift P * 2 / 5 + 1 is 5 bars for P = 10 and 9 bars for P = 20.
        mFnREF(ma, n, c.P[k] * 2 / 5 + 1, c.Val(k));
        CopyValid(c.Ok(k), ok, n);
    }
}

IND_HOT void PSY(TCalc& c) {
    const int n = c.n;
    float* up = c.Tmp(0);
    up[0] = 0;
    for (int i = 1; i < n; ++i) up[i] = c.C[i] > c.C[i - 1] ? 1.0f : 0.0f;
    float* psy = c.Val(0);
    mFnCOUNT(up, n, c.P[0], psy);
    // Rising-bar count as a percentage of the window: 6 rises in P = 12 give 50. max(P, 1) keeps
    // the divisor non-zero.
    const float scale = 100.0f / static_cast<float>(std::max(c.P[0], 1));
    for (int i = 0; i < n; ++i) psy[i] *= scale;
    mFnMA(psy, n, c.P[1], c.Val(1));
    SetAllValid(c.Ok(0), n);
    SetAllValid(c.Ok(1), n);
}

IND_HOT void BBI(TCalc& c) {
    const int n = c.n;
    float* ma[4];
    for (int k = 0; k < 4; ++k) {
        ma[k] = c.Tmp(k);
        // Four averages of the close, added in double and divided by 4, valid on every bar.
        mFnMA(c.C, n, c.P[k], ma[k], nullptr, c.Wide(c.C));
    }
    float* out = c.Val(0);
    for (int i = 0; i < n; ++i) {
        const double sum = static_cast<double>(ma[0][i]) + ma[1][i] + ma[2][i] + ma[3][i];
        out[i] = static_cast<float>(sum / 4);
    }
    SetAllValid(c.Ok(0), n);
}

IND_HOT void DMA(TCalc& c) {
    const int n = c.n;
    float* a = c.Tmp(0);
    float* b = c.Tmp(1);
    // DDD = MA(C, P[0]) - MA(C, P[1]) and row 1 is its P[1]-bar average... the average is over
    // P[2].
    mFnMA(c.C, n, c.P[0], a, nullptr, c.Wide(c.C));
    mFnMA(c.C, n, c.P[1], b, nullptr, c.Wide(c.C));
    float* ddd = c.Val(0);
    Difference(a, b, n, ddd);
    mFnMA(ddd, n, c.P[2], c.Val(1));
    SetAllValid(c.Ok(0), n);
    SetAllValid(c.Ok(1), n);
}

IND_HOT void TRIX(TCalc& c) {
    const int n = c.n;
    float* tr = c.Tmp(0);
    // A triple EMA over P[0]; the second and third passes write in place over tr.
    mFnEMA(c.C, n, c.P[0], tr, c.Wide(c.C));
    mFnEMA(tr, n, c.P[0], tr);
    mFnEMA(tr, n, c.P[0], tr);
    float* ref = c.Tmp(1);
    mFnREF(tr, n, 1, ref);
    // A zero previous value (zero prices) is not valid rather than infinite.
    GuardedSpanRatio(tr, ref, ref, nullptr, n, 100, c.Val(0), c.Ok(0));
    mFnMA(c.Val(0), n, c.P[1], c.Val(1));
    SetAllValid(c.Ok(1), n);
}

}  // namespace

// KDJ and KD share one routine that differs only in writing J; any other value writes nothing.
void CalcStandard(TIndCalc calc, TCalc& c) {
    switch (calc) {
        case TIndCalc::MA:
            return MA(c);
        case TIndCalc::VOL:
            return VOL(c);
        case TIndCalc::MACD:
            return MACD(c);
        case TIndCalc::KDJ:
            return StochasticKD(c, true);
        case TIndCalc::RSI:
            return RSI(c);
        case TIndCalc::BOLL:
            return BOLL(c);
        case TIndCalc::WR:
            return WR(c);
        case TIndCalc::OBV:
            return OBV(c);
        case TIndCalc::BIAS:
            return BIAS(c);
        case TIndCalc::BRAR:
            return BRAR(c);
        case TIndCalc::CCI:
            return CCI(c);
        case TIndCalc::DMI:
            return DMI(c);
        case TIndCalc::CR:
            return CR(c);
        case TIndCalc::PSY:
            return PSY(c);
        case TIndCalc::BBI:
            return BBI(c);
        case TIndCalc::KD:
            return StochasticKD(c, false);
        case TIndCalc::DMA:
            return DMA(c);
        case TIndCalc::TRIX:
            return TRIX(c);
        default:
            return;
    }
}

// Bits for Extract, which loads open, high, low and close together whenever any of O, H or L is
// asked for. Unlisted values get all five inputs.
uint8_t CalcInputs(TIndCalc calc) {
    switch (calc) {
        case TIndCalc::MA:
        case TIndCalc::MACD:
        case TIndCalc::RSI:
        case TIndCalc::BOLL:
        case TIndCalc::BIAS:
        case TIndCalc::PSY:
        case TIndCalc::BBI:
        case TIndCalc::DMA:
        case TIndCalc::TRIX:
            return kInC;
        case TIndCalc::VOL:
        case TIndCalc::OBV:
            return kInC | kInV;
        case TIndCalc::KDJ:
        case TIndCalc::WR:
        case TIndCalc::CCI:
        case TIndCalc::DMI:
        case TIndCalc::CR:
        case TIndCalc::KD:
        case TIndCalc::NGZT:
        case TIndCalc::FLZT:
            return kInH | kInL | kInC;
        case TIndCalc::XFLN:
            return kInC | kInV;
        case TIndCalc::BRAR:
        case TIndCalc::JQX:
        case TIndCalc::FBQH:
            return kInO | kInH | kInL | kInC;
        default:
            return kInO | kInH | kInL | kInC | kInV;
    }
}
