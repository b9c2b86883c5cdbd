// How the charts draw each kind of security.
#include <gtest/gtest.h>

#include "core/Commodity.h"
#include "core/NetTypes.h"
#include "shell/ViewKinds.h"

namespace {

TEST(ViewKindsTest, OrdinalsStay) {
    // View kinds travel in command words, history and configuration.
    EXPECT_EQ(static_cast<int>(ctPriceList), 1);
    EXPECT_EQ(static_cast<int>(ctBaseCaptical), 31);
    EXPECT_EQ(static_cast<int>(ctStockPlan), 34);
}

// Each row builds a TExcInfo from a two-letter prefix and capability bits and points the commodity
// at it. DrawModeOf therefore sees the type, the exchange and its capabilities together, and the
// same stock type maps to three modes by prefix alone.
TEST(ViewKindsTest, DrawModeByKindMarketAndExchange) {
    struct Case {
        TCommodityType type;
        char letters[3];
        uint16_t attr;  // the exchange's capabilities
        TDrawModeType mode;
    } cases[] = {
        {ctSTOCK, "SH", 0x0003, dmtStock},    {ctSTOCK, "HK", 0x0003, dmtHK},
        {ctSTOCK, "NY", 0x0003, dmtUSA},      {ctINDEX, "SH", 0x0003, dmtIndex},
        {ctFUTURE, "SF", 0x040F, dmtFurtrue}, {ctCOMM, "NX", 0x0001, dmtOil},
        {ctCOMM, "SG", 0x0000, dmtMetal},
    };
    for (const Case& k : cases) {
        TExcInfo exc;
        exc.mwPrefix = MakePrefix(k.letters[0], k.letters[1]);
        exc.mwMarketAttr = k.attr;
        TCommodity c;
        // exc lives only for one iteration, so c must not outlive the loop body that holds its
        // address.
        c.mExcInfo = &exc;
        c.SetmwExcPre(exc.mwPrefix);
        c.SetmeCommType(k.type);
        EXPECT_EQ(DrawModeOf(c), k.mode) << int{k.type} << ' ' << k.letters;
    }
}

}  // namespace
