// Every message of the protocol tables against a running server over a small market,
// decoded with the terminal's codecs and checked against the model it serves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "TestApp.h"
#include "TestClient.h"
#include "core/ProtoAccount.h"
#include "core/ProtoQuotes.h"
#include "core/ProtoSeries.h"
#include "core/ProtoStartup.h"
#include "server/MarketGate.h"

namespace {

// One server serves the whole suite. SetUp gives each test a new connection, so one test's
// subscriptions and unread messages never reach the next test.
class MessagesTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { app_ = new TTestApp("messages"); }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(app_->ok());
        client_ = std::make_unique<TTestClient>(app_->port());
        ASSERT_TRUE(client_->connected());
    }

    // Asks and insists on an answer of the same type.
    TAnswer Ask(uint16_t type, uint16_t attr, uint32_t tag,
                const std::function<void(TWireWriter&)>& encode) {
        // Fails the test when no answer arrives or when its type or tag differs from the
        // request's. With no answer it returns an empty TAnswer, so later size checks fail instead
        // of reading a missing value.
        auto a = client_->Ask(type, attr, tag, encode);
        EXPECT_TRUE(a.has_value()) << type;
        if (!a) return TAnswer{};
        EXPECT_EQ(a->type(), type);
        EXPECT_EQ(a->tag(), tag);
        return *a;
    }
    // True only when a reject arrives with the request's tag. A time-out or an ordinary answer
    // gives false.
    bool Rejected(uint16_t type, uint32_t tag, const std::function<void(TWireWriter&)>& encode) {
        auto a = client_->Ask(type, 0, tag, encode);
        return a && a->type() == msg::kReject && a->tag() == tag;
    }
    template <class F>
    auto Model(F&& f) {
        // Runs f on the server's market model through Read and returns f's result, so expected
        // values come from the same data the server answers from.
        return app_->app().market().Read(std::forward<F>(f));
    }
    static TCodeEntry Code(const std::string& full) { return TCodeEntry::FromFullCode(full); }
    // A copy of a packed field, which gtest may not bind by reference.
    template <class T>
    static T V(T v) {
        return v;
    }

    static TTestApp* app_;
    std::unique_ptr<TTestClient> client_;
};
TTestApp* MessagesTest::app_ = nullptr;

}  // namespace

TEST_F(MessagesTest, TypeDocumentAndMarketBaseCarryMarks) {
    // Mark 0 fetches the whole document; sending its mark back returns only the 2-byte mark.
    const TAnswer doc = Ask(msg::kTypeXml, 0, 0,
                            [](TWireWriter& w) { EncodeTypeXmlRequest(w, TTypeXmlRequest{0}); });
    const TTypeXmlAnswer d = DecodeTypeXmlAnswer(doc.body.data(), doc.body.size());
    ASSERT_TRUE(d.hasMark);
    EXPECT_NE(d.mark, 0);
    const std::string text(reinterpret_cast<const char*>(d.document), d.documentLength);
    EXPECT_NE(text.find("上证A股"), std::string::npos);
    // The client's current mark: the mark alone.
    const TAnswer again = Ask(msg::kTypeXml, 0, 0, [&](TWireWriter& w) {
        EncodeTypeXmlRequest(w, TTypeXmlRequest{d.mark});
    });
    EXPECT_EQ(again.body.size(), 2u);

    const TAnswer base = Ask(msg::kMarketBase, 0, kMarketBaseTag, EncodeMarketBaseRequest);
    const TMarketBaseAnswer b = DecodeMarketBaseAnswer(base.body.data(), base.body.size());
    ASSERT_TRUE(b.hasContent);
    EXPECT_NE(b.mark, 0);
    ASSERT_GE(b.contentLength, 3u);
    // memcpy is used because the first prefix word sits at byte 1, an odd offset.
    EXPECT_EQ(b.content[0], 6);  // six exchanges, SH first
    uint16_t first = 0;
    std::memcpy(&first, b.content + 1, 2);
    EXPECT_EQ(first, kPrefixSH);
}

