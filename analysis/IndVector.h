// Four bars at a time: the vector types and helpers the window functions are written with
// (GCC and Clang vector extensions; on x86-64 without AVX a four-double vector is two SSE
// registers). Inside the engine only.
#pragma once

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Four-double vectors are passed in memory without AVX; they never cross a library boundary.
#pragma GCC diagnostic ignored "-Wpsabi"

// The hot loops are built twice, for AVX2 and for the x86-64 baseline, and the loader
// picks one for the processor at hand. (Not under the sanitizers, whose run-time is not
// ready when the choice is made.)
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__SANITIZE_ADDRESS__)
#define IND_HOT __attribute__((target_clones("avx2", "default")))
#else
#define IND_HOT
#endif
// Helpers are folded into each build of their caller.
#define IND_INLINE inline __attribute__((always_inline))

namespace ind_vec {

typedef float F4 __attribute__((vector_size(16)));
typedef float F8 __attribute__((vector_size(32)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef int32_t I8 __attribute__((vector_size(32)));
typedef double D2 __attribute__((vector_size(16)));
typedef double D4 __attribute__((vector_size(32)));

// A scalar in every lane. Built from a two-lane half, which keeps compilers from going
// through memory on targets where four doubles take two registers.
IND_INLINE D4 Bcast(double v) {
    const D2 h = {v, v};
    return __builtin_shufflevector(h, h, 0, 1, 0, 1);
}

IND_INLINE F4 LoadF4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
IND_INLINE void StoreF4(float* p, F4 v) {
    std::memcpy(p, &v, sizeof v);
}
IND_INLINE F8 LoadF8(const float* p) {
    F8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
IND_INLINE void StoreF8(float* p, F8 v) {
    std::memcpy(p, &v, sizeof v);
}
IND_INLINE D4 LoadD4(const double* p) {
    D4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
IND_INLINE D4 Splat3(D4 v) {
    return __builtin_shufflevector(v, v, 3, 3, 3, 3);
}
IND_INLINE D4 Widen(F4 v) {
    return __builtin_convertvector(v, D4);
}
IND_INLINE F4 Narrow(D4 v) {
    return __builtin_convertvector(v, F4);
}

// Inclusive running sum within the four lanes: {a, a+b, a+b+c, a+b+c+d}.
IND_INLINE D4 LanePrefix(D4 v) {
    v += __builtin_shufflevector(v, D4{}, 4, 0, 1, 2);
    v += __builtin_shufflevector(v, D4{}, 4, 5, 0, 1);
    return v;
}
IND_INLINE I4 LanePrefix(I4 v) {
    v += __builtin_shufflevector(v, I4{}, 4, 0, 1, 2);
    v += __builtin_shufflevector(v, I4{}, 4, 5, 0, 1);
    return v;
}

// Validity flags to and from a comparison's mask (-1 true, 0 false). The lanes are
// narrowed by saturating packs where the target has them.
typedef int8_t B4 __attribute__((vector_size(4)));
IND_INLINE void StoreFlags8(bool* p, I4 lo, I4 hi) {
#if defined(__SSE2__)
    const __m128i words =
        _mm_packs_epi32(reinterpret_cast<__m128i>(lo), reinterpret_cast<__m128i>(hi));
    const __m128i bytes = _mm_and_si128(_mm_packs_epi16(words, words), _mm_set1_epi8(1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p), bytes);
#else
    for (int k = 0; k < 4; ++k) {
        p[k] = lo[k] != 0;
        p[k + 4] = hi[k] != 0;
    }
#endif
}
IND_INLINE void StoreFlags(bool* p, I4 mask) {
#if defined(__SSE2__)
    const __m128i words =
        _mm_packs_epi32(reinterpret_cast<__m128i>(mask), reinterpret_cast<__m128i>(mask));
    const __m128i bytes = _mm_and_si128(_mm_packs_epi16(words, words), _mm_set1_epi8(1));
    const int32_t four = _mm_cvtsi128_si32(bytes);
    std::memcpy(p, &four, sizeof four);
#else
    for (int k = 0; k < 4; ++k) p[k] = mask[k] != 0;
#endif
}
IND_INLINE I4 LoadFlags(const bool* p) {
    B4 b;
    std::memcpy(&b, p, sizeof b);
    return __builtin_convertvector(b, I4) != 0;
}

IND_INLINE F4 Max(F4 a, F4 b) {
    return a > b ? a : b;
}
IND_INLINE F4 Min(F4 a, F4 b) {
    return a < b ? a : b;
}

}  // namespace ind_vec
