// Two servers built with one seed answer every request with the same bytes, before and after
// the same simulated steps; another seed gives another market.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "TestClient.h"
#include "core/ProtoAccount.h"
#include "core/ProtoQuotes.h"
#include "core/ProtoSeries.h"
#include "core/ProtoStartup.h"

namespace {

// One request to replay: its message type, the tag sent with it, and the encoder for its body.
struct TProbe {
    uint16_t type;
    uint32_t tag;
    std::function<void(TWireWriter&)> encode;
};

// A fixed list of requests covering startup, quotes, boards, lists, series, notices, code tables
// and files. The lambdas capture `stock` and `future` by value because they run after this
// function returns.
std::vector<TProbe> Probes() {
    const TCodeEntry stock = TCodeEntry::FromFullCode("SH600000");
    const TCodeEntry future = TCodeEntry::FromFullCode("SFIF0001");
    std::vector<TProbe> p = {
        {msg::kTypeXml, 0, [](TWireWriter& w) { EncodeTypeXmlRequest(w, {}); }},
        {msg::kMarketBase, kMarketBaseTag, EncodeMarketBaseRequest},
        {msg::kPlankSubClass, 0x0C000003,
         [](TWireWriter& w) { EncodePlankSubClassRequest(w, {51}); }},
        {msg::kMktStkPlank, 0x11000001,
         [](TWireWriter& w) { EncodeMktStkPlankRequest(w, kPrefixSZ); }},
        {msg::kMktDyna, kPrefixSH,
         [](TWireWriter& w) {
             EncodeMarketMarkRequest(w, {kPrefixSH, 0});
         }},
        {msg::kMktCurStat, kPrefixSZ,
         [](TWireWriter& w) {
             EncodeMarketMarkRequest(w, {kPrefixSZ, 0});
         }},
        {msg::kTypeList, 0x04000001,
         [](TWireWriter& w) {
             TTypeListRequest q;
             q.setId = 3;
             q.count = 50;
             q.sortField = fidZE;
             q.descending = 1;
             EncodeTypeListRequest(w, q);
         }},
        {msg::kIndexOfUp, 11,
         [](TWireWriter& w) {
             EncodeIndexOfUpRequest(w, {kPrefixSZ, 15, 1});
         }},
        {msg::kTrend, 0x06000000,
         [=](TWireWriter& w) {
             EncodeTrendRequest(w, {0, stock});
         }},
        {msg::kTrend, 0x06000001,
         [=](TWireWriter& w) {
             EncodeTrendRequest(w, {1, future});
         }},
        {msg::kKLine, 0x07000007,
         [=](TWireWriter& w) {
             EncodeKLineRequest(w, {7, kNoStart, kAllBars, stock});
         }},
        {msg::kKLine, 0x07000002,
         [=](TWireWriter& w) {
             EncodeKLineRequest(w, {2, kNoStart, -100, future});
         }},
        {msg::kCJMX, 0x08000000,
         [=](TWireWriter& w) {
             EncodeCJMXRequest(w, {-1, kAllBars, stock});
         }},
        {msg::kHistoryMine, 0,
         [=](TWireWriter& w) {
             EncodeHistoryMineRequest(w, {0, stock});
         }},
        {msg::kNotice, 0, [](TWireWriter& w) { EncodeNoticeRequest(w, {}); }},
        {msg::kShortNotice, 0,
         [](TWireWriter& w) {
             EncodeShortNoticeRequest(w, {0, 0});
         }},
    };
    // The code table of each of four markets, including SF built with MakePrefix.
    for (uint16_t prefix : {kPrefixSH, kPrefixSZ, kPrefixPlank, MakePrefix('S', 'F')}) {
        p.push_back({msg::kCodeTable, 0x02000000, [=](TWireWriter& w) {
                         EncodeCodeTableRequest(w, {prefix, 0});
                     }});
    }
    for (const char* name : {"full.FIN", "full.PWR", "rollinfo.txt"}) {
        p.push_back({msg::kFile, 0x09000000, [=](TWireWriter& w) {
                         EncodeFileRequest(w, {0, 0, name});
                     }});
    }
    return p;
}

// Every answer (all packets) to every probe, in order.
std::vector<std::vector<uint8_t>> Answers(TTestApp& app) {
    // Uses a new client for every call. AskPackets gathers every packet of an answer that spans
    // several packets, and the bodies are appended in probe order so that two runs can be compared
    // index by index.
    TTestClient c(app.port());
    std::vector<std::vector<uint8_t>> out;
    for (const TProbe& probe : Probes()) {
        for (const TAnswer& a : c.AskPackets(probe.type, 0, probe.tag, probe.encode)) {
            EXPECT_EQ(a.type(), probe.type);
            out.push_back(a.body);
        }
    }
    return out;
}

// The sizes must match before any element is compared. Each differing answer is then reported by
// its index in the Answers order.
void ExpectSame(const std::vector<std::vector<uint8_t>>& x,
                const std::vector<std::vector<uint8_t>>& y) {
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) EXPECT_TRUE(x[i] == y[i]) << "answer " << i;
}

}  // namespace

TEST(DeterminismTest, OneSeedOneMarket) {
    // a and b share seed 11 and must agree byte for byte, while seed 12 must differ in at least
    // one answer.
    TTestApp a("det_a", 11), b("det_b", 11), other("det_c", 12);
    ASSERT_TRUE(a.ok() && b.ok() && other.ok());
    const auto first = Answers(a);
    ExpectSame(first, Answers(b));
    EXPECT_FALSE(first == Answers(other));

    // The same steps keep them equal; b takes the hour in smaller steps.
    a.Advance(3600);
    // The same hour taken in six steps of 600 must give what one step of 3600 gives, so the size
    // of a step must not change the market.
    for (int i = 0; i < 6; ++i) b.Advance(600);
    ExpectSame(Answers(a), Answers(b));
}