TEST_F(MessagesTest, CodeTableIsSentOnlyWhenTheMarkDiffers) {
    // Mark 0 fetches every SH item, and the count must match the model's security count at index
    // 0. Each item is decoded on its own, so the failure names the first bad index.
    const TAnswer a = Ask(msg::kCodeTable, 0, CodeTableTag(0, false), [](TWireWriter& w) {
        EncodeCodeTableRequest(w, TCodeTableRequest{kPrefixSH, 0});
    });
    const TCodeTableAnswer t = DecodeCodeTableAnswer(a.body.data(), a.body.size());
    ASSERT_TRUE(t.hasHead);
    EXPECT_EQ(t.prefix, kPrefixSH);
    EXPECT_EQ(t.date, 20261210u);
    EXPECT_EQ(t.items.size(),
              static_cast<size_t>(Model([](const TMarket& m) { return m.SecurityCount(0); })));
    bool found = false;
    for (size_t i = 0; i < t.items.size(); ++i) {
        TCodeItemFields f;
        ASSERT_TRUE(DecodeCodeItem(t.items[i], &f).ok()) << i;
        if (f.code == "600000") {
            found = true;
            EXPECT_EQ(f.name, "浦发银行");
            EXPECT_EQ(f.pinyin, "PFYH");
            EXPECT_EQ(f.commType, ctSTOCK);
            EXPECT_GT(f.lastClose, 0);
            // The upper limit is checked as 110% of the last close, rounded to cents: a close of
            // 10.00 gives 11.00. The 0.011 tolerance allows one cent of rounding.
            EXPECT_NEAR(f.advStop, std::round(f.lastClose * 110) / 100, 0.011);
        }
    }
    EXPECT_TRUE(found);
    // With the mark just received, the answer keeps its head (the same mark and date) but declares
    // 0 items. An unknown prefix is rejected.
    const TAnswer current = Ask(msg::kCodeTable, 0, CodeTableTag(0, true), [&](TWireWriter& w) {
        EncodeCodeTableRequest(w, TCodeTableRequest{kPrefixSH, t.mark});
    });
    const TCodeTableAnswer c = DecodeCodeTableAnswer(current.body.data(), current.body.size());
    EXPECT_EQ(c.mark, t.mark);
    EXPECT_EQ(c.declaredCount, 0);
    EXPECT_EQ(c.date, 20261210u);
    EXPECT_TRUE(Rejected(msg::kCodeTable, 2, [](TWireWriter& w) {
        EncodeCodeTableRequest(w, TCodeTableRequest{MakePrefix('Q', 'Q'), 0});
    }));
}

TEST_F(MessagesTest, FilesComeWithTheirMarksAndOnlyWhenChanged) {
    // Each file comes with a nonzero mark and content on the first request. Sending that mark and
    // version back returns only the 8-byte head.
    for (const char* name : {"full.FIN", "full.PWR", "rollinfo.txt"}) {
        const TAnswer a = Ask(msg::kFile, 0, FileTag(utFinance), [&](TWireWriter& w) {
            EncodeFileRequest(w, TFileRequest{0, 0, name});
        });
        const TFileAnswer f = DecodeFileAnswer(a.body.data(), a.body.size());
        ASSERT_TRUE(f.hasHead) << name;
        EXPECT_NE(f.mark, 0u) << name;
        ASSERT_GE(f.contentLength, 3u) << name;
        const TAnswer again = Ask(msg::kFile, 0, FileTag(utFinance), [&](TWireWriter& w) {
            EncodeFileRequest(w, TFileRequest{f.mark, f.version, name});
        });
        EXPECT_EQ(again.body.size(), 8u) << name;
    }
    const TAnswer fin = Ask(msg::kFile, 0, FileTag(utFinance), [](TWireWriter& w) {
        EncodeFileRequest(w, TFileRequest{0, 0, "full.FIN"});
    });
    uint32_t magic = 0;
    // The .FIN magic sits at body offset 8, right after the 8-byte head.
    std::memcpy(&magic, fin.body.data() + 8, 4);
    EXPECT_EQ(magic, 0xA1CD97D3u);
    // A name with a parent-directory step is rejected, not served.
    EXPECT_TRUE(Rejected(msg::kFile, FileTag(utFinance), [](TWireWriter& w) {
        EncodeFileRequest(w, TFileRequest{0, 0, "../accounts.db"});
    }));
}

TEST_F(MessagesTest, BoardsOfPlankTabsAndOfStocks) {
    // Tab 50 lists industries whose codes start with "880". Set 1 is no plank tab, and it gets an
    // empty list rather than a reject.
    const TAnswer tab = Ask(msg::kPlankSubClass, 0, PlankSubClassTag(3), [](TWireWriter& w) {
        EncodePlankSubClassRequest(w, TPlankSubClassRequest{50});
    });
    const std::vector<TBoardEntry> industries =
        DecodePlankSubClassAnswer(tab.body.data(), tab.body.size());
    ASSERT_FALSE(industries.empty());
    EXPECT_EQ(industries[0].code.rfind("880", 0), 0u);
    // A set that is no plank tab has no boards, but still an answer.
    const TAnswer none = Ask(msg::kPlankSubClass, 0, PlankSubClassTag(4), [](TWireWriter& w) {
        EncodePlankSubClassRequest(w, TPlankSubClassRequest{1});
    });
    EXPECT_TRUE(DecodePlankSubClassAnswer(none.body.data(), none.body.size()).empty());

    const TAnswer one = Ask(msg::kStkPlank, 0, StkPlankTag(0, 0), [](TWireWriter& w) {
        EncodeStkPlankRequest(w, TStkPlankRequest{Code("SH600000")});
    });
    const auto refs = DecodeStkPlankAnswer(one.body.data(), one.body.size());
    ASSERT_FALSE(refs.empty());
    const TPlankRef first = refs[0];
    // subIndex must point into the list of tab 50 fetched above.
    EXPECT_EQ(V(first.parentId), 50u);  // the industry comes first
    EXPECT_LT(V(first.subIndex), industries.size());

    const TAnswer all = Ask(msg::kMktStkPlank, 0, MktStkPlankTag(0),
                            [](TWireWriter& w) { EncodeMktStkPlankRequest(w, kPrefixSH); });
    const auto records = DecodeMktStkPlankAnswer(all.body.data(), all.body.size());
    EXPECT_EQ(records.size(),
              static_cast<size_t>(Model([](const TMarket& m) { return m.SecurityCount(0); })));
}

