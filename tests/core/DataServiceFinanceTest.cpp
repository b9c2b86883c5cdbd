// Finance, rights and ticker files: caching by mark and loading into the securities.
#include <gtest/gtest.h>

#include <cstring>

#include "DataServiceFixture.h"
#include "core/MarketFiles.h"
#include "core/Protocol.h"

namespace {

TBASIC_FINANCE Fin(uint16_t prefix, const char* code, float eps) {
    TBASIC_FINANCE r{};
    r.m_wMarket = prefix;
    std::strncpy(r.m_szLabel, code, sizeof r.m_szLabel);
    r.m_tRepTime = 20240930;
    r.m_fEarnPS = eps;
    return r;
}

TPowerFileRecord Sec(const char* full) {
    TPowerFileRecord r;
    r.isSecurity = true;
    r.fullCode = full;
    return r;
}

TPowerFileRecord Event(uint32_t time, float give) {
    TPowerFileRecord r;
    r.time = time;
    r.give = give;
    return r;
}

class DataServiceFinanceTest : public DataServiceFixture {
  protected:
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartToCodeTables();
        AnswerCodeTables();
        net_.Clear();
    }
    TCommodity* C(const char* code) const { return ds_->mGetCommByCode(code); }
    void Answer(TDataUtilType kind, uint32_t mark, uint32_t version,
                const std::vector<uint8_t>& file) {
        AnswerFile(kind, mark, version, file);
    }
};

TEST_F(DataServiceFinanceTest, FinanceRecordsAppendPerSecurity) {
    const std::vector<uint8_t> file = EncodeFinanceFile(
        {Fin(kPrefixSH, "600000", 1.0f), Fin(kPrefixSH, "999999", 5.0f),  // unknown: skipped
         Fin(kPrefixSZ, "000001", 2.0f), Fin(kPrefixSH, "600000", 3.0f)});
    Answer(utFinance, 0x80000001u, 4, file);
    ASSERT_EQ(C("SH600000")->mpCommFin.miCount(), 2);  // named twice: two records, file order
    EXPECT_FLOAT_EQ(C("SH600000")->msEarnPS(), 1.0f);
    EXPECT_EQ(C("SZ000001")->mpCommFin.miCount(), 1);
    EXPECT_EQ(C("SH600519")->mpCommFin.miCount(), 0);
    EXPECT_GE(notify_.Count("mDispFinance"), 1);
    // The new mark is kept as signed decimal text and the rights file is asked next.
    EXPECT_TRUE(ds_->miStatus() & dsbit::kFinance);
    EXPECT_EQ(ds_->Config().Marks().finance, 0x80000001u);
    const pugi::xml_node crc = ds_->Config().CustomXML().Child("CRCs").child("FinanceCRC");
    EXPECT_STREQ(crc.attribute("value").value(), "-2147483647");
    EXPECT_STREQ(crc.attribute("version").value(), "4");
    ASSERT_EQ(net_.Of(33013).size(), 1u);
    EXPECT_EQ(net_.Of(33013)[0].head.m_nExpandInfo, 0x0A000000u);

    // The same mark with no bytes loads the cache again without doubling anything.
    Answer(utFinance, 0x80000001u, 4, {});
    EXPECT_EQ(C("SH600000")->mpCommFin.miCount(), 2);
    // The mark survives a restart and is asked with.
    Create();
    ds_->SetmiStatus(ds_->miStatus() | dsbit::kConnected);
    ds_->mInitial();
    EXPECT_EQ(ds_->Config().Marks().finance, 0x80000001u);
    EXPECT_EQ(ds_->Config().Marks().financeVer, 4u);
}

