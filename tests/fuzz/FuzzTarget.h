// What every fuzz target defines and the helpers they share. A target is built two ways from
// the same source: with libFuzzer (ZT_FUZZ=ON, clang), which generates inputs, and as a
// corpus runner (FuzzMain.cpp, any compiler), which feeds it every file of its checked-in
// corpus so the test command replays them on each run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace fuzz {

// Results are folded into this so the decoders' work cannot be optimised away, and so every
// byte a decoder claims to hand out is read (the sanitizers then see a bad span).
inline volatile uint64_t g_sink = 0;

inline void Touch(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    uint64_t h = n;
    for (size_t i = 0; i < n; ++i) h = h * 131 + b[i];
    g_sink = g_sink + h;
}

template <class T>
void TouchValue(const T& v) {
    Touch(&v, sizeof v);
}

inline void TouchText(const std::string& s) {
    Touch(s.data(), s.size());
}

// Every record of a span over a body.
template <class Span>
void TouchSpan(const Span& span) {
    for (size_t i = 0; i < span.size(); ++i) TouchValue(span[i]);
}

// Stops the run the way a failed check does, so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    __builtin_trap();
}

}  // namespace fuzz
