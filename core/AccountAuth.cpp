/*
 * Builds the account's password digest and the authentication string that web pages receive, and
 * writes them to the auth file. PasswordDigest checks the shape of the salt and hashes the
 * password followed by the salt with Md5Hex. AuthString turns the user name and digest into
 * Base64Lines output, then passes it through UrlEncode. AuthFileText puts that string and the
 * trimmed name on two lines, which WriteAuthFile stores with owner-only access.
 */
#include "AccountAuth.h"

#include <openssl/evp.h>

#include "AtomicFile.h"
#include "TextCodec.h"

namespace {

bool IsLowerLetter(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

bool IsValidSalt(std::string_view salt) {
    // The salt must be exactly nine characters: four lower-case ASCII letters, a colon at index 4,
    // then four ASCII digits.
    if (salt.size() != 9 || salt[4] != ':') return false;
    for (size_t i = 0; i < 4; ++i) {
        if (!IsLowerLetter(salt[i]) || !IsDigit(salt[5 + i])) return false;
    }
    return true;
}

std::string Md5Hex(std::string_view bytes) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), md, &n, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * n);
    // MD5 gives 16 bytes, each written high nibble first, so the result is 32 characters.
    for (unsigned int i = 0; i < n; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 0x0F];
    }
    return out;
}

TStatus PasswordDigest(std::string_view password, std::string_view salt, std::string* digest) {
    if (!IsValidSalt(salt)) {
        return TStatus::InvalidArgument(
            "the password salt of the configuration is missing or "
            "not of the form abcd:1234");
    }
    std::string text(password);
    // The salt is appended directly after the password with no separator.
    text.append(salt);
    *digest = Md5Hex(text);
    return TStatus::OK();
}

std::string Base64Lines(std::string_view bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string plain;
    plain.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Each full group of three bytes becomes four characters.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v =
            (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += kAlphabet[(v >> 6) & 63];
        plain += kAlphabet[v & 63];
    }
    // One leftover byte gives two characters and "=="; two leftover bytes give three characters
    // and "=". Five input bytes thus make eight characters ending in "=".
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = (uint8_t(bytes[i]) << 16) | (two ? uint8_t(bytes[i + 1]) << 8 : 0);
        plain += kAlphabet[(v >> 18) & 63];
        plain += kAlphabet[(v >> 12) & 63];
        plain += two ? kAlphabet[(v >> 6) & 63] : '=';
        plain += '=';
    }
    // Line breaks go between lines only; a last line of exactly 76 characters ends the text.
    std::string out;
    // 152 characters give two lines joined by one CR LF with none after them; empty input gives an
    // empty string.
    for (size_t pos = 0; pos < plain.size(); pos += 76) {
        if (pos > 0) out += "\r\n";
        out.append(plain, pos, 76);
    }
    return out;
}

std::string UrlEncode(std::string_view bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // The Base64 characters "+", "/" and "=" and the CR LF breaks all reach this branch,
            // so "+" becomes "%2B" and a break becomes "%0D%0A".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string AuthString(std::string_view user_name, std::string_view digest) {
    // The name passes through the ANSI code page first, so characters it cannot express
    // arrive as "?" exactly as the web side expects them.
    std::string text = AnsiToUtf8(Utf8ToAnsi(user_name));
    text += ':';
    text.append(digest);
    return UrlEncode(Base64Lines(text));
}

std::string TrimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t b = 0, e = text.size();
    while (b < e && blank(text[b])) ++b;
    while (e > b && blank(text[e - 1])) --e;
    return std::string(text.substr(b, e - b));
}

std::string AuthFileText(std::string_view user_name, std::string_view digest) {
    const std::string name = TrimBlanks(user_name);
    // The name line is in the ANSI code page while the authentication string is built from UTF-8;
    // a name made only of blanks leaves both lines empty.
    std::string text = name.empty() ? std::string() : AuthString(name, digest);
    text += "\r\n";
    text += Utf8ToAnsi(name);
    text += "\r\n";
    return text;
}

TStatus WriteAuthFile(const std::string& folder, std::string_view user_name,
                      std::string_view digest) {
    // The file carries the password digest: only its owner may read it.
    return WriteFileAtomic(JoinPath(folder, kAuthFileName), AuthFileText(user_name, digest),
                           TFileMode::Private);
}
