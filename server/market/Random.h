// Counter-based random numbers: every draw is a hash of the seed and a few stream words
// (security, day, minute, purpose), so any value can be recomputed on its own without
// running a generator from the start. That is what lets a past day, a replayed day or a
// second model reproduce the same prices.
#pragma once

#include <cmath>
#include <cstdint>

namespace rnd {

// SplitMix64 finaliser: a bijective mix with full avalanche.
inline uint64_t Mix(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

inline uint64_t Hash(uint64_t seed, uint64_t a, uint64_t b = 0, uint64_t c = 0, uint64_t d = 0) {
    uint64_t h = Mix(seed ^ 0x5851F42D4C957F2Dull);
    h = Mix(h ^ a);
    h = Mix(h ^ (b + 0x632BE59BD9B4E019ull));
    h = Mix(h ^ (c + 0x2545F4914F6CDD1Dull));
    return Mix(h ^ (d + 0x1B873593ull));
}

// [0, 1) with 53 bits.
inline double Unit(uint64_t h) {
    return static_cast<double>(h >> 11) * 0x1.0p-53;
}

// Standard normal by the sum of twelve 16-bit uniforms: exact arithmetic, no libm, so the
// same on every machine; tails end at +-6, which suits prices.
inline double Normal(uint64_t h) {
    const uint64_t h2 = Mix(h);
    const uint64_t h3 = Mix(h2);
    double sum = 0;
    for (uint64_t w : {h, h2, h3}) {
        for (int k = 0; k < 4; ++k) sum += static_cast<double>((w >> (16 * k)) & 0xFFFF);
    }
    return sum / 65536.0 - 6.0;
}

// A cheaper normal from eight 16-bit uniforms (two hash words): tails end at +-4.9. For the
// many draws of the daily and intraday models, where heavy tails come from a scale mixture.
inline double Normal8(uint64_t h) {
    const uint64_t h2 = Mix(h);
    double sum = 0;
    for (uint64_t w : {h, h2}) {
        for (int k = 0; k < 4; ++k) sum += static_cast<double>((w >> (16 * k)) & 0xFFFF);
    }
    return (sum / 65536.0 - 4.0) * 1.2247448713915890;  // sqrt(12 / 8)
}

// A heavy-tailed draw of unit variance: a normal scaled by a log-normal factor of spread s
// (excess kurtosis about 3 x (exp(4 s^2) - 1)).
inline double Heavy(double z, double w, double s) {
    return z * std::exp(s * w - s * s);
}

// A sequence of draws from one starting hash, for loops inside one (security, day, minute).
class TStream {
  public:
    explicit TStream(uint64_t start) : state_(start) {}
    uint64_t Next() { return state_ = Mix(state_ + 0x9E3779B97F4A7C15ull); }
    double Unit() { return rnd::Unit(Next()); }
    double Normal() { return rnd::Normal(Next()); }
    double Normal8() { return rnd::Normal8(Next()); }
    // Integer in [0, n).
    uint32_t Below(uint32_t n) { return n == 0 ? 0 : static_cast<uint32_t>(Unit() * n); }
    bool Chance(double p) { return Unit() < p; }

  private:
    uint64_t state_;
};

// Purpose words, so that draws for different uses of the same (security, day) differ.
enum TPurpose : uint64_t {
    kUniverse = 1,
    kParams,
    kDaily,
    kGap,
    kRange,
    kVolume,
    kHalt,
    kJump,
    kRights,
    kFinance,
    kPath,
    kMinuteVol,
    kTrades,
    kBook,
    kAuction,
    kMarks,
    kFactor,
    kIntraShape,
    kOpenInt,
    kListing,
    kNames,
    kSignals,
    kFlows,
    kStatus,
    kIpo,
    kStyle,
    kHot,
    kRegime,
    kSpread,
};

}  // namespace rnd
