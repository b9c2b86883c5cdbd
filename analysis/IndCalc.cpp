#include "IndCalc.h"

#include <cmath>
#include <cstddef>
#include <cstring>

#include "BuiltinInds.h"
#include "IndVector.h"

namespace {

// Float slices of the context: five inputs, the scratch series, then one sink per row.
constexpr int kInputSeries = 5;
constexpr int kFloatSlices = kInputSeries + kScratchSeries + kMaxCalcRows;

// A bar's price or volume that is not a finite number counts as 0, so one bad bar cannot
// turn every later running sum into NaN.
inline float Finite(float v) {
    return std::isfinite(v) ? v : 0.0f;
}

inline ind_vec::F4 FiniteOnly(ind_vec::F4 v) {
    return (v - v) == 0.0f ? v : ind_vec::F4{};
}

}  // namespace

void SetAllValid(bool* ok, int n, bool value) {
    std::memset(ok, value ? 1 : 0, static_cast<size_t>(n));
}

IND_HOT void GuardedSpanRatio(const float* a, const float* b, const float* c, const float* d, int n,
                              float scale, float* out, bool* ok) {
    using namespace ind_vec;
    const F4 one = {1, 1, 1, 1};
    int i = 0;
    // The quotient is taken on every bar, with 1 standing in for a zero denominator, so
    // that no lane divides by zero and the loop needs no branch. Eight bars a step: two
    // divisions in flight.
    auto quotient = [&](int at, I4* nz) {
        const F4 den = LoadF4(c + at) - (d != nullptr ? LoadF4(d + at) : F4{});
        const F4 num = LoadF4(a + at) - (b != nullptr ? LoadF4(b + at) : F4{});
        *nz = den != 0.0f;
        const F4 q = num * scale / (*nz ? den : one);
        StoreF4(out + at, *nz ? q : F4{});
    };
    for (; i + 8 <= n; i += 8) {
        I4 lo, hi;
        quotient(i, &lo);
        quotient(i + 4, &hi);
        if (ok != nullptr) StoreFlags8(ok + i, lo, hi);
    }
    for (; i + 4 <= n; i += 4) {
        I4 nz;
        quotient(i, &nz);
        if (ok != nullptr) StoreFlags(ok + i, nz);
    }
    for (; i < n; ++i) {
        const float den = c[i] - (d != nullptr ? d[i] : 0.0f);
        const float num = a[i] - (b != nullptr ? b[i] : 0.0f);
        out[i] = den != 0 ? num * scale / den : 0.0f;
        if (ok != nullptr) ok[i] = den != 0;
    }
}

void GuardedRatio(const float* num, const float* den, int n, float scale, float* out, bool* ok) {
    GuardedSpanRatio(num, nullptr, den, nullptr, n, scale, out, ok);
}

void TIndCalcContext::Reserve(int n) {
    if (n <= capacity_) return;
    capacity_ = n;
    const auto cap = static_cast<size_t>(n);
    floats_.assign(cap * kFloatSlices, 0.0f);
    wides_.assign(cap * (kInputSeries + 2), 0.0);
    flags_ = std::make_unique<bool[]>(cap * (kMaxCalcRows + 1));
    marks_.assign(cap * kMaxCalcRows, TStickMark{});
}

// Open, high, low and close lie side by side in a bar, so four bars' prices are four vector
// loads, turned into four series by a transpose.
static_assert(offsetof(TKLineInfo, msHigh) == offsetof(TKLineInfo, msOpen) + 4 &&
              offsetof(TKLineInfo, msLow) == offsetof(TKLineInfo, msOpen) + 8 &&
              offsetof(TKLineInfo, msClose) == offsetof(TKLineInfo, msOpen) + 12);

