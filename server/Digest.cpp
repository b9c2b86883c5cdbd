/*
 * Hashes bytes eight at a time, from a seed mixed with the length, then the tail byte by byte.
 * ContentMark and ContentMark16 fold that digest to 32 and 16 bits, with 0 mapped to 1.
 */
#include "Digest.h"

#include <cstring>

uint64_t BodyDigest(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    uint64_t h = 1469598103934665603ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        // memcpy reads an unaligned word; the word's byte order is the host's.
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

uint32_t ContentMark(const void* data, size_t size) {
    const uint64_t d = BodyDigest(data, size);
    const auto mark = static_cast<uint32_t>(d ^ (d >> 32));
    return mark == 0 ? 1 : mark;
}

uint16_t ContentMark16(const void* data, size_t size) {
    const uint32_t d = ContentMark(data, size);
    const auto mark = static_cast<uint16_t>(d ^ (d >> 16));
    return mark == 0 ? 1 : mark;
}
