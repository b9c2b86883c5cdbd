// Quote subscriptions of the data service: the 33009 requests, how list answers are routed
// by their tag kind, stale and damaged answers, and the single-code answer.
#include <gtest/gtest.h>

#include <functional>

#include "DataServiceFixture.h"
#include "QuoteTestUtil.h"

namespace {

using Strings = std::vector<std::string>;

// A background consumer: records what its subscription tells it, in the fixture's notation.
class TRecordingConsumer : public TQuoteConsumer {
  public:
    // Writes into a shared list, so its lines interleave in one order with the view's
    // notifications.
    explicit TRecordingConsumer(std::vector<std::string>* out, std::string name)
        : out_(out), name_(std::move(name)) {}
    // One line per quoted security, named by its full code.
    void mOnQuote(TCommodity* c, const TSavedCmdtRecord&) override {
        out_->push_back(name_ + " " + c->mstrFullCode());
    }
    // A bare name line marks the end of one answer's batch, after its items.
    void mOnQuotes() override { out_->push_back(name_); }

  private:
    std::vector<std::string>* out_;
    std::string name_;
};

class DataServiceQuotesTest : public DataServiceFixture {
  protected:
    // Starts all services, then clears start-up traffic and notifications.
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartAll();
        net_.Clear();
        notify_.quotes.clear();
    }
    TCommodity* Comm(const std::string& code) const { return ds_->mGetCommByCode(code); }
    const TSentRequest& Last() const { return net_.sent.back(); }
    void AnswerList(uint32_t tag, uint8_t count, const std::vector<TListDynaItem>& items) {
        Deliver(msg::kDynaList, tag, ListBody(count, items));
    }
    // Appends a watchlist of these codes and returns its index, which equals the list count before
    // the push.
    int32_t AddWatchlist(const Strings& codes) {
        TCusPlank list;
        list.miID = 99;
        for (const std::string& c : codes) list.mMembers.push_back(TZXMember{c});
        ds_->ZXGs().push_back(list);
        return static_cast<int32_t>(ds_->ZXGs().size()) - 1;
    }
};

// Checks one quote-list request: command type, attribute, tag (printed in hex on mismatch), field
// word and the codes in order.
void ExpectSent(const TSentRequest& r, uint16_t attr, uint32_t tag, uint16_t word,
                const Strings& codes) {
    EXPECT_EQ(r.head.m_wCmdType, msg::kDynaList);
    EXPECT_EQ(r.head.m_wAttr, attr);
    EXPECT_EQ(r.head.m_nExpandInfo, tag) << std::hex << r.head.m_nExpandInfo;
    const TDynaListRequest q = SentList(r);
    EXPECT_EQ(q.fieldWord, word);
    EXPECT_EQ(FullCodes(q), codes);
}