TEST_F(MessagesTest, QuoteListAnswersThePositionsItKnows) {
    TDynaListRequest q;
    // SH999999 is not in the model. count still reports all 4 codes asked, but only 3 items come
    // back, each carrying its place in the request, so the last one has position 3.
    q.codes = {Code("SH600000"), Code("SZ000001"), Code("SH999999"), Code("SZ399001")};
    const TAnswer a =
        Ask(msg::kDynaList, 0, 0x05010000, [&](TWireWriter& w) { EncodeDynaListRequest(w, q); });
    const TDynaListAnswer d = DecodeDynaListAnswer(a.body.data(), a.body.size());
    ASSERT_TRUE(d.hasItems);
    EXPECT_EQ(d.count, 4);
    ASSERT_EQ(d.items.size(), 3u);
    const TListDynaItem i0 = d.items[0], i2 = d.items[2];
    EXPECT_EQ(i0.position, 0);
    EXPECT_EQ(i2.position, 3);
    const TDYNAITEM expected =
        Model([](const TMarket& m) { return m.QuoteItem(*m.FindFullCode("SH600000")); });
    // The item must match the model's quote for the same security byte for byte.
    EXPECT_EQ(std::memcmp(&i0.item, &expected, sizeof expected), 0);
    EXPECT_GT(V(i0.item.last), 0u);
}

TEST_F(MessagesTest, MarketSnapshotAndStatisticsInCodeTableOrder) {
    // Index 1 of the model is compared with the SZ answers, as index 0 is with SH elsewhere.
    const int n = Model([](const TMarket& m) { return m.SecurityCount(1); });
    const TAnswer snap = Ask(msg::kMktDyna, 0, kPrefixSZ, [](TWireWriter& w) {
        EncodeMarketMarkRequest(w, TMarketMarkRequest{kPrefixSZ, 0});
    });
    const TMktDynaAnswer s = DecodeMktDynaAnswer(snap.body.data(), snap.body.size());
    ASSERT_TRUE(s.valid);
    EXPECT_EQ(s.prefix, kPrefixSZ);
    EXPECT_EQ(s.items.size(), static_cast<size_t>(n));
    const TAnswer same = Ask(msg::kMktDyna, 0, kPrefixSZ, [&](TWireWriter& w) {
        EncodeMarketMarkRequest(w, TMarketMarkRequest{kPrefixSZ, s.mark});
    });
    // When the mark matches, the snapshot shrinks to a 6-byte body and the statistics below to a
    // 4-byte body.
    EXPECT_EQ(same.body.size(), 6u);

    const TAnswer stat = Ask(msg::kMktCurStat, 0, kPrefixSZ, [](TWireWriter& w) {
        EncodeMarketMarkRequest(w, TMarketMarkRequest{kPrefixSZ, 0});
    });
    const TMktCurStatAnswer st = DecodeMktCurStatAnswer(stat.body.data(), stat.body.size());
    ASSERT_TRUE(st.valid);
    ASSERT_EQ(st.records.size(), static_cast<size_t>(n));
    const TAnswer stat_same = Ask(msg::kMktCurStat, 0, kPrefixSZ, [&](TWireWriter& w) {
        EncodeMarketMarkRequest(w, TMarketMarkRequest{kPrefixSZ, st.mark});
    });
    EXPECT_EQ(stat_same.body.size(), 4u);
    // Today's records are dated 00:00 China time of the trading date.
    const TDayStatRecord r0 = st.records[0];
    EXPECT_EQ(V(r0.date), DateTimeToWireTime(EncodeDate(2026, 12, 10)));
}

