// Exchanges, code tables and lookups of the data service.
#include <gtest/gtest.h>

#include "DataServiceFixture.h"
#include "core/MarketFiles.h"
#include "core/Protocol.h"

namespace {

using CodeList = std::vector<std::string>;

class DataServiceMarketTest : public DataServiceFixture {
  protected:
    // Every test starts from the full chain up to the tables, with every table answered with mark
    // 1.
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartToCodeTables();
        AnswerCodeTables(1);
    }
};

TEST_F(DataServiceMarketTest, FirstTablesBuildTheUniverse) {
    EXPECT_EQ(ds_->ExcCount(), 3);
    EXPECT_EQ(Codes(0), (CodeList{"000001", "600000", "600519", "510300"}));
    // Ten securities in all over the three exchanges, four of them in SH.
    EXPECT_EQ(ds_->CodeCount(), 10u);
    EXPECT_TRUE(ds_->InitialingExc().none());
    EXPECT_EQ(ds_->mGetExcInfo(0)->mcDate, 20240105u);
    // Cache files and marks are written for the next start.
    std::vector<TCODEITEM> cached;
    const std::string bytes = dir_.Read("CD/SH.dat");
    ASSERT_TRUE(
        DecodeCodeTableFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &cached)
            .ok());
    EXPECT_EQ(cached.size(), 4u);
    // The stored SH mark is the one the answer carried.
    EXPECT_EQ(ds_->mcCodeTableCRCs()[0], 1u);
    // The wizard knows every security by code and pinyin.
    cmds_.mPrepareMatchData("GZMT", TMatchType::mtSelectComm);
    ASSERT_EQ(cmds_.miMatchNum(), 1);
    EXPECT_EQ(cmds_.mGetMatch(0).mpCmdItem->mstrCode, "SH600519");
}

TEST_F(DataServiceMarketTest, UnchangedMarkWritesNothingAndKeepsIDs) {
    TCommodity* moutai = ds_->mGetCommByCode("SH600519");
    dir_.Remove("CD/SH.dat");
    std::vector<TCODEITEM> reordered = {sh_[2], sh_[0], sh_[1], sh_[3]};
    // The mark 1 equals the stored one, so the reordered items are ignored: no cache is written,
    // and the order and IDs stay as they were.
    AnswerTable(0, reordered, 1, false, 20240108);
    EXPECT_FALSE(dir_.Exists("CD/SH.dat"));
    EXPECT_EQ(Codes(0), (CodeList{"000001", "600000", "600519", "510300"}));
    EXPECT_EQ(moutai->mwID(), 2);
    EXPECT_EQ(ds_->mGetExcInfo(0)->mcDate, 20240108u);  // the date is taken in any case
}

TEST_F(DataServiceMarketTest, InsertedSecurityShiftsFollowingIDs) {
    TCommodity* moutai = ds_->mGetCommByCode("SH600519");
    std::vector<TCODEITEM> grown = sh_;
    grown.insert(grown.begin() + 3, Item("601398", "工商银行", ctSTOCK, 5, "GSYH"));
    // The item goes in at position 3, so the security there before moves to ID 4, and the answer's
    // mark 2 is stored.
    AnswerTable(0, grown, 2);
    EXPECT_EQ(Codes(0), (CodeList{"000001", "600000", "600519", "601398", "510300"}));
    EXPECT_EQ(moutai, ds_->mGetCommByCode("SH600519"));  // the same object stays
    TCommodity* icbc = ds_->mGetCommByCode("SH601398");
    ASSERT_NE(icbc, nullptr);
    EXPECT_EQ(icbc->mwID(), 3);
    EXPECT_EQ(ds_->mGetCommByCode("SH510300")->mwID(), 4);
    EXPECT_EQ(ds_->mGetCommByExcAndID(0, 3), icbc);
    EXPECT_EQ(ds_->mcCodeTableCRCs()[0], 2u);
}

