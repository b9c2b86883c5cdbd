/*
 * Frames messages and converts security codes and IPv4 text. BuildMessage writes type, attribute,
 * body length and tag ahead of the body. SplitMessage validates the head through DecodeHeader,
 * then points at the body that follows it, using the head's length.
 */
#include "Protocol.h"

#include <charconv>

std::vector<uint8_t> BuildMessage(uint16_t type, uint16_t attr, uint32_t tag,
                                  const std::vector<uint8_t>& body) {
    std::vector<uint8_t> msg;
    msg.reserve(sizeof(TCMDHEAD) + body.size());
    TWireWriter w(&msg);
    w.U16(type);
    w.U16(attr);
    w.U32(static_cast<uint32_t>(body.size()));
    w.U32(tag);
    w.Bytes(body.data(), body.size());
    return msg;
}

TStatus SplitMessage(const uint8_t* data, size_t size, TMessageView* out) {
    TStatus s = DecodeHeader(data, size, &out->head);
    if (!s.ok()) return s;
    out->body = data + sizeof(TCMDHEAD);
    out->length = out->head.m_nLen;
    return TStatus::OK();
}

TCodeEntry TCodeEntry::FromFullCode(const std::string& full) {
    TCodeEntry e;
    // A code shorter than 2 characters gives an empty entry. Otherwise the first 2 characters
    // choose the prefix and the rest is the code.
    if (full.size() < 2) return e;
    e.prefix = PrefixOfCode(full);
    e.code = full.substr(2);
    return e;
}

void EncodeCodeEntry(TWireWriter& w, const TCodeEntry& e) {
    w.U16(e.prefix);
    w.PackedString(e.code, TTextEncoding::Ansi);
}

TCodeEntry DecodeCodeEntry(TWireReader& r) {
    TCodeEntry e;
    e.prefix = r.U16();
    e.code = r.PackedString(TTextEncoding::Ansi);
    return e;
}

uint32_t Ipv4TextToNumber(const std::string& text) {
    uint32_t result = 0;
    int parts = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p <= end) {
        const char* dot = p;
        while (dot < end && *dot != '.') ++dot;
        unsigned value = 0;
        const auto [next, ec] = std::from_chars(p, dot, value);
        if (ec != std::errc() || next != dot || dot == p || value > 255 || parts == 4) return 0;
        result = (result << 8) | value;
        ++parts;
        p = dot + 1;
    }
    // Fewer than 4 parts also give 0.
    return parts == 4 ? result : 0;
}