TEST_F(DataServiceQuotesTest, ListRequestsCarryTheirKindTagAndCodes) {
    // Each subscription raises mbyTag by one, kept in 8 bits, and places it in bits 16-23 below a
    // kind byte. utTrend gets 0x06 with tag0 + 1; utKLine gets 0x07 with tag0 + 2.
    const uint8_t tag0 = ds_->Quotes().mbyTag();
    ds_->mAskDynaInfo(utTrend, Strings{"SH600000", "SZ000001"}, true);
    ExpectSent(Last(), 4, 0x06000000u | uint32_t(uint8_t(tag0 + 1)) << 16, 0,
               {"SH600000", "SZ000001"});
    ds_->mAskDynaInfo(utKLine, std::string("SH600519"), false);
    ExpectSent(Last(), 0, 0x07000000u | uint32_t(uint8_t(tag0 + 2)) << 16, 0, {"SH600519"});
    // A subscription replaces the kept code list, here with its one code.
    EXPECT_EQ(ds_->Quotes().mDynaCodeList(), Strings{"SH600519"});

    ds_->mAskDynaInfo(std::string("SZ399001"));
    // The single-code form puts its code in a position table and tags the request 0x12000000 plus
    // that position. mAddAskCode on a code already there returns the same position.
    ExpectSent(Last(), 0, 0x12000000u + ds_->Quotes().mAddAskCode("SZ399001"), 0, {"SZ399001"});
    EXPECT_EQ(ds_->Quotes().mbyTag(), uint8_t(tag0 + 2));  // a single code is no subscription

    // A selection request takes the id after PLReqID, keeps it as mwCommonReqID, and is tagged
    // 0x14000000 | id.
    const uint16_t next_id = ds_->PLReqID() + 1;
    ds_->mAskCommList({Comm("SH600000"), Comm("SZ000001")}, utTJXG);
    ExpectSent(Last(), 6, 0x14000000u | next_id, 397, {"SH600000", "SZ000001"});
    EXPECT_EQ(ds_->Quotes().mwCommonReqID(), next_id);

    // Index lists use the fixed tag 0x10000000.
    ds_->mAskZhiShuListInfo(utZSList, {"SH000001", "SZ399001"});
    ExpectSent(Last(), 0, 0x10000000u, 0, {"SH000001", "SZ399001"});

    TCommodity* pufa = Comm("SH600000");
    pufa->mPlanks = {Comm("B$880101"), Comm("B$880501")};
    // A stock's boards are asked with 0x11000000 plus the stock's id, and the codes are its
    // mPlanks in order. For SZ000001, 0x11010000 puts exchange 1 in bits 16-23 with id 0.
    ds_->mAskStkPlankList(pufa);
    ExpectSent(Last(), 0, 0x11000000u + pufa->mwID(), 0, {"B$880101", "B$880501"});
    ds_->mAskStkPlankList(Comm("SZ000001"));  // exchange 1, no boards
    ExpectSent(Last(), 0, 0x11010000u, 0, {});

    // Four fixed headline codes go out under tag 0x03000000 with attribute 2.
    ds_->mAskPrimeIndex();
    ExpectSent(Last(), 2, 0x03000000u, 0, {"SH000001", "SZ399001", "SZ399006", "SZ399005"});

    const int32_t zx = AddWatchlist({"SZ000001", "SH600519"});
    // A pushed watchlist tag holds the list index in bits 16-23 and mwZXReqID in the low 16 bits.
    // The index and the codes are kept so the answer can be routed.
    ds_->mAskZXList(zx, true);
    ExpectSent(Last(), 6, 0x04000000u | uint32_t(zx) << 16 | ds_->Quotes().mwZXReqID(), 397,
               {"SZ000001", "SH600519"});
    EXPECT_EQ(ds_->Quotes().miZXIndex(), zx);
    EXPECT_EQ(ds_->Quotes().mZXCodeList(), (Strings{"SZ000001", "SH600519"}));

    // Cancelling writes two bytes for each listed command type, in the order given.
    ds_->mAskCancelPush({msg::kTypeList, msg::kDynaList});
    EXPECT_EQ(Last().head.m_wCmdType, msg::kCancelPush);
    EXPECT_EQ(Last().head.m_wAttr, 1);
    EXPECT_EQ(Last().body, (std::vector<uint8_t>{0xF0, 0x80, 0xF1, 0x80}));

    // A list is cut at 255 codes, the largest count one byte holds.
    ds_->mAskDynaInfo(utDynaInfo, Strings(300, "SH600000"), true);
    EXPECT_EQ(SentList(Last()).codes.size(), 255u);
    EXPECT_EQ(ds_->Quotes().mDynaCodeList().size(), 255u);
}

