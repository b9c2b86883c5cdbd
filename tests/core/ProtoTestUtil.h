// Helpers shared by the protocol codec tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/Protocol.h"

// The body an encoder writes.
template <class F>
std::vector<uint8_t> Body(F&& encode) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    encode(w);
    return out;
}

// Every cut of a request body short of its full length must be refused by its decoder.
template <class Q, class Decode>
void ExpectEveryTruncationFails(const std::vector<uint8_t>& body, Decode decode) {
    for (size_t cut = 0; cut < body.size(); ++cut) {
        Q q;
        EXPECT_FALSE(decode(body.data(), cut, &q).ok()) << "cut at " << cut;
    }
}

template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
