// Little-endian fields of the drawing file: a writer that appends to a byte buffer and a
// reader over a pointer and a limit that never reads past it. A read past the end leaves
// the field zero and the reader failed; every later read fails too, so a decoder checks
// ok() once per record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

class TDrawWriter {
  public:
    std::vector<uint8_t>& Bytes() { return bytes_; }

    void U8(uint8_t v) { bytes_.push_back(v); }
    void I32(int32_t v) { Raw(static_cast<uint32_t>(v)); }
    void U32(uint32_t v) { Raw(v); }
    void F32(float v) {
        uint32_t u;
        std::memcpy(&u, &v, 4);
        Raw(u);
    }
    void F64(double v) {
        uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // `width` UTF-16LE units: the text's first units, then NULs.
    void U16s(std::span<const char16_t> text, size_t width) {
        for (size_t i = 0; i < width; ++i) {
            const char16_t c = i < text.size() ? text[i] : u'\0';
            bytes_.push_back(static_cast<uint8_t>(c));
            bytes_.push_back(static_cast<uint8_t>(c >> 8));
        }
    }

  private:
    void Raw(uint32_t u) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    std::vector<uint8_t> bytes_;
};

class TDrawReader {
  public:
    TDrawReader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool ok() const { return ok_; }
    size_t Left() const { return static_cast<size_t>(end_ - p_); }
    void Fail() { ok_ = false; }

    uint8_t U8() {
        uint8_t v = 0;
        if (Take(1)) v = p_[-1];
        return v;
    }
    uint32_t U32() {
        uint32_t v = 0;
        if (Take(4))
            for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[i - 4]) << (8 * i);
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32() {
        const uint32_t u = U32();
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    double F64() {
        uint64_t u = 0;
        if (Take(8))
            for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(p_[i - 8]) << (8 * i);
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    // `width` UTF-16LE units, up to the first NUL.
    std::u16string U16s(size_t width) {
        std::u16string s;
        if (!Take(2 * width)) return s;
        const uint8_t* q = p_ - 2 * width;
        for (size_t i = 0; i < width; ++i) {
            const auto c = static_cast<char16_t>(q[2 * i] | (q[2 * i + 1] << 8));
            if (c == u'\0') break;
            s.push_back(c);
        }
        return s;
    }

  private:
    bool Take(size_t n) {
        if (!ok_ || Left() < n) {
            ok_ = false;
            return false;
        }
        p_ += n;
        return true;
    }
    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};
