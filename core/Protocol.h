// The quote-server protocol's common pieces: message types, attribute flags, the code entry
// that most requests carry, spans over fixed-size records, and building and splitting whole
// messages. The bodies of each family are in ProtoStartup, ProtoQuotes, ProtoSeries,
// ProtoAccount and ProtoSync; docs/protocol.md describes every layout byte by byte.
//
// Conventions of every codec unit:
//   EncodeXRequest / DecodeXAnswer are the terminal's side; DecodeXRequest / EncodeXAnswer
//   the server's. Encoders append a body to a TWireWriter. Decoders take the body bytes,
//   never read past them, and return Corruption for a body that cannot hold what the layout
//   needs; where the terminal tolerates short answers the answer struct says what was present.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "BaseTypes.h"
#include "NetTypes.h"
#include "Status.h"
#include "WireCodec.h"

namespace msg {

constexpr uint16_t kReject = 0x8002;
constexpr uint16_t kTypeXml = 33001;
constexpr uint16_t kMarketBase = 33002;
constexpr uint16_t kCodeTable = 33003;
constexpr uint16_t kMktDyna = 33004;
constexpr uint16_t kTrend = 33005;
constexpr uint16_t kKLine = 33006;
constexpr uint16_t kCJMX = 33007;
constexpr uint16_t kTypeList = 33008;
constexpr uint16_t kDynaList = 33009;
constexpr uint16_t kCancelPush = 33010;
constexpr uint16_t kServerInit = 33011;
constexpr uint16_t kFile = 33013;
constexpr uint16_t kPlankSubClass = 33018;
constexpr uint16_t kPlankMember = 33019;
constexpr uint16_t kStkPlank = 33020;
constexpr uint16_t kCommDayStat = 33022;
constexpr uint16_t kMktCurStat = 0x8100;
constexpr uint16_t kCommTypeList = 33027;
constexpr uint16_t kShortNotice = 33028;
constexpr uint16_t kIndexOfUp = 33029;
constexpr uint16_t kMktStkPlank = 33030;
constexpr uint16_t kHistoryMine = 33031;
constexpr uint16_t kCurMine = 33032;
constexpr uint16_t kCommMulDayStat = 33033;
constexpr uint16_t kNotice = 34001;
constexpr uint16_t kAccUsed = 34011;
constexpr uint16_t kRegister = 34012;
constexpr uint16_t kLogin = 34013;
constexpr uint16_t kGetCode = 34017;
constexpr uint16_t kResetPass = 34020;
constexpr uint16_t kSyncUpload = 34031;
constexpr uint16_t kSyncDownload = 34032;
constexpr uint16_t kSyncDelete = 34033;

// m_wAttr of requests.
constexpr uint16_t kAttrCancel = 0x0001;   // cancel push
constexpr uint16_t kAttrPage = 0x0002;     // page or list request
constexpr uint16_t kAttrPush = 0x0004;     // keep sending updates
constexpr uint16_t kAttrAccount = 0x2000;  // login and registration
// m_wAttr of answers sent in several packets: set on every packet but the last.
constexpr uint16_t kAttrMorePackets = 0x0008;

}  // namespace msg

// ---- Whole messages ----

// Header and body in one buffer, the shape requests and answers travel in.
std::vector<uint8_t> BuildMessage(uint16_t type, uint16_t attr, uint32_t tag,
                                  const std::vector<uint8_t>& body);

struct TMessageView {
    TCMDHEAD head{};
    const uint8_t* body = nullptr;
    size_t length = 0;  // == head.m_nLen
};

// Checks the header and that the declared body is there.
TStatus SplitMessage(const uint8_t* data, size_t size, TMessageView* out);

// ---- Code entry: exchange prefix word, then the code without its letters ----

struct TCodeEntry {
    uint16_t prefix = 0;
    std::string code;  // UTF-8 in memory, code page 936 on the wire

    std::string FullCode() const { return PrefixLetters(prefix) + code; }
    // "SH600000" -> {SH, "600000"}; a text shorter than 2 gives an empty entry.
    static TCodeEntry FromFullCode(const std::string& full);
};

void EncodeCodeEntry(TWireWriter& w, const TCodeEntry& e);
// Fails the reader on truncation.
TCodeEntry DecodeCodeEntry(TWireReader& r);

// ---- Spans over packed fixed-size records inside a body ----

template <class T>
class TRecordSpan {
  public:
    TRecordSpan() = default;
    TRecordSpan(const uint8_t* data, size_t count) : data_(data), count_(count) {}

    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    T operator[](size_t i) const {
        T v;
        std::memcpy(&v, data_ + i * sizeof(T), sizeof(T));
        return v;
    }
    const uint8_t* bytes() const { return data_; }

  private:
    const uint8_t* data_ = nullptr;
    size_t count_ = 0;
};

// Records of sizeof(T) from `offset` to the end of the body (a shorter tail is ignored).
template <class T>
TRecordSpan<T> RecordsFrom(const uint8_t* body, size_t length, size_t offset) {
    if (length <= offset) return {};
    return TRecordSpan<T>(body + offset, (length - offset) / sizeof(T));
}

#pragma pack(push, 1)
// Quote-list item of 33009: the security's position in the request's list, then its quote.
struct TListDynaItem {
    uint8_t position;
    TDYNAITEM item;
};
// Page item of 33008, 33019 and 33027.
struct TPageDynaItem {
    TSEC_ID id;
    TDYNAITEM item;
};
#pragma pack(pop)
static_assert(sizeof(TListDynaItem) == 132);
static_assert(sizeof(TPageDynaItem) == 135);

// The local IPv4 text as the number a*2^24 + b*2^16 + c*2^8 + d; 0 unless it is exactly
// four dot-separated numbers.
uint32_t Ipv4TextToNumber(const std::string& text);