TEST_F(MessagesTest, DayStatisticsOfOneSecurity) {
    // Count 2 returns today's record first and then the previous day's; each buy ratio stays at or
    // below 1000.
    const TAnswer a = Ask(msg::kCommDayStat, 0, 0x04000000, [](TWireWriter& w) {
        EncodeCommDayStatRequest(w, TCommDayStatRequest{2, Code("SH600000")});
    });
    const auto records = DecodeCommDayStatAnswer(a.body.data(), a.body.size());
    ASSERT_EQ(records.size(), 2u);
    const TDayStatRecord today = records[0], before = records[1];
    EXPECT_GT(V(today.date), V(before.date));  // today first
    EXPECT_GT(UnpackQuantity(V(today.amount)), 0);
    EXPECT_LE(V(today.buyRatios[1]), 1000);

    const TAnswer m = Ask(msg::kCommMulDayStat, 0, 0x04000000,
                          [](TWireWriter& w) { EncodeCommMulDayStatRequest(w, Code("SH600000")); });
    const auto earlier = DecodeCommMulDayStatAnswer(m.body.data(), m.body.size());
    ASSERT_EQ(earlier.size(), 3u);
    // With today's statistics they cover 5, 15 and 30 trading days: the records hold the
    // 4, 14 and 29 days before today, their turnover packed.
    std::vector<TKLineBar> daily;
    // The last 30 daily bars, gathered across packets. The last bar is today, so index size - 2 -
    // i walks back from yesterday: span 4 sums the bars at size-2 through size-5.
    for (const TAnswer& p : client_->AskPackets(msg::kKLine, 0, 0x07010007, [](TWireWriter& w) {
             EncodeKLineRequest(w, TKLineRequest{7, kNoStart, -30, Code("SH600000")});
         })) {
        const TKLineAnswer k = DecodeKLineAnswer(p.body.data(), p.body.size());
        for (size_t i = 0; i < k.bars.size(); ++i) daily.push_back(k.bars[i]);
    }
    ASSERT_EQ(daily.size(), 30u);
    const int spans[] = {4, 14, 29};
    for (int r = 0; r < 3; ++r) {
        double sum = 0;
        for (int i = 0; i < spans[r]; ++i) {
            sum += static_cast<double>(
                UnpackQuantity(V(daily[daily.size() - 2 - static_cast<size_t>(i)].amount)));
        }
        const TMulDayStatRecord rec = earlier[static_cast<size_t>(r)];
        // A relative tolerance of 1e-6 absorbs the precision lost by packing the quantities.
        EXPECT_NEAR(static_cast<double>(UnpackQuantity(V(rec.amount))), sum, sum * 1e-6)
            << spans[r];
        EXPECT_LE(V(rec.buyRatios[1]), V(rec.buyRatios[0]));
    }
    EXPECT_TRUE(Rejected(msg::kCommDayStat, 1, [](TWireWriter& w) {
        // An unknown code is rejected.
        EncodeCommDayStatRequest(w, TCommDayStatRequest{1, Code("SH999999")});
    }));
}

TEST_F(MessagesTest, SortedPagesOfSetsAndBoards) {
    TTypeListRequest q;
    q.setId = 1;
    q.start = 0;
    q.count = 20;
    // Rise, descending. Each item's rise is looked up in the model and must not exceed the one
    // before. previous starts at 1e9 so the first item passes, and 1e-9 lets equal values through.
    q.sortField = fidZhangFu;
    q.descending = 1;
    const TAnswer a = Ask(msg::kTypeList, msg::kAttrPage, 0x04000007,
                          [&](TWireWriter& w) { EncodeTypeListRequest(w, q); });
    const TPageAnswer p = DecodePageAnswer(a.body.data(), a.body.size());
    ASSERT_TRUE(p.valid);
    const size_t members = Model([](const TMarket& m) { return m.SetMembers(1).size(); });
    EXPECT_EQ(p.total, members);
    EXPECT_EQ(p.items.size(), std::min<size_t>(20, members));
    EXPECT_LE(p.upCount + p.downCount, p.total);
    double previous = 1e9;
    for (size_t i = 0; i < p.items.size(); ++i) {
        const TPageDynaItem item = p.items[i];
        EXPECT_EQ(V(item.id.m_wMarket), kPrefixSH);
        const double change = Model([&](const TMarket& m) {
            return m.FieldValue(TSecKey{0, item.id.m_nId}, fidZhangFu);
        });
        EXPECT_LE(change, previous + 1e-9) << i;
        previous = change;
    }
    // The second page continues where the first ended.
    q.start = 5;
    // Under the same sort, a page starting at 5 must begin with the item at index 5 of the first
    // page.
    q.count = 3;
    const TAnswer a2 = Ask(msg::kTypeList, msg::kAttrPage, 0x04000008,
                           [&](TWireWriter& w) { EncodeTypeListRequest(w, q); });
    const TPageAnswer p2 = DecodePageAnswer(a2.body.data(), a2.body.size());
    EXPECT_EQ(p2.position, 5);
    ASSERT_EQ(p2.items.size(), 3u);
    const TPageDynaItem second = p2.items[0], fifth = p.items[5];
    EXPECT_EQ(V(second.id.m_nId), V(fifth.id.m_nId));

    // A board's members, and its rise/fall distribution with the leader.
    TPlankMemberRequest b;
    // The board page's total must equal the model's member count for board 0 of tab 50.
    b.parentId = 50;
    b.count = 50;
    b.subIndex = 0;
    const TAnswer ba = Ask(msg::kPlankMember, msg::kAttrPage, 0x04000009,
                           [&](TWireWriter& w) { EncodePlankMemberRequest(w, b); });
    const TPageAnswer bp = DecodePageAnswer(ba.body.data(), ba.body.size());
    const size_t board = Model([](const TMarket& m) { return m.BoardMembers(50, 0).size(); });
    EXPECT_EQ(bp.total, board);
    // With fieldWord 0 and a single item sorted by rise, the page's total and rise/fall counts
    // must match BoardStatistics. The one item is checked as the leader only when the model has a
    // leader.
    b.fieldWord = 0;
    b.count = 1;
    b.sortField = fidZhangFu;
    b.descending = 1;
    const TAnswer za = Ask(msg::kPlankMember, msg::kAttrPage, 0x13000010,
                           [&](TWireWriter& w) { EncodePlankMemberRequest(w, b); });
    const TPageAnswer z = DecodePageAnswer(za.body.data(), za.body.size());
    const TBoardStats stats = Model([](const TMarket& m) { return m.BoardStatistics(50, 0); });
    EXPECT_EQ(z.total, stats.members);
    EXPECT_EQ(z.upCount, stats.up);
    EXPECT_EQ(z.downCount, stats.down);
    ASSERT_EQ(z.items.size(), 1u);
    if (stats.hasLeader) {
        const TPageDynaItem leader = z.items[0];
        EXPECT_EQ(V(leader.id.m_nId), stats.leader.id);
    }
}

