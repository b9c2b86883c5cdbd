#include "IndFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "IndVector.h"

using namespace ind_vec;

namespace {

// Sums of squares of index-sized prices are not exact in double; re-summing the window
// now and then keeps their rounding from adding up over a long series.
constexpr int kRebaseBars = 1024;

// The series in double, for the sums: converted once, four at a time, instead of each
// value twice (entering and leaving the window). Per thread, grown to the longest series.
IND_INLINE const double* Widened(const float* x, int n) {
    thread_local std::vector<double> buf;
    if (buf.size() < static_cast<size_t>(n)) buf.resize(static_cast<size_t>(n));
    double* d = buf.data();
    for (int i = 0; i < n; ++i) d[i] = x[i];
    return d;
}

IND_INLINE void SetValid(bool* valid, int from, int n) {
    if (valid == nullptr) return;
    from = std::clamp(from, 0, n);
    std::memset(valid, 0, static_cast<size_t>(from));
    std::memset(valid + from, 1, static_cast<size_t>(n - from));
}

template <bool kMax>
IND_INLINE float Pick(float a, float b) {
    return kMax ? (a > b ? a : b) : (a < b ? a : b);
}
template <bool kMax>
IND_INLINE F4 Pick(F4 a, F4 b) {
    return kMax ? Max(a, b) : Min(a, b);
}

// out[i] = extreme of out[i] and out[i - h] for i >= h, in place. Going downwards, each
// step still reads the values before this pass.
template <bool kMax>
IND_INLINE void FoldBack(float* out, int n, int h) {
    int i = n - 4;
    for (; i >= h; i -= 4) StoreF4(out + i, Pick<kMax>(LoadF4(out + i), LoadF4(out + i - h)));
    for (int j = std::min(i + 3, n - 1); j >= h; --j) out[j] = Pick<kMax>(out[j], out[j - h]);
}

// The extreme of windows of w bars by doubling: after the passes out[i] holds the extreme
// of the P bars up to i (P the largest power of two <= w), and two such windows cover w.
// A handful of vector passes, whatever the data; bars before w - 1 get the extreme so far.
template <bool kMax>
IND_INLINE void WindowExtreme(const float* x, int n, int w, float* out) {
    if (n <= 0) return;
    w = std::clamp(w, 1, n);
    if (w == 1) {
        std::memcpy(out, x, static_cast<size_t>(n) * sizeof(float));
        return;
    }
    int p = 2;
    while (p * 2 <= w) p *= 2;
    out[0] = x[0];
    int i = 1;
    for (; i + 4 <= n; i += 4) StoreF4(out + i, Pick<kMax>(LoadF4(x + i), LoadF4(x + i - 1)));
    for (; i < n; ++i) out[i] = Pick<kMax>(x[i], x[i - 1]);
    for (int h = 2; h < p; h *= 2) FoldBack<kMax>(out, n, h);
    if (w > p) FoldBack<kMax>(out, n, w - p);
}

// out[i] = extreme of t[i] and t[i - k] (t[i] before bar k); t is not changed.
template <bool kMax>
IND_INLINE void FoldInto(const float* t, int n, int k, float* out) {
    k = std::min(k, n);
    std::memcpy(out, t, static_cast<size_t>(k) * sizeof(float));
    int i = k;
    for (; i + 4 <= n; i += 4) StoreF4(out + i, Pick<kMax>(LoadF4(t + i), LoadF4(t + i - k)));
    for (; i < n; ++i) out[i] = Pick<kMax>(t[i], t[i - k]);
}

// The mean of three window extremes of one series; one table of doublings serves all
// three windows.
template <bool kMax>
IND_INLINE void ExtremeMean3(const float* x, int n, const int* windows, float* out,
                             float* scratch) {
    float* table = scratch;
    float* part[2] = {scratch + n, scratch + 2 * n};
    std::memcpy(table, x, static_cast<size_t>(n) * sizeof(float));
    int p = 1;  // the table holds the extreme of the p bars up to each bar
    for (int k = 0; k < 3; ++k) {
        const int w = std::clamp(windows[k], 1, n);
        while (p * 2 <= w) {
            FoldBack<kMax>(table, n, p);
            p *= 2;
        }
        FoldInto<kMax>(table, n, w - p, k < 2 ? part[k] : out);
    }
    for (int i = 0; i < n; ++i) {
        out[i] =
            static_cast<float>((static_cast<double>(part[0][i]) + part[1][i] + out[i]) * (1.0 / 3));
    }
}

// y[0] = x[0]; y[i] = a x[i] + b y[i-1]. Eight bars per step: each bar's share of the
// eight is summed within the block, and the running value enters once per block, so the
// chain from one block to the next is a single multiply-add.
IND_INLINE void Recurrence(const float* x, const double* wide, int n, double a, double b,
                           float* out) {
    if (n <= 0) return;
    double y = x[0];
    out[0] = x[0];
    const double b2 = b * b, b4 = b2 * b2, b8 = b4 * b4;
    const D4 lo = {b, b2, b2 * b, b4};
    const D4 hi = lo * Bcast(b4);
    const D4 va = Bcast(a), vb = Bcast(b), vb2 = Bcast(b2);
    int i = 1;
    if (i + 8 <= n) {
        const double* xd = wide != nullptr ? wide : Widened(x, n);
        for (; i + 8 <= n; i += 8) {
            D4 za = va * LoadD4(xd + i);
            za += vb * __builtin_shufflevector(za, D4{}, 4, 0, 1, 2);
            za += vb2 * __builtin_shufflevector(za, D4{}, 4, 5, 0, 1);
            D4 zb = va * LoadD4(xd + i + 4);
            zb += vb * __builtin_shufflevector(zb, D4{}, 4, 0, 1, 2);
            zb += vb2 * __builtin_shufflevector(zb, D4{}, 4, 5, 0, 1);
            zb += lo * Splat3(za);
            const D4 vy = Bcast(y);
            StoreF4(out + i, Narrow(za + lo * vy));
            StoreF4(out + i + 4, Narrow(zb + hi * vy));
            y = zb[3] + b8 * y;
        }
    }
    for (; i < n; ++i) {
        y = a * x[i] + b * y;
        out[i] = static_cast<float>(y);
    }
}

}  // namespace

