#include "IndCalc.h"

#include <cmath>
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

}  // namespace

void SetAllValid(bool* ok, int n, bool value) {
    std::memset(ok, value ? 1 : 0, static_cast<size_t>(n));
}

IND_HOT void GuardedRatio(const float* num, const float* den, int n, float scale, float* out,
                          bool* ok) {
    using namespace ind_vec;
    const F4 one = {1, 1, 1, 1};
    int i = 0;
    // The quotient is taken on every bar, with 1 standing in for a zero denominator, so
    // that no lane divides by zero and the loop needs no branch.
    for (; i + 4 <= n; i += 4) {
        const F4 d = LoadF4(den + i);
        const I4 nz = d != 0.0f;
        const F4 q = LoadF4(num + i) * scale / (nz ? d : one);
        StoreF4(out + i, nz ? q : F4{});
    }
    for (; i < n; ++i) out[i] = den[i] != 0 ? num[i] * scale / den[i] : 0.0f;
    if (ok != nullptr) {
        for (int j = 0; j < n; ++j) ok[j] = den[j] != 0;
    }
}

void TIndCalcContext::Reserve(int n) {
    if (n <= capacity_) return;
    capacity_ = n;
    const auto cap = static_cast<size_t>(n);
    floats_.assign(cap * kFloatSlices, 0.0f);
    flags_ = std::make_unique<bool[]>(cap * kMaxCalcRows);
    marks_.assign(cap * kMaxCalcRows, TStickMark{});
}

void TIndCalcContext::Extract(uint8_t inputs) {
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
    // One pass over the bars for whatever the calculation reads.
    switch (inputs) {
        case kInC:
            for (int i = 0; i < n; ++i) c[i] = Finite(b[i].msClose);
            break;
        case kInC | kInV:
            for (int i = 0; i < n; ++i) {
                c[i] = Finite(b[i].msClose);
                v[i] = Finite(static_cast<float>(b[i].mi64Volume));
            }
            break;
        case kInH | kInL | kInC:
            for (int i = 0; i < n; ++i) {
                h[i] = Finite(b[i].msHigh);
                l[i] = Finite(b[i].msLow);
                c[i] = Finite(b[i].msClose);
            }
            break;
        default:
            for (int i = 0; i < n; ++i) {
                o[i] = Finite(b[i].msOpen);
                h[i] = Finite(b[i].msHigh);
                l[i] = Finite(b[i].msLow);
                c[i] = Finite(b[i].msClose);
                v[i] = Finite(static_cast<float>(b[i].mi64Volume));
            }
            break;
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