TEST_F(MessagesTest, PageHoldingASecurityNamesItsSet) {
    // Set ids of the type document: 1 上证A股, 2 深证A股, 3 沪深A股.
    const struct {
        int32_t asked;
        uint32_t answered;
    } cases[] = {
        {-1, 2},  // none named: the first set that lists it
        {1, 2},   // a set without it: the same
        {3, 3},   // a set that lists it is kept
    };
    // The model's id of SZ000001 is used to find it among the page items.
    const uint16_t id = Model([](const TMarket& m) { return m.FindFullCode("SZ000001")->id; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        TCommTypeListRequest q;
        q.setId = c.asked;
        q.count = 10;
        q.prefix = kPrefixSZ;
        q.code = "000001";
        const TAnswer a = Ask(msg::kCommTypeList, msg::kAttrPage, 0x0400000A,
                              [&](TWireWriter& w) { EncodeCommTypeListRequest(w, q); });
        const TPageAnswer p = DecodeCommTypePageAnswer(a.body.data(), a.body.size());
        ASSERT_TRUE(p.valid);
        EXPECT_EQ(p.setId, c.answered);
        // The page must start at a multiple of the count 10, the page that holds the security, and
        // carry subIndex 0xFFFF.
        EXPECT_EQ(p.subIndex, 0xFFFF);
        EXPECT_EQ(p.position % 10, 0);
        bool held = false;
        for (size_t i = 0; i < p.items.size(); ++i) {
            const TPageDynaItem item = p.items[i];
            held |= V(item.id.m_wMarket) == kPrefixSZ && V(item.id.m_nId) == id;
        }
        EXPECT_TRUE(held);
    }
}

TEST_F(MessagesTest, IndexContribution) {
    // Asks SH for up to 15 entries. The checks need a count between 1 and 15 and values in
    // non-increasing order.
    const TAnswer a = Ask(msg::kIndexOfUp, 0, 0 * 10 + 1, [](TWireWriter& w) {
        EncodeIndexOfUpRequest(w, TIndexOfUpRequest{kPrefixSH, 15, 1});
    });
    const TIndexOfUpAnswer d = DecodeIndexOfUpAnswer(a.body.data(), a.body.size());
    ASSERT_TRUE(d.valid);
    EXPECT_GT(d.count, 0);
    EXPECT_LE(d.count, 15);
    for (size_t i = 1; i < d.entries.size(); ++i) {
        const TIndexOfUpEntry prev = d.entries[i - 1], cur = d.entries[i];
        EXPECT_GE(V(prev.value), V(cur.value));
    }
}

TEST_F(MessagesTest, TrendOfTodayAndEarlierDaysAndTheAverageLine) {
    const TAnswer a = Ask(msg::kTrend, 0, 0x06010000, [](TWireWriter& w) {
        EncodeTrendRequest(w, TTrendRequest{0, Code("SH600000")});
    });
    const TTrendAnswer t = DecodeTrendAnswer(a.body.data(), a.body.size());
    ASSERT_TRUE(t.hasHead);
    // Today's trend is dated 08:00 of the trading date, with one-minute records.
    EXPECT_EQ(t.dayTime, DateTimeToWireTime(EncodeDate(2026, 12, 10) + EncodeTime(8, 0, 0)));
    EXPECT_EQ(t.interval, 1);
    // 09:30 to 10:12 is 42 minutes plus the opening slot.
    EXPECT_GE(t.recordCount, 40u);
    EXPECT_LE(t.recordCount, 44u);
    const TTrendMinute last = t.Minute(t.recordCount - 1);
    const TDYNAITEM quote =
        Model([](const TMarket& m) { return m.QuoteItem(*m.FindFullCode("SH600000")); });
    // The trend's last minute must not exceed the quote's volume.
    EXPECT_LE(UnpackQuantity(last.volume), UnpackQuantity(quote.volume));

    // Day 1 gives a full earlier day with an earlier dayTime.
    const TAnswer y = Ask(msg::kTrend, 0, 0x06010001, [](TWireWriter& w) {
        EncodeTrendRequest(w, TTrendRequest{1, Code("SH600000")});
    });
    const TTrendAnswer yt = DecodeTrendAnswer(y.body.data(), y.body.size());
    EXPECT_EQ(yt.recordCount, 241u);  // a whole day: 240 minutes and the opening slot
    EXPECT_LT(yt.dayTime, t.dayTime);

    // The third argument asks for the average line. For SH000001 it must carry records with a
    // positive average.
    const TAnswer avg = Ask(msg::kTrend, 0, 0x0601000A, [](TWireWriter& w) {
        EncodeTrendRequest(w, TTrendRequest{0, Code("SH000001")}, true);
    });
    const TTrendAnswer at = DecodeTrendAnswer(avg.body.data(), avg.body.size());
    ASSERT_TRUE(at.hasHead);
    EXPECT_GT(at.recordCount, 0u);
    EXPECT_GT(V(at.Average(0).average), 0u);
    // No headline index behind SF: no average line.
    EXPECT_TRUE(Rejected(msg::kTrend, 0x0601000B, [](TWireWriter& w) {
        EncodeTrendRequest(w, TTrendRequest{0, TCodeEntry{MakePrefix('S', 'F'), "IF0001"}}, true);
    }));
}

TEST_F(MessagesTest, KLineRequestShapes) {
    // Collects bars from every packet. Each packet must decode as valid and echo the period asked
    // for.
    auto bars = [&](uint8_t period, uint32_t start, int32_t n) {
        const std::vector<TAnswer> packets =
            client_->AskPackets(msg::kKLine, 0, 0x07010007, [&](TWireWriter& w) {
                EncodeKLineRequest(w, TKLineRequest{period, start, n, Code("SH600000")});
            });
        std::vector<TKLineBar> out;
        for (const TAnswer& p : packets) {
            EXPECT_EQ(p.type(), msg::kKLine);
            const TKLineAnswer k = DecodeKLineAnswer(p.body.data(), p.body.size());
            EXPECT_TRUE(k.valid);
            EXPECT_EQ(k.period, period);
            for (size_t i = 0; i < k.bars.size(); ++i) out.push_back(k.bars[i]);
        }
        return out;
    };
    const std::vector<TKLineBar> all = bars(7, kNoStart, kAllBars);
    ASSERT_GT(all.size(), 100u);  // June to December
    // Bar times must rise strictly, with no duplicates.
    for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].time, all[i].time);
    // Daily bars are timed 08:00 China time of their day.
    EXPECT_EQ(all.back().time, DateTimeToWireTime(EncodeDate(2026, 12, 10) + EncodeTime(8, 0, 0)));

    // A negative count with no start gives the newest bars. From cut, -5 gives the five bars that
    // end just before cut, while 3 gives three bars starting at cut itself. So a negative count
    // leaves out the start and a positive one includes it.
    const std::vector<TKLineBar> newest = bars(7, kNoStart, -10);
    ASSERT_EQ(newest.size(), 10u);
    EXPECT_EQ(V(newest.back().time), V(all.back().time));
    const uint32_t cut = all[all.size() - 20].time;
    const std::vector<TKLineBar> before = bars(7, cut, -5);
    ASSERT_EQ(before.size(), 5u);
    EXPECT_EQ(before.back().time, all[all.size() - 21].time);
    const std::vector<TKLineBar> from = bars(7, cut, 3);
    ASSERT_EQ(from.size(), 3u);
    EXPECT_EQ(from.front().time, cut);

    // Period 8 asks for weekly bars and period 1 for five-minute bars, 300 s apart within a
    // session. Period 6 is rejected.
    const std::vector<TKLineBar> weekly = bars(8, kNoStart, -4);
    EXPECT_EQ(weekly.size(), 4u);
    const std::vector<TKLineBar> five = bars(1, kNoStart, -30);
    ASSERT_EQ(five.size(), 30u);
    EXPECT_EQ(five[1].time - five[0].time, 300u);  // within the morning session
    EXPECT_TRUE(Rejected(msg::kKLine, 6, [](TWireWriter& w) {
        EncodeKLineRequest(w, TKLineRequest{6, kNoStart, -5, TCodeEntry::FromFullCode("SH600000")});
    }));
}