TEST_F(DataServiceQuotesTest, AnswersReachTheViewOfTheirKind) {
    // Background consumers hold their own subscriptions and hear through them.
    TRecordingConsumer alerts_told(&notify_.quotes, "alerts"), mock_told(&notify_.quotes, "mock");
    const auto alerts = ds_->Quotes().mSubscribe(utPreAlert, alerts_told);
    const auto mock = ds_->Quotes().mSubscribe(utMockTrade, mock_told);
    ASSERT_TRUE(alerts && mock);
    struct Case {
        const char* what;
        std::function<uint32_t()> subscribe;  // sets the list up, returns the answer's tag
        std::string code;                     // position 0 of that list
        Strings events;
        bool takes_time;
    } cases[] = {
        {"headline indexes",
         [&] {
             ds_->mAskPrimeIndex();
             return 0x03000000u;
         },
         "SH000001",
         {"mDispPrimIndex", "mDispDynaInfo SH000001"},
         false},
        {"quote subscription",
         [&] {
             ds_->mAskDynaInfo(utDynaInfo, Strings{"SH600000"}, true);
             return MakeTag(utDynaInfo, ds_->Quotes().mbyTag(), 0);
         },
         "SH600000",
         {"mDispDynaInfo+ SH600000"},
         true},
        {"watchlist",
         [&] {
             ds_->mAskZXList(AddWatchlist({"SZ000001"}), true);
             // The watchlist tag is rebuilt from the kept index and request id, the same values
             // the request carried.
             return MakeTag(utPriceList, static_cast<uint8_t>(ds_->Quotes().miZXIndex()),
                            ds_->Quotes().mwZXReqID());
         },
         "SZ000001",
         {"mDispZXList " + std::to_string(ds_->ZXGs().size())},
         false},
        {"index list",
         [&] {
             ds_->mAskZhiShuListInfo(utZSList, {"SZ399001"});
             return 0x10000000u;
         },
         "SZ399001",
         {"mDispZSListInfo"},
         false},
        {"condition selection",
         [&] {
             ds_->mAskCommList({Comm("SH600519")}, utTJXG);
             return MakeTag(utTJXG, 0, ds_->Quotes().mwCommonReqID());
         },
         "SH600519",
         {"mDispConSelList"},
         false},
        {"boards of a stock",
         [&] {
             Comm("SZ000001")->mPlanks = {Comm("B$880102")};
             // No request is sent here; mPlanks alone decides what position 0 of this answer
             // names.
             return 0x11010000u;  // SZ, index 0
         },
         "B$880102",
         {"mDispStkPlankList SZ000001"},
         false},
        {"alerts",
         [&] {
             alerts->mAsk({"SH510300"}, true);
             // Tag() is the tag of the subscription's latest mAsk.
             return alerts->Tag();
         },
         "SH510300",
         {"alerts SH510300", "alerts"},
         true},
        {"mock trading",
         [&] {
             mock->mAsk({"SH600000"}, false);
             return mock->Tag();
         },
         "SH600000",
         {"mock SH600000", "mock"},
         true},
    };
    // Prices run 21 to 28 in case order, so each check meets a value no earlier case wrote.
    // SH600000 is written twice, at 22 and then 28.
    float price = 20;
    for (const Case& k : cases) {
        notify_.quotes.clear();
        const uint32_t tag = k.subscribe();
        price += 1;
        TCommodity* c = Comm(k.code);
        // mTime is zeroed so takes_time judges this answer alone. Only the quote subscription and
        // the two consumers set it.
        c->SetmTime(0);
        // One item at position 0, with volume 5000.
        AnswerList(tag, 1, {{0, QuoteItem(price, 5000)}});
        EXPECT_FLOAT_EQ(c->msNew(), price) << k.what;
        EXPECT_EQ(c->mi64Volume(), 5000) << k.what;
        EXPECT_EQ(notify_.quotes, k.events) << k.what;
        EXPECT_EQ(c->mTime() != 0, k.takes_time) << k.what;
    }
    // Kinds past the known ones change nothing.
    notify_.quotes.clear();
    // Re-asking makes alerts live again, so an item routed to it by mistake would show on
    // SH510300, which holds 27 from the alerts case.
    alerts->mAsk({"SH510300"}, true);
    AnswerList(0x1A000000u, 1, {{0, QuoteItem(1)}});
    // utHistory is placed in the kind byte, the top 8 bits.
    AnswerList(uint32_t{utHistory} << 24, 1, {{0, QuoteItem(1)}});
    EXPECT_TRUE(notify_.quotes.empty());
    EXPECT_NE(Comm("SH510300")->msNew(), 1.0f);
}

