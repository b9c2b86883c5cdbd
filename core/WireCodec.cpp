/*
 * Packs the wire format: 32-bit quantities, prices scaled to integers, and strings length-prefixed
 * or in fixed-width fields, in UTF-8 or code page 936. TWireReader reads from a byte span; after
 * the first short read, Bytes returns null. TWireWriter appends to a byte vector. Text read comes
 * back as UTF-8; text written is first encoded for the field, then cut on a character boundary.
 */
#include "WireCodec.h"

#include <cmath>

namespace {

constexpr int64_t kMaxMantissa = 0x3FFFFFFF;

std::string Decode(std::string_view raw, TTextEncoding enc) {
    return enc == TTextEncoding::Ansi ? AnsiToUtf8(raw) : SanitizeUtf8(raw);
}

std::string Encode(std::string_view utf8, TTextEncoding enc) {
    return enc == TTextEncoding::Ansi ? Utf8ToAnsi(utf8) : std::string(utf8);
}

}  // namespace

uint32_t PackQuantity(int64_t value) {
    if (value <= 0) return 0;
    for (uint32_t e = 0; e < 4; ++e) {
        const int64_t unit = int64_t{1} << (4 * e);
        // Round to the nearest unit of this exponent; move up when it would not fit.
        const int64_t mantissa = (value + unit / 2) / unit;
        if (mantissa <= kMaxMantissa) return (e << 30) | static_cast<uint32_t>(mantissa);
    }
    // Values too large even for unit 4096 saturate at the largest encodable quantity.
    return (3u << 30) | static_cast<uint32_t>(kMaxMantissa);
}

double PowerOfTen(unsigned prec) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    return kPowers[prec > 9 ? 9 : prec];
}

uint32_t PriceToScaled(double price, unsigned prec) {
    // The negated test also sends NaN to 0, like zero and negative prices.
    if (!(price > 0)) return 0;
    const double scaled = std::round(price * PowerOfTen(prec));
    // Saturates instead of overflowing the cast: 5e7 at precision 2 scales to 5e9, which gives
    // 0xFFFFFFFF.
    if (scaled >= 4294967295.0) return 0xFFFFFFFF;
    return static_cast<uint32_t>(scaled);
}

std::string_view CutText(std::string_view text, size_t max_bytes, TTextEncoding enc) {
    if (text.size() <= max_bytes) return text;
    size_t cut = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        size_t len = 1;
        if (enc == TTextEncoding::Utf8) {
            if ((b & 0xE0) == 0xC0)
                len = 2;
            else if ((b & 0xF0) == 0xE0)
                len = 3;
            else if ((b & 0xF8) == 0xF0)
                len = 4;
        } else if (b >= 0x81) {
            len = 2;  // a code page 936 lead byte
        }
        // Stops before the first character that would pass max_bytes, so a multi-byte character is
        // dropped whole.
        if (i + len > max_bytes) break;
        i += len;
        cut = i;
    }
    return text.substr(0, cut);
}

const uint8_t* TWireReader::Bytes(size_t n) {
    if (!ok_ || remaining() < n) {
        Fail();
        return nullptr;
    }
    const uint8_t* p = p_;
    p_ += n;
    return p;
}

std::string TWireReader::PackedString(TTextEncoding enc) {
    const uint8_t b0 = U8();
    if (!ok_) return {};
    size_t len = b0;
    // Lengths of 128 or more take four bytes: the low 7 bits with the top bit set, then the rest
    // little-endian. For example, 300 is AC 02 00 00.
    if (b0 >= 0x80) {
        const uint8_t* h = Bytes(3);
        if (!h) return {};
        const size_t high = h[0] | (size_t{h[1]} << 8) | (size_t{h[2]} << 16);
        len = (b0 & 0x7F) | (high << 7);
    }
    const uint8_t* text = Bytes(len);
    if (!text) return {};
    return Decode(std::string_view(reinterpret_cast<const char*>(text), len), enc);
}

std::string TWireReader::PackedStringField(size_t width, TTextEncoding enc) {
    const uint8_t* field = Bytes(width);
    if (!field) return {};
    TWireReader inner(field, width);
    std::string s = inner.PackedString(enc);
    // The inner reader sees only the field, so a length running past the field fails the outer
    // reader as well; unused field bytes are skipped.
    if (!inner.ok()) Fail();
    return s;
}

std::string TWireReader::ZeroPaddedField(size_t width, TTextEncoding enc) {
    const uint8_t* field = Bytes(width);
    if (!field) return {};
    size_t len = 0;
    while (len < width && field[len] != 0) ++len;
    return Decode(std::string_view(reinterpret_cast<const char*>(field), len), enc);
}

void TWireWriter::Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out_->insert(out_->end(), b, b + n);
}

size_t TWireWriter::PackedString(std::string_view text, TTextEncoding enc) {
    const std::string bytes = Encode(text, enc);
    const size_t n = bytes.size();
    if (n < 128) {
        U8(static_cast<uint8_t>(n));
    } else {
        U8(static_cast<uint8_t>(0x80 | (n & 0x7F)));
        const size_t high = n >> 7;
        U8(static_cast<uint8_t>(high));
        U8(static_cast<uint8_t>(high >> 8));
        U8(static_cast<uint8_t>(high >> 16));
    }
    Bytes(bytes.data(), n);
    return PackedStringSize(n);
}

void TWireWriter::PackedStringField(std::string_view text, size_t width, TTextEncoding enc) {
    const std::string bytes = Encode(text, enc);
    // Within a field of under 129 bytes the one-byte form always fits the longest text.
    const size_t room = width <= 128 ? width - 1 : width - 4;
    const size_t start = size();
    // The bytes are already in the field's encoding, so Utf8 passes them through unchanged; the
    // rest of the field is then zero-filled.
    PackedString(CutText(bytes, room, enc), TTextEncoding::Utf8);
    Zeros(width - (size() - start));
}

void TWireWriter::ZeroPaddedField(std::string_view text, size_t width, TTextEncoding enc) {
    const std::string bytes = Encode(text, enc);
    // Cutting to width - 1 means the field always ends in at least one zero byte.
    const std::string_view cut = CutText(bytes, width - 1, enc);
    Bytes(cut.data(), cut.size());
    Zeros(width - cut.size());
}