void TIndCalcContext::Extract(uint8_t inputs) {
    using namespace ind_vec;
    const int n = calc_.n;
    const TKLineInfo* b = calc_.bars;
    float* in = floats_.data();
    const auto cap = static_cast<size_t>(capacity_);
    float* o = in;
    float* h = in + cap;
    float* l = in + 2 * cap;
    float* c = in + 3 * cap;
    float* v = in + 4 * cap;
    calc_.O = o;
    calc_.H = h;
    calc_.L = l;
    calc_.C = c;
    calc_.V = v;
    int i = 0;
    if ((inputs & (kInO | kInH | kInL)) != 0) {
        for (; i + 4 <= n; i += 4) {
            const F4 r0 = LoadF4(&b[i].msOpen), r1 = LoadF4(&b[i + 1].msOpen);
            const F4 r2 = LoadF4(&b[i + 2].msOpen), r3 = LoadF4(&b[i + 3].msOpen);
            const F4 t0 = __builtin_shufflevector(r0, r1, 0, 4, 1, 5);
            const F4 t1 = __builtin_shufflevector(r2, r3, 0, 4, 1, 5);
            const F4 t2 = __builtin_shufflevector(r0, r1, 2, 6, 3, 7);
            const F4 t3 = __builtin_shufflevector(r2, r3, 2, 6, 3, 7);
            StoreF4(o + i, FiniteOnly(__builtin_shufflevector(t0, t1, 0, 1, 4, 5)));
            StoreF4(h + i, FiniteOnly(__builtin_shufflevector(t0, t1, 2, 3, 6, 7)));
            StoreF4(l + i, FiniteOnly(__builtin_shufflevector(t2, t3, 0, 1, 4, 5)));
            StoreF4(c + i, FiniteOnly(__builtin_shufflevector(t2, t3, 2, 3, 6, 7)));
        }
        for (; i < n; ++i) {
            o[i] = Finite(b[i].msOpen);
            h[i] = Finite(b[i].msHigh);
            l[i] = Finite(b[i].msLow);
            c[i] = Finite(b[i].msClose);
        }
    } else if ((inputs & kInC) != 0) {
        for (; i < n; ++i) c[i] = Finite(b[i].msClose);
    }
    // A volume is a whole number: always finite.
    if ((inputs & kInV) != 0) {
        for (int j = 0; j < n; ++j) v[j] = static_cast<float>(b[j].mi64Volume);
    }
}

void TIndCalcContext::Run(const TIndicator& ind, uint8_t k_type, const TKLineInfo* bars, int n,
                          const TIndRows& rows, const TKLineInfo* bars2, int n2) {
    if (ind.meCalc == TIndCalc::None || bars == nullptr || n <= 0 || rows.miRoom < n) return;
    const TBuiltinSpec& spec = BuiltinSpec(ind.meCalc);
    Reserve(n);
    calc_.n = n;
    calc_.kType = k_type;
    calc_.bars = bars;
    calc_.bars2 = bars2 != nullptr && n2 > 0 ? bars2 : nullptr;
    calc_.n2 = calc_.bars2 != nullptr ? n2 : 0;
    for (int k = 0; k < 6; ++k) {
        calc_.P[k] = k < ind.mbyVarCount ? ind.maDefVar[static_cast<size_t>(k)].mwDefault : 0;
    }
    const auto cap = static_cast<size_t>(capacity_);
    float* scratch = floats_.data() + kInputSeries * cap;
    for (int k = 0; k < kScratchSeries; ++k) calc_.tmp_[k] = scratch + k * cap;
    for (int k = 0; k < kInputSeries; ++k) {
        calc_.wide_[k] = wides_.data() + k * cap;
        calc_.wide_ready_[k] = false;
    }
    calc_.wide_scratch_[0] = wides_.data() + kInputSeries * cap;
    calc_.wide_scratch_[1] = wides_.data() + (kInputSeries + 1) * cap;
    calc_.ok_scratch_ = flags_.get() + kMaxCalcRows * cap;
    float* sinks = scratch + kScratchSeries * cap;
    for (int k = 0; k < kMaxCalcRows; ++k) {
        const auto r = static_cast<size_t>(k);
        // A row goes to the caller only when the caller holds an array of the kind the
        // calculation writes there.
        const bool mine = k < spec.rows && rows.maRetType[r] == spec.RowType(k);
        float* val = mine ? rows.maRetVal[r] : nullptr;
        bool* ok = mine ? rows.maRetBool[r] : nullptr;
        TStickMark* mark = mine ? rows.maRetMark[r] : nullptr;
        calc_.val_[k] = val != nullptr ? val : sinks + k * cap;
        calc_.ok_[k] = ok != nullptr ? ok : flags_.get() + k * cap;
        calc_.mark_[k] = mark != nullptr ? mark : marks_.data() + k * cap;
    }
    Extract(CalcInputs(ind.meCalc));
    if (static_cast<int>(ind.meCalc) <= static_cast<int>(TIndCalc::TRIX)) {
        CalcStandard(ind.meCalc, calc_);
    } else {
        CalcOwn(ind.meCalc, calc_);
    }
}