TEST_F(DataServiceQuotesTest, AnswersOfReplacedSubscriptionsAreDropped) {
    ds_->mAskDynaInfo(utDynaInfo, Strings{"SH600000"}, true);
    const uint32_t first = MakeTag(utDynaInfo, ds_->Quotes().mbyTag(), 0);
    ds_->mAskDynaInfo(utTrend, Strings{"SZ000001"}, true);  // before the first one answered
    const uint32_t second = MakeTag(utTrend, ds_->Quotes().mbyTag(), 0);
    // The stale answer is dropped whole: no view is told, and SZ000001, position 0 of the live
    // list, does not take 15.
    AnswerList(first, 1, {{0, QuoteItem(15)}});
    EXPECT_TRUE(notify_.quotes.empty());
    EXPECT_NE(Comm("SZ000001")->msNew(), 15.0f);
    AnswerList(second, 1, {{0, QuoteItem(16)}});
    EXPECT_FLOAT_EQ(Comm("SZ000001")->msNew(), 16.0f);

    // A watchlist answer needs both the list index and the request id.
    const int32_t zx = AddWatchlist({"SH600519"});
    ds_->mAskZXList(zx, true);
    const uint16_t id = ds_->Quotes().mwZXReqID();
    notify_.quotes.clear();
    // One answer is one request id behind and the other one list index off; either mismatch drops
    // the answer.
    AnswerList(MakeTag(utPriceList, static_cast<uint8_t>(zx), id - 1), 1, {{0, QuoteItem(30)}});
    AnswerList(MakeTag(utPriceList, static_cast<uint8_t>(zx + 1), id), 1, {{0, QuoteItem(30)}});
    EXPECT_TRUE(notify_.quotes.empty());

    // A stock's boards and a selection result are lists of their own: the boards of one
    // answer never take the positions a selection answer is read against.
    ds_->mAskCommList({Comm("SH600519"), Comm("SH600000")}, utTJXG);
    // Position 1 of the selection list is SH600000, while position 1 of a board answer for
    // SH600000 is B$880102 from mPlanks.
    const uint32_t selection = MakeTag(utTJXG, 0, ds_->Quotes().mwCommonReqID());
    Comm("SH600000")->mPlanks = {Comm("B$880101"), Comm("B$880102")};
    // A board answer for SH600000's id replaces the kept board list with that stock's mPlanks
    // codes.
    AnswerList(MakeTag(utStkPlank, 0, Comm("SH600000")->mwID()), 2, {{1, QuoteItem(40)}});
    EXPECT_FLOAT_EQ(Comm("B$880102")->msNew(), 40.0f);
    EXPECT_EQ(ds_->Quotes().mStkPlankList(), (Strings{"B$880101", "B$880102"}));
    // The selection answer still reads its own list: position 1 lands on SH600000 at 41, and the
    // board stays at 40.
    AnswerList(selection, 2, {{1, QuoteItem(41)}});
    EXPECT_FLOAT_EQ(Comm("B$880102")->msNew(), 40.0f);
    EXPECT_FLOAT_EQ(Comm("SH600000")->msNew(), 41.0f);
    // An unknown stock changes nothing at all.
    AnswerList(MakeTag(utStkPlank, 0, 999), 1, {{0, QuoteItem(42)}});
    EXPECT_EQ(ds_->Quotes().mStkPlankList(), (Strings{"B$880101", "B$880102"}));
}