TEST_F(DataServiceFinanceTest, DamagedFinanceFileLeavesShAndSzWithout) {
    Answer(utFinance, 1, 1, EncodeFinanceFile({Fin(kPrefixSH, "600000", 1.0f)}));
    ASSERT_TRUE(C("SH600000")->HasFinance());
    std::vector<uint8_t> damaged = EncodeFinanceFile({Fin(kPrefixSH, "600000", 1.0f)});
    damaged[0] ^= 0xFF;
    Answer(utFinance, 2, 1, damaged);
    EXPECT_FALSE(C("SH600000")->HasFinance());
    // A cache that does not load is asked again with mark 0.
    net_.Clear();
    ds_->mAskFile(utFinance, "full.FIN");
    ASSERT_EQ(net_.Of(33013).size(), 1u);
    EXPECT_EQ(net_.Of(33013)[0].body[0], 0);
    EXPECT_EQ(ds_->Config().Marks().finance, 0u);
}

TEST_F(DataServiceFinanceTest, RightsEventsResetPerNamedSecurity) {
    const std::vector<uint8_t> file = EncodePowerFile(
        {Sec("SH600000"), Event(1700000000, 0.3f), Event(1710000000, 0.1f), Sec("SH999999"),
         Event(1700000000, 9.0f),  // unknown: its events are skipped
         Sec("SZ000001"), Event(1705000000, 0.2f)});
    Answer(utPower, 7, 1, file);
    ASSERT_EQ(C("SH600000")->mpCommPower.miCount(), 2);
    EXPECT_FLOAT_EQ(C("SH600000")->mpCommPower.mpPower[1].msGive, 0.1f);
    EXPECT_EQ(C("SH600000")->mpCommPower.mpPower[0].mDate, WireTimeToDateTime(1700000000));
    EXPECT_EQ(C("SZ000001")->mpCommPower.miCount(), 1);
    EXPECT_EQ(C("SH600519")->mpCommPower.miCount(), 0);
    EXPECT_TRUE(ds_->miStatus() & dsbit::kPower);
    EXPECT_EQ(net_.Of(33018).size(), ds_->PlankTabIdxes().size());

    // Loading twice gives the same events, not twice as many.
    ds_->mLoadPowerFile();
    EXPECT_EQ(C("SH600000")->mpCommPower.miCount(), 2);
    // A damaged file loads nothing and keeps what the securities had.
    std::vector<uint8_t> damaged = file;
    damaged[4] ^= 0xFF;
    Answer(utPower, 8, 1, damaged);
    EXPECT_EQ(C("SH600000")->mpCommPower.miCount(), 2);
}

TEST_F(DataServiceFinanceTest, ShortAnswersAndTheTicker) {
    Answer(utFinance, 1, 1, EncodeFinanceFile({Fin(kPrefixSH, "600000", 1.0f)}));
    // An answer too short for its head writes nothing and keeps the mark.
    Deliver(msg::kFile, FileTag(utFinance), {1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(ds_->Config().Marks().finance, 1u);
    EXPECT_TRUE(C("SH600000")->HasFinance());

    const std::string text = "1\t今日提示\n";
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    Answer(utRoll, 5, 2, bytes);
    EXPECT_EQ(notify_.Count("mDispRoll"), 1);
    EXPECT_EQ(dir_.Read("Info/rollinfo.txt"), text);
    Answer(utRoll, 5, 2, {});  // unchanged: not shown again
    EXPECT_EQ(notify_.Count("mDispRoll"), 1);
    // Another kind is ignored.
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeFileAnswer(w, 9, 9, bytes.data(), bytes.size());
    Deliver(msg::kFile, FileTag(utKLine), body);
    EXPECT_EQ(ds_->Config().Marks().roll, 5u);
}

TEST_F(DataServiceFinanceTest, BrokenStartupStopsAfterTheLoad) {
    ds_->mDisconnect();
    Answer(utFinance, 3, 1, EncodeFinanceFile({Fin(kPrefixSZ, "000001", 1.0f)}));
    EXPECT_TRUE(C("SZ000001")->HasFinance());      // loaded
    EXPECT_EQ(ds_->Config().Marks().finance, 0u);  // but no mark kept
    EXPECT_FALSE(ds_->miStatus() & dsbit::kFinance);
    EXPECT_TRUE(net_.Of(33013).empty());
}

}  // namespace
