// Digests of bytes: whether a push would change anything, and marks for answers whose
// content has no mark of its own (market statistics, information marks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 64-bit FNV-style digest; a collision only costs one skipped push.
uint64_t BodyDigest(const void* data, size_t size);
inline uint64_t BodyDigest(const std::vector<uint8_t>& body) {
    return BodyDigest(body.data(), body.size());
}

// A 32-bit mark of some bytes, never 0 (0 is what a client without a copy sends).
uint32_t ContentMark(const void* data, size_t size);
// The same in 16 bits, never 0.
uint16_t ContentMark16(const void* data, size_t size);
