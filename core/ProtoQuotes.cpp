/*
 * Encodes and decodes the bodies of the quote messages declared in ProtoQuotes.h. Requests are
 * written field by field through TWireWriter and read back through TWireReader, whose ok() turns a
 * body that ran short into a Corruption status. Answers decode without copying: a fixed head is
 * read, then RecordsFrom views the rest of the body as packed records. Answer decoders report a
 * body that is too short by leaving valid or hasItems false, not by returning a status. Encoders
 * that take their count byte from a vector cap it at 255.
 */
#include "ProtoQuotes.h"

#include <algorithm>

namespace {

// Builds the Corruption status that the request decoders return when their reader ran past the
// end.
TStatus Short(const char* what) {
    return TStatus::Corruption(std::string(what) + " too short");
}

// Writes the 11-byte page head shared by the 33008, 33019 and 33027 answers. The caller must pass
// a count already capped at 255, because the cast wraps larger values (300 would become 44).
void WritePageHead(TWireWriter& w, const TPageHead& head, size_t count) {
    w.U16(head.total);
    w.U16(head.upCount);
    w.U16(head.downCount);
    w.U16(head.position);
    w.U16(0);
    w.U8(static_cast<uint8_t>(count));
}

// Items start at offset 11, or at 17 when the set id and sub-index follow (11 + 4 + 2). A body
// shorter than that comes back with valid false.
TPageAnswer ReadPage(const uint8_t* body, size_t length, bool with_set) {
    TPageAnswer a;
    const size_t items_at = with_set ? 17 : 11;
    if (length < items_at) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.total = r.U16();
    a.upCount = r.U16();
    a.downCount = r.U16();
    a.position = r.U16();
    r.U16();
    a.count = r.U8();
    if (with_set) {
        a.setId = r.U32();
        a.subIndex = r.U16();
    }
    const TRecordSpan<TPageDynaItem> all = RecordsFrom<TPageDynaItem>(body, length, items_at);
    // Items are clipped to the smaller of the count byte and the whole records present. For
    // example, a count of 20 with 5 records gives 5 items, and a count of 3 with 5 records gives
    // 3.
    a.items = TRecordSpan<TPageDynaItem>(all.bytes(), std::min<size_t>(all.size(), a.count));
    return a;
}

}  // namespace

void EncodeDynaListRequest(TWireWriter& w, const TDynaListRequest& q) {
    // The count goes on the wire as one byte, so codes past the 255th are dropped.
    const size_t n = std::min<size_t>(q.codes.size(), 255);
    w.U16(q.fieldWord);
    w.U8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) EncodeCodeEntry(w, q.codes[i]);
}

TStatus DecodeDynaListRequest(const uint8_t* body, size_t length, TDynaListRequest* q) {
    TWireReader r(body, length);
    q->fieldWord = r.U16();
    const uint8_t n = r.U8();
    q->codes.clear();
    // Reading stops once the reader fails, and the call then returns the Corruption status.
    for (int i = 0; i < n && r.ok(); ++i) q->codes.push_back(DecodeCodeEntry(r));
    return r.ok() ? TStatus::OK() : Short("quote list request");
}

void EncodeDynaListAnswer(TWireWriter& w, uint8_t list_count,
                          const std::vector<TListDynaItem>& items) {
    // The count byte is the caller's list count, not items.size(), because a push may carry only
    // the items that changed.
    w.U16(0);
    w.U8(list_count);
    for (const TListDynaItem& item : items) w.Record(item);
}

TDynaListAnswer DecodeDynaListAnswer(const uint8_t* body, size_t length) {
    TDynaListAnswer a;
    // A 3-byte body already yields hasItems with a count but no items; items take as many whole
    // records as fit after offset 3.
    if (length <= 2) return a;
    a.hasItems = true;
    a.count = body[2];
    a.items = RecordsFrom<TListDynaItem>(body, length, 3);
    return a;
}

void EncodeMarketMarkRequest(TWireWriter& w, const TMarketMarkRequest& q) {
    w.U16(q.prefix);
    w.U32(q.mark);
}

TStatus DecodeMarketMarkRequest(const uint8_t* body, size_t length, TMarketMarkRequest* q) {
    TWireReader r(body, length);
    q->prefix = r.U16();
    q->mark = r.U32();
    return r.ok() ? TStatus::OK() : Short("market request");
}

void EncodeMktDynaAnswer(TWireWriter& w, uint16_t prefix, uint32_t mark,
                         const std::vector<TDYNAITEM>& items) {
    w.U16(prefix);
    w.U32(mark);
    for (const TDYNAITEM& item : items) w.Record(item);
}

