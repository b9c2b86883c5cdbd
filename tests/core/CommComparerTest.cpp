#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/CommComparer.h"
#include "core/Commodity.h"

namespace {

std::unique_ptr<TCommodity> Sec(const char* code, const char* name, float last, int tag) {
    auto c = std::make_unique<TCommodity>();
    c->SetmstrCode(code);
    c->SetmstrName(name);
    c->SetmsLastClose(10);
    c->SetmsNew(last);
    c->SetTag(tag);
    return c;
}

TEST(CommComparerTest, SortsByFieldAndDirection) {
    auto a = Sec("600000", "浦发银行", 11, 2);
    auto b = Sec("000001", "平安银行", 9, -1);
    auto c = Sec("600519", "贵州茅台", 10, 5);
    std::vector<TCommodity*> list = {a.get(), b.get(), c.get()};
    auto sorted = [&](TFieldID f, TSortType s) {
        std::vector<TCommodity*> v = list;
        std::stable_sort(v.begin(), v.end(), TCommComparer(f, s));
        return std::vector<std::string>{v[0]->mstrCode(), v[1]->mstrCode(), v[2]->mstrCode()};
    };
    using V = std::vector<std::string>;
    EXPECT_EQ(sorted(fidZhangFu, stDescend), (V{"600000", "600519", "000001"}));
    EXPECT_EQ(sorted(fidZhangFu, stAscend), (V{"000001", "600519", "600000"}));
    EXPECT_EQ(sorted(fidName, stAscend), (V{"600519", "000001", "600000"}));  // GZMT PAYX PFYX
    EXPECT_EQ(sorted(fidCode, stAscend), (V{"000001", "600000", "600519"}));
    EXPECT_EQ(sorted(fidTag, stDescend), (V{"600519", "600000", "000001"}));
    // The row number and the columns after the mark keep the order.
    EXPECT_EQ(sorted(fidXH, stDescend), (V{"600000", "000001", "600519"}));
    EXPECT_EQ(sorted(fidGPS, stDescend), (V{"600000", "000001", "600519"}));
    EXPECT_EQ(TCommComparer(fidXJ, stAscend).Compare(nullptr, a.get()), 1);
}

// The sort the lists use gives the comparer's stable order for every kind of key, with ties
// in their order and missing securities last, in both directions.
TEST(CommComparerTest, SortCommoditiesMatchesTheStableSort) {
    std::vector<std::unique_ptr<TCommodity>> owned;
    const auto add = [&](const char* code, const char* name, float last) {
        owned.push_back(Sec(code, name, last, static_cast<int>(owned.size()) % 3));
        return owned.back().get();
    };
    // Names whose initials share eight and more letters, codes alike in their head.
    TCommodity* board = add("880001", "银行", 0);
    std::vector<TCommodity*> list = {
        add("600000", "浦发银行", 11),
        nullptr,
        add("000001", "平安银行", 9),
        add("600519", "贵州茅台", 10),
        add("600001", "浦发银行", 11),
        add("600002", "中国国际金融股份有限公司", 10.5f),
        add("600003", "中国国际金融股份有限责任", 10.5f),
        nullptr,
        add("60000123456", "中国国际金融股份有限公司", 12),
        add("600004", "", 0),
    };
    list[2]->mPlanks.push_back(board);
    list[4]->mPlanks.push_back(board);
    for (TFieldID field : {fidName, fidCode, fidSSHY, fidXJ, fidZhangFu, fidTag, fidXH, fidGPS}) {
        for (TSortType sort : {stAscend, stDescend}) {
            std::vector<TCommodity*> expected = list;
            std::stable_sort(expected.begin(), expected.end(), TCommComparer(field, sort));
            std::vector<TCommodity*> got = list;
            SortCommodities(&got, field, sort);
            EXPECT_EQ(got, expected) << field << " " << sort;
        }
    }
}

// The name's key follows the name, however it was written.
TEST(CommComparerTest, NameKeyFollowsARename) {
    auto a = Sec("600000", "浦发银行", 11, 0);
    EXPECT_EQ(a->NameInitials(), "PFYX");
    a->SetmstrName("平安银行");
    EXPECT_EQ(a->NameInitials(), "PAYX");
    auto b = Sec("600519", "贵州茅台", 10, 0);
    b->mAssign(a.get());
    EXPECT_EQ(a->NameInitials(), "GZMT");
}

}  // namespace
