// Our own five indicators. Their windows and levels are fixed; they take no parameters.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "IndCalc.h"
#include "IndFunctions.h"
#include "IndVector.h"
#include "core/Commodity.h"

using namespace ind_vec;

namespace {

constexpr float kFullWidth = 10;  // marker width in tenths of a candle body

// (a + b + c) / 3 of three series into out.
// (C - LLV(L, w)) * 100 / (HHV(H, w) - LLV(L, w)), 0 where the range is empty; `ok`
// receives where it is not. `llv` and `hhv` keep the window's lowest low and highest high.
void RangePosition(const float* c, const float* l, const float* h, int n, int w, float* llv,
                   float* hhv, float* out, bool* ok) {
    mFnLLV(l, n, w, llv);
    mFnHHV(h, n, w, hhv);
    GuardedSpanRatio(c, llv, hhv, llv, n, 100, out, ok);
}

// 金钱线: a weighted price line W with channels from its highs and lows of 5, 10 and 20
// bars (twice smoothed), a stop line S from its lows of 2, 4 and 6 bars, and the signals of
// W leaving or touching S.
IND_HOT void JQX(TCalc& c) {
    const int n = c.n;
    float* t = c.Tmp(0);
    for (int i = 0; i < n; ++i) {
        t[i] = static_cast<float>((3.0 * c.C[i] + static_cast<double>(c.L[i]) + c.H[i] + c.O[i]) *
                                  (1.0 / 6));
    }
    float* w = c.Val(2);
    const int head = std::min(n, 7);
    for (int i = 0; i < head; ++i) {
        double sum = 0;
        for (int k = 0; k < 8; ++k) sum += (8 - k) * static_cast<double>(t[std::max(i - k, 0)]);
        w[i] = static_cast<float>(sum / 36);
    }
    for (int i = head; i < n; ++i) {
        const double sum = 8.0 * t[i] + 7.0 * t[i - 1] + 6.0 * t[i - 2] + 5.0 * t[i - 3] +
                           4.0 * t[i - 4] + 3.0 * t[i - 5] + 2.0 * t[i - 6] + t[i - 7];
        w[i] = static_cast<float>(sum / 36);
    }
    static constexpr int kChannel[3] = {5, 10, 20};
    static constexpr int kStop[3] = {2, 4, 6};
    float* up1 = c.Tmp(1);
    float* dn1 = c.Tmp(2);
    float* scratch = c.Tmp(3);  // with Tmp(4) and Tmp(5)
    mFnExtremeMean3(w, n, true, kChannel, up1, scratch);
    mFnExtremeMean3(w, n, false, kChannel, dn1, scratch);
    float* up2 = c.Val(0);
    float* dn2 = c.Val(1);
    mFnExtremeMean3(up1, n, true, kChannel, up2, scratch);
    mFnExtremeMean3(dn1, n, false, kChannel, dn2, scratch);
    float* s = c.Val(3);
    mFnExtremeMean3(w, n, false, kStop, s, scratch);
    float* touch = c.Val(4);
    bool* touch_ok = c.Ok(4);
    float* width = c.Val(5);
    bool* width_ok = c.Ok(5);
    GuardedRatio(up2, dn2, n, 100, width, width_ok);
    std::memcpy(touch, s, static_cast<size_t>(n) * sizeof(float));
    for (int i = 0; i < n; ++i) {
        touch_ok[i] = w[i] == s[i];
        width[i] = width_ok[i] ? width[i] - 100 : 0.0f;
    }
    // Rows 6 and 7: the signals of A = (W > S) against B = (W = S) and of B against A, in
    // one pass (see mFnSignal: the state is the last signal that held).
    float* leave = c.Val(6);
    float* reach = c.Val(7);
    int last_leave = 0, last_reach = 0;
    for (int i = 0; i < n; ++i) {
        const bool a = w[i] > s[i];
        const bool b = w[i] == s[i];
        const int e1 = a ? 1 : (b ? 2 : 0);
        const int e2 = b ? 1 : (a ? 2 : 0);
        const int s1 = e1 != 0 ? e1 : last_leave;
        const int s2 = e2 != 0 ? e2 : last_reach;
        leave[i] = static_cast<float>(s1 != last_leave ? s1 : 0);
        reach[i] = static_cast<float>(s2 != last_reach ? s2 : 0);
        last_leave = s1;
        last_reach = s2;
    }
    for (int k : {0, 1, 2, 3, 6, 7}) SetAllValid(c.Ok(k), n);
}

// 牛股侦探: a fast stochastic line against a band whose levels follow the year line's
// direction, with bars where the line leaves the band.
IND_HOT void NGZT(TCalc& c) {
    const int n = c.n;
    float* rsv = c.Tmp(0);
    bool* ok = c.Ok(0);
    RangePosition(c.C, c.L, c.H, n, 8, c.Tmp(1), c.Tmp(2), rsv, ok);
    float* line = c.Val(0);
    mFnEMA(rsv, n, 3, line);
    for (int i = 0; i < n; ++i) line[i] = (line[i] - 50.0f) * 2.0f;
    std::memcpy(c.Val(3), line, static_cast<size_t>(n) * sizeof(float));
    std::memcpy(c.Ok(3), ok, static_cast<size_t>(n));
    float* year = c.Tmp(1);
    mFnMA(c.C, n, 250, year, nullptr, c.Wide(c.C));
    float* low = c.Val(1);
    float* high = c.Val(2);
    TStickMark* below = c.Mark(4);
    TStickMark* beyond = c.Mark(5);
    bool* below_ok = c.Ok(4);
    bool* beyond_ok = c.Ok(5);
    for (int i = 0; i < n; ++i) {
        const float m = year[i];
        const float pm = year[i > 0 ? i - 1 : 0];
        low[i] = m >= pm ? -70.0f : -93.0f;
        high[i] = m > pm ? 93.0f : 70.0f;
        const bool under = line[i] < low[i];
        below[i] = under ? TStickMark{low[i], line[i], kFullWidth, 0} : TStickMark{};
        below_ok[i] = under && ok[i];
        const bool over = line[i] > high[i];
        beyond[i] = over ? TStickMark{line[i], high[i], kFullWidth, 0} : TStickMark{};
        beyond_ok[i] = over && ok[i];
    }
    SetAllValid(c.Ok(1), n);
    SetAllValid(c.Ok(2), n);
}

// 翻倍起航: six averages up to 576 bars, how far the five shorter ones spread, and a start
// signal when they line up low in the long-term range.
IND_HOT void FBQH(TCalc& c) {
    const int n = c.n;
    static constexpr int kWindows[6] = {20, 30, 60, 120, 250, 576};
    for (int k = 0; k < 6; ++k) mFnMA(c.C, n, kWindows[k], c.Val(k), c.Ok(k), c.Wide(c.C));
    float* low_avg = c.Tmp(0);
    float* high_avg = c.Tmp(1);
    mFnMA(c.L, n, 2500, low_avg, nullptr, c.Wide(c.L));
    mFnMA(c.H, n, 2500, high_avg, nullptr, c.Wide(c.H));
    const float* ma20 = c.Val(0);
    const float* ma30 = c.Val(1);
    const float* ma60 = c.Val(2);
    const float* ma120 = c.Val(3);
    const float* ma250 = c.Val(4);
    const float* ma576 = c.Val(5);
    float* spread = c.Val(6);
    bool* spread_ok = c.Ok(6);
    float* start = c.Val(7);
    bool* start_ok = c.Ok(7);
    // Rows 0..4 are all valid from bar 249 on (the 250-bar average), row 5 from bar 575.
    const int five = std::min(n, 249);
    const int six = std::min(n, 575);
    std::fill(spread, spread + five, 0.0f);
    SetAllValid(spread_ok, five, false);
    float* mx = c.Tmp(2);
    float* mn = c.Tmp(3);
    int i = five;
    for (; i + 4 <= n; i += 4) {
        const F4 a = LoadF4(ma20 + i), b = LoadF4(ma30 + i), d = LoadF4(ma60 + i);
        const F4 e = LoadF4(ma120 + i), f = LoadF4(ma250 + i);
        StoreF4(mx + i, Max(Max(Max(a, b), Max(d, e)), f));
        StoreF4(mn + i, Min(Min(Min(a, b), Min(d, e)), f));
    }
    for (; i < n; ++i) {
        mx[i] =
            std::max(std::max(std::max(ma20[i], ma30[i]), std::max(ma60[i], ma120[i])), ma250[i]);
        mn[i] =
            std::min(std::min(std::min(ma20[i], ma30[i]), std::min(ma60[i], ma120[i])), ma250[i]);
    }
    GuardedRatio(mx + five, mn + five, n - five, 100, spread + five, spread_ok + five);
    for (int i = five; i < n; ++i) spread[i] = spread_ok[i] ? spread[i] - 100 : 0.0f;
    // POS = (C - LOWAVG) / (HIGHAVG - LOWAVG), where they differ.
    float* pos = c.Tmp(2);
    bool* range = c.OkScratch();
    GuardedSpanRatio(c.C, low_avg, high_avg, low_avg, n, 1, pos, range);
    std::fill(start, start + n, 0.0f);
    SetAllValid(start_ok, six, false);
    i = six;
    for (; i + 4 <= n; i += 4) {
        const F4 a = LoadF4(ma20 + i), b = LoadF4(ma30 + i), cl = LoadF4(c.C + i);
        const I4 valid = LoadFlags(spread_ok + i) & LoadFlags(range + i);
        const I4 lined_up = (a > b) & (b > LoadF4(ma60 + i)) &
                            (LoadF4(ma60 + i) > LoadF4(ma120 + i)) & (b > LoadF4(ma250 + i)) &
                            (cl > LoadF4(c.O + i)) & (cl > b) & (LoadF4(pos + i) < 0.29f) &
                            (LoadF4(spread + i) < 10.0f) & (a > LoadF4(ma576 + i));
        StoreFlags(start_ok + i, valid);
        StoreF4(start + i, (valid & lined_up) != 0 ? F4{1, 1, 1, 1} : F4{});
    }
    for (; i < n; ++i) {
        start_ok[i] = spread_ok[i] & range[i];
        const bool lined_up = (ma20[i] > ma30[i]) & (ma30[i] > ma60[i]) & (ma60[i] > ma120[i]) &
                              (ma30[i] > ma250[i]) & (c.C[i] > c.O[i]) & (c.C[i] > ma30[i]) &
                              (pos[i] < 0.29f) & (spread[i] < 10) & (ma20[i] > ma576[i]);
        start[i] = start_ok[i] & lined_up ? 1.0f : 0.0f;
    }
}

// 先锋量能: volume with markers on doubled, shrinking, lowest, steady and bursting volume.
IND_HOT void XFLN(TCalc& c) {
    const int n = c.n;
    const float* v = c.V;
    std::memcpy(c.Val(0), v, static_cast<size_t>(n) * sizeof(float));
    SetAllValid(c.Ok(0), n);
    float* lv21 = c.Tmp(0);
    float* lv100 = c.Tmp(1);
    float* ma5 = c.Val(5);
    mFnLLV(v, n, 21, lv21);
    mFnLLV(v, n, 100, lv100);
    mFnMA(v, n, 5, ma5, c.Ok(5), c.Wide(v));
    mFnMA(v, n, 60, c.Val(6), c.Ok(6), c.Wide(v));
    mFnMA(v, n, 135, c.Val(7), c.Ok(7), c.Wide(v));
    // Rows 1..4 carry the same bar from 0 to V on every bar; their validity picks where it
    // shows.
    TStickMark* bars = c.Mark(1);
    TStickMark* burst_bars = c.Mark(8);
    for (int i = 0; i < n; ++i) {
        bars[i] = TStickMark{v[i], 0, kFullWidth, 0};
        burst_bars[i] = TStickMark{static_cast<float>(v[i] * 2.0 / 3), 0, kFullWidth, 0};
    }
    for (int k = 2; k <= 4; ++k)
        std::memcpy(c.Mark(k), bars, static_cast<size_t>(n) * sizeof(TStickMark));
    bool* doubled = c.Ok(1);
    bool* shrunk = c.Ok(2);
    bool* lowest = c.Ok(3);
    bool* steady = c.Ok(4);
    bool* burst = c.Ok(8);
    // The first bar is its own previous bar.
    doubled[0] = v[0] * 10.0 >= v[0] * 19.0 && c.C[0] > 0;
    shrunk[0] = lowest[0] = false;
    steady[0] = v[0] > 0;
    burst[0] = ma5[0] > 0 && v[0] > 3.0 * ma5[0] && c.C[0] > 0;
    for (int i = 1; i < n; ++i) {
        const double vol = v[i];
        const double pv = v[i - 1];
        // Ratios as products of whole numbers, so "exactly 1.9 times" and "exactly 5 %"
        // compare exactly for volumes (integers).
        doubled[i] = (vol * 10 >= pv * 19) & (c.C[i] > 0);
        shrunk[i] = v[i] < lv21[i - 1];
        lowest[i] = v[i] < lv100[i - 1];
        steady[i] = (pv > 0) & (std::fabs(vol - pv) * 20 <= pv);
        const double ref = ma5[i - 1];
        burst[i] = (ref > 0) & (vol > 3 * ref) & (c.C[i] > 0);
    }
}

// Whole days since the Monday of the week of 1900-01-01, for "same week" tests that also
// tell years apart.
int64_t WeekIndex(TDateTime t) {
    const auto day = static_cast<int64_t>(std::floor(t));
    const int64_t d = day - 2;  // 1900-01-01, a Monday, is day 2
    return d >= 0 ? d / 7 : -((-d + 6) / 7);
}

// How the security's bar time compares with the index bar's: 0 in the same week (weekly)
// or month (monthly), else the difference of the date-times.
float BarTimeOrder(uint8_t k_type, TDateTime mine, TDateTime index) {
    if (k_type == kKLineWeek) {
        if (WeekIndex(mine) == WeekIndex(index)) return 0;
    } else if (k_type == kKLineMonth) {
        int y1, m1, d1, y2, m2, d2;
        DecodeDate(mine, &y1, &m1, &d1);
        DecodeDate(index, &y2, &m2, &d2);
        if (y1 == y2 && m1 == m2) return 0;
    } else if (k_type > kKLineMonth) {
        return 0;
    }
    return static_cast<float>(mine - index);
}

inline float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

// 飞龙在天: the stochastic position of the security and of its market index over 34 bars,
// against the levels 20, 50 and 80.
IND_HOT void FLZT(TCalc& c) {
    const int n = c.n;
    float* rsv = c.Tmp(0);
    bool* ok = c.Ok(0);
    RangePosition(c.C, c.L, c.H, n, 34, c.Tmp(1), c.Tmp(2), rsv, ok);
    mFnEMA(rsv, n, 3, c.Val(0));

    // The index's bar for each of the security's bars; a cursor that only moves forward.
    float* ic = c.Tmp(3);
    float* il = c.Tmp(4);
    float* ih = c.Tmp(5);
    std::fill(ic, ic + n, 0.0f);
    std::fill(il, il + n, 0.0f);
    std::fill(ih, ih + n, 0.0f);
    auto take = [&](int m, int j) {
        ic[m] = Finite(c.bars2[j].msClose);
        il[m] = Finite(c.bars2[j].msLow);
        ih[m] = Finite(c.bars2[j].msHigh);
    };
    int j = 0;
    if (c.kType < kKLineWeek) {
        // Minute and daily bars match by time.
        for (int m = 0; m < n && j < c.n2; ++m) {
            const TDateTime t = c.bars[m].mTime;
            while (j < c.n2 && c.bars2[j].mTime < t) ++j;
            if (j < c.n2 && c.bars2[j].mTime == t) take(m, j++);
        }
    } else {
        for (int m = 0; m < n; ++m) {
            while (j < c.n2) {
                const float d = BarTimeOrder(c.kType, c.bars[m].mTime, c.bars2[j].mTime);
                if (d == 0) {
                    take(m, j++);
                    break;
                }
                if (d < 0) break;
                ++j;
            }
        }
    }
    float* llv = c.Tmp(1);
    float* hhv = c.Tmp(2);
    float* irsv = c.Tmp(6);
    bool* index_ok = c.Ok(1);
    RangePosition(ic, il, ih, n, 34, llv, hhv, irsv, index_ok);
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const I4 all = LoadFlags(index_ok + i) & (LoadF4(ic + i) != 0.0f) &
                       (LoadF4(il + i) != 0.0f) & (LoadF4(ih + i) != 0.0f) &
                       (LoadF4(llv + i) != 0.0f) & (LoadF4(hhv + i) != 0.0f);
        StoreFlags(index_ok + i, all);
    }
    for (; i < n; ++i) {
        index_ok[i] = index_ok[i] & (ic[i] != 0) & (il[i] != 0) & (ih[i] != 0) & (llv[i] != 0) &
                      (hhv[i] != 0);
    }
    mFnEMA(irsv, n, 3, c.Val(1));
    static constexpr float kLevels[3] = {20, 50, 80};
    for (int k = 0; k < 3; ++k) {
        std::fill(c.Val(2 + k), c.Val(2 + k) + n, kLevels[k]);
        SetAllValid(c.Ok(2 + k), n);
    }
}

}  // namespace

void CalcOwn(TIndCalc calc, TCalc& c) {
    switch (calc) {
        case TIndCalc::JQX:
            return JQX(c);
        case TIndCalc::NGZT:
            return NGZT(c);
        case TIndCalc::FBQH:
            return FBQH(c);
        case TIndCalc::XFLN:
            return XFLN(c);
        case TIndCalc::FLZT:
            return FLZT(c);
        default:
            return;
    }
}
