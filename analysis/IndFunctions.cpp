#include "IndFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Sums of squares of index-sized prices are not exact in double; re-summing the window
// now and then keeps their rounding from adding up over a long series.
constexpr int kRebaseBars = 1024;

void SetValid(bool* valid, int from, int n) {
    if (valid == nullptr) return;
    from = std::clamp(from, 0, n);
    std::memset(valid, 0, static_cast<size_t>(from));
    std::memset(valid + from, 1, static_cast<size_t>(n - from));
}

template <class Better>
void WindowExtreme(const float* x, int n, int w, float* out, Better better) {
    if (n <= 0) return;
    w = std::max(w, 1);
    float cur = x[0];
    int pos = 0;
    out[0] = cur;
    for (int i = 1; i < n; ++i) {
        const float v = x[i];
        if (!better(cur, v)) {
            // Ties move the extreme to the newest bar, so it stays in the window longest.
            cur = v;
            pos = i;
        } else if (pos <= i - w) {
            const int first = i - w + 1;
            cur = x[i];
            pos = i;
            for (int j = i - 1; j >= first; --j) {
                if (better(x[j], cur)) {
                    cur = x[j];
                    pos = j;
                }
            }
        }
        out[i] = cur;
    }
}

}  // namespace

void mFnMA(const float* x, int n, int w, float* out, bool* valid) {
    if (n <= 0) return;
    w = std::max(w, 1);
    double sum = 0;
    int i = 0;
    const int warm = std::min(w - 1, n);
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
    for (; i < n; ++i) {
        // The difference of two floats is exact in double, so the sum drifts only when it
        // outgrows 53 bits.
        sum += static_cast<double>(x[i]) - static_cast<double>(x[i - w]);
        out[i] = static_cast<float>(sum * inv);
    }
    SetValid(valid, w - 1, n);
}

void mFnSMA(const float* x, int n, int w, int m, float* out) {
    if (n <= 0) return;
    w = std::max(w, 1);
    const double a = static_cast<double>(m) / w;
    const double b = static_cast<double>(w - m) / w;
    double y = x[0];
    out[0] = x[0];
    for (int i = 1; i < n; ++i) {
        y = a * x[i] + b * y;
        out[i] = static_cast<float>(y);
    }
}

void mFnEMA(const float* x, int n, int w, float* out) {
    if (n <= 0) return;
    w = std::max(w, 1);
    const double a = 2.0 / (w + 1);
    const double b = (w - 1.0) / (w + 1);
    double y = x[0];
    out[0] = x[0];
    for (int i = 1; i < n; ++i) {
        y = a * x[i] + b * y;
        out[i] = static_cast<float>(y);
    }
}

void mFnSUM(const float* x, int n, int w, float* out) {
    if (n <= 0) return;
    double sum = 0;
    if (w <= 0) {
        for (int i = 0; i < n; ++i) {
            sum += x[i];
            out[i] = static_cast<float>(sum);
        }
        return;
    }
    int nonzero = 0;
    for (int i = 0; i < n; ++i) {
        sum += x[i];
        nonzero += x[i] != 0;
        if (i >= w) {
            sum -= x[i - w];
            nonzero -= x[i - w] != 0;
        }
        if (nonzero == 0) sum = 0;
        out[i] = static_cast<float>(sum);
    }
}

void mFnCOUNT(const float* x, int n, int w, float* out) {
    if (n <= 0) return;
    w = std::max(w, 1);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        count += x[i] != 0;
        if (i >= w) count -= x[i - w] != 0;
        out[i] = static_cast<float>(count);
    }
}

void mFnREF(const float* x, int n, int k, float* out) {
    if (n <= 0) return;
    k = std::clamp(k, 0, n);
    std::memmove(out + k, x, static_cast<size_t>(n - k) * sizeof(float));
    std::fill(out, out + k, x[0]);
}

void mFnLLV(const float* x, int n, int w, float* out) {
    WindowExtreme(x, n, w, out, [](float kept, float v) { return kept < v; });
}

void mFnHHV(const float* x, int n, int w, float* out) {
    WindowExtreme(x, n, w, out, [](float kept, float v) { return kept > v; });
}

void mFnSTD(const float* x, int n, int w, float* out) {
    if (n <= 0) return;
    w = std::max(w, 1);
    // Sums of deviations from a recent value: a flat window gives exactly 0, and prices far
    // from zero lose nothing to cancellation.
    double base = x[0];
    double s1 = 0, s2 = 0;
    const double inv_w = 1.0 / w;
    const double inv_w1 = w > 1 ? 1.0 / (w - 1) : 0.0;
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % kRebaseBars == 0) {
            base = x[i];
            s1 = s2 = 0;
            // The window before this bar, including the value about to leave it.
            for (int j = std::max(0, i - w); j < i; ++j) {
                const double d = x[j] - base;
                s1 += d;
                s2 += d * d;
            }
        }
        const double d = x[i] - base;
        s1 += d;
        s2 += d * d;
        if (i >= w) {
            const double o = x[i - w] - base;
            s1 -= o;
            s2 -= o * o;
        }
        double var;
        if (i + 1 >= w) {
            if (w == 1) {
                out[i] = 0;
                continue;
            }
            var = (s2 - s1 * s1 * inv_w) * inv_w1;
        } else if (i == 0) {
            out[i] = 0;
            continue;
        } else {
            const int k = i + 1;
            var = (s2 - s1 * s1 / k) / (k - 1);
        }
        out[i] = var > 0 ? static_cast<float>(std::sqrt(var)) : 0.0f;
    }
}

void mFnAVEDEV(const float* x, const float* ma, int n, int w, float* out, bool* valid) {
    if (n <= 0) return;
    w = std::max(w, 1);
    const int first = std::min(w - 1, n);
    std::fill(out, out + first, 0.0f);
    const float inv = 1.0f / static_cast<float>(w);
    for (int i = first; i < n; ++i) {
        const float m = ma[i];
        const float* p = x + i - w + 1;
        // Four partial sums let the additions overlap.
        float s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        int j = 0;
        for (; j + 4 <= w; j += 4) {
            s0 += std::fabs(p[j] - m);
            s1 += std::fabs(p[j + 1] - m);
            s2 += std::fabs(p[j + 2] - m);
            s3 += std::fabs(p[j + 3] - m);
        }
        for (; j < w; ++j) s0 += std::fabs(p[j] - m);
        out[i] = ((s0 + s1) + (s2 + s3)) * inv;
    }
    SetValid(valid, w - 1, n);
}

void mFnSignal(const float* a, const float* b, int n, float* out) {
    bool after1 = false, after2 = false;
    for (int i = 0; i < n; ++i) {
        float v = 0;
        if (a[i] == 1) {
            if (!after1) {
                v = 1;
                after1 = true;
                after2 = false;
            }
        } else if (b[i] == 1 && !after2) {
            v = 2;
            after2 = true;
            after1 = false;
        }
        out[i] = v;
    }
}
