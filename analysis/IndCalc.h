// Inside the engine: the state of one calculation (inputs copied out of the bars, the
// parameters, where each row goes) and the scratch series reused between calls. The
// calculations of the standard indicators (IndCalcStandard.cpp) and of our own
// (IndCalcOwn.cpp) see only this.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "IndValues.h"
#include "Indicator.h"
#include "core/BaseTypes.h"

// Input series a calculation reads, as bits.
enum TIndInput : uint8_t { kInO = 1, kInH = 2, kInL = 4, kInC = 8, kInV = 16 };

// Rows any built-in writes, scratch series any calculation uses at once.
constexpr int kMaxCalcRows = 9;
constexpr int kScratchSeries = 16;

class TCalc {
  public:
    int n = 0;
    int P[6] = {};  // defaults of parameters 0..5 (P1..P6)
    uint8_t kType = 0;
    const TKLineInfo* bars = nullptr;
    const TKLineInfo* bars2 = nullptr;  // market index series, may be null
    int n2 = 0;
    const float* O = nullptr;
    const float* H = nullptr;
    const float* L = nullptr;
    const float* C = nullptr;
    const float* V = nullptr;

    // Where row k goes: the caller's array, or one of the engine's own when the caller
    // keeps no such row. Each row has its own, so a calculation may read a row back.
    float* Val(int k) const { return val_[k]; }
    bool* Ok(int k) const { return ok_[k]; }
    TStickMark* Mark(int k) const { return mark_[k]; }
    // Scratch series k, room for n floats.
    float* Tmp(int k) const { return tmp_[k]; }
    // Scratch for a series in double (k = 0, 1), room for n.
    double* WideScratch(int k) const { return wide_scratch_[k]; }
    // Scratch validity flags, room for n.
    bool* OkScratch() const { return ok_scratch_; }
    // An input series (O, H, L, C or V) in double for the sums and smoothings, converted on
    // first use in this calculation; null for any other series.
    const double* Wide(const float* x) {
        const float* inputs[5] = {O, H, L, C, V};
        for (int k = 0; k < 5; ++k) {
            if (x != inputs[k]) continue;
            if (!wide_ready_[k]) {
                for (int i = 0; i < n; ++i) wide_[k][i] = x[i];
                wide_ready_[k] = true;
            }
            return wide_[k];
        }
        return nullptr;
    }

  private:
    friend class TIndCalcContext;
    float* val_[kMaxCalcRows] = {};
    bool* ok_[kMaxCalcRows] = {};
    TStickMark* mark_[kMaxCalcRows] = {};
    float* tmp_[kScratchSeries] = {};
    double* wide_[5] = {};
    double* wide_scratch_[2] = {};
    bool* ok_scratch_ = nullptr;
    bool wide_ready_[5] = {};
};

// Sets the first n validity flags.
void SetAllValid(bool* ok, int n, bool value = true);

// out = num * scale / den where den != 0, else 0; `ok` (may be null) receives den != 0.
// The guarded division of nearly every indicator, four bars at a time.
void GuardedRatio(const float* num, const float* den, int n, float scale, float* out, bool* ok);
// The same of (a - b) * scale / (c - d); b and d may be null (0). Any of the inputs may
// be `out` itself.
void GuardedSpanRatio(const float* a, const float* b, const float* c, const float* d, int n,
                      float scale, float* out, bool* ok);

void CalcStandard(TIndCalc calc, TCalc& c);  // MA .. TRIX
void CalcOwn(TIndCalc calc, TCalc& c);       // 金钱线 .. 飞龙在天

// The inputs each calculation reads.
uint8_t CalcInputs(TIndCalc calc);

// Scratch series and row sinks, grown to the longest series seen and then reused, so a
// calculation allocates nothing once the engine has seen that many bars.
class TIndCalcContext {
  public:
    void Run(const TIndicator& ind, uint8_t k_type, const TKLineInfo* bars, int n,
             const TIndRows& rows, const TKLineInfo* bars2, int n2);

  private:
    void Reserve(int n);
    void Extract(uint8_t inputs);

    TCalc calc_;
    int capacity_ = 0;
    std::vector<float> floats_;      // inputs, scratch series and row sinks, capacity_ each
    std::vector<double> wides_;      // the inputs in double, capacity_ each
    std::unique_ptr<bool[]> flags_;  // validity sinks
    std::vector<TStickMark> marks_;  // marker sinks
};