TEST_F(MessagesTest, TicksByPositionAndCallAuctionTicks) {
    // kind is added to the tag. next receives the last packet's nextPosition.
    auto ask = [&](uint32_t kind, int32_t pos, int32_t count, int32_t* next) {
        const std::vector<TAnswer> packets =
            client_->AskPackets(msg::kCJMX, 0, 0x08010000 + kind, [&](TWireWriter& w) {
                EncodeCJMXRequest(w, TCJMXRequest{pos, count, Code("SZ000001")});
            });
        std::vector<TTickItem> out;
        for (const TAnswer& p : packets) {
            const TCJMXAnswer c = DecodeCJMXAnswer(p.body.data(), p.body.size());
            EXPECT_TRUE(c.valid);
            *next = c.nextPosition;
            for (size_t i = 0; i < c.ticks.size(); ++i) out.push_back(c.ticks[i]);
        }
        return out;
    };
    int32_t next = 0;
    // Position -1 with kAllBars returns every tick, and next equals their count.
    const std::vector<TTickItem> all = ask(0, -1, kAllBars, &next);
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(next, static_cast<int32_t>(all.size()));
    // Position 5, count 3 returns ticks 5 to 7, byte for byte the same as in the full list, and
    // next 8.
    const std::vector<TTickItem> some = ask(0, 5, 3, &next);
    ASSERT_EQ(some.size(), 3u);
    EXPECT_EQ(next, 8);
    EXPECT_EQ(std::memcmp(&some[0], &all[5], sizeof(TTickItem)), 0);
    bool at_ask = false, at_bid = false;
    // The kTickAtAsk bit in price marks the side, and both sides must occur.
    for (const TTickItem& t : all) (t.price & kTickAtAsk ? at_ask : at_bid) = true;
    EXPECT_TRUE(at_ask && at_bid);

    // Kind 1 returns call-auction ticks, timed from 09:15 to 09:30. Position -1 with count -1 is
    // rejected.
    const std::vector<TTickItem> auction = ask(1, -1, kAllBars, &next);
    ASSERT_FALSE(auction.empty());
    const TDateTime day = EncodeDate(2026, 12, 10);
    EXPECT_GE(V(auction.front().time), DateTimeToWireTime(day + EncodeTime(9, 15, 0)));
    EXPECT_LE(V(auction.back().time), DateTimeToWireTime(day + EncodeTime(9, 30, 0)));
    EXPECT_TRUE(Rejected(msg::kCJMX, 0x08010002, [](TWireWriter& w) {
        EncodeCJMXRequest(w, TCJMXRequest{-1, -1, TCodeEntry::FromFullCode("SZ000001")});
    }));
}

