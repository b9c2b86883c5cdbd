/*
 * Decodes and encodes the cached market files with TWireReader and TWireWriter, so reads stop at
 * the given size. Each decoder empties its output first and returns Corruption on bad input. The
 * finance and price-adjustment files share an 8-byte magic header followed by fixed-size records,
 * and a partial record at the end is ignored. The price-adjustment records form one flat sequence:
 * a security record names the security for the event records after it. The encoders write the same
 * layouts, so their output decodes back to the same records.
 */
#include "MarketFiles.h"

#include <cstring>

#include "WireCodec.h"

namespace {

// Code text of a zero-padded ANSI field, converted to UTF-8.
std::string ZeroPaddedAnsi(const char* field, size_t width) {
    // The scan stops at the first zero byte or at `width`, so a field that fills its whole width
    // with no zero still ends.
    size_t n = 0;
    while (n < width && field[n] != 0) ++n;
    return AnsiToUtf8(std::string_view(field, n));
}

}  // namespace

TStatus DecodeMarketBase(const uint8_t* data, size_t size, std::vector<TExcInfo>* out) {
    out->clear();
    TWireReader r(data, size);
    // The exchange count is one byte. Each exchange's index is its position in the file.
    const uint8_t n = r.U8();
    std::vector<TExcInfo> list;
    // Every loop also tests r.ok(), so a short buffer stops the reading early. The failure is then
    // reported after the loop rather than decoded further.
    for (int i = 0; i < n && r.ok(); ++i) {
        TExcInfo exc;
        exc.miExc = i;
        exc.mwPrefix = r.U16();
        // These two bytes are skipped; EncodeMarketBase writes zeros there.
        r.Skip(2);
        exc.mwMarketAttr = r.U16();
        exc.mbyDynaBSNum = r.U8();
        const uint8_t sets = r.U8();
        for (int s = 0; s < sets && r.ok(); ++s) {
            TTradeTime tt;
            const uint8_t frags = r.U8();
            for (int f = 0; f < frags && r.ok(); ++f) {
                TTimeFrag frag;
                frag.mwOpen = r.U16();
                frag.mwClose = r.U16();
                tt.mpFrag.push_back(frag);
            }
            exc.mpTradeTime.push_back(std::move(tt));
        }
        // The list is built locally and moved into `out` only after every check passes, so any
        // failure leaves `out` empty.
        list.push_back(std::move(exc));
    }
    if (!r.ok()) return TStatus::Corruption("market base cut short");
    // A file whose count is zero reads cleanly, but is still refused.
    if (n == 0) return TStatus::Corruption("market base without exchanges");
    // More than five levels would overrun the order book of a quote.
    for (TExcInfo& e : list) {
        if (e.mbyDynaBSNum > 5) return TStatus::Corruption("market base with more than 5 levels");
    }
    *out = std::move(list);
    return TStatus::OK();
}

std::vector<uint8_t> EncodeMarketBase(const std::vector<TExcInfo>& exchanges) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    w.U8(static_cast<uint8_t>(exchanges.size()));
    for (const TExcInfo& e : exchanges) {
        w.U16(e.mwPrefix);
        w.U16(0);
        w.U16(e.mwMarketAttr);
        w.U8(e.mbyDynaBSNum);
        w.U8(e.mbyNumTradeTime());
        for (const TTradeTime& t : e.mpTradeTime) {
            w.U8(t.mbyFragNum());
            for (const TTimeFrag& f : t.mpFrag) {
                w.U16(f.mwOpen);
                w.U16(f.mwClose);
            }
        }
    }
    return out;
}

TStatus DecodeCodeTableFile(const uint8_t* data, size_t size, std::vector<TCODEITEM>* out) {
    out->clear();
    TWireReader r(data, size);
    const uint16_t n = r.U16();
    if (!r.ok()) return TStatus::Corruption("code table shorter than its count");
    // The size is checked before resize, so a false count never allocates. A count of 3 needs 3 *
    // sizeof(TCODEITEM) bytes after the count, and n is at most 65535, so the product cannot
    // overflow.
    if (r.remaining() < size_t{n} * sizeof(TCODEITEM)) {
        return TStatus::Corruption("code table holds fewer items than its count");
    }
    out->resize(n);
    for (uint16_t i = 0; i < n; ++i) r.Record(&(*out)[i]);
    return TStatus::OK();
}

std::vector<uint8_t> EncodeCodeTableFile(const std::vector<TCODEITEM>& items) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    w.U16(static_cast<uint16_t>(items.size()));
    for (const TCODEITEM& item : items) w.Record(item);
    return out;
}

std::string CodeTableFileName(uint16_t prefix) {
    return "CD/" + PrefixLetters(prefix) + ".dat";
}

bool FinanceHeaderOk(const uint8_t* data, size_t size) {
    TWireReader r(data, size);
    // Data shorter than 8 bytes makes the reader fail, so r.ok() rejects it whatever the magic
    // reads.
    const uint32_t magic = r.U32();
    r.Skip(4);
    return r.ok() && magic == kFinanceMagic;
}