TEST_F(DataServiceMarketTest, SwappedSecuritiesSwapPlacesAndIDs) {
    TCommodity* pufa = ds_->mGetCommByCode("SH600000");
    TCommodity* etf = ds_->mGetCommByCode("SH510300");
    // Five daily bars are set so that the check below can see whether a reload keeps or resets
    // them.
    pufa->mSetKLineAry(kKLineDay, std::vector<TKLineInfo>(5));
    std::vector<TCODEITEM> swapped = {sh_[0], sh_[3], sh_[2], sh_[1]};
    AnswerTable(0, swapped, 3);
    EXPECT_EQ(Codes(0), (CodeList{"000001", "510300", "600519", "600000"}));
    EXPECT_EQ(etf->mwID(), 1);
    EXPECT_EQ(pufa->mwID(), 3);
    EXPECT_EQ(ds_->mGetCommIdxInExc(pufa, 0), 3);
    EXPECT_EQ(pufa->KLineNums(kKLineDay), 5);  // a client-asked reload keeps series

    // A server-triggered reload resets the series of existing securities.
    AnswerTable(0, sh_, 4, true);
    EXPECT_EQ(pufa->mwID(), 1);
    EXPECT_EQ(pufa->KLineNums(kKLineDay), 0);
}

TEST_F(DataServiceMarketTest, VanishedSecuritiesStayAtTheEndAndDuplicatesAreSkipped) {
    // 600519 appears twice; the second copy is skipped. 600000 and 510300 are missing, so they
    // follow the served items in their old order, and the total stays at 10.
    std::vector<TCODEITEM> shrunk = {sh_[2], sh_[0], sh_[2]};  // 600000 and the ETF left
    AnswerTable(0, shrunk, 5);
    EXPECT_EQ(Codes(0), (CodeList{"600519", "000001", "600000", "510300"}));
    EXPECT_EQ(ds_->CodeCount(), 10u);
}

TEST_F(DataServiceMarketTest, DamagedAnswersChangeNothingAndStayAwaited) {
    // Marking SH as awaited again lets the checks below see whether a damaged answer ends the
    // wait.
    ds_->Startup().mHandleServerInit({kPrefixSH});  // SH is awaited again
    TCODEITEM bad = sh_[1];
    bad.code[0] = 40;  // a packed length beyond the 32-byte field
    AnswerTable(0, {sh_[0], bad}, 9);
    // A table cut short of its declared count.
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCodeTableAnswer(w, kPrefixSH, 9, 20240105, sh_);
    // Dropping the last byte leaves the table short of its declared count.
    body.resize(body.size() - 1);
    Deliver(msg::kCodeTable, CodeTableTag(0, true), body);
    Deliver(msg::kCodeTable, CodeTableTag(0, true), {1, 2, 3});  // no head at all
    EXPECT_EQ(Codes(0).size(), 4u);
    EXPECT_EQ(ds_->mcCodeTableCRCs()[0], 1u);
    // After three damaged answers, SH is still awaited and mark 1 stays, until the good answer
    // with mark 9 is taken.
    EXPECT_TRUE(ds_->InitialingExc().test(0));
    AnswerTable(0, sh_, 9, true);
    EXPECT_FALSE(ds_->InitialingExc().test(0));
    EXPECT_EQ(ds_->mcCodeTableCRCs()[0], 9u);
}