TMktDynaAnswer DecodeMktDynaAnswer(const uint8_t* body, size_t length) {
    TMktDynaAnswer a;
    // A body must hold the full 6-byte head of prefix and mark. A body of exactly 6 bytes is valid
    // with no items.
    if (length <= 5) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.prefix = r.U16();
    a.mark = r.U32();
    a.items = RecordsFrom<TDYNAITEM>(body, length, 6);
    return a;
}

void EncodeMktCurStatAnswer(TWireWriter& w, uint32_t mark,
                            const std::vector<TDayStatRecord>& records) {
    w.U32(mark);
    for (const TDayStatRecord& rec : records) w.Record(rec);
}

TMktCurStatAnswer DecodeMktCurStatAnswer(const uint8_t* body, size_t length) {
    TMktCurStatAnswer a;
    // A body of 4 bytes holds only the mark and is valid with no records.
    if (length <= 3) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.mark = r.U32();
    a.records = RecordsFrom<TDayStatRecord>(body, length, 4);
    return a;
}

void EncodeCommDayStatRequest(TWireWriter& w, const TCommDayStatRequest& q) {
    w.U16(0xFFFF);
    // The day count goes out negated, so days 5 is sent as -5.
    w.I32(-q.days);
    EncodeCodeEntry(w, q.code);
}

TStatus DecodeCommDayStatRequest(const uint8_t* body, size_t length, TCommDayStatRequest* q) {
    TWireReader r(body, length);
    r.U16();
    const int32_t negated = r.I32();
    // Negating INT32_MIN would overflow, so that value maps to INT32_MAX. Otherwise wire -3 gives
    // days 3.
    q->days = negated == INT32_MIN ? INT32_MAX : -negated;
    q->code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("day statistics request");
}

void EncodeCommDayStatAnswer(TWireWriter& w, const std::vector<TDayStatRecord>& records) {
    for (const TDayStatRecord& rec : records) w.Record(rec);
}

TRecordSpan<TDayStatRecord> DecodeCommDayStatAnswer(const uint8_t* body, size_t length) {
    // The answer has no head; records start at offset 0 and run as far as the body holds whole
    // records.
    return RecordsFrom<TDayStatRecord>(body, length, 0);
}

void EncodeCommMulDayStatRequest(TWireWriter& w, const TCodeEntry& code) {
    EncodeCodeEntry(w, code);
}

TStatus DecodeCommMulDayStatRequest(const uint8_t* body, size_t length, TCodeEntry* code) {
    TWireReader r(body, length);
    *code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("several days' statistics request");
}

void EncodeCommMulDayStatAnswer(TWireWriter& w, const std::vector<TMulDayStatRecord>& records) {
    for (const TMulDayStatRecord& rec : records) w.Record(rec);
}

TRecordSpan<TMulDayStatRecord> DecodeCommMulDayStatAnswer(const uint8_t* body, size_t length) {
    return RecordsFrom<TMulDayStatRecord>(body, length, 0);
}

// Sends 11 bytes: set id, start, field word, count, sort field and direction.
void EncodeTypeListRequest(TWireWriter& w, const TTypeListRequest& q) {
    w.U32(q.setId);
    w.U16(q.start);
    w.U16(q.fieldWord);
    w.U8(q.count);
    w.U8(q.sortField);
    w.U8(q.descending);
}

TStatus DecodeTypeListRequest(const uint8_t* body, size_t length, TTypeListRequest* q) {
    TWireReader r(body, length);
    q->setId = r.U32();
    q->start = r.U16();
    q->fieldWord = r.U16();
    q->count = r.U8();
    q->sortField = r.U8();
    q->descending = r.U8();
    return r.ok() ? TStatus::OK() : Short("page request");
}

// Uses the same layout as the 33008 request plus a trailing sub-index word, 13 bytes in all.
void EncodePlankMemberRequest(TWireWriter& w, const TPlankMemberRequest& q) {
    w.U32(q.parentId);
    w.U16(q.start);
    w.U16(q.fieldWord);
    w.U8(q.count);
    w.U8(q.sortField);
    w.U8(q.descending);
    w.U16(q.subIndex);
}

TStatus DecodePlankMemberRequest(const uint8_t* body, size_t length, TPlankMemberRequest* q) {
    TWireReader r(body, length);
    q->parentId = r.U32();
    q->start = r.U16();
    q->fieldWord = r.U16();
    q->count = r.U8();
    q->sortField = r.U8();
    q->descending = r.U8();
    q->subIndex = r.U16();
    return r.ok() ? TStatus::OK() : Short("board member request");
}

