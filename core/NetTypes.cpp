/*
 * Helpers over the packed wire records: prefix letters, header and server-address checks, and
 * conversion of a code-table item between its 117-byte wire form and decoded fields. Strings are
 * packed, and prices are scaled by the item's own decimals.
 */
#include "NetTypes.h"

#include <cstring>

std::string PrefixLetters(uint16_t prefix) {
    const char a = static_cast<char>(prefix & 0xFF);
    const char b = static_cast<char>(prefix >> 8);
    // Space and DEL count as not printable, so a zero byte gives an empty text; 0x4853 gives low
    // byte 'S' then high byte 'H', so "SH".
    auto printable = [](char c) { return c > 0x20 && c < 0x7F; };
    if (!printable(a) || !printable(b)) return {};
    return std::string{a, b};
}

uint16_t PrefixOfCode(std::string_view full_code) {
    if (full_code.size() < 2) return 0;
    // For example, "SZ000001" gives 0x5A53.
    return MakePrefix(full_code[0], full_code[1]);
}

TStatus DecodeHeader(const uint8_t* data, size_t size, TCMDHEAD* head) {
    if (data == nullptr || size < sizeof(TCMDHEAD)) {
        return TStatus::Corruption("message shorter than its header");
    }
    std::memcpy(head, data, sizeof(TCMDHEAD));
    // Subtracting from size, which is known to be at least 12, avoids overflowing m_nLen plus the
    // header. With 20 bytes, a length of 8 passes and 9 fails. Bytes after the body are accepted,
    // and head is filled even on failure.
    if (head->m_nLen > size - sizeof(TCMDHEAD)) {
        return TStatus::Corruption("message body shorter than its declared length");
    }
    return TStatus::OK();
}

TStatus MakeServAddr(std::string_view ip, uint16_t port, TSERVADDR* out) {
    // Zeroing first keeps a zero after the text, since at most 31 bytes are copied; out is cleared
    // even when the address is refused.
    std::memset(out, 0, sizeof *out);
    if (ip.empty() || ip.size() >= sizeof out->m_szSerIp) {
        return TStatus::InvalidArgument("bad server address");
    }
    std::memcpy(out->m_szSerIp, ip.data(), ip.size());
    out->m_nPort = port;
    return TStatus::OK();
}

TStatus DecodeCodeItem(const TCODEITEM& item, TCodeItemFields* out) {
    TWireReader code(item.code, sizeof item.code);
    TWireReader name(item.name, sizeof item.name);
    TWireReader py(item.pinyin, sizeof item.pinyin);
    out->code = code.PackedString();
    out->name = name.PackedString();
    out->pinyin = py.PackedString();
    // All three strings are stored in out before this check, so they are there even on corruption.
    if (!code.ok() || !name.ok() || !py.ok()) {
        return TStatus::Corruption("code-table item with a string longer than its field");
    }
    out->commType = item.commType;
    out->prec = item.prec;
    out->volUnit = item.volUnit;
    out->floatShares = UnpackQuantity(item.floatShares);
    out->totalShares = UnpackQuantity(item.totalShares);
    out->lastClose = ScaledToPrice(item.lastClose, item.prec);
    out->advStop = ScaledToPrice(item.advStop, item.prec);
    out->decStop = ScaledToPrice(item.decStop, item.prec);
    out->tradeTimeIndex = item.tradeTimeIndex;
    out->close7Day = ScaledToPrice(item.close7Day, item.prec);
    out->close30Day = ScaledToPrice(item.close30Day, item.prec);
    out->close365Day = ScaledToPrice(item.close365Day, item.prec);
    return TStatus::OK();
}

TCODEITEM EncodeCodeItem(const TCodeItemFields& f) {
    std::vector<uint8_t> strings;
    TWireWriter w(&strings);
    w.PackedStringField(f.code, 32);
    w.PackedStringField(f.name, 32);
    w.PackedStringField(f.pinyin, 16);
    TCODEITEM item{};
    // The offsets 32 and 64 assume each PackedStringField call appends exactly its width, 80 bytes
    // in all.
    std::memcpy(item.code, strings.data(), 32);
    std::memcpy(item.name, strings.data() + 32, 32);
    std::memcpy(item.pinyin, strings.data() + 64, 16);
    item.commType = f.commType;
    item.prec = f.prec;
    item.volUnit = f.volUnit;
    item.floatShares = PackQuantity(f.floatShares);
    item.totalShares = PackQuantity(f.totalShares);
    item.lastClose = PriceToScaled(f.lastClose, f.prec);
    item.advStop = PriceToScaled(f.advStop, f.prec);
    item.decStop = PriceToScaled(f.decStop, f.prec);
    item.tradeTimeIndex = f.tradeTimeIndex;
    item.close7Day = PriceToScaled(f.close7Day, f.prec);
    item.close30Day = PriceToScaled(f.close30Day, f.prec);
    item.close365Day = PriceToScaled(f.close365Day, f.prec);
    return item;
}