IND_HOT void mFnMA(const float* x, int n, int w, float* out, bool* valid, const double* wide) {
    if (n <= 0) return;
    w = std::max(w, 1);
    double sum = 0;
    int i = 0;
    const int warm = std::min(w - 1, n);
    const double* xd = wide != nullptr ? wide : Widened(x, n);
    // Before the window fills: the average of the bars so far.
    if (warm >= 4) {
        D4 s{}, count = {1, 2, 3, 4};
        for (; i + 4 <= warm; i += 4) {
            const D4 p = LanePrefix(LoadD4(xd + i));
            StoreF4(out + i, Narrow((s + p) / count));
            s += Splat3(p);
            count += Bcast(4);
        }
        sum = s[0];
    }
    for (; i < warm; ++i) {
        sum += x[i];
        out[i] = static_cast<float>(sum / (i + 1));
    }
    const double inv = 1.0 / w;
    if (i < n) {
        sum += x[i];
        out[i] = static_cast<float>(sum * inv);
        ++i;
    }
    // The difference of two floats is exact in double, so the sum drifts only when it
    // outgrows 53 bits.
    if (i + 4 <= n) {
        D4 s = Bcast(sum);
        const D4 scale = Bcast(inv);
        for (; i + 4 <= n; i += 4) {
            const D4 p = LanePrefix(LoadD4(xd + i) - LoadD4(xd + i - w));
            StoreF4(out + i, Narrow((s + p) * scale));
            s += Splat3(p);
        }
        sum = s[0];
    }
    for (; i < n; ++i) {
        sum += static_cast<double>(x[i]) - static_cast<double>(x[i - w]);
        out[i] = static_cast<float>(sum * inv);
    }
    SetValid(valid, w - 1, n);
}

IND_HOT void mFnSMA(const float* x, int n, int w, int m, float* out, const double* wide) {
    w = std::max(w, 1);
    Recurrence(x, wide, n, static_cast<double>(m) / w, static_cast<double>(w - m) / w, out);
}

IND_HOT void mFnEMA(const float* x, int n, int w, float* out, const double* wide) {
    w = std::max(w, 1);
    Recurrence(x, wide, n, 2.0 / (w + 1), (w - 1.0) / (w + 1), out);
}

