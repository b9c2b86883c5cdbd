// Bounded reading and writing of message bodies and cached files: little-endian integers,
// packed strings, packed quantities and scaled prices. Shared by the terminal and the
// server so that both sides encode every layout with the same code.
//
// TWireReader never reads past the bytes it was given. A read that does not fit marks the
// reader failed, returns zero or empty, and every later read fails too; decoders read a
// whole record and test ok() once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "TextCodec.h"

// ---- Packed quantity: low 30 bits mantissa, top 2 bits exponent e, value = m * 16^e ----

inline int64_t UnpackQuantity(uint32_t word) {
    const int64_t mantissa = word & 0x3FFFFFFF;
    return mantissa << (4 * (word >> 30));
}

// Nearest representable quantity; negative values give 0, values past the largest
// representable one (2^30 - 1) * 4096 saturate.
uint32_t PackQuantity(int64_t value);

// ---- Scaled price: unsigned 32-bit integer times 10^-prec; 0 means no price ----

// 10^prec for prec 0..9 (larger precisions are clamped to 9).
double PowerOfTen(unsigned prec);

inline float ScaledToPrice(uint32_t scaled, unsigned prec) {
    return static_cast<float>(scaled / PowerOfTen(prec));
}

// Rounds to the nearest unit of the precision; negative prices give 0.
uint32_t PriceToScaled(double price, unsigned prec);

// ---- Packed string (length byte below 128, else a 4-byte header) ----

// Bytes a packed string of n text bytes takes on the wire.
inline size_t PackedStringSize(size_t n) {
    return n < 128 ? n + 1 : n + 4;
}

class TWireReader {
  public:
    TWireReader(const void* data, size_t size)
        : p_(static_cast<const uint8_t*>(data)), end_(p_ + size) {}

    bool ok() const { return ok_; }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    const uint8_t* position() const { return p_; }

    uint8_t U8() { return Fixed<uint8_t>(); }
    int8_t I8() { return Fixed<int8_t>(); }
    uint16_t U16() { return Fixed<uint16_t>(); }
    int16_t I16() { return Fixed<int16_t>(); }
    uint32_t U32() { return Fixed<uint32_t>(); }
    int32_t I32() { return Fixed<int32_t>(); }
    uint64_t U64() { return Fixed<uint64_t>(); }
    int64_t I64() { return Fixed<int64_t>(); }
    float F32() { return Fixed<float>(); }

    // A pointer to the next n bytes, or nullptr (and failed) when fewer remain.
    const uint8_t* Bytes(size_t n);
    bool Skip(size_t n) { return Bytes(n) != nullptr || n == 0; }

    // Copies the next sizeof(T) bytes into a packed record.
    template <class T>
    bool Record(T* out) {
        const uint8_t* p = Bytes(sizeof(T));
        if (p) std::memcpy(out, p, sizeof(T));
        return p != nullptr;
    }

    // A packed string. With Utf8 the bytes are kept as sent (malformed sequences replaced);
    // with Ansi they are converted from code page 936.
    std::string PackedString(TTextEncoding enc = TTextEncoding::Utf8);

    // A packed string stored in a fixed field of `width` bytes; the rest of the field is
    // skipped. A declared length that does not fit in the field fails the reader.
    std::string PackedStringField(size_t width, TTextEncoding enc = TTextEncoding::Utf8);

    // Text up to the first zero byte of a fixed field (ANSI file records, UTF-8 marks).
    std::string ZeroPaddedField(size_t width, TTextEncoding enc);

    void Fail() {
        ok_ = false;
        p_ = end_;
    }

  private:
    template <class T>
    T Fixed() {
        T v{};
        if (const uint8_t* p = Bytes(sizeof(T))) std::memcpy(&v, p, sizeof(T));
        return v;
    }

    const uint8_t* p_;
    const uint8_t* end_;
    bool ok_ = true;
};

// Appends to a byte vector. Writing never fails; the caller checks the final size against
// whatever bound it has (the terminal's request buffer, a connection's answer limit).
class TWireWriter {
  public:
    explicit TWireWriter(std::vector<uint8_t>* out) : out_(out) {}

    size_t size() const { return out_->size(); }

    void U8(uint8_t v) { out_->push_back(v); }
    void I8(int8_t v) { Fixed(v); }
    void U16(uint16_t v) { Fixed(v); }
    void I16(int16_t v) { Fixed(v); }
    void U32(uint32_t v) { Fixed(v); }
    void I32(int32_t v) { Fixed(v); }
    void U64(uint64_t v) { Fixed(v); }
    void I64(int64_t v) { Fixed(v); }
    void F32(float v) { Fixed(v); }
    void Bytes(const void* p, size_t n);
    void Zeros(size_t n) { out_->insert(out_->end(), n, 0); }

    template <class T>
    void Record(const T& rec) {
        Bytes(&rec, sizeof(T));
    }

    // Writes text as a packed string and returns the bytes written. With Ansi the UTF-8
    // text is converted to code page 936 first.
    size_t PackedString(std::string_view text, TTextEncoding enc = TTextEncoding::Ansi);

    // A packed string in a fixed field of `width` bytes, zero-filled; text that does not fit
    // is cut at a character boundary.
    void PackedStringField(std::string_view text, size_t width,
                           TTextEncoding enc = TTextEncoding::Utf8);

    // Text zero-padded to `width` bytes (cut to width - 1 so a zero always ends it).
    void ZeroPaddedField(std::string_view text, size_t width, TTextEncoding enc);

    // Overwrites 4 bytes at `offset` (for length fields known only at the end).
    void PatchU32(size_t offset, uint32_t v) { std::memcpy(out_->data() + offset, &v, 4); }

  private:
    // Grows the vector and copies the value's bytes into the new room. A range insert of a
    // value's bytes reads to GCC 12's optimiser as writing past a fresh buffer and warns.
    template <class T>
    void Fixed(T v) {
        const size_t at = out_->size();
        out_->resize(at + sizeof(T));
        std::memcpy(out_->data() + at, &v, sizeof(T));
    }

    std::vector<uint8_t>* out_;
};

// The bytes `encode` writes through a fresh writer: a message body built in one expression.
template <class F>
std::vector<uint8_t> WireBytes(F&& encode) {
    std::vector<uint8_t> bytes;
    TWireWriter w(&bytes);
    encode(w);
    return bytes;
}

// Cuts UTF-8 or code page 936 text to at most max_bytes without splitting a character.
std::string_view CutText(std::string_view text, size_t max_bytes, TTextEncoding enc);