TEST_F(DataServiceMarketTest, Lookups) {
    TCommodity* pufa = ds_->mGetCommByCode("SH600000");
    EXPECT_EQ(ds_->mGetCommBySecID(TSEC_ID{kPrefixSH, 1}), pufa);
    EXPECT_EQ(ds_->mGetCommBySecID(SecIdToWord(TSEC_ID{kPrefixSH, 1})), pufa);
    EXPECT_EQ(ds_->mGetCommBySecID(TSEC_ID{MakePrefix('H', 'K'), 1}), nullptr);
    // SH has four securities, so ID 4 is out of range.
    EXPECT_EQ(ds_->mGetCommBySecID(TSEC_ID{kPrefixSH, 4}), nullptr);
    EXPECT_EQ(ds_->mGetCommByExcAndID(3, 0), nullptr);
    EXPECT_EQ(ds_->mGetCommByExcAndID(-1, 0), nullptr);
    EXPECT_EQ(ds_->mGetCommByCode("SH999999"), nullptr);
    // 0xFFFF is the index reported for a null security or an exchange it does not belong to.
    EXPECT_EQ(ds_->mGetCommIdxInExc(nullptr, 0), 0xFFFF);
    EXPECT_EQ(ds_->mGetCommIdxInExc(pufa, 1), 0xFFFF);
    ASSERT_NE(ds_->mGetMktCommoditList(kPrefixSZ), nullptr);
    EXPECT_EQ(ds_->mGetMktCommoditList(kPrefixSZ)->size(), 2u);
    EXPECT_EQ(ds_->mGetMktCommoditList(MakePrefix('N', 'Y')), nullptr);
    EXPECT_EQ(ds_->mGetExcIndex(kPrefixPlank), 2);
    // A security carries its exchange and the trade-time set of its item.
    EXPECT_EQ(pufa->ExcInfo(), ds_->mGetExcInfo(0));
    ASSERT_NE(pufa->TradeTime(), nullptr);
    EXPECT_EQ(pufa->TradeTime()->TradeMinutes(), 240);
    EXPECT_FLOAT_EQ(pufa->msLastClose(), 10.0f);
}

TEST_F(DataServiceMarketTest, KindLabels) {
    struct Case {
        const char* code;
        const char* label;
    } cases[] = {{"SH600000", "沪A"}, {"SZ000001", "深A"},  {"SH000001", "指数"},
                 {"SH510300", "ETF"}, {"B$880101", "指数"}, {"SH123456", ""}};
    for (const Case& c : cases) EXPECT_EQ(ds_->GetCommKBType(c.code), c.label) << c.code;
}

TEST_F(DataServiceMarketTest, NextStartLoadsTheCacheAndAsksWithItsMarks) {
    Create();  // a new run over the same folder
    net_.Clear();
    // The service is flagged as connected without connecting, so mInitial runs the chain straight
    // away.
    ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
    // Nine bytes that do not decode as a table, so the SZ cache stays unloaded and its list is
    // empty.
    dir_.Write("CD/SZ.dat", std::string("\x05\x00garbage", 9));  // damaged cache
    ds_->mInitial();
    AnswerTypeXml(0);
    AnswerMarketBase(0);
    EXPECT_EQ(Codes(0), (CodeList{"000001", "600000", "600519", "510300"}));
    EXPECT_TRUE(Codes(1).empty());
    const std::vector<TSentRequest> asks = net_.Of(33003);
    ASSERT_EQ(asks.size(), 3u);
    // Body bytes 4..7 hold the mark, low byte first.
    auto mark_of = [](const TSentRequest& r) {
        return r.body[4] | r.body[5] << 8 | r.body[6] << 16 | uint32_t{r.body[7]} << 24;
    };
    EXPECT_EQ(mark_of(asks[0]), 1u);
    EXPECT_EQ(mark_of(asks[1]), 0u);  // the damaged table is asked in full
    EXPECT_EQ(mark_of(asks[2]), 1u);
    // The low 16 bits name SZ; the value differs from the server-triggered request 0x02010001 that
    // the watchdog sends.
    EXPECT_EQ(asks[1].head.m_nExpandInfo, 0x02000001u);
    EXPECT_EQ(asks[1].body[0] | asks[1].body[1] << 8, kPrefixSZ);
}

TEST_F(DataServiceMarketTest, ReconnectionKeepsTheSecuritiesOnce) {
    TCommodity* pufa = ds_->mGetCommByCode("SH600000");
    ds_->mDisconnect();
    ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
    // Without a local reload the securities already held are kept rather than loaded again, so
    // there are still four codes and the same object.
    ds_->mInitial();  // no local reload: bit 0x1000 is clear
    AnswerTypeXml(0);
    AnswerMarketBase(0);
    EXPECT_EQ(Codes(0).size(), 4u);
    EXPECT_EQ(ds_->mGetCommByCode("SH600000"), pufa);
}

}  // namespace