IND_HOT void mFnSUM(const float* x, int n, int w, float* out, const double* wide) {
    if (n <= 0) return;
    double sum = 0;
    int i = 0;
    if (w <= 0) {
        if (i + 4 <= n) {
            const double* xd = wide != nullptr ? wide : Widened(x, n);
            D4 s = Bcast(sum);
            for (; i + 4 <= n; i += 4) {
                const D4 p = LanePrefix(LoadD4(xd + i));
                StoreF4(out + i, Narrow(s + p));
                s += Splat3(p);
            }
            sum = s[0];
        }
        for (; i < n; ++i) {
            sum += x[i];
            out[i] = static_cast<float>(sum);
        }
        return;
    }
    for (; i < std::min(w, n); ++i) {
        sum += x[i];
        out[i] = static_cast<float>(sum);
    }
    if (i + 4 <= n) {
        const double* xd = wide != nullptr ? wide : Widened(x, n);
        D4 s = Bcast(sum);
        for (; i + 4 <= n; i += 4) {
            const D4 p = LanePrefix(LoadD4(xd + i) - LoadD4(xd + i - w));
            StoreF4(out + i, Narrow(s + p));
            s += Splat3(p);
        }
        sum = s[0];
    }
    for (; i < n; ++i) {
        sum += static_cast<double>(x[i]) - static_cast<double>(x[i - w]);
        out[i] = static_cast<float>(sum);
    }
}

IND_HOT void mFnCOUNT(const float* x, int n, int w, float* out) {
    if (n <= 0) return;
    w = std::max(w, 1);
    int count = 0;
    int i = 0;
    for (; i < std::min(w, n); ++i) {
        count += x[i] != 0;
        out[i] = static_cast<float>(count);
    }
    for (; i + 4 <= n; i += 4) {
        const I4 c = count + LanePrefix((LoadF4(x + i - w) != 0.0f) - (LoadF4(x + i) != 0.0f));
        StoreF4(out + i, __builtin_convertvector(c, F4));
        count = c[3];
    }
    for (; i < n; ++i) {
        count += (x[i] != 0) - (x[i - w] != 0);
        out[i] = static_cast<float>(count);
    }
}

void mFnREF(const float* x, int n, int k, float* out) {
    if (n <= 0) return;
    k = std::clamp(k, 0, n);
    std::memmove(out + k, x, static_cast<size_t>(n - k) * sizeof(float));
    std::fill(out, out + k, x[0]);
}

IND_HOT void mFnLLV(const float* x, int n, int w, float* out) {
    WindowExtreme<false>(x, n, w, out);
}

IND_HOT void mFnHHV(const float* x, int n, int w, float* out) {
    WindowExtreme<true>(x, n, w, out);
}

IND_HOT void mFnExtremes(const float* x, int n, bool highest, const int* windows, int count,
                         float* const* outs, float* scratch) {
    if (n <= 0) return;
    // Windows in ascending order, each with its output.
    int order[8];
    count = std::min(count, 8);
    for (int k = 0; k < count; ++k) {
        int j = k;
        for (; j > 0 && windows[order[j - 1]] > windows[k]; --j) order[j] = order[j - 1];
        order[j] = k;
    }
    std::memcpy(scratch, x, static_cast<size_t>(n) * sizeof(float));
    int p = 1;
    for (int k = 0; k < count; ++k) {
        const int w = std::clamp(windows[order[k]], 1, n);
        while (p * 2 <= w) {
            if (highest) {
                FoldBack<true>(scratch, n, p);
            } else {
                FoldBack<false>(scratch, n, p);
            }
            p *= 2;
        }
        if (highest) {
            FoldInto<true>(scratch, n, w - p, outs[order[k]]);
        } else {
            FoldInto<false>(scratch, n, w - p, outs[order[k]]);
        }
    }
}

IND_HOT void mFnExtremeMean3(const float* x, int n, bool highest, const int* windows, float* out,
                             float* scratch) {
    if (n <= 0) return;
    if (highest) {
        ExtremeMean3<true>(x, n, windows, out, scratch);
    } else {
        ExtremeMean3<false>(x, n, windows, out, scratch);
    }
}

