/*
 * Converts text between UTF-8 and code page 936 through per-thread iconv converters, and repairs
 * malformed UTF-8. Utf8SequenceLength checks one UTF-8 sequence for the sanitizer and for the skip
 * steps. In Utf8ToAnsi and AnsiToUtf8, each Convert call takes as much input as it can. The loop
 * then writes one replacement for the rejected input and resumes after it.
 */
#include "TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstddef>

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is malformed.
size_t Utf8SequenceLength(std::string_view s, size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    char32_t min = 0;
    if (b0 < 0x80) return 1;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        min = 0x10000;
    } else
        return 0;
    if (i + len > s.size()) return 0;
    // The lead byte's payload is the bits below its length prefix: for len 3, 0x7F >> 3 = 0x0F
    // keeps the low four bits of 1110xxxx.
    char32_t cp = b0 & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Rejects overlong forms (C0 80 decodes to 0, under the minimum 0x80), values past U+10FFFF
    // and UTF-16 surrogates.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// One converter per direction and thread; iconv handles are not thread-safe.
class Converter {
  public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid()) iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one run; returns false when the input holds a sequence the converter
    // rejects, leaving *consumed at its start.
    bool Convert(std::string_view in, std::string* out, size_t* consumed) {
        // Resets the shift state, since the thread's handle is reused from call to call.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t src_left = in.size();
        char buf[256];
        bool ok = true;
        while (src_left > 0) {
            char* dst = buf;
            size_t dst_left = sizeof buf;
            const size_t r = iconv(cd_, &src, &src_left, &dst, &dst_left);
            out->append(buf, static_cast<size_t>(dst - buf));
            // E2BIG only means the 256-byte buffer filled; its output is already appended, so the
            // loop goes on. Any other error stops the run with src at the rejected bytes.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                ok = false;
                break;
            }
        }
        *consumed = in.size() - src_left;
        return ok;
    }

  private:
    iconv_t cd_;
};

}  // namespace

std::string SanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const size_t len = Utf8SequenceLength(bytes, i);
        if (len == 0) {
            // One U+FFFD per bad byte; scanning resumes at the very next byte, so the bytes after
            // a bad lead byte are checked again.
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    thread_local Converter conv("CP936", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t consumed = 0;
        if (!conv.valid()) {
            // No converter: keep plain ASCII, mark the rest as unconvertible.
            const auto c = static_cast<unsigned char>(utf8[pos]);
            const size_t len = Utf8SequenceLength(utf8, pos);
            out += c < 0x80 ? static_cast<char>(c) : '?';
            pos += len == 0 ? 1 : len;
            continue;
        }
        // True means the rest converted in full. Otherwise the rejected UTF-8 sequence is skipped
        // whole for one '?', or a single byte when it is malformed.
        if (conv.Convert(utf8.substr(pos), &out, &consumed)) break;
        pos += consumed;
        const size_t len = Utf8SequenceLength(utf8, pos);
        out += '?';
        pos += len == 0 ? 1 : len;
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    thread_local Converter conv("UTF-8", "CP936");
    std::string out;
    out.reserve(ansi.size() * 3 / 2);
    size_t pos = 0;
    while (pos < ansi.size()) {
        size_t consumed = 0;
        if (!conv.valid()) {
            const auto c = static_cast<unsigned char>(ansi[pos]);
            if (c < 0x80)
                out += static_cast<char>(c);
            else
                out += "\xEF\xBF\xBD";
            ++pos;
            continue;
        }
        if (conv.Convert(ansi.substr(pos), &out, &consumed)) break;
        pos += consumed;
        // Each rejection skips exactly one byte and writes one U+FFFD, then conversion retries
        // from the next byte.
        out += "\xEF\xBF\xBD";
        ++pos;
    }
    return out;
}
