// Every decoder of the wire protocol, on one message: the input is a header and a body as
// the wire carries them. The header's type chooses the answer and request decoders that
// read the body (both sides decode every layout, so both are run); the body is whatever
// follows the header, whatever length the header declares. Every record a decoder hands out
// is read, quote items are decoded into a security's dynamic data, code-table items into
// their fields, and a few properties are checked: packed strings and code-table items read
// back as they were written.
#include "FuzzTarget.h"
#include "core/DynaCodec.h"
#include "core/ProtoAccount.h"
#include "core/ProtoQuotes.h"
#include "core/ProtoSeries.h"
#include "core/ProtoStartup.h"
#include "core/ProtoSync.h"

namespace {

using fuzz::TouchSpan;
using fuzz::TouchText;
using fuzz::TouchValue;

// Quote items are decoded with a context the header's attribute chooses, so every price
// precision and order-book depth is reached.
TDynaContext ContextOf(const TCMDHEAD& head) {
    // The header's bits are unpacked as follows: the low four bits of m_wAttr give the precision
    // (0 to 15), bits 4 to 6 give the depth (0 to 7), and bit 8 marks an index. For example,
    // m_wAttr 0x123 gives prec 3, levels 2 and isIndex true. The last close comes from the low
    // sixteen bits of m_nExpandInfo in hundredths, so 0x12345 keeps 0x2345, which is 9029 and
    // becomes 90.29.
    TDynaContext ctx;
    ctx.prec = head.m_wAttr & 0x0F;
    ctx.levels = (head.m_wAttr >> 4) & 0x07;
    ctx.isIndex = (head.m_wAttr & 0x100) != 0;
    ctx.lastClose = static_cast<float>(head.m_nExpandInfo & 0xFFFF) / 100.0f;
    return ctx;
}

void Dyna(const TDYNAITEM& item, const TDynaContext& ctx) {
    // The braces zero every field, so any field the decoder leaves unset is still a defined value
    // when the whole struct is touched.
    TDynamicInfo d{};
    DecodeDynaItem(item, ctx, true, &d);
    TouchValue(d);
}

// Each code-table item from an answer comes through here; its texts are read, and then it is put
// through an encode and decode round trip.
void CodeItem(const TCODEITEM& item) {
    TCodeItemFields f;
    // An item that fails to decode is only skipped, and only items that decoded are round-tripped.
    if (!DecodeCodeItem(item, &f).ok()) return;
    TouchText(f.code);
    TouchText(f.name);
    TouchText(f.pinyin);
    // What decodes encodes back to an item that decodes the same, unless replacing malformed
    // bytes made a text longer than its field (the writer then cuts it, as it must).
    if (f.code.size() >= sizeof item.code || f.name.size() >= sizeof item.name ||
        f.pinyin.size() >= sizeof item.pinyin) {
        // A text must be shorter than its field to be checked: with a 16-byte field, a 15-byte
        // text is round-tripped and a 16-byte text is not.
        return;
    }
    // The fields are written back into an item by EncodeCodeItem, and that item is decoded afresh
    // into a separate struct so the two can be compared.
    TCodeItemFields again;
    if (!DecodeCodeItem(EncodeCodeItem(f), &again).ok()) fuzz::Fail("code item re-encoded");
    // Only code, name, pinyin, commType and prec are compared; these are the fields that must
    // survive the trip.
    if (again.code != f.code || again.name != f.name || again.pinyin != f.pinyin ||
        again.commType != f.commType || again.prec != f.prec) {
        fuzz::Fail("code item changed by a round trip");
    }
}

// This is shared by the history and current mark answers, which hand out the same item type; each
// mark's id and title are read.
void Marks(const std::vector<TInfoMarkItem>& marks) {
    for (const TInfoMarkItem& m : marks) {
        TouchText(m.id);
        TouchText(m.title);
    }
}

// This is shared by every request that carries a security. Both the stored code and the full code
// that FullCode derives from the entry are read, so that derivation runs on decoded input.
void Code(const TCodeEntry& e) {
    TouchText(e.code);
    TouchText(e.FullCode());
}

// The reader's own primitives over the body.
void Primitives(const uint8_t* body, size_t length) {
    // Each encoding gets its own reader from the start of the body, so the Ansi pass reads the
    // same bytes as the UTF-8 pass.
    for (TTextEncoding enc : {TTextEncoding::Utf8, TTextEncoding::Ansi}) {
        TWireReader r(body, length);
        // The calls on r run in order over one reader, so the two field reads below start wherever
        // this packed string stopped.
        const std::string s = r.PackedString(enc);
        // Only a UTF-8 string that read without error is written back; Ansi text is read but never
        // re-encoded here.
        if (r.ok() && enc == TTextEncoding::Utf8) {
            std::vector<uint8_t> out;
            TWireWriter w(&out);
            w.PackedString(s, TTextEncoding::Utf8);
            TWireReader back(out.data(), out.size());
            // Three things must hold: the same text comes back, the reader reports no error, and
            // no bytes are left, so the writer emits exactly one packed string.
            if (back.PackedString(TTextEncoding::Utf8) != s || !back.ok() || back.remaining()) {
                fuzz::Fail("packed string changed by a round trip");
            }
        }
        TouchText(s);
        TouchText(r.PackedStringField(33, enc));
        TouchText(r.ZeroPaddedField(32, enc));
        // A fresh reader asks for a field four bytes shorter than the body: a 10-byte body asks
        // for 6, and a body of 4 bytes or fewer asks for 0.
        TouchText(TWireReader(body, length).PackedStringField(length > 4 ? length - 4 : 0, enc));
    }
}

// The header's type picks one answer decoder, and any type with no case here does nothing. The
// context is built once and used only by the quote-list cases.
void Answers(const TCMDHEAD& head, const uint8_t* body, size_t length) {
    const TDynaContext ctx = ContextOf(head);
    switch (head.m_wCmdType) {
        case msg::kTypeXml: {
            const TTypeXmlAnswer a = DecodeTypeXmlAnswer(body, length);
            fuzz::Touch(a.document, a.documentLength);
            break;
        }
        case msg::kMarketBase: {
            const TMarketBaseAnswer a = DecodeMarketBaseAnswer(body, length);
            fuzz::Touch(a.content, a.contentLength);
            break;
        }
        case msg::kCodeTable: {
            const TCodeTableAnswer a = DecodeCodeTableAnswer(body, length);
            for (size_t i = 0; i < a.items.size(); ++i) CodeItem(a.items[i]);
            break;
        }
        case msg::kServerInit:
            // The server-init answer decodes to a list of 16-bit values, and each one is read.
            for (uint16_t p : DecodeServerInit(body, length)) TouchValue(p);
            break;
        case msg::kFile: {
            const TFileAnswer a = DecodeFileAnswer(body, length);
            fuzz::Touch(a.content, a.contentLength);
            break;
        }
        case msg::kPlankSubClass:
            for (const TBoardEntry& e : DecodePlankSubClassAnswer(body, length)) {
                TouchText(e.code);
                TouchText(e.name);
            }
            break;
        case msg::kStkPlank:
            TouchSpan(DecodeStkPlankAnswer(body, length));
            break;
        case msg::kMktStkPlank:
            TouchSpan(DecodeMktStkPlankAnswer(body, length));
            break;
        case msg::kDynaList: {
            const TDynaListAnswer a = DecodeDynaListAnswer(body, length);
            // Dyna-list entries wrap each quote item in a member, so the item is taken out before
            // it is decoded with the header's context.
            for (size_t i = 0; i < a.items.size(); ++i) Dyna(a.items[i].item, ctx);
            break;
        }
        case msg::kMktDyna: {
            const TMktDynaAnswer a = DecodeMktDynaAnswer(body, length);
            for (size_t i = 0; i < a.items.size(); ++i) Dyna(a.items[i], ctx);
            break;
        }
        case msg::kMktCurStat:
            TouchSpan(DecodeMktCurStatAnswer(body, length).records);
            break;
        case msg::kCommDayStat:
            TouchSpan(DecodeCommDayStatAnswer(body, length));
            break;
        case msg::kCommMulDayStat:
            TouchSpan(DecodeCommMulDayStatAnswer(body, length));
            break;
        case msg::kTypeList:
        case msg::kPlankMember:
        case msg::kCommTypeList: {
            // These three types share one body. Both page decoders run on it, so each page layout
            // is tried whatever the type.
            for (const TPageAnswer& a :
                 {DecodePageAnswer(body, length), DecodeCommTypePageAnswer(body, length)}) {
                for (size_t i = 0; i < a.items.size(); ++i) Dyna(a.items[i].item, ctx);
            }
            break;
        }
        case msg::kIndexOfUp:
            TouchSpan(DecodeIndexOfUpAnswer(body, length).entries);
            break;
        case msg::kTrend: {
            const TTrendAnswer a = DecodeTrendAnswer(body, length);
            // Trend records are read by index through Minute and Average, up to recordCount,
            // instead of as a span.
            for (size_t i = 0; i < a.recordCount; ++i) {
                TouchValue(a.Minute(i));
                TouchValue(a.Average(i));
            }
            break;
        }
        case msg::kKLine:
            TouchSpan(DecodeKLineAnswer(body, length).bars);
            break;
        case msg::kCJMX:
            TouchSpan(DecodeCJMXAnswer(body, length).ticks);
            break;
        case msg::kHistoryMine:
            Marks(DecodeHistoryMineAnswer(body, length).marks);
            break;
        case msg::kCurMine:
            Marks(DecodeCurMineAnswer(body, length));
            break;
        case msg::kLogin:
            TouchValue(DecodeLoginAnswer(body, length).rights);
            break;
        case msg::kRegister:
        case msg::kAccUsed:
        case msg::kGetCode:
        case msg::kSyncDelete:
            TouchValue(DecodeResultAnswer(body, length));
            break;
        case msg::kResetPass:
            TouchText(DecodeResetPassAnswer(body, length).userName);
            break;
        case msg::kNotice: {
            const TNoticeAnswer a = DecodeNoticeAnswer(body, length);
            // The notice's four strings (title, content, url and image) are read in turn.
            for (const std::string* s : {&a.title, &a.content, &a.url, &a.image}) TouchText(*s);
            break;
        }
        case msg::kShortNotice:
            TouchSpan(DecodeShortNoticeAnswer(body, length));
            break;
        case msg::kSyncUpload:
            // The body is decoded twice, with catalog off and then on, so both layouts are reached
            // from the same bytes.
            for (bool catalog : {false, true}) {
                TouchValue(DecodeSyncUploadAnswer(body, length, catalog).version);
            }
            break;
        case msg::kSyncDownload:
            for (bool catalog : {false, true}) {
                const TSyncDownloadAnswer a = DecodeSyncDownloadAnswer(body, length, catalog);
                TouchText(a.name);
                TouchText(a.text);
                // Each member's code is read through SyncMemberCode.
                for (size_t i = 0; i < a.members.size(); ++i)
                    TouchText(SyncMemberCode(a.members[i]));
            }
            break;
        default:
            break;
    }
}

// The request side mirrors Answers. For most types only the decode status is touched; where a
// request carries text or a code, that is read when the decode succeeds. Types with no request
// case fall to the default and do nothing.
void Requests(const TCMDHEAD& head, const uint8_t* body, size_t length) {
    switch (head.m_wCmdType) {
        case msg::kTypeXml: {
            TTypeXmlRequest q;
            TouchValue(DecodeTypeXmlRequest(body, length, &q).ok());
            break;
        }
        case msg::kCodeTable: {
            TCodeTableRequest q;
            TouchValue(DecodeCodeTableRequest(body, length, &q).ok());
            break;
        }
        case msg::kFile: {
            TFileRequest q;
            if (DecodeFileRequest(body, length, &q).ok()) TouchText(q.name);
            break;
        }
        case msg::kPlankSubClass: {
            TPlankSubClassRequest q;
            TouchValue(DecodePlankSubClassRequest(body, length, &q).ok());
            break;
        }
        case msg::kStkPlank: {
            TStkPlankRequest q;
            if (DecodeStkPlankRequest(body, length, &q).ok()) Code(q.code);
            break;
        }
        case msg::kMktStkPlank: {
            // The prefix starts at zero, so it holds a defined value even when the decode fails.
            uint16_t prefix = 0;
            TouchValue(DecodeMktStkPlankRequest(body, length, &prefix).ok());
            break;
        }
        case msg::kDynaList: {
            TDynaListRequest q;
            if (DecodeDynaListRequest(body, length, &q).ok()) {
                for (const TCodeEntry& e : q.codes) Code(e);
            }
            break;
        }
        case msg::kMktDyna:
        // Both market requests share one layout and one decoder.
        case msg::kMktCurStat: {
            TMarketMarkRequest q;
            TouchValue(DecodeMarketMarkRequest(body, length, &q).ok());
            break;
        }
        case msg::kCommDayStat: {
            TCommDayStatRequest q;
            if (DecodeCommDayStatRequest(body, length, &q).ok()) Code(q.code);
            break;
        }
        case msg::kCommMulDayStat: {
            TCodeEntry e;
            if (DecodeCommMulDayStatRequest(body, length, &e).ok()) Code(e);
            break;
        }
        case msg::kTypeList: {
            TTypeListRequest q;
            TouchValue(DecodeTypeListRequest(body, length, &q).ok());
            break;
        }
        case msg::kPlankMember: {
            TPlankMemberRequest q;
            TouchValue(DecodePlankMemberRequest(body, length, &q).ok());
            break;
        }
        case msg::kCommTypeList: {
            TCommTypeListRequest q;
            if (DecodeCommTypeListRequest(body, length, &q).ok()) TouchText(q.code);
            break;
        }
        // A cancel-push request decodes to a list of 16-bit values, and each one is read.
        case msg::kCancelPush:
            for (uint16_t t : DecodeCancelPushRequest(body, length)) TouchValue(t);
            break;
        case msg::kIndexOfUp: {
            TIndexOfUpRequest q;
            TouchValue(DecodeIndexOfUpRequest(body, length, &q).ok());
            break;
        }
        case msg::kTrend: {
            TTrendRequest q;
            if (DecodeTrendRequest(body, length, &q).ok()) Code(q.code);
            break;
        }
        case msg::kKLine: {
            TKLineRequest q;
            if (DecodeKLineRequest(body, length, &q).ok()) Code(q.code);
            break;
        }
        case msg::kCJMX: {
            TCJMXRequest q;
            if (DecodeCJMXRequest(body, length, &q).ok()) Code(q.code);
            break;
        }
        case msg::kHistoryMine: {
            THistoryMineRequest q;
            if (DecodeHistoryMineRequest(body, length, &q).ok()) Code(q.code);
            break;
        }
        case msg::kCurMine: {
            TCurMineRequest q;
            if (DecodeCurMineRequest(body, length, &q).ok()) Code(q.code);
            break;
        }
        case msg::kLogin: {
            TLoginRequest q;
            if (DecodeLoginRequest(body, length, &q).ok()) {
                TouchText(q.userName);
                TouchText(q.digest);
            }
            break;
        }
        case msg::kRegister: {
            TRegisterRequest q;
            if (DecodeRegisterRequest(body, length, &q).ok()) {
                for (const std::string* s :
                     {&q.userName, &q.digest, &q.mobile, &q.email, &q.nickname}) {
                    TouchText(*s);
                }
            }
            break;
        }
        case msg::kAccUsed:
        case msg::kGetCode: {
            TAccountKeyRequest q;
            if (DecodeAccountKeyRequest(body, length, &q).ok()) TouchText(q.key);
            break;
        }
        case msg::kResetPass: {
            TResetPassRequest q;
            // Joining key and digest reads both texts in one call.
            if (DecodeResetPassRequest(body, length, &q).ok()) TouchText(q.key + q.digest);
            break;
        }
        case msg::kNotice: {
            TNoticeRequest q;
            TouchValue(DecodeNoticeRequest(body, length, &q).ok());
            break;
        }
        case msg::kShortNotice: {
            TShortNoticeRequest q;
            TouchValue(DecodeShortNoticeRequest(body, length, &q).ok());
            break;
        }
        case msg::kSyncUpload: {
            TSyncUploadRequest q;
            if (DecodeSyncUploadRequest(body, length, &q).ok()) {
                // The sync head's user name and password are joined with the upload's name and
                // text, so all four texts are read together.
                TouchText(q.head.userName + q.head.password + q.name + q.text);
                for (const TSyncMemberRecord& m : q.members) TouchText(SyncMemberCode(m));
            }
            break;
        }
        case msg::kSyncDownload:
        // Download and delete requests carry only the sync head.
        case msg::kSyncDelete: {
            TSyncHead h;
            if (DecodeSyncHead(body, length, &h).ok()) TouchText(h.userName + h.password);
            break;
        }
        default:
            break;
    }
}

}  // namespace

// No setup is needed, and nothing here keeps state from one input to the next.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The header starts zeroed, so a short input that DecodeHeader refuses still leaves a defined
    // value.
    TCMDHEAD head{};
    // The header decoder and the message splitter run on every input, even one shorter than a
    // header, and only their status is touched.
    fuzz::TouchValue(DecodeHeader(data, size, &head).ok());
    TMessageView view;
    fuzz::TouchValue(SplitMessage(data, size, &view).ok());
    // Below the size of a header there is no body to decode, so the input ends here.
    if (size < sizeof head) return 0;
    // The raw header bytes are copied whether or not DecodeHeader accepted them, so a header it
    // refuses still reaches the body decoders.
    std::memcpy(&head, data, sizeof head);
    const uint8_t* body = data + sizeof head;
    const size_t length = size - sizeof head;
    // All three passes get the same body: every byte after the header, whatever m_nLen declares.
    Answers(head, body, length);
    Requests(head, body, length);
    Primitives(body, length);
    return 0;
}
