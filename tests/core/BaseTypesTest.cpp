/*
 * Tests the date and time helpers, which count days from 1899-12-30 and carry the time of day as a
 * fraction. It checks their conversion to and from 32-bit wire seconds, shown eight hours ahead of
 * UTC. It also covers trading-fragment lengths from HHMM bounds, plus the commodity type names,
 * groups and fixed enum numbers.
 */
#include <gtest/gtest.h>

#include "core/BaseTypes.h"

namespace {

TEST(BaseTypesTest, WireTimeIsShownInChinaTime) {
    EXPECT_EQ(FormatDateTime(WireTimeToDateTime(0)), "1970-01-01 08:00:00");
    // 2024-05-06 01:30:00 UTC is 09:30 in China.
    EXPECT_EQ(FormatDateTime(WireTimeToDateTime(1714959000)), "2024-05-06 09:30:00");
    // 16:00 UTC is midnight of the next day in China.
    EXPECT_EQ(FormatDateTime(WireTimeToDateTime(1714924800)), "2024-05-06 00:00:00");
    // Conversion must round-trip whole seconds for every value in the list, without drift from the
    // fractional day.
    for (uint32_t t : {0u, 1u, 1714959000u, 1714959059u, 4102444800u}) {
        EXPECT_EQ(DateTimeToWireTime(WireTimeToDateTime(t)), t);
    }
    EXPECT_EQ(DateTimeToWireTime(EncodeDate(2024, 5, 6) + EncodeTime(9, 30, 0)), 1714959000u);
    EXPECT_EQ(DateTimeToWireTime(EncodeDate(1960, 1, 1)), 0u);  // before the epoch
}

TEST(BaseTypesTest, FragmentLengths) {
    struct Case {
        uint16_t open, close;
        int minutes;
    };
    // Bounds are HHMM, and a close before the open wraps past midnight. So 2100-230 is 180 + 150 =
    // 330 minutes, and equal bounds mean a full 1440-minute day.
    for (const Case c :
         {Case{930, 1130, 120}, Case{1300, 1500, 120}, Case{915, 925, 10}, Case{2100, 230, 330},
          Case{2100, 2359, 179}, Case{900, 900, 1440}, Case{0, 0, 1440}}) {
        EXPECT_EQ(FragMinutes(c.open, c.close), c.minutes) << c.open << "-" << c.close;
    }
    TTradeTime sh;
    sh.mpFrag = {{930, 1130}, {1300, 1500}};
    // Trade minutes sum the fragments: 120 + 120 = 240.
    EXPECT_EQ(sh.TradeMinutes(), 240);
    EXPECT_EQ(sh.mbyFragNum(), 2);
}

TEST(BaseTypesTest, CalendarHelpers) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 6)), 2);   // Monday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 12)), 1);  // Sunday
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 5, 11)), 7);  // Saturday
    // The 0.75 day fraction is dropped, leaving the date as YYYYMMDD.
    EXPECT_EQ(DateToYmd(EncodeDate(2000, 2, 29) + 0.75), 20000229u);
    EXPECT_EQ(YmdToDate(20241231), EncodeDate(2024, 12, 31));
    int h = 0, m = 0, s = 0;
    DecodeTime(EncodeDate(2024, 1, 2) + EncodeTime(14, 59, 59), &h, &m, &s);
    EXPECT_EQ(h * 10000 + m * 100 + s, 145959);
    // A value a hair below midnight is the next day, not 23:59:60.
    int y = 0, mo = 0, d = 0;
    DecodeDate(EncodeDate(2024, 1, 2) + 0.99999999999, &y, &mo, &d);
    EXPECT_EQ(d, 3);
}

TEST(BaseTypesTest, KindNamesAndGroups) {
    struct Case {
        int type;
        const char* name;
    };
    for (const Case c :
         {Case{ctINDEX, "指数"}, Case{ctSTOCK, "股票"}, Case{ctOTHER_STOCK, "股票"},
          Case{ctEXCHANGE, "外汇"}, Case{ctCOV_BOND, "可转债"}, Case{ctSTOCKFUND, "基金"},
          Case{ctQDIIFUND, "基金"}, Case{ctSTOCKB, "B股"}, Case{ctOPENFUND, "基金"},
          Case{ctPLANK, "板块"}, Case{31, ""}, Case{-1, ""}}) {
        // Codes with no kind, here 31 and -1, give an empty name.
        EXPECT_EQ(CommodityTypeName(c.type), c.name) << c.type;
    }
    EXPECT_EQ(CommBaseType(ctINDEX), cbtIndex);
    EXPECT_EQ(CommBaseType(ctCOMM), cbtFuture);
    EXPECT_EQ(CommBaseType(ctEXCHANGE), cbtFuture);
    EXPECT_EQ(CommBaseType(ctPLANK), cbtStock);
    // Pins the numeric values of these enum members, so a reordering of the enums fails here.
    EXPECT_EQ(static_cast<int>(fidPreAlert), 71);
    EXPECT_EQ(static_cast<int>(utCompositeSort), 26);
}

}  // namespace
