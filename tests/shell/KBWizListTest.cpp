// The keyboard wizard's list: paging through the matches ten rows at a time and the text of
// each kind of row.
#include <gtest/gtest.h>

#include <memory>

#include "core/Commodity.h"
#include "shell/KBWizList.h"

namespace {

class KBWizListTest : public ::testing::Test {
  protected:
    TCommandManager commands_;
    TKBWizList list_{commands_, [](const std::string& code) {
                         return code == "SH600000" ? std::string("沪A") : std::string();
                     }};

    void HotKeys(int n) {
        for (int i = 1; i <= n; ++i) {
            char key[16];
            std::snprintf(key, sizeof key, "ZZ%02d", i);
            commands_.mAddCmd(cdtHotKey, 0, key, "", "test");
        }
        list_.mSetInput("zz", TMatchType::mtNormal);
    }
    std::string At() const { return list_.mSelected() ? list_.mSelected()->key : std::string(); }
};

TEST_F(KBWizListTest, PagingWithExactlyTwentyMatches) {
    HotKeys(20);
    ASSERT_EQ(list_.Count(), 20);
    EXPECT_EQ(At(), "ZZ01");
    for (int i = 0; i < 9; ++i) list_.mDown();
    EXPECT_EQ(At(), "ZZ10");
    list_.mDown();  // row 9: the next page, row 0
    EXPECT_EQ(list_.Page(), 10);
    EXPECT_EQ(list_.Row(), 0);
    for (int i = 0; i < 9; ++i) list_.mDown();
    EXPECT_EQ(At(), "ZZ20");
    list_.mDown();  // no third page: stays on row 9
    EXPECT_EQ(list_.Page(), 10);
    EXPECT_EQ(list_.Row(), 9);
    for (int i = 0; i < 9; ++i) list_.mUp();
    EXPECT_EQ(At(), "ZZ11");
    list_.mUp();  // row 0: the previous page, row 9
    EXPECT_EQ(list_.Page(), 0);
    EXPECT_EQ(At(), "ZZ10");
    list_.mUp();
    list_.mPageDown();
    EXPECT_EQ(At(), "ZZ11");
    list_.mPageDown();  // no further page
    EXPECT_EQ(At(), "ZZ11");
    list_.mPageUp();
    list_.mPageUp();
    EXPECT_EQ(At(), "ZZ01");
    list_.mUp();  // nothing before the first row
    EXPECT_EQ(At(), "ZZ01");
}

TEST_F(KBWizListTest, AShortLastPageAndNewInput) {
    HotKeys(23);
    list_.mPageDown();
    list_.mPageDown();
    EXPECT_EQ(list_.RowsShown(), 3);
    list_.mDown();
    list_.mDown();
    list_.mDown();  // the last row: nothing after it
    EXPECT_EQ(At(), "ZZ23");
    list_.mSelectRow(7);  // beyond the rows shown
    EXPECT_EQ(At(), "ZZ23");
    // New input starts over on the first page; input matching nothing selects nothing.
    list_.mSetInput("zz1", TMatchType::mtNormal);
    EXPECT_EQ(list_.Page(), 0);
    EXPECT_EQ(At(), "ZZ10");
    list_.mSetInput("qq", TMatchType::mtNormal);
    EXPECT_EQ(list_.mSelected(), nullptr);
    list_.mDown();
    list_.mPageDown();
    EXPECT_TRUE(list_.mPageRows().empty());
}

TEST_F(KBWizListTest, RowTexts) {
    auto spdb = std::make_unique<TCommodity>();
    spdb->SetmwExcPre(kPrefixSH);
    spdb->SetmstrCode("600000");
    spdb->SetmeCommType(ctSTOCK);
    spdb->SetmstrPY("PFYH");
    spdb->SetmstrName("浦发银行");
    commands_.mAddCmd(cdtCommodity, spdb.get());
    auto other = std::make_unique<TCommodity>();
    other->SetmwExcPre(kPrefixSZ);
    other->SetmstrCode("159915");
    other->SetmstrPY("CYB");
    other->SetmstrName("创业板ETF");
    commands_.mAddCmd(cdtCommodity, other.get());
    commands_.mAddCmd(cdtHotKey, 0, "95", "", "60分钟K线");
    commands_.mAddCmd(cdtFormula, 3, "MACD", "", "平滑异同移动平均线");

    const auto row = [&](const char* input) {
        list_.mSetInput(input, TMatchType::mtAnalyze);
        return list_.mPageRows().at(0);
    };
    // "%-6s%-8s%12s" in display cells (a CJK character takes two).
    EXPECT_EQ(row("PFYH"), "沪A   600000      浦发银行");
    EXPECT_EQ(row("95"), "功能  95         60分钟K线");
    EXPECT_EQ(row("MACD"), "指标  MACD    平滑异同移动平均线");
    // Without a kind label: "%-10s%16s" of the matched key and the name.
    EXPECT_EQ(row("CYB"), "CYB              创业板ETF");
    EXPECT_EQ(DisplayWidth(row("PFYH")), 26);
    EXPECT_EQ(DisplayWidth(row("CYB")), 26);
}

}  // namespace
