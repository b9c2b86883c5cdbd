/*
 * Encodes and decodes the bodies of the start-up messages: type document, market base, code
 * tables, server re-initialisation, files, plank sub-classes and stock-to-plank memberships. Each
 * encoder appends fields to a TWireWriter, and each decoder walks the body with a TWireReader.
 * Request decoders report a body the reader could not fill as a Corruption status. Answer decoders
 * return a struct whose flag stays false when the fixed head is missing. Document, market-base and
 * file contents are handed back as pointers into the caller's body, so that buffer must outlive
 * the answer.
 */
#include "ProtoStartup.h"

#include <algorithm>

namespace {

// Builds the Corruption status that every request decoder returns when its reader reports failure,
// e.g. "file request too short".
TStatus Short(const char* what) {
    return TStatus::Corruption(std::string(what) + " too short");
}

}  // namespace

void EncodeTypeXmlRequest(TWireWriter& w, const TTypeXmlRequest& q) {
    // The decoder skips this leading zero byte unread, so only the mark carries meaning.
    w.U8(0);
    w.U16(q.mark);
}

TStatus DecodeTypeXmlRequest(const uint8_t* body, size_t length, TTypeXmlRequest* q) {
    TWireReader r(body, length);
    r.U8();
    q->mark = r.U16();
    return r.ok() ? TStatus::OK() : Short("type document request");
}

void EncodeTypeXmlAnswer(TWireWriter& w, uint16_t mark, const std::string& document) {
    w.U16(mark);
    w.Bytes(document.data(), document.size());
}

TTypeXmlAnswer DecodeTypeXmlAnswer(const uint8_t* body, size_t length) {
    TTypeXmlAnswer a;
    // A body under 2 bytes leaves hasMark false. An exactly 2-byte body yields a mark with
    // documentLength 0, the shape sent when the client's copy is current.
    if (length < 2) return a;
    TWireReader r(body, length);
    a.hasMark = true;
    a.mark = r.U16();
    // The document is not copied; it points into the caller's body.
    a.document = body + 2;
    a.documentLength = length - 2;
    return a;
}

void EncodeMarketBaseRequest(TWireWriter& w) {
    w.U16(0);
}

void EncodeMarketBaseAnswer(TWireWriter& w, uint16_t mark, const std::vector<uint8_t>& content) {
    w.U16(mark);
    w.Bytes(content.data(), content.size());
}

TMarketBaseAnswer DecodeMarketBaseAnswer(const uint8_t* body, size_t length) {
    TMarketBaseAnswer a;
    if (length < 2) return a;
    TWireReader r(body, length);
    a.mark = r.U16();
    // A 2-byte body still sets content and the mark, but with contentLength 0 and hasContent
    // false, so callers must test the flag rather than the pointer.
    a.hasContent = length > 2;
    a.content = body + 2;
    a.contentLength = length - 2;
    return a;
}

// Four fields make a 12-byte body: prefix, a zero pad word, the cache mark and a zero pad dword.
// The decoder skips both pads.
void EncodeCodeTableRequest(TWireWriter& w, const TCodeTableRequest& q) {
    w.U16(q.prefix);
    w.U16(0);
    w.U32(q.mark);
    w.U32(0);
}

TStatus DecodeCodeTableRequest(const uint8_t* body, size_t length, TCodeTableRequest* q) {
    TWireReader r(body, length);
    q->prefix = r.U16();
    r.U16();
    q->mark = r.U32();
    r.U32();
    return r.ok() ? TStatus::OK() : Short("code table request");
}

void EncodeCodeTableAnswer(TWireWriter& w, uint16_t prefix, uint32_t mark, uint32_t date,
                           const std::vector<TCODEITEM>& items) {
    w.U16(prefix);
    // The count word is capped at 65535, and the loop below stops at the same limit, so the count
    // matches the records written; 70000 items send 65535.
    w.U16(static_cast<uint16_t>(std::min<size_t>(items.size(), 0xFFFF)));
    w.U32(mark);
    w.U32(date);
    for (size_t i = 0; i < items.size() && i < 0xFFFF; ++i) w.Record(items[i]);
}

TCodeTableAnswer DecodeCodeTableAnswer(const uint8_t* body, size_t length) {
    TCodeTableAnswer a;
    if (length < 12) return a;
    TWireReader r(body, length);
    a.hasHead = true;
    a.prefix = r.U16();
    a.declaredCount = r.U16();
    a.mark = r.U32();
    a.date = r.U32();
    const TRecordSpan<TCODEITEM> all = RecordsFrom<TCODEITEM>(body, length, 12);
    // Records after the 12-byte head are cut to the declared count. A head declaring 10 with 12
    // whole records present yields 10; declaring 10 with only 8 present yields 8.
    a.items = TRecordSpan<TCODEITEM>(all.bytes(), std::min<size_t>(all.size(), a.declaredCount));
    return a;
}

void EncodeServerInit(TWireWriter& w, const std::vector<uint16_t>& prefixes) {
    for (uint16_t p : prefixes) w.U16(p);
}

