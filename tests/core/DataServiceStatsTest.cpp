// Market-wide snapshots and statistics, one security's day statistics and the index
// contribution list.
#include <gtest/gtest.h>

#include <functional>

#include "DataServiceFixture.h"
#include "QuoteTestUtil.h"
#include "core/WireCodec.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Strings = std::vector<std::string>;

// Runs the given encoder against a writer bound to a fresh vector and returns the bytes it wrote,
// so each answer body can be built inline at the call.
template <class F>
Bytes Body(F&& encode) {
    Bytes out;
    TWireWriter w(&out);
    encode(w);
    return out;
}

// Only the middle ratio of each side varies; the other slots keep fixed values (1, 3, 4, 6) so a
// test can check that they are copied through, as the check of sellRatios[2] == 6 does.
TDayStatRecord Stat(uint16_t buy_large, uint16_t sell_large) {
    TDayStatRecord r{};
    r.amount = 12345;  // not read: the security's own turnover is taken
    r.buyRatios[0] = 1;
    r.buyRatios[1] = buy_large;
    r.buyRatios[2] = 3;
    r.sellRatios[0] = 4;
    r.sellRatios[1] = sell_large;
    r.sellRatios[2] = 6;
    return r;
}

// Every test here starts from a fully started service with the request log and quote notifications
// emptied, so counts and `sent[0]` refer only to what the test itself causes.
class DataServiceStatsTest : public DataServiceFixture {
  protected:
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartAll();
        net_.Clear();
        notify_.quotes.clear();
    }
    // Looks a security up by code through the service; the tests dereference the result directly,
    // so the code must exist in the fixture's tables.
    TCommodity* Comm(const std::string& code) const { return ds_->mGetCommByCode(code); }
    // Wraps a market snapshot answer with the given mark and per-security items and delivers it
    // under that exchange's prefix.
    void Snapshot(uint16_t prefix, uint32_t mark, const std::vector<TDYNAITEM>& items) {
        Deliver(msg::kMktDyna, prefix,
                Body([&](TWireWriter& w) { EncodeMktDynaAnswer(w, prefix, mark, items); }));
    }
    // Delivers a market statistics answer; records are matched to securities by position, as the
    // checks on SH600000 and SH600519 below show.
    void Statistics(uint16_t prefix, uint32_t mark, const std::vector<TDayStatRecord>& recs) {
        Deliver(msg::kMktCurStat, prefix,
                Body([&](TWireWriter& w) { EncodeMktCurStatAnswer(w, mark, recs); }));
    }
};