TEST_F(DataServiceQuotesTest, HeldSubscriptionsAnswerOnlyWhileHeld) {
    std::vector<std::string> told;
    TRecordingConsumer alerts_told(&told, "alerts");
    // The feed's own kinds are not handed out: their answers already have a receiver.
    EXPECT_EQ(ds_->Quotes().mSubscribe(utPrimeIndex, alerts_told), nullptr);
    EXPECT_EQ(ds_->Quotes().mSubscribe(utDynaInfo, alerts_told), nullptr);

    auto alerts = ds_->Quotes().mSubscribe(utPreAlert, alerts_told);
    alerts->mAsk({"SH600000", "SZ000001"}, true);
    const TSentRequest sent = Last();
    EXPECT_EQ(sent.head.m_nExpandInfo, alerts->Tag());
    EXPECT_EQ(sent.head.m_wAttr, 6);
    EXPECT_EQ(FullCodes(SentList(sent)), (Strings{"SH600000", "SZ000001"}));
    const uint32_t first = alerts->Tag();

    // Asking again names a new request: the first one's answers are stale.
    alerts->mAsk({"SZ000001"}, true);
    // A two-item answer to the first ask is dropped, because only the latest tag is live.
    AnswerList(first, 2, {{1, QuoteItem(31)}});
    EXPECT_TRUE(told.empty());
    AnswerList(alerts->Tag(), 1, {{0, QuoteItem(32)}});
    EXPECT_EQ(told, (Strings{"alerts SZ000001", "alerts"}));

    // Dropped, it hears nothing, and its quotes are not applied.
    const uint32_t last = alerts->Tag();
    // Releasing the subscription stops routing. The item is neither told nor applied, so SZ000001
    // keeps the 32 from the live answer.
    alerts.reset();
    told.clear();
    AnswerList(last, 1, {{0, QuoteItem(33)}});
    EXPECT_TRUE(told.empty());
    EXPECT_FLOAT_EQ(Comm("SZ000001")->msNew(), 32.0f);
}

// A consumer that lets its subscription go while it is told about the first item.
class TDroppingConsumer : public TQuoteConsumer {
  public:
    // Owned by the consumer so that mOnQuote can release it in the middle of an answer.
    std::unique_ptr<TQuoteSubscription> held;
    int quotes = 0, batches = 0;
    // Counts the quote, then releases held. The dispatcher has to notice this and stop the rest of
    // the answer.
    void mOnQuote(TCommodity*, const TSavedCmdtRecord&) override {
        ++quotes;
        held.reset();
    }
    void mOnQuotes() override { ++batches; }
};

TEST_F(DataServiceQuotesTest, DroppingASubscriptionWhileToldStopsItsAnswer) {
    TDroppingConsumer consumer;
    consumer.held = ds_->Quotes().mSubscribe(utMockTrade, consumer);
    consumer.held->mAsk({"SH600000", "SH600519"}, false);
    AnswerList(consumer.held->Tag(), 2, {{0, QuoteItem(12)}, {1, QuoteItem(13)}});
    // Only the first item arrives: the second is not applied and no batch end is told.
    EXPECT_EQ(consumer.quotes, 1);
    EXPECT_EQ(consumer.batches, 0);
    EXPECT_NE(Comm("SH600519")->msNew(), 13.0f);
}

TEST_F(DataServiceQuotesTest, ItemsPastABadPositionAreNotRead) {
    // Four codes, the last unknown to the service.
    ds_->mAskDynaInfo(utDynaInfo, Strings{"SH600000", "SH600519", "SZ000001", "XX123456"}, true);
    const uint32_t tag = MakeTag(utDynaInfo, ds_->Quotes().mbyTag(), 0);
    // Count 3: position 5 is bad, so the item after it is not read either.
    AnswerList(tag, 3, {{0, QuoteItem(11)}, {5, QuoteItem(12)}, {1, QuoteItem(13)}});
    EXPECT_FLOAT_EQ(Comm("SH600000")->msNew(), 11.0f);
    EXPECT_NE(Comm("SH600519")->msNew(), 13.0f);
    EXPECT_EQ(notify_.quotes, Strings{"mDispDynaInfo+ SH600000"});

    // Inside the count, a position past the list or an unknown code is only skipped.
    ds_->mAskDynaInfo(utDynaInfo, Strings{"XX123456", "SH600519"}, true);
    const uint32_t tag2 = MakeTag(utDynaInfo, ds_->Quotes().mbyTag(), 0);
    // Count 4 over a two-code list. Position 3 is past the list and position 0 names the unknown
    // code, so both are skipped, and reading goes on to position 1, where SH600519 takes 16.
    AnswerList(tag2, 4, {{3, QuoteItem(14)}, {0, QuoteItem(15)}, {1, QuoteItem(16)}});
    EXPECT_FLOAT_EQ(Comm("SH600519")->msNew(), 16.0f);

    // A body cut inside an item applies the whole items only; two bytes apply nothing.
    std::vector<uint8_t> body = ListBody(2, {{0, QuoteItem(17)}, {1, QuoteItem(18)}});
    // Dropping one byte cuts the second item. The first item names the unknown code, so no price
    // moves.
    body.resize(body.size() - 1);
    Deliver(msg::kDynaList, tag2, body);
    EXPECT_FLOAT_EQ(Comm("SH600519")->msNew(), 16.0f);
    notify_.quotes.clear();
    Deliver(msg::kDynaList, tag2, {0, 0});
    EXPECT_TRUE(notify_.quotes.empty());
}