std::vector<uint16_t> DecodeServerInit(const uint8_t* body, size_t length) {
    std::vector<uint16_t> out;
    TWireReader r(body, length);
    // A trailing odd byte is ignored: a 7-byte body gives 3 prefixes.
    for (size_t i = 0; i < length / 2; ++i) out.push_back(r.U16());
    return out;
}

void EncodeFileRequest(TWireWriter& w, const TFileRequest& q) {
    w.U32(q.mark);
    w.U32(q.version);
    w.PackedString(q.name, TTextEncoding::Ansi);
}

TStatus DecodeFileRequest(const uint8_t* body, size_t length, TFileRequest* q) {
    TWireReader r(body, length);
    q->mark = r.U32();
    q->version = r.U32();
    q->name = r.PackedString(TTextEncoding::Ansi);
    return r.ok() ? TStatus::OK() : Short("file request");
}

void EncodeFileAnswer(TWireWriter& w, uint32_t mark, uint32_t version, const uint8_t* content,
                      size_t length) {
    w.U32(mark);
    w.U32(version);
    // Empty content writes only the 8-byte mark and version, which the decoder turns into
    // contentLength 0.
    if (length > 0) w.Bytes(content, length);
}

TFileAnswer DecodeFileAnswer(const uint8_t* body, size_t length) {
    TFileAnswer a;
    if (length < 8) return a;
    TWireReader r(body, length);
    a.hasHead = true;
    a.mark = r.U32();
    a.version = r.U32();
    a.content = body + 8;
    a.contentLength = length - 8;
    return a;
}

void EncodePlankSubClassRequest(TWireWriter& w, const TPlankSubClassRequest& q) {
    w.U16(0);
    w.U32(q.parentId);
}

TStatus DecodePlankSubClassRequest(const uint8_t* body, size_t length, TPlankSubClassRequest* q) {
    TWireReader r(body, length);
    r.U16();
    q->parentId = r.U32();
    return r.ok() ? TStatus::OK() : Short("plank sub-class request");
}

void EncodePlankSubClassAnswer(TWireWriter& w, const std::vector<TBoardEntry>& boards) {
    w.U16(static_cast<uint16_t>(std::min<size_t>(boards.size(), 0xFFFF)));
    for (const TBoardEntry& b : boards) {
        // Each board takes two fixed 32-byte fields, 64 bytes per entry, the stride the decoder
        // steps by.
        w.PackedStringField(b.code, 32);
        w.PackedStringField(b.name, 32);
    }
}

std::vector<TBoardEntry> DecodePlankSubClassAnswer(const uint8_t* body, size_t length) {
    std::vector<TBoardEntry> out;
    if (length < 2) return out;
    // The count word at offset 0 is not read. The entry count comes from the body length instead,
    // e.g. a 130-byte body gives (130 - 2) / 64 = 2 entries.
    const size_t n = (length - 2) / 64;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        // A fresh reader bounded to each 64-byte slice keeps one bad entry from shifting the rest.
        // An entry whose reader fails is dropped.
        TWireReader r(body + 2 + i * 64, 64);
        TBoardEntry b;
        b.code = r.PackedStringField(32);
        b.name = r.PackedStringField(32);
        if (r.ok()) out.push_back(std::move(b));
    }
    return out;
}

void EncodeStkPlankRequest(TWireWriter& w, const TStkPlankRequest& q) {
    EncodeCodeEntry(w, q.code);
}

TStatus DecodeStkPlankRequest(const uint8_t* body, size_t length, TStkPlankRequest* q) {
    TWireReader r(body, length);
    q->code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("stock plank request");
}

void EncodeStkPlankAnswer(TWireWriter& w, const std::vector<TPlankRef>& refs) {
    // No count is written; the decoder takes 6-byte refs straight from offset 0.
    for (const TPlankRef& ref : refs) w.Record(ref);
}

TRecordSpan<TPlankRef> DecodeStkPlankAnswer(const uint8_t* body, size_t length) {
    return RecordsFrom<TPlankRef>(body, length, 0);
}

void EncodeMktStkPlankRequest(TWireWriter& w, uint16_t prefix) {
    w.U16(prefix);
}

TStatus DecodeMktStkPlankRequest(const uint8_t* body, size_t length, uint16_t* prefix) {
    TWireReader r(body, length);
    *prefix = r.U16();
    return r.ok() ? TStatus::OK() : Short("exchange plank request");
}

void EncodeMktStkPlankAnswer(TWireWriter& w, const std::vector<std::vector<TPlankRef>>& refs) {
    for (const std::vector<TPlankRef>& one : refs) {
        // The record is zero-initialised so unused ref slots go out as zeros. A security with 20
        // refs sends count 16 and its first 16 refs.
        TPlankRefRecord rec{};
        rec.count = static_cast<uint8_t>(std::min<size_t>(one.size(), 16));
        std::copy_n(one.begin(), rec.count, rec.refs);
        w.Record(rec);
    }
}

TRecordSpan<TPlankRefRecord> DecodeMktStkPlankAnswer(const uint8_t* body, size_t length) {
    return RecordsFrom<TPlankRefRecord>(body, length, 0);
}