void EncodeCommTypeListRequest(TWireWriter& w, const TCommTypeListRequest& q) {
    w.I32(q.setId);
    w.U16(q.word6);
    w.U16(q.fieldWord);
    w.U8(q.count);
    w.U8(q.sortField);
    w.U8(q.descending);
    w.U16(q.subIndex);
    w.U16(q.prefix);
    // The code is converted to ANSI and written with no length or terminator after the 15-byte
    // fixed part. The decoder therefore takes every remaining byte as the code, so nothing may
    // follow it.
    const std::string code = Utf8ToAnsi(q.code);
    w.Bytes(code.data(), code.size());
}

TStatus DecodeCommTypeListRequest(const uint8_t* body, size_t length, TCommTypeListRequest* q) {
    TWireReader r(body, length);
    q->setId = r.I32();
    q->word6 = r.U16();
    q->fieldWord = r.U16();
    q->count = r.U8();
    q->sortField = r.U8();
    q->descending = r.U8();
    q->subIndex = r.U16();
    q->prefix = r.U16();
    // Only the fixed part must be complete. An empty code is accepted.
    if (!r.ok()) return Short("security page request");
    const size_t n = r.remaining();
    q->code = AnsiToUtf8(std::string_view(reinterpret_cast<const char*>(r.Bytes(n)), n));
    return TStatus::OK();
}

void EncodePageAnswer(TWireWriter& w, const TPageHead& head,
                      const std::vector<TPageDynaItem>& items) {
    // The cap keeps the count byte equal to the number of items written.
    const size_t n = std::min<size_t>(items.size(), 255);
    WritePageHead(w, head, n);
    for (size_t i = 0; i < n; ++i) w.Record(items[i]);
}

void EncodeCommTypePageAnswer(TWireWriter& w, const TPageHead& head, uint32_t set_id,
                              uint16_t sub_index, const std::vector<TPageDynaItem>& items) {
    const size_t n = std::min<size_t>(items.size(), 255);
    WritePageHead(w, head, n);
    // The set id and sub-index sit between the head and the items at offsets 11 and 15, which is
    // why ReadPage starts 33027 items at 17.
    w.U32(set_id);
    w.U16(sub_index);
    for (size_t i = 0; i < n; ++i) w.Record(items[i]);
}

TPageAnswer DecodePageAnswer(const uint8_t* body, size_t length) {
    return ReadPage(body, length, false);
}

TPageAnswer DecodeCommTypePageAnswer(const uint8_t* body, size_t length) {
    return ReadPage(body, length, true);
}

void EncodeCancelPushRequest(TWireWriter& w, const std::vector<uint16_t>& types) {
    for (uint16_t t : types) w.U16(t);
}

std::vector<uint16_t> DecodeCancelPushRequest(const uint8_t* body, size_t length) {
    std::vector<uint16_t> out;
    TWireReader r(body, length);
    // The body is bare 16-bit types. An odd trailing byte is ignored because length / 2 rounds
    // down, so 5 bytes give 2 types.
    for (size_t i = 0; i < length / 2; ++i) out.push_back(r.U16());
    return out;
}

// Sends 6 bytes: prefix, a reserved zero word, the wanted count and the direction.
void EncodeIndexOfUpRequest(TWireWriter& w, const TIndexOfUpRequest& q) {
    w.U16(q.prefix);
    w.U16(0);
    w.U8(q.wanted);
    w.U8(q.descending);
}

TStatus DecodeIndexOfUpRequest(const uint8_t* body, size_t length, TIndexOfUpRequest* q) {
    TWireReader r(body, length);
    q->prefix = r.U16();
    r.U16();
    q->wanted = r.U8();
    q->descending = r.U8();
    return r.ok() ? TStatus::OK() : Short("index contribution request");
}

void EncodeIndexOfUpAnswer(TWireWriter& w, const std::vector<TIndexOfUpEntry>& entries) {
    const size_t n = std::min<size_t>(entries.size(), 255);
    // Four zero bytes come before the count byte at offset 4, then the 4-byte entries.
    w.U32(0);
    w.U8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) w.Record(entries[i]);
}

TIndexOfUpAnswer DecodeIndexOfUpAnswer(const uint8_t* body, size_t length) {
    TIndexOfUpAnswer a;
    // The count byte must match the body length exactly. For example, 45 bytes need count 10 ((45
    // − 5) / 4), while 46 bytes fail the remainder test. The length < 5 test comes first, so
    // body[4] is read only when it exists.
    if (length < 5 || (length - 5) % 4 != 0 || (length - 5) / 4 != body[4]) return a;
    a.valid = true;
    a.count = body[4];
    a.entries = RecordsFrom<TIndexOfUpEntry>(body, length, 5);
    return a;
}
