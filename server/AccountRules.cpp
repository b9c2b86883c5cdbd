/*
 * Checks account fields as the server receives them: user names are walked as UTF-8 code points,
 * rejecting malformed, overlong and surrogate sequences, while mobile and e-mail checks test raw
 * bytes. FoldKey builds the case-insensitive uniqueness key by lowering only A to Z, leaving every
 * other byte alone.
 */
#include "AccountRules.h"

#include <cstdint>

namespace {

// Next code point of valid UTF-8, or -1 for a malformed sequence.
int32_t NextCodePoint(const std::string& s, size_t* i) {
    // The caller keeps *i below s.size().
    const auto b0 = static_cast<uint8_t>(s[*i]);
    int n = 0;
    int32_t cp = 0;
    if (b0 < 0x80) {
        ++*i;
        return b0;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 1, cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 2, cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 3, cp = b0 & 0x07;
    } else {
        return -1;
    }
    for (int k = 1; k <= n; ++k) {
        // A sequence cut off by the end of the string is malformed.
        if (*i + k >= s.size()) return -1;
        const auto b = static_cast<uint8_t>(s[*i + k]);
        if ((b & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms would let a disguised ASCII character past the checks.
    static constexpr int32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // The two bytes C0 AF decode to 0x2F, which is below 0x80 for a two-byte form and so are
    // rejected; UTF-16 surrogates are rejected too.
    if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    *i += n + 1;
    return cp;
}

bool IsAsciiLetter(int32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(int32_t c) {
    return c >= '0' && c <= '9';
}
bool IsIdeograph(int32_t c) {
    return c >= 0x4E00 && c <= 0x9FA5;
}

}  // namespace

bool ValidUserName(const std::string& name) {
    // The bounds count bytes, not characters: each ideograph takes 3 bytes, so four ideographs
    // reach the 12-byte maximum.
    if (name.size() < 6 || name.size() > 12) return false;
    size_t i = 0;
    bool first = true;
    int32_t last = 0;
    while (i < name.size()) {
        const int32_t c = NextCodePoint(name, &i);
        if (c < 0) return false;
        const bool letter = IsAsciiLetter(c) || IsIdeograph(c);
        if (first ? !letter : !(letter || IsDigit(c) || c == '_')) return false;
        first = false;
        last = c;
    }
    // An empty loop cannot happen, since at least 6 bytes are present.
    return last != '_';
}

bool ValidMobile(const std::string& m) {
    if (m.size() != 11 || m[0] != '1') return false;
    // The second digit must be 3, 4, 5 or 8.
    if (m[1] != '3' && m[1] != '4' && m[1] != '5' && m[1] != '8') return false;
    for (char c : m) {
        if (!IsDigit(c)) return false;
    }
    return true;
}

bool ValidEmail(const std::string& e) {
    if (e.empty() || e.size() > 36) return false;
    for (char c : e) {
        // Bytes up to and including space, and DEL, are refused.
        if (static_cast<uint8_t>(c) <= ' ' || c == 0x7F) return false;
    }
    const size_t at = e.find('@');
    if (at == 0 || at == std::string::npos || e.find('@', at + 1) != std::string::npos) {
        return false;
    }
    const size_t dot = e.rfind('.');
    if (dot == std::string::npos || dot < at + 2 || dot + 1 >= e.size()) return false;
    for (size_t k = dot + 1; k < e.size(); ++k) {
        const char c = e[k];
        if (!(IsAsciiLetter(c) || IsDigit(c) || c == '_')) return false;
    }
    return true;
}

std::string FoldKey(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        // Only ASCII capitals change; bytes of multibyte UTF-8 characters are above 'Z' and stay
        // as they are.
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}
