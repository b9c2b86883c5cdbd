/*
 * Sorts three securities with TCommComparer under std::stable_sort. It then checks the resulting
 * code order for several fields and both directions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/CommComparer.h"
#include "core/Commodity.h"

namespace {

// Builds a test security whose previous close is always 10, so the last price alone sets its rise:
// 11 is +10%, 9 is -10% and 10 is 0.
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
    // Comparing a null entry with a real one in ascending order returns 1, which ranks the null
    // entry after the real one.
    EXPECT_EQ(TCommComparer(fidXJ, stAscend).Compare(nullptr, a.get()), 1);
}

}  // namespace