TEST_F(DataServiceQuotesTest, ExchangeAwaitingItsTableIsNotQuoted) {
    // The watchlist and the pushed subscription both hold SH600000 at position 0 and SZ000001 at
    // position 1.
    const int32_t zx = AddWatchlist({"SH600000", "SZ000001"});
    ds_->mAskZXList(zx, true);
    const uint32_t zx_tag =
        MakeTag(utPriceList, static_cast<uint8_t>(zx), ds_->Quotes().mwZXReqID());
    ds_->mAskDynaInfo(utDynaInfo, Strings{"SH600000", "SZ000001"}, true);
    const uint32_t tag = MakeTag(utDynaInfo, ds_->Quotes().mbyTag(), 0);
    Deliver(msg::kServerInit, 0, {0x53, 0x48});  // SH re-initialises
    // Bit 0 of InitialingExc is SH, exchange 0.
    ASSERT_TRUE(ds_->InitialingExc().test(0));
    notify_.quotes.clear();

    // SH's items are held back while its table loads; SZ's items are applied and told one by one.
    AnswerList(tag, 2, {{0, QuoteItem(21)}, {1, QuoteItem(22)}});
    EXPECT_NE(Comm("SH600000")->msNew(), 21.0f);
    EXPECT_FLOAT_EQ(Comm("SZ000001")->msNew(), 22.0f);
    AnswerList(zx_tag, 2, {{0, QuoteItem(23)}, {1, QuoteItem(24)}});
    EXPECT_FLOAT_EQ(Comm("SZ000001")->msNew(), 24.0f);
    // SZ is told per item; the watchlist, half initialised, is not told at all.
    EXPECT_EQ(notify_.quotes, Strings{"mDispDynaInfo+ SZ000001"});

    // Once SH's table is answered, the watchlist applies SH600000 and its view is told again, with
    // its index.
    AnswerTable(0, sh_, 1, true);
    AnswerList(zx_tag, 2, {{0, QuoteItem(25)}});
    EXPECT_FLOAT_EQ(Comm("SH600000")->msNew(), 25.0f);
    EXPECT_EQ(notify_.quotes.back(), "mDispZXList " + std::to_string(zx));
}

TEST_F(DataServiceQuotesTest, ChartKindsSaveTheRecordAndMeasureTheBook) {
    TCommodity* pufa = Comm("SH600000");
    // Builds one encoded item with last price 10, an inner volume of a quarter of the volume, and
    // the first bid level filled in.
    auto item = [](float bid, uint32_t bid_vol, int64_t volume) {
        TDynamicInfo d;
        d.msNew = 10;
        d.mi64Volume = volume;
        d.mi64InnerVol = volume / 4;
        d.v.book.msBuyPrice[0] = bid;
        d.v.book.mcBuyVol[0] = bid_vol;
        return EncodeDynaItem(d, TDynaContext{2, 5, false, 0});
    };
    // Both kinds save the record from before each quote, but only utTrend measures the change in
    // bid volume.
    for (TDataUtilType kind : {utDynaInfo, utTrend}) {
        ds_->mAskDynaInfo(kind, Strings{"SH600000"}, true);
        const uint32_t tag = MakeTag(kind, ds_->Quotes().mbyTag(), 0);
        pufa->mnBuyVolDiff.fill(0);
        // The first answer sets the totals and the second is measured against them. The volume
        // step 5000 - 4000 = 1000 becomes mi64ManualNewVol, the outer volume 4000 - 4000 / 4 =
        // 3000 is saved, and utTrend records a bid volume change of 300 - 100 = 200.
        AnswerList(tag, 1, {{0, item(9.99f, 100, 4000)}});
        notify_.saved.clear();
        AnswerList(tag, 1, {{0, item(9.99f, 300, 5000)}});
        ASSERT_EQ(notify_.saved.size(), 1u);
        EXPECT_EQ(notify_.saved[0].mi64Volume, 4000);  // the totals before this quote
        EXPECT_EQ(notify_.saved[0].mi64OutVol, 3000);
        EXPECT_EQ(pufa->mi64ManualNewVol, 1000);
        EXPECT_EQ(pufa->mnBuyVolDiff[0], kind == utTrend ? 200 : 0) << int{kind};
    }
}