IND_HOT void mFnSTD(const float* x, int n, int w, float* out, const double* wide, float* mean) {
    if (n <= 0) return;
    w = std::max(w, 1);
    if (w == 1) {
        std::fill(out, out + n, 0.0f);
        if (mean != nullptr) std::memcpy(mean, x, static_cast<size_t>(n) * sizeof(float));
        return;
    }
    // Sums of deviations from a recent value: a flat window gives exactly 0, and prices far
    // from zero lose nothing to cancellation. The variance goes to `out` and its root is
    // taken at the end.
    double base = x[0];
    double s1 = 0, s2 = 0;
    int i = 0;
    out[0] = 0;
    for (; i < std::min(w, n); ++i) {
        const double d = x[i] - base;
        s1 += d;
        s2 += d * d;
        const int k = i + 1;
        out[i] = k > 1 ? static_cast<float>((s2 - s1 * s1 / k) / (k - 1)) : 0.0f;
        if (mean != nullptr) mean[i] = static_cast<float>(base + s1 / k);
    }
    const double inv_w = 1.0 / w;
    const double inv_w1 = 1.0 / (w - 1);
    const int chunk = std::max(kRebaseBars, 4 * w);
    const double* xd = wide != nullptr ? wide : Widened(x, n);
    for (int c = i; c < n; c += chunk) {
        // Each chunk starts its sums afresh from the window before it.
        base = x[c];
        s1 = s2 = 0;
        for (int j = c - w; j < c; ++j) {
            const double d = x[j] - base;
            s1 += d;
            s2 += d * d;
        }
        const int end = std::min(n, c + chunk);
        int k = c;
        D4 v1 = Bcast(s1), v2 = Bcast(s2);
        const D4 vbase = Bcast(base), vw = Bcast(inv_w), vw1 = Bcast(inv_w1);
        for (; k + 4 <= end; k += 4) {
            const D4 in = LoadD4(xd + k) - vbase;
            const D4 gone = LoadD4(xd + k - w) - vbase;
            const D4 p1 = LanePrefix(in - gone);
            const D4 p2 = LanePrefix(in * in - gone * gone);
            const D4 a = v1 + p1;
            StoreF4(out + k, Narrow(((v2 + p2) - a * a * vw) * vw1));
            if (mean != nullptr) StoreF4(mean + k, Narrow(vbase + a * vw));
            v1 += Splat3(p1);
            v2 += Splat3(p2);
        }
        s1 = v1[0];
        s2 = v2[0];
        for (; k < end; ++k) {
            const double d = x[k] - base, o = x[k - w] - base;
            s1 += d - o;
            s2 += d * d - o * o;
            out[k] = static_cast<float>((s2 - s1 * s1 * inv_w) * inv_w1);
            if (mean != nullptr) mean[k] = static_cast<float>(base + s1 * inv_w);
        }
    }
    // A rounding residue below zero is no spread at all.
    for (int j = 0; j < n; ++j) out[j] = out[j] > 0 ? std::sqrt(out[j]) : 0.0f;
}

IND_HOT void mFnAVEDEV(const float* x, const float* ma, int n, int w, float* out, bool* valid) {
    if (n <= 0) return;
    w = std::max(w, 1);
    const int first = std::min(w - 1, n);
    std::fill(out, out + first, 0.0f);
    const float inv = 1.0f / static_cast<float>(w);
    // Eight bars at a time, each against its own average: the window's values are read at
    // the same offsets for all eight.
    int i = first;
    for (; i + 8 <= n; i += 8) {
        const F8 m = LoadF8(ma + i);
        F8 acc{};
        for (int j = 0; j < w; ++j) {
            const F8 d = LoadF8(x + i - j) - m;
            acc += d < 0 ? -d : d;
        }
        StoreF8(out + i, acc * inv);
    }
    for (; i < n; ++i) {
        const float m = ma[i];
        float acc = 0;
        for (int j = 0; j < w; ++j) acc += std::fabs(x[i - j] - m);
        out[i] = acc * inv;
    }
    SetValid(valid, w - 1, n);
}

void mFnSignal(const float* a, const float* b, int n, float* out) {
    // The state is the last signal that held: 1 from a bar where A = 1, else 2 from a bar
    // where B = 1, else unchanged. A signal is given where the state changes. Only a
    // conditional move stands between one bar and the next.
    int last = 0;
    for (int i = 0; i < n; ++i) {
        const int event = a[i] == 1 ? 1 : (b[i] == 1 ? 2 : 0);
        const int state = event != 0 ? event : last;
        out[i] = static_cast<float>(state != last ? state : 0);
        last = state;
    }
}
