/*
 * Tests TCommandManager's keyboard matching. Securities, hot keys and formulas are added as
 * commands, and mPrepareMatchData with an input and a match type fills the matches, which are read
 * back through miMatchNum and mGetMatch. The fixture's Add builds a TCommodity, registers its raw
 * pointer and keeps ownership in secs_. The tests pin the ranking of codes, pinyin and exact keys,
 * the filtering by match type, removal by type and exchange, and the handling of empty input.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/Commodity.h"
#include "core/KBWizard.h"

namespace {

class KBWizardTest : public ::testing::Test {
  protected:
    // Exchange is 0 for the SH prefix and 1 for any other; the ID is the security's index in
    // secs_.
    TCommodity* Add(uint16_t prefix, const char* code, TCommodityType type, const char* py,
                    const char* name = "") {
        auto c = std::make_unique<TCommodity>();
        c->SetmwExcPre(prefix);
        c->SetmiExc(prefix == kPrefixSH ? 0 : 1);
        c->SetmwID(static_cast<uint16_t>(secs_.size()));
        c->SetmstrCode(code);
        c->SetmeCommType(type);
        c->SetmstrPY(py);
        c->SetmstrName(name);
        mgr_.mAddCmd(cdtCommodity, c.get());
        secs_.push_back(std::move(c));
        return secs_.back().get();
    }
    std::vector<std::string> Keys(const char* input, TMatchType m = TMatchType::mtNormal) {
        mgr_.mPrepareMatchData(input, m);
        std::vector<std::string> out;
        // A match's key is a code with its exchange prefix, such as "SH600000", or a pinyin or
        // command string.
        for (int i = 0; i < mgr_.miMatchNum(); ++i) out.push_back(mgr_.mGetMatch(i).mstrCmd);
        return out;
    }
    TCommandManager mgr_;
    std::vector<std::unique_ptr<TCommodity>> secs_;
};

TEST_F(KBWizardTest, CodesRankByPositionAndBeforePinyin) {
    Add(kPrefixSZ, "126000", ctSTOCK, "X600Y");  // "600" at position 6, and in its pinyin
    Add(kPrefixSH, "600000", ctSTOCK, "PFYH");   // at position 3
    Add(kPrefixSH, "000600", ctINDEX, "ZS");     // an index code ranks after stock codes
    // One security may match twice, by code and by pinyin: SZ126000 also appears as "X600Y", after
    // every code.
    EXPECT_EQ(Keys("600"), (std::vector<std::string>{"SH600000", "SZ126000", "SH000600", "X600Y"}));
}

TEST_F(KBWizardTest, PinyinRanksByKindBeforePosition) {
    Add(kPrefixSH, "000010", ctINDEX, "SZ180");    // index, position 1
    // A backtick separates pinyin alternatives; the second one, "SZW", ranks as a key of its own.
    Add(kPrefixSZ, "000002", ctSTOCK, "WKA`SZW");  // stock, second alternative, position 1
    Add(kPrefixSH, "600010", ctSTOCK, "BSZ");      // stock, position 2
    Add(kPrefixSH, "510300", ctETF, "SZ300");      // neither stock nor index: ranks last
    EXPECT_EQ(Keys("sz"), (std::vector<std::string>{"SZ000002", "SZW", "BSZ", "SZ180", "SZ300"}));
}

TEST_F(KBWizardTest, FourCharacterTailsAndExactKeysFirst) {
    Add(kPrefixSZ, "000001", ctSTOCK, "PAYH");
    Add(kPrefixSH, "000001", ctINDEX, "SZZS");
    Add(kPrefixSH, "600001", ctSTOCK, "HDGF");
    Add(kPrefixSZ, "000012", ctSTOCK, "XYZ");  // holds "0001" earlier, but not at its end
    mgr_.mAddCmd(cdtHotKey, 0, "0001", "", "exact key");
    // The exact key first, then keys ending with the input in kind order, then the rest.
    EXPECT_EQ(Keys("0001"),
              (std::vector<std::string>{"0001", "SH600001", "SZ000001", "SH000001", "SZ000012"}));
    // "03" matches nothing until a hot key with exactly that text exists.
    EXPECT_EQ(Keys("03"), std::vector<std::string>{});
    mgr_.mAddCmd(cdtHotKey, 0, "03", "", "上证指数K线");
    EXPECT_EQ(Keys("03"), std::vector<std::string>{"03"});
}

TEST_F(KBWizardTest, MatchTypesAndRemoval) {
    Add(kPrefixSH, "600000", ctSTOCK, "MACDX");
    mgr_.mAddCmd(cdtFormula, 3, "MACD", "", "平滑异同移动平均线");
    mgr_.mAddCmd(cdtHotKey, 5, "MAC", "", "hot");
    // Normal matching gives the hot key and the pinyin but not the formula; mtSelectComm gives
    // securities only; mtAnalyze gives all three, with the hot key first.
    EXPECT_EQ(Keys("mac", TMatchType::mtNormal), (std::vector<std::string>{"MAC", "MACDX"}));
    EXPECT_EQ(Keys("mac", TMatchType::mtSelectComm), std::vector<std::string>{"MACDX"});
    EXPECT_EQ(Keys("mac", TMatchType::mtAnalyze).size(), 3u);
    EXPECT_EQ(mgr_.mGetMatch(0).mpCmdItem->mstrName, "hot");

    mgr_.mDelCmdByTypeAndExc(cdtCommodity, 1);  // another exchange: nothing goes
    // Four commands: the security's code and pinyin, the formula and the hot key.
    EXPECT_EQ(mgr_.Count(), 4);
    mgr_.mDelCmdByTypeAndExc(cdtCommodity, 0);
    // Removing exchange 0 drops both of the security's commands.
    EXPECT_EQ(mgr_.Count(), 2);
    mgr_.mDelCmdByType(cdtFormula);
    EXPECT_EQ(Keys("mac", TMatchType::mtAnalyze), std::vector<std::string>{"MAC"});
}

TEST_F(KBWizardTest, SecurityWithoutCodeOrPinyinAddsNothing) {
    // Neither an empty code and pinyin nor a null pointer adds a command.
    Add(kPrefixSH, "", ctSTOCK, "");
    mgr_.mAddCmd(cdtCommodity, nullptr);
    EXPECT_EQ(mgr_.Count(), 0);
    TCommodity* c = Add(kPrefixSH, "600000", ctSTOCK, "PFYH``");  // empty alternatives skipped
    // The code and the single non-empty pinyin make two commands.
    EXPECT_EQ(mgr_.Count(), 2);
    Keys("PF");
    ASSERT_EQ(mgr_.miMatchNum(), 1);
    const TCmdItem& item = *mgr_.mGetMatch(0).mpCmdItem;
    EXPECT_EQ(item.mstrCode, "SH600000");
    // A command points back to its security through miID, which holds the mwID.
    EXPECT_EQ(item.miID, c->mwID());
}

}  // namespace
