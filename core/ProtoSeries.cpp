/*
 * Encodes and decodes the series messages: intraday trend and average-line minutes, K-line bars,
 * tick detail and information marks for past and current days. Requests go field by field through
 * TWireWriter and TWireReader, with a Corruption status when the body runs short. Trend, K-line
 * and tick answers read a small head and then view the rest of the body in place as fixed records.
 * Marks are instead copied into strings with their surrounding blanks trimmed. Each mark is a date
 * word, a kind byte and two zero-padded UTF-8 fields 32 and 255 bytes wide, written by WriteMark
 * and read back in the same order by ReadMark.
 */
#include "ProtoSeries.h"

#include <algorithm>

namespace {

TStatus Short(const char* what) {
    return TStatus::Corruption(std::string(what) + " too short");
}

void WriteMark(TWireWriter& w, const TInfoMarkItem& m) {
    w.U32(m.date);
    w.U8(m.kind);
    w.ZeroPaddedField(m.id, 32, TTextEncoding::Utf8);
    w.ZeroPaddedField(m.title, 255, TTextEncoding::Utf8);
}

// The reader is bounded to one record, so a mark is never read past its own width.
TInfoMarkItem ReadMark(const uint8_t* p) {
    TWireReader r(p, kInfoMarkSize);
    TInfoMarkItem m;
    m.date = r.U32();
    m.kind = r.U8();
    m.id = r.ZeroPaddedField(32, TTextEncoding::Utf8);
    m.title = r.ZeroPaddedField(255, TTextEncoding::Utf8);
    return m;
}

// Marks carry trimmed texts.
std::string Trim(std::string s) {
    // Strips spaces, tabs, CR and LF from both ends, so "  ab \r\n" becomes "ab". An all-blank
    // string becomes empty.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

}  // namespace

void EncodeTrendRequest(TWireWriter& w, const TTrendRequest& q, bool average_line,
                        bool keep_length) {
    // The head is a zero word, the day byte and a constant 7, then the code entry.
    w.U16(0);
    w.U8(q.day);
    w.U8(7);
    if (!average_line) {
        EncodeCodeEntry(w, q.code);
        return;
    }
    // Same bytes as the minute request with the code's length byte cleared.
    std::vector<uint8_t> entry;
    // The entry is built in a scratch buffer so its byte at offset 2 can be changed before it is
    // sent.
    TWireWriter e(&entry);
    EncodeCodeEntry(e, q.code);
    entry[2] = 0;
    // With keep_length false, only the 3 bytes up to and including the cleared byte go out, so the
    // code text itself is left off.
    w.Bytes(entry.data(), keep_length ? entry.size() : 3);
}

TStatus DecodeTrendRequest(const uint8_t* body, size_t length, TTrendRequest* q) {
    TWireReader r(body, length);
    r.U16();
    q->day = r.U8();
    r.U8();
    q->code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("trend request");
}

TTrendMinute TTrendAnswer::Minute(size_t i) const {
    TTrendMinute m;
    // Records are copied out with memcpy at a 16-byte stride instead of being accessed through a
    // cast pointer into the body. Callers must keep i below recordCount, since i is not checked.
    std::memcpy(&m, records + i * 16, sizeof m);
    return m;
}

TAverageMinute TTrendAnswer::Average(size_t i) const {
    TAverageMinute m;
    std::memcpy(&m, records + i * 16, sizeof m);
    return m;
}

void EncodeTrendAnswer(TWireWriter& w, uint32_t day_time, uint8_t interval,
                       const std::vector<TTrendMinute>& minutes) {
    // The trend and average answers share a 10-byte head: the day time, five zero bytes and the
    // interval byte.
    w.U32(day_time);
    w.Zeros(5);
    w.U8(interval);
    for (const TTrendMinute& m : minutes) w.Record(m);
}

void EncodeAverageAnswer(TWireWriter& w, uint32_t day_time, uint8_t interval,
                         const std::vector<TAverageMinute>& minutes) {
    w.U32(day_time);
    w.Zeros(5);
    w.U8(interval);
    for (const TAverageMinute& m : minutes) w.Record(m);
}

TTrendAnswer DecodeTrendAnswer(const uint8_t* body, size_t length) {
    TTrendAnswer a;
    if (length <= 9) return a;
    TWireReader r(body, length);
    a.hasHead = true;
    a.dayTime = r.U32();
    r.Skip(5);
    a.interval = r.U8();
    a.records = body + 10;
    // Only whole 16-byte records after the head are counted, so a 60-byte body gives (60 − 10) /
    // 16 = 3 records and 2 stray bytes. records points into body, which must outlive the answer.
    a.recordCount = (length - 10) / 16;
    return a;
}

void EncodeKLineRequest(TWireWriter& w, const TKLineRequest& q) {
    w.U8(q.period);
    w.U32(q.start);
    w.I32(q.bars);
    EncodeCodeEntry(w, q.code);
}

TStatus DecodeKLineRequest(const uint8_t* body, size_t length, TKLineRequest* q) {
    TWireReader r(body, length);
    q->period = r.U8();
    q->start = r.U32();
    q->bars = r.I32();
    q->code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("K-line request");
}

void EncodeKLineAnswer(TWireWriter& w, uint8_t period, const std::vector<TKLineBar>& bars) {
    w.U8(period);
    // The count word is capped at 0xFFFF, but every bar is still written. The decoder ignores this
    // word and takes the bars from the body length.
    w.U16(static_cast<uint16_t>(std::min<size_t>(bars.size(), 0xFFFF)));
    for (const TKLineBar& b : bars) w.Record(b);
}

TKLineAnswer DecodeKLineAnswer(const uint8_t* body, size_t length) {
    TKLineAnswer a;
    // Bars start at offset 3, after the period byte and the count word. A 3-byte body is valid
    // with no bars.
    if (length < 3) return a;
    a.valid = true;
    a.period = body[0];
    a.bars = RecordsFrom<TKLineBar>(body, length, 3);
    return a;
}

void EncodeCJMXRequest(TWireWriter& w, const TCJMXRequest& q) {
    w.I32(q.position);
    w.I32(q.count);
    EncodeCodeEntry(w, q.code);
}

TStatus DecodeCJMXRequest(const uint8_t* body, size_t length, TCJMXRequest* q) {
    TWireReader r(body, length);
    q->position = r.I32();
    q->count = r.I32();
    q->code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("tick request");
}

void EncodeCJMXAnswer(TWireWriter& w, int32_t next_position, const std::vector<TTickItem>& ticks) {
    w.I32(next_position);
    w.U16(static_cast<uint16_t>(std::min<size_t>(ticks.size(), 0xFFFF)));
    for (const TTickItem& t : ticks) w.Record(t);
}

TCJMXAnswer DecodeCJMXAnswer(const uint8_t* body, size_t length) {
    TCJMXAnswer a;
    // Ticks follow the 4-byte next position and the 2-byte count word, which is skipped. A 6-byte
    // body is valid with no ticks.
    if (length <= 5) return a;
    TWireReader r(body, length);
    a.valid = true;
    a.nextPosition = r.I32();
    a.ticks = RecordsFrom<TTickItem>(body, length, 6);
    return a;
}

void EncodeHistoryMineRequest(TWireWriter& w, const THistoryMineRequest& q) {
    w.U16(q.mark);
    EncodeCodeEntry(w, q.code);
}

TStatus DecodeHistoryMineRequest(const uint8_t* body, size_t length, THistoryMineRequest* q) {
    TWireReader r(body, length);
    q->mark = r.U16();
    q->code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("past marks request");
}

void EncodeHistoryMineAnswer(TWireWriter& w, uint16_t mark,
                             const std::vector<TInfoMarkItem>& marks) {
    w.U16(mark);
    for (const TInfoMarkItem& m : marks) WriteMark(w, m);
    // The list ends with an all-zero record.
    w.Zeros(kInfoMarkSize);
}

THistoryMineAnswer DecodeHistoryMineAnswer(const uint8_t* body, size_t length) {
    THistoryMineAnswer a;
    if (length < 2) return a;
    a.valid = true;
    // The mark is read as a little-endian word from the first two bytes.
    a.mark = static_cast<uint16_t>(body[0] | (body[1] << 8));
    // The 294 bytes subtracted cover the 2-byte mark and the closing zero record (2 + 4 + 1 + 32 +
    // 255), so that record is never returned. A body under 294 bytes is valid with no marks.
    const size_t n = length >= 294 ? (length - 294) / kInfoMarkSize : 0;
    for (size_t i = 0; i < n; ++i) {
        TInfoMarkItem m = ReadMark(body + 2 + i * kInfoMarkSize);
        m.id = Trim(m.id);
        m.title = Trim(m.title);
        a.marks.push_back(std::move(m));
    }
    return a;
}

void EncodeCurMineRequest(TWireWriter& w, const TCurMineRequest& q) {
    // Four zero bytes precede the held byte and the code entry.
    w.U32(0);
    w.U8(q.held);
    EncodeCodeEntry(w, q.code);
}

TStatus DecodeCurMineRequest(const uint8_t* body, size_t length, TCurMineRequest* q) {
    TWireReader r(body, length);
    r.U32();
    q->held = r.U8();
    q->code = DecodeCodeEntry(r);
    return r.ok() ? TStatus::OK() : Short("today's marks request");
}

void EncodeCurMineAnswer(TWireWriter& w, const std::vector<TInfoMarkItem>& marks) {
    for (const TInfoMarkItem& m : marks) WriteMark(w, m);
}

std::vector<TInfoMarkItem> DecodeCurMineAnswer(const uint8_t* body, size_t length) {
    std::vector<TInfoMarkItem> out;
    // This answer has no head and no closing record. Marks are counted as length / kInfoMarkSize,
    // and a trailing partial record is ignored.
    for (size_t i = 0; i < length / kInfoMarkSize; ++i) {
        TInfoMarkItem m = ReadMark(body + i * kInfoMarkSize);
        m.id = Trim(m.id);
        m.title = Trim(m.title);
        out.push_back(std::move(m));
    }
    return out;
}