TStatus DecodeFinanceFile(const uint8_t* data, size_t size, std::vector<TBASIC_FINANCE>* out) {
    out->clear();
    // The explicit size check comes before FinanceHeaderOk, so a short file gets its own message.
    if (size < kFinanceHeaderSize)
        return TStatus::Corruption("finance file shorter than its header");
    if (!FinanceHeaderOk(data, size)) return TStatus::Corruption("finance file without its magic");
    // Only whole records count. With 238-byte records, a 584-byte file gives (584 - 8) / 238 = 2
    // records, and its last 100 bytes are dropped.
    const size_t n = (size - kFinanceHeaderSize) / sizeof(TBASIC_FINANCE);
    out->reserve(n);
    const uint8_t* p = data + kFinanceHeaderSize;
    for (size_t i = 0; i < n; ++i, p += sizeof(TBASIC_FINANCE)) {
        TBASIC_FINANCE rec;
        // Records are copied out with memcpy because their place in the byte buffer need not suit
        // the struct's alignment.
        std::memcpy(&rec, p, sizeof rec);
        out->push_back(rec);
    }
    return TStatus::OK();
}

std::vector<uint8_t> EncodeFinanceFile(const std::vector<TBASIC_FINANCE>& records) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    w.U32(kFinanceMagic);
    // The header's unread four bytes are written as zeros.
    w.U32(0);
    for (const TBASIC_FINANCE& rec : records) w.Record(rec);
    return out;
}

std::string FinanceFullCode(const TBASIC_FINANCE& rec) {
    return PrefixLetters(rec.m_wMarket) + ZeroPaddedAnsi(rec.m_szLabel, sizeof rec.m_szLabel);
}

bool PowerHeaderOk(const uint8_t* data, size_t size) {
    TWireReader r(data, size);
    const uint32_t m1 = r.U32();
    const uint32_t m2 = r.U32();
    return r.ok() && m1 == kPowerMagic1 && m2 == kPowerMagic2;
}

TPowerFileRecord DecodePowerRecord(const uint8_t* record) {
    // The reader is bounded to one record, so no field can read past its 38 bytes.
    TWireReader rec(record, kPowerRecordSize);
    TPowerFileRecord p;
    const uint32_t first = rec.U32();
    // The first four bytes tell the two record kinds apart. The security mark starts a security
    // record; any other value is the event's wire time.
    if (first == kPowerSecurityMark) {
        p.isSecurity = true;
        const uint16_t prefix = rec.U16();
        const auto* code = reinterpret_cast<const char*>(rec.Bytes(32));
        p.fullCode = PrefixLetters(prefix) + ZeroPaddedAnsi(code, 32);
    } else {
        p.time = first;
        // An event uses 4 + 4*4 = 20 bytes; the other 18 are not read.
        p.give = rec.F32();
        p.pei = rec.F32();
        p.peiPrice = rec.F32();
        p.profit = rec.F32();
    }
    return p;
}

TStatus DecodePowerFile(const uint8_t* data, size_t size, std::vector<TPowerFileRecord>* out) {
    out->clear();
    if (size < kPowerHeaderSize) {
        return TStatus::Corruption("price-adjustment file shorter than its header");
    }
    if (!PowerHeaderOk(data, size)) {
        return TStatus::Corruption("price-adjustment file without its magic");
    }
    // A 130-byte file holds (130 - 8) / 38 = 3 records; its last 8 bytes are ignored.
    const size_t n = (size - kPowerHeaderSize) / kPowerRecordSize;
    out->reserve(n);
    for (size_t i = 0; i < n; ++i) {
        out->push_back(DecodePowerRecord(data + kPowerHeaderSize + i * kPowerRecordSize));
    }
    return TStatus::OK();
}

std::vector<uint8_t> EncodePowerFile(const std::vector<TPowerFileRecord>& records) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    w.U32(kPowerMagic1);
    w.U32(kPowerMagic2);
    for (const TPowerFileRecord& p : records) {
        // Each record is padded with zeros to kPowerRecordSize. A security record uses 4 + 2 + 32
        // = 38 bytes and gets no padding; an event uses 20 and gets 18 zeros.
        const size_t start = w.size();
        if (p.isSecurity) {
            w.U32(kPowerSecurityMark);
            w.U16(PrefixOfCode(p.fullCode));
            const std::string_view code =
                p.fullCode.size() > 2 ? std::string_view(p.fullCode).substr(2) : "";
            w.ZeroPaddedField(code, 32, TTextEncoding::Ansi);
        } else {
            w.U32(p.time);
            w.F32(p.give);
            w.F32(p.pei);
            w.F32(p.peiPrice);
            w.F32(p.profit);
        }
        w.Zeros(kPowerRecordSize - (w.size() - start));
    }
    return out;
}

TStatus CheckDownloadSize(const char* file, size_t size, size_t limit) {
    // A size equal to the limit is accepted.
    if (size <= limit) return TStatus::OK();
    return TStatus::InvalidArgument(std::string(file) + ": the server sent " +
                                    std::to_string(size) + " bytes, more than the " +
                                    std::to_string(limit) + " allowed; not saved");
}