// Each case triggers one request and checks its command type, a zero attribute, the tag and the
// exact body; the market counter is checked before and after the refused requests.
TEST_F(DataServiceStatsTest, RequestsToTheByte) {
    // Subscribes two securities first, so that day statistics asked for the subscription can carry
    // the subscription tag read next.
    ds_->mAskDynaInfo(utStkFund, Strings{"SZ399001", "SH600519"}, false);
    const uint8_t tag = ds_->Quotes().mbyTag();
    const Bytes moutai = {0x53, 0x48, 6, '6', '0', '0', '5', '1', '9'};
    auto with = [](Bytes head, const Bytes& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The SZ statistics mark is set before the cases so its request body carries it: 0x01020304
    // appears as the bytes 4, 3, 2, 1, low byte first, while the SH snapshot, with no mark yet,
    // carries four zeros.
    ds_->Quotes().MarketMarks().szStat = 0x01020304;
    struct Case {
        const char* what;
        std::function<void()> ask;
        uint16_t type;
        uint32_t tag;
        Bytes body;
    } cases[] = {
        {"SH snapshot",
         [&] { ds_->mAskMktDynaInfo(kPrefixSH); },
         msg::kMktDyna,
         0x4853,
         {0x53, 0x48, 0, 0, 0, 0}},
        {"SZ statistics with its mark",
         [&] { ds_->mAskMktCurStat(kPrefixSZ); },
         msg::kMktCurStat,
         0x5A53,
         {0x53, 0x5A, 4, 3, 2, 1}},
        {"day statistics of a list row", [&] { ds_->mAskCommDayStat(utPriceList, "SZ399001", 3); },
         msg::kCommDayStat, 0x04040001,
         with({0xFF, 0xFF, 0xFD, 0xFF, 0xFF, 0xFF}, {0x53, 0x5A, 6, '3', '9', '9', '0', '0', '1'})},
        {"day statistics of the subscription",
         [&] { ds_->mAskCommDayStat(utStkFund, "SH600519", 1); }, msg::kCommDayStat,
         0x17000100u | uint32_t{tag} << 16, with({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, moutai)},
        {"earlier days of a list row", [&] { ds_->mAskCommMulDayStat("SH600519", true); },
         msg::kCommMulDayStat, 0x04000002, moutai},
        {"earlier days of the subscription", [&] { ds_->mAskCommMulDayStat("SH600519", false); },
         msg::kCommMulDayStat, 0x17000100u | uint32_t{tag} << 16, moutai},
        {"contribution, descending",
         [&] { ds_->mAskMktIndexOfUp(kPrefixSZ, 1, true); },
         msg::kIndexOfUp,
         11,
         {0x53, 0x5A, 0, 0, 15, 1}},
    };
    // The log is cleared per case so that `sent[0]` is the single request of that case.
    for (const Case& k : cases) {
        net_.Clear();
        k.ask();
        ASSERT_EQ(net_.sent.size(), 1u) << k.what;
        EXPECT_EQ(net_.sent[0].head.m_wCmdType, k.type) << k.what;
        EXPECT_EQ(net_.sent[0].head.m_wAttr, 0) << k.what;
        EXPECT_EQ(net_.sent[0].head.m_nExpandInfo, k.tag) << k.what;
        EXPECT_EQ(net_.sent[0].body, k.body) << k.what;
    }
    // Only the SH snapshot and SZ statistics requests count as outstanding market requests; the
    // four per-security requests leave the count at two.
    EXPECT_EQ(ds_->Quotes().mMarketAskCount(), 2);
    net_.Clear();
    ds_->mAskMktDynaInfo(kPrefixPlank);               // only SH and SZ
    ds_->mAskCommDayStat(utStkFund, "SH600000", 1);   // not subscribed
    ds_->mAskCommDayStat(utDynaInfo, "SH600519", 1);  // no such kind
    ds_->mAskCommMulDayStat("SH999999", true);        // unknown
    // None of the four refused requests reaches the network, and none of them raises the market
    // count.
    EXPECT_TRUE(net_.sent.empty());
    EXPECT_EQ(ds_->Quotes().mMarketAskCount(), 2);
}

TEST_F(DataServiceStatsTest, SnapshotAndStatisticsFillTheMarket) {
    ds_->mAskMktDynaInfo(kPrefixSH);
    ds_->mAskMktCurStat(kPrefixSH);
    ds_->mAskMktDynaInfo(kPrefixSZ);
    // The amount is zeroed first so that the 1000 checked below can only come from the snapshot
    // item.
    Comm("SH600000")->Setmi64Amount(0);
    // Five items for four securities: the fifth has no one to go to.
    Snapshot(kPrefixSH, 77,
             {QuoteItem(3100, 9, 900), QuoteItem(10.5f, 10, 1000), QuoteItem(0), QuoteItem(4.1f),
              QuoteItem(99)});
    // Items are applied in table order: SH000001, SH600000, SH600519 and SH510300 take the first
    // four items, and the fifth is dropped.
    EXPECT_FLOAT_EQ(Comm("SH000001")->msNew(), 3100.0f);
    EXPECT_FLOAT_EQ(Comm("SH600000")->msNew(), 10.5f);
    EXPECT_EQ(Comm("SH600000")->mi64Amount(), 1000);
    EXPECT_FLOAT_EQ(Comm("SH600519")->msNew(), 1700.0f);  // no trade yet: previous close
    EXPECT_FLOAT_EQ(Comm("SH510300")->msNew(), 4.1f);
    // An item that carries a price also stamps the security's time, so a nonzero time shows it was
    // updated.
    EXPECT_NE(Comm("SH510300")->mTime(), 0);
    EXPECT_EQ(ds_->Quotes().MarketMarks().shDyna, 77u);

    // The second record lands on SH600000, the second security; its day-0 statistics take the
    // security's own turnover of 1000, not the record's 12345.
    Statistics(kPrefixSH, 5, {Stat(420, 380), Stat(500, 100)});
    const TSTKDayStat* day = Comm("SH600000")->mGetDayStat(0);
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(day->mi64TotalAmt, 1000);
    EXPECT_EQ(day->mBuyOrderRatios[1], 500);
    EXPECT_EQ(day->mSellOrderRatios[2], 6);
    // With two records for four securities, the third security receives no day statistics.
    EXPECT_EQ(Comm("SH600519")->mGetDayStat(0), nullptr);
    EXPECT_EQ(ds_->Quotes().MarketMarks().shStat, 5u);
    EXPECT_TRUE(notify_.quotes.empty());  // one request is still out

    // A short answer still ends its request.
    Deliver(msg::kMktDyna, kPrefixSZ, {0x53, 0x5A, 0, 0, 0});
    // Once the last outstanding request is answered, the market view is notified once and the
    // counter drops to zero.
    EXPECT_EQ(notify_.quotes, Strings{"mDispMktDyna"});
    EXPECT_EQ(ds_->Quotes().mMarketAskCount(), 0);
    // An answer nobody waits for tells nobody.
    Snapshot(kPrefixSH, 78, {});
    EXPECT_EQ(notify_.quotes.size(), 1u);
    EXPECT_EQ(ds_->Quotes().MarketMarks().shDyna, 78u);

    net_.Clear();
    ds_->mAskMktDynaInfo(kPrefixSH);
    // The next SH snapshot request carries the stored mark 78 instead of zeros, so the answer can
    // be limited to what changed since then.
    EXPECT_EQ(net_.sent[0].body, (Bytes{0x53, 0x48, 78, 0, 0, 0}));
    // A disconnection forgets requests whose answers will not come.
    ds_->mDisconnect();
    EXPECT_EQ(ds_->Quotes().mMarketAskCount(), 0);
}

// After the server re-initialises the SH exchange, SH answers are not applied: no price, no
// statistics, and neither mark moves (shDyna stays 5 and shStat stays 0).
TEST_F(DataServiceStatsTest, ReloadingExchangeKeepsNeitherQuotesNorMark) {
    ds_->Quotes().MarketMarks().shDyna = 5;
    Deliver(msg::kServerInit, 0, {0x53, 0x48});
    Snapshot(kPrefixSH, 6, {QuoteItem(3100)});
    Statistics(kPrefixSH, 7, {Stat(1, 1)});
    EXPECT_NE(Comm("SH000001")->msNew(), 3100.0f);
    EXPECT_EQ(Comm("SH000001")->mGetDayStat(0), nullptr);
    EXPECT_EQ(ds_->Quotes().MarketMarks().shDyna, 5u);
    EXPECT_EQ(ds_->Quotes().MarketMarks().shStat, 0u);
    // A changed table reorders the exchange: the snapshot is asked whole again.
    AnswerTable(0, {sh_[1], sh_[0], sh_[2], sh_[3]}, 9, true);
    EXPECT_EQ(ds_->Quotes().MarketMarks().shDyna, 0u);
}

TEST_F(DataServiceStatsTest, DayStatisticsOfOneSecurity) {
    // A turnover of 5,000,000 is set so that the derived inflow below can be checked as a plain
    // number.
    TCommodity* moutai = Comm("SH600519");
    moutai->Setmi64Amount(5'000'000);
    ds_->mAskDynaInfo(utStkFund, Strings{"SZ000001", "SH600519"}, false);
    const uint8_t tag = ds_->Quotes().mbyTag();
    const Bytes two = Body([](TWireWriter& w) {
        EncodeCommDayStatAnswer(w, {Stat(300, 200), Stat(9, 9)});
    });
    // List row: exchange in bits 18-23, item in bits 16-17.
    Deliver(msg::kCommDayStat, 0x04000000u | 2u << 16 | moutai->mwID(), two);
    ASSERT_NE(moutai->mGetDayStat(2), nullptr);
    EXPECT_EQ(moutai->mGetDayStat(2)->mBuyOrderRatios[1], 300);
    EXPECT_EQ(moutai->mGetDayStat(2)->mi64TotalAmt, 5'000'000);
    EXPECT_FLOAT_EQ(moutai->msInflow(), 0);  // today's item is still missing
    // The subscription: position in bits 8-15, item in the low byte.
    Deliver(msg::kCommDayStat, 0x17000100u | uint32_t{tag} << 16, two);
    EXPECT_NEAR(moutai->msInflow(), (300 - 200) * 0.001 * 5'000'000, 1);
    EXPECT_EQ(notify_.quotes, (Strings{"mDispFundInfo SH600519", "mDispFundInfo SH600519"}));

    notify_.quotes.clear();
    // A tag one above the current subscription tag is stale; the next two lines name an item and a
    // position that do not exist. None of the three notifies.
    Deliver(msg::kCommDayStat, 0x17000100u | uint32_t(uint8_t(tag + 1)) << 16, two);  // stale
    Deliver(msg::kCommDayStat, 0x17000104u | uint32_t{tag} << 16, two);               // no item 4
    Deliver(msg::kCommDayStat, 0x17000900u | uint32_t{tag} << 16, two);  // no position 9
    EXPECT_TRUE(notify_.quotes.empty());
    // A body without a whole record still tells the view.
    Deliver(msg::kCommDayStat, 0x04000000u | moutai->mwID(), Bytes(21, 0));
    EXPECT_EQ(notify_.quotes, Strings{"mDispFundInfo SH600519"});
}

TEST_F(DataServiceStatsTest, EarlierDaysFillItemsOneToThreeAndAskToday) {
    TCommodity* pingan = Comm("SZ000001");
    std::vector<TMulDayStatRecord> days;
    // Four records are sent; record d lands on item d + 1, so the fourth has no item and is
    // dropped.
    for (uint32_t d = 0; d < 4; ++d) {
        TMulDayStatRecord r{};
        // Packed like the one-day turnover; the third is a month of a large cap's turnover,
        // past what a word of yuan holds.
        r.amount = d == 2 ? PackQuantity(int64_t{78'000'000'000}) : PackQuantity(1000 * (d + 1));
        r.buyRatios[1] = static_cast<uint16_t>(100 + d);
        r.sellRatios[0] = 7;
        days.push_back(r);
    }
    const uint32_t tag = 0x04000000u | 1u << 16 | pingan->mwID();  // exchange in bits 16-23
    Deliver(msg::kCommMulDayStat, tag,
            Body([&](TWireWriter& w) { EncodeCommMulDayStatAnswer(w, days); }));
    for (int i = 1; i <= 3; ++i) {
        ASSERT_NE(pingan->mGetDayStat(i), nullptr) << i;
        // The large amount is compared after a pack and unpack round trip, because packing may not
        // keep every digit.
        EXPECT_EQ(pingan->mGetDayStat(i)->mi64TotalAmt,
                  i == 3 ? UnpackQuantity(PackQuantity(int64_t{78'000'000'000})) : 1000 * i);
        EXPECT_EQ(pingan->mGetDayStat(i)->mBuyOrderRatios[1], 99 + i);
        EXPECT_EQ(pingan->mGetDayStat(i)->mSellOrderRatios[0], 7);
    }
    // Today's item stays empty; instead, exactly one day-statistics request for this security is
    // sent, tagged as a list-row request.
    EXPECT_EQ(pingan->mGetDayStat(0), nullptr);
    ASSERT_EQ(net_.sent.size(), 1u);
    EXPECT_EQ(net_.sent[0].head.m_wCmdType, msg::kCommDayStat);
    EXPECT_EQ(net_.sent[0].head.m_nExpandInfo, 0x04040000u | pingan->mwID());

    // Fifteen bytes hold no record: the view is told, nothing is asked.
    net_.Clear();
    Deliver(msg::kCommMulDayStat, tag, Bytes(15, 0));
    EXPECT_EQ(notify_.quotes, Strings{"mDispFundInfo SZ000001"});
    EXPECT_TRUE(net_.sent.empty());
}

TEST_F(DataServiceStatsTest, IndexContributionKeepsFifteen) {
    std::vector<TIndexOfUpEntry> entries;
    // Twenty entries cycle through member indexes 0 to 3 with values 100 down to 81.
    for (uint16_t i = 0; i < 20; ++i)
        entries.push_back({static_cast<uint16_t>(i % 4), int16_t(100 - i)});
    Deliver(msg::kIndexOfUp, 1, Body([&](TWireWriter& w) { EncodeIndexOfUpAnswer(w, entries); }));
    // Only the first fifteen entries are kept; entry 14 has index 14 % 4 = 2, which is SH600519,
    // with value 100 - 14 = 86.
    ASSERT_EQ(ds_->ArrIndexOfUp().size(), 15u);
    EXPECT_EQ(ds_->ArrIndexOfUp()[1].comm, Comm("SH600000"));
    EXPECT_EQ(ds_->ArrIndexOfUp()[14].comm, Comm("SH600519"));
    EXPECT_EQ(ds_->ArrIndexOfUp()[14].m_nValue, 86);
    EXPECT_EQ(notify_.quotes, Strings{"mDispZSOffer"});

    // A shorter list clears what the longer one left; an unknown member stays empty.
    Deliver(msg::kIndexOfUp, 10, Body([](TWireWriter& w) {
                EncodeIndexOfUpAnswer(w, {{1, -50}, {77, 3}});
            }));
    // Under tag 10, member index 1 resolves to SZ399001.
    EXPECT_EQ(ds_->ArrIndexOfUp()[0].comm, Comm("SZ399001"));
    EXPECT_EQ(ds_->ArrIndexOfUp()[0].m_nValue, -50);
    // Member 77 resolves to no security, and rows past the two new entries are reset to a null
    // security and value 0.
    EXPECT_EQ(ds_->ArrIndexOfUp()[1].comm, nullptr);
    EXPECT_EQ(ds_->ArrIndexOfUp()[2].comm, nullptr);
    EXPECT_EQ(ds_->ArrIndexOfUp()[2].m_nValue, 0);

    // A count that disagrees with the body is refused whole.
    notify_.quotes.clear();
    Bytes bad = Body([](TWireWriter& w) { EncodeIndexOfUpAnswer(w, {{0, 1}, {1, 2}}); });
    // Byte 4 is overwritten so that the count claims three entries while only two are encoded.
    bad[4] = 3;
    Deliver(msg::kIndexOfUp, 1, bad);
    Deliver(msg::kIndexOfUp, 1, Bytes(4, 0));
    EXPECT_TRUE(notify_.quotes.empty());
    // Neither refused answer changes the list or notifies the view.
    EXPECT_EQ(ds_->ArrIndexOfUp()[0].comm, Comm("SZ399001"));
}

}  // namespace