TEST_F(DataServiceQuotesTest, SingleCodeAnswerKeepsItsPosition) {
    ds_->mAskDynaInfo(std::string("SZ399001"));
    // mAddAskCode on a code already asked returns its existing position.
    const int32_t pos = ds_->Quotes().mAddAskCode("SZ399001");
    // Codes asked later never move it, so the answer still names SZ399001.
    ds_->mAskDynaInfo(std::string("SH000001"));
    ds_->mAskDynaInfo(std::string("B$880101"));
    Deliver(msg::kDynaList, 0x12000000u + pos, ListBody(1, {{0, QuoteItem(9500)}}));
    EXPECT_FLOAT_EQ(Comm("SZ399001")->msNew(), 9500.0f);
    EXPECT_NE(Comm("SZ399001")->mTime(), 0);
    EXPECT_EQ(notify_.quotes, Strings{"mDispDynaInfo SZ399001"});

    notify_.quotes.clear();
    Deliver(msg::kDynaList, 0x12000000u + pos, ListBody(0, {{0, QuoteItem(1)}}));  // count 0
    Deliver(msg::kDynaList, 0x12000000u + 77, ListBody(1, {{0, QuoteItem(1)}}));   // no code
    std::vector<uint8_t> cut = ListBody(1, {{0, QuoteItem(1)}});
    cut.resize(4 + 130);
    Deliver(msg::kDynaList, 0x12000000u + pos, cut);
    // The empty, unplaced and cut answers tell no view and leave the kept 9500 in place.
    EXPECT_TRUE(notify_.quotes.empty());
    EXPECT_FLOAT_EQ(Comm("SZ399001")->msNew(), 9500.0f);
}

// A view that subscribes anew while it is told about a quote.
class ResubscribingNotify : public TRecordingNotify {
  public:
    // Set before the view is added; the notification uses it to resubscribe.
    TDataService* ds = nullptr;
    void mDispDynaInfo(TCommodity* c, const TSavedCmdtRecord& before) override {
        TRecordingNotify::mDispDynaInfo(c, before);
        // Replaces the list while the old answer is still being read.
        ds->mAskDynaInfo(utDynaInfo, Strings{"SZ399001", "SH000001"}, true);
    }
};

TEST_F(DataServiceQuotesTest, ResubscribingInsideANotificationStopsTheOldAnswer) {
    ResubscribingNotify notify;
    notify.ds = ds_.get();
    notifyToken_.Reset();
    const TListenerToken token = ds_->mAddListener(notify);
    // SH600000 is at position 0 and SH600519 at 1. The first item notifies the view, which
    // resubscribes.
    ds_->mAskDynaInfo(utDynaInfo, Strings{"SH600000", "SH600519"}, true);
    AnswerList(MakeTag(utDynaInfo, ds_->Quotes().mbyTag(), 0), 2,
               {{0, QuoteItem(12)}, {1, QuoteItem(13)}});
    EXPECT_FLOAT_EQ(Comm("SH600000")->msNew(), 12.0f);
    // Position 1 now names SH000001 of the new list; the old item must not land there.
    EXPECT_NE(Comm("SH000001")->msNew(), 13.0f);
    // The old list's position 1 is not applied either, because reading stopped when the view
    // resubscribed.
    EXPECT_NE(Comm("SH600519")->msNew(), 13.0f);
}

}  // namespace
