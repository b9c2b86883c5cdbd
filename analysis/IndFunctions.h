// The window and smoothing functions every indicator is built from. Each reads a series of
// n 32-bit floats (oldest first) and writes n results; `valid`, where taken, may be null
// and receives the validity of an output row. Output never aliases input unless stated.
//
// Windows below 1 are taken as 1 (the catalogue loader already refuses them). Running sums
// and smoothings are kept in double so that long series of index-sized prices neither drift
// nor cancel; every stored result is a float. They read the series in double: `wide`, where
// taken, is x already converted (a caller using one series several times converts it
// once); without it the function converts x into a buffer of its thread, grown to the
// longest series seen. Otherwise nothing is allocated.
#pragma once

#include <cstdint>

// Simple average of the last w values; before bar w-1 the average of the values so far.
// Valid from bar w-1 on.
void mFnMA(const float* x, int n, int w, float* out, bool* valid = nullptr,
           const double* wide = nullptr);

// Y[0] = X[0]; Y[i] = (m*X[i] + (w-m)*Y[i-1]) / w. Always valid. May run in place.
void mFnSMA(const float* x, int n, int w, int m, float* out, const double* wide = nullptr);

// Y[i] = (2*X[i] + (w-1)*Y[i-1]) / (w+1), seeded with X[0]. Always valid. May run in place.
void mFnEMA(const float* x, int n, int w, float* out, const double* wide = nullptr);

// Sum of the last w values (the values so far before that); w = 0 sums from the first bar.
// The running sum is exact for series whose values span less than about 2^25 in size
// (prices, volumes and their differences), so a window of zeros sums to exactly 0 and a
// guard on "sum != 0" is decided by the values, not by rounding left behind by values that
// left the window.
void mFnSUM(const float* x, int n, int w, float* out, const double* wide = nullptr);

// Number of non-zero values among the last w (so far before that), as a float.
void mFnCOUNT(const float* x, int n, int w, float* out);

// X[i-k]; X[0] for i < k.
void mFnREF(const float* x, int n, int k, float* out);

// Lowest / highest of the last w values (so far before that).
void mFnLLV(const float* x, int n, int w, float* out);
void mFnHHV(const float* x, int n, int w, float* out);

// E(x, w) for up to 8 windows at once (E = mFnHHV when highest, else mFnLLV), sharing
// their work; outs[k] receives window k. `scratch` has room for n floats.
void mFnExtremes(const float* x, int n, bool highest, const int* windows, int count,
                 float* const* outs, float* scratch);

// (E(x, w1) + E(x, w2) + E(x, w3)) / 3 where E is mFnHHV (highest) or mFnLLV, for
// ascending windows; the three share their work. `scratch` has room for 3n floats.
void mFnExtremeMean3(const float* x, int n, bool highest, const int* windows, float* out,
                     float* scratch);

// Sample standard deviation over the last k = min(i+1, w) values; 0 when k = 1. Never
// negative under the root: a rounding residue below zero counts as zero. With `mean` the
// window's average (as mFnMA) comes too, from the same sums.
void mFnSTD(const float* x, int n, int w, float* out, const double* wide = nullptr,
            float* mean = nullptr);

// Mean absolute deviation of the last w values from ma[i] (the series' mFnMA with window
// w); 0 and not valid before bar w-1.
void mFnAVEDEV(const float* x, const float* ma, int n, int w, float* out, bool* valid);

// Alternating signals: 1 where A = 1 first after a B (or at the start), 2 where B = 1 first
// after an A; 0 elsewhere.
void mFnSignal(const float* a, const float* b, int n, float* out);