TEST_F(MessagesTest, InformationMarks) {
    const TAnswer past = Ask(msg::kHistoryMine, 0, 0x00010000, [](TWireWriter& w) {
        EncodeHistoryMineRequest(w, THistoryMineRequest{0, TCodeEntry::FromFullCode("SH600000")});
    });
    const THistoryMineAnswer h = DecodeHistoryMineAnswer(past.body.data(), past.body.size());
    ASSERT_TRUE(h.valid);
    EXPECT_NE(h.mark, 0);
    // The answer is a 2-byte mark followed by whole records of kInfoMarkSize.
    EXPECT_EQ((past.body.size() - 2) % kInfoMarkSize, 0u);
    const TAnswer again = Ask(msg::kHistoryMine, 0, 0x00010000, [&](TWireWriter& w) {
        EncodeHistoryMineRequest(w,
                                 THistoryMineRequest{h.mark, TCodeEntry::FromFullCode("SH600000")});
    });
    EXPECT_EQ(again.body.size(), 2 + kInfoMarkSize);  // the mark and the closing record

    const TAnswer today = Ask(msg::kCurMine, 0, 0x00010000, [](TWireWriter& w) {
        EncodeCurMineRequest(w, TCurMineRequest{0, TCodeEntry::FromFullCode("SH600000")});
    });
    // Today's answer has no extra head: its body is whole records only.
    EXPECT_EQ(today.body.size() % kInfoMarkSize, 0u);
}

TEST_F(MessagesTest, NoticesAndSignals) {
    // With notice id 0, the opening notice comes back at its fixed answer size. Asking with that
    // notice's id returns none, with 1 in byte 0.
    const TAnswer first = Ask(msg::kNotice, 0, 0, [](TWireWriter& w) {
        EncodeNoticeRequest(w, TNoticeRequest{Ipv4TextToNumber("10.1.2.3"), 0});
    });
    const TNoticeAnswer n = DecodeNoticeAnswer(first.body.data(), first.body.size());
    ASSERT_TRUE(n.hasNotice);  // 09:00's opening notice
    EXPECT_EQ(first.body.size(), kNoticeAnswerSize);
    EXPECT_FALSE(n.title.empty());
    const TAnswer none = Ask(msg::kNotice, 0, 0, [&](TWireWriter& w) {
        EncodeNoticeRequest(w, TNoticeRequest{0, n.id});
    });
    EXPECT_FALSE(DecodeNoticeAnswer(none.body.data(), none.body.size()).hasNotice);
    EXPECT_EQ(none.body[0], 1);

    // A pushed short-notice request answers at once with up to 30 of the model's signals. Each has
    // a kind of 13 or less and an SH or SZ prefix.
    const TAnswer s = Ask(msg::kShortNotice, msg::kAttrPush, 0, [](TWireWriter& w) {
        EncodeShortNoticeRequest(w, TShortNoticeRequest{0, 0});
    });
    const auto items = DecodeShortNoticeAnswer(s.body.data(), s.body.size());
    const size_t today = Model([](const TMarket& m) { return m.SignalsAfter(0).size(); });
    EXPECT_EQ(items.size(), std::min<size_t>(today, 30));
    for (size_t i = 0; i < items.size(); ++i) {
        const TShortNoticeItem it = items[i];
        EXPECT_LE(V(it.kind), 13);
        EXPECT_TRUE(V(it.prefix) == kPrefixSH || V(it.prefix) == kPrefixSZ);
    }
}

TEST_F(MessagesTest, MalformedMarketRequestsGetRejectedAndTheConnectionServesOn) {
    const struct {
        uint16_t type;
        std::vector<uint8_t> body;
    } cases[] = {
        {msg::kTypeXml, {0}},                                 // no mark
        {msg::kCodeTable, {0x53, 0x48, 0, 0}},                // cut head
        {msg::kMktDyna, {0x53, 0x48, 1}},                     // cut mark
        {msg::kMktDyna, {0x51, 0x51, 0, 0, 0, 0}},            // unknown exchange
        {msg::kDynaList, {0, 0, 2, 0x53, 0x48, 6, '6'}},      // second entry missing
        {msg::kDynaList, {0, 0, 1, 0x53, 0x48, 0x85, 0, 0}},  // long string cut
        {msg::kTypeList, {1, 0, 0, 0, 0, 0}},
        {msg::kPlankMember, {50, 0, 0, 0, 0, 0, 0x80, 1, 20, 4, 1, 0}},
        {msg::kCommTypeList, {0xFF, 0xFF, 0xFF, 0xFF, 6, 0}},
        {msg::kIndexOfUp, {0x53, 0x48, 0}},
        {msg::kCommDayStat, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {msg::kTrend, {0, 0, 0, 7}},
        {msg::kKLine, {7, 0xFF, 0xFF, 0xFF, 0xFF, 0xF6, 0xFF, 0xFF, 0xFF}},
        {msg::kKLine,
         {7, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x53, 0x48, 6, '6', '0', '0', '0', '0', '0'}},
        {msg::kCJMX, {0xFF, 0xFF, 0xFF, 0xFF}},
        {msg::kFile, {0, 0, 0, 0, 0, 0, 0, 0, 5, 'f'}},
        {msg::kPlankSubClass, {0, 0, 50}},
        {msg::kStkPlank, {0x53}},
        {msg::kMktStkPlank, {}},
        {msg::kHistoryMine, {0, 0}},
        {msg::kCurMine, {0, 0, 0, 0}},
        {msg::kNotice, std::vector<uint8_t>(7, 0)},
        {msg::kShortNotice, {0, 0, 0}},
        {msg::kCancelPush, {1, 2, 3}},
        {40000, {}},
    };
    // Each case gets its own tag counting up from 0x7E000001, so tag & 0xFF numbers the cases from
    // 1 in failure messages. Every case must get an empty-bodied reject with its tag.
    uint32_t tag = 0x7E000000;
    for (const auto& c : cases) {
        ++tag;
        ASSERT_TRUE(client_->Send(c.type, 0, tag, c.body));
        const auto a = client_->Receive();
        ASSERT_TRUE(a) << c.type;
        EXPECT_EQ(a->type(), msg::kReject) << c.type << " case " << (tag & 0xFF);
        EXPECT_EQ(a->tag(), tag);
        EXPECT_TRUE(a->body.empty());
    }
    // The same connection must still answer the type document after every rejection.
    const TAnswer ok = Ask(msg::kTypeXml, 0, 1,
                           [](TWireWriter& w) { EncodeTypeXmlRequest(w, TTypeXmlRequest{0}); });
    EXPECT_GT(ok.body.size(), 2u);
}
