#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "core/Commodity.h"
#include "core/DynaCodec.h"
#include "core/QuoteApply.h"

namespace {

class CommodityTest : public ::testing::Test {
  protected:
    void SetUp() override {
        exc_.mwPrefix = kPrefixSH;
        exc_.mwMarketAttr = 0x0003;
        exc_.mbyDynaBSNum = 3;
        c_.mExcInfo = &exc_;
        c_.SetmwExcPre(kPrefixSH);
        c_.SetmstrCode("600000");
        c_.SetmeCommType(ctSTOCK);
        c_.SetmbyPrec(2);
        c_.SetmwVolUnit(100);
        c_.SetmsLastClose(10.0f);
    }
    void AddFinance(uint32_t repTime, float eps, float assetPS) {
        TBASIC_FINANCE f{};
        f.m_tRepTime = repTime;
        f.m_fEarnPS = eps;
        f.m_fAssetPS = assetPS;
        c_.mpCommFin.mpFinance.push_back(f);
    }
    TExcInfo exc_;
    TCommodity c_;
};

TEST_F(CommodityTest, HaltAndRiseFollowTheLastPrice) {
    struct Case {
        TCommodityType type;
        float last;
        bool halt;
        float rise_percent;
    } cases[] = {
        {ctSTOCK, 0, true, 0},           // nothing traded: halted, no change shown
        {ctETF, 0, false, 0},            // an ETF without trades is not halted
        {ctSTOCK, 11.0f, false, 10.0f},  // limit-up on a 10% board
        {ctSTOCK, 9.0f, false, -10.0f},
    };
    for (const Case& k : cases) {
        c_.SetmeCommType(k.type);
        c_.SetmsNew(k.last);
        EXPECT_EQ(c_.mbIsHalt(), k.halt) << int{k.type} << " " << k.last;
        EXPECT_NEAR(c_.msRisePercent(), k.rise_percent, 1e-4);
    }
    c_.SetmsLastClose(0);
    c_.SetmsNew(5);
    EXPECT_EQ(c_.msRisePercent(), 0);  // no previous close, no percentage
    EXPECT_EQ(c_.msSwingPercent(), 0);
}

TEST_F(CommodityTest, FutureTakesPreviousSettlementFromTotalIssued) {
    exc_.mwPrefix = MakePrefix('S', 'F');
    exc_.mwMarketAttr = 0x040F;  // settlement prices
    c_.SetmeCommType(ctFUTURE);
    c_.SetmbyPrec(1);
    c_.Setmi64TotalIssued(38455);  // 3845.5
    EXPECT_FLOAT_EQ(c_.msLastClose(), 3845.5f);
    EXPECT_FLOAT_EQ(c_.msPrevSettle(), 3845.5f);
    EXPECT_FLOAT_EQ(c_.StoredLastClose(), 10.0f);
    c_.Setmi64TotalIssued(0);
    EXPECT_FLOAT_EQ(c_.msLastClose(), 10.0f);
    // Without settlement prices the stored close stands, and stocks never use the rule.
    c_.Setmi64TotalIssued(38455);
    exc_.mwMarketAttr = 0x0003;
    EXPECT_FLOAT_EQ(c_.msLastClose(), 10.0f);
    exc_.mwMarketAttr = 0x040F;
    c_.SetmeCommType(ctSTOCK);
    EXPECT_FLOAT_EQ(c_.msLastClose(), 10.0f);
}

using TBook = std::vector<std::pair<float, uint32_t>>;
TDYNAITEM BookItem(float last, int64_t volume, const TBook& bids, const TBook& asks);

TEST_F(CommodityTest, LastTradeVolumeNeverNegativeAndKeptWhileTheTotalStands) {
    c_.Setmi64Volume(1000);  // the first quote: the day's total is no single trade
    EXPECT_EQ(c_.mi64ManualNewVol, 0);
    c_.Setmi64Volume(1500);
    EXPECT_EQ(c_.mi64NewVol(), 500);
    c_.Setmi64Volume(1500);  // the same total again: the last trade is still the last trade
    EXPECT_EQ(c_.mi64NewVol(), 500);
    c_.mApplyDynaItem(BookItem(10.5f, 1500, {}, {}), false, false);  // a re-sent push
    EXPECT_EQ(c_.mi64NewVol(), 500);
    c_.Setmi64Volume(200);  // a new day or a corrected total
    EXPECT_EQ(c_.mManualNewVol(), 0);
    EXPECT_EQ(c_.mi64Volume(), 200);
}

// A quote item with a three-level bid and ask book; levels are {price, volume}.
TDYNAITEM BookItem(float last, int64_t volume, const TBook& bids, const TBook& asks) {
    TDynamicInfo d;
    d.mTime = EncodeDate(2024, 5, 6) + EncodeTime(10, 0, 0);
    d.msNew = last;
    d.mi64Volume = volume;
    for (size_t i = 0; i < bids.size(); ++i) {
        d.v.book.msBuyPrice[i] = bids[i].first;
        d.v.book.mcBuyVol[i] = bids[i].second;
    }
    for (size_t i = 0; i < asks.size(); ++i) {
        d.v.book.msSellPrice[i] = asks[i].first;
        d.v.book.mcSellVol[i] = asks[i].second;
    }
    return EncodeDynaItem(d, TDynaContext{2, 5, false, 0});
}

TEST_F(CommodityTest, ApplyQuoteTakesPreviousCloseTimeAndVolume) {
    c_.mApplyDynaItem(BookItem(0, 1000, {}, {}), false, false);
    EXPECT_FLOAT_EQ(c_.msNew(), 10.0f);  // nothing traded yet
    EXPECT_EQ(c_.mTime(), 0);            // not asked for the time
    EXPECT_EQ(c_.mi64ManualNewVol, 0);   // first quote: no last trade known
    c_.mApplyDynaItem(BookItem(10.5f, 1300, {{10.49f, 5}}, {}), true, false);
    EXPECT_EQ(FormatDateTime(c_.mTime()), "2024-05-06 10:00:00");
    EXPECT_EQ(c_.mi64NewVol(), 300);
    EXPECT_FLOAT_EQ(c_.mGetBuyPrice(0), 10.49f);

    // Levels past the exchange's book depth are not written.
    c_.mSetBuyVol(4, 77);
    c_.mApplyDynaItem(BookItem(10.5f, 1300, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}}, {}), false,
                      false);
    EXPECT_EQ(c_.mGetBuyVol(2), 1u);
    EXPECT_EQ(c_.mGetBuyVol(4), 77u);

    // A future on an exchange with settlement prices takes the previous settlement.
    exc_.mwMarketAttr = 0x040F;
    c_.SetmeCommType(ctFUTURE);
    c_.Setmi64TotalIssued(3845);
    c_.mApplyDynaItem(BookItem(0, 1300, {}, {}), false, false);
    EXPECT_FLOAT_EQ(c_.msNew(), 38.45f);
}

// One run of items over securities of different exchanges gives each security what it would
// get from its own quote: what the applier works out per exchange must follow the security.
TEST_F(CommodityTest, QuoteRunFollowsEachSecuritysExchange) {
    TExcInfo futures;
    futures.mwPrefix = kPrefixSH + 1;
    futures.mwMarketAttr = 0x040F;  // volumes and settlement prices
    futures.mbyDynaBSNum = 1;
    TExcInfo none;  // an exchange that reports no volumes and no book
    const auto make = [](TExcInfo* exc, TCommodityType type, int64_t settle) {
        auto c = std::make_unique<TCommodity>();
        c->mExcInfo = exc;
        c->SetmeCommType(type);
        c->SetmbyPrec(2);
        c->SetmsLastClose(10.0f);
        c->Setmi64TotalIssued(settle);
        return c;
    };
    std::vector<std::unique_ptr<TCommodity>> run, alone;
    for (auto* v : {&run, &alone}) {
        v->push_back(make(&exc_, ctSTOCK, 0));
        v->push_back(make(&futures, ctFUTURE, 3845));
        v->push_back(make(&exc_, ctSTOCK, 0));
        v->push_back(make(nullptr, ctSTOCK, 0));
        v->push_back(make(&none, ctSTOCK, 0));
        v->push_back(make(&futures, ctFUTURE, 3845));
    }
    const TBook bids = {{9.99f, 100}, {9.98f, 200}, {9.97f, 300}};
    const TBook more = {{9.99f, 150}, {9.98f, 180}, {9.97f, 300}};
    for (const TDYNAITEM& item : {BookItem(0, 1000, bids, bids), BookItem(0, 1300, more, more)}) {
        TQuoteApplier apply(true, true);
        for (size_t i = 0; i < run.size(); ++i) {
            apply.Apply(*run[i], item);
            alone[i]->mApplyDynaItem(item, true, true);
        }
    }
    for (size_t i = 0; i < run.size(); ++i) {
        const TCommodity& a = *run[i];
        const TCommodity& b = *alone[i];
        EXPECT_EQ(a.msNew(), b.msNew()) << i;
        EXPECT_EQ(a.mTime(), b.mTime()) << i;
        EXPECT_EQ(a.mi64ManualNewVol, b.mi64ManualNewVol) << i;
        EXPECT_EQ(a.mnBuyVolDiff, b.mnBuyVolDiff) << i;
        for (int l = 0; l < 5; ++l) EXPECT_EQ(a.mGetBuyVol(l), b.mGetBuyVol(l)) << i << " " << l;
    }
    // And what each exchange gives: the future's first price is its previous settlement and
    // its one level is all it shows; the stock on a 3-level exchange shows three and measures
    // its changes; without an exchange no book is written.
    EXPECT_FLOAT_EQ(alone[1]->msNew(), 38.45f);
    EXPECT_FLOAT_EQ(alone[0]->msNew(), 10.0f);
    EXPECT_FLOAT_EQ(alone[1]->mGetBuyPrice(0), 9.99f);
    EXPECT_EQ(alone[1]->mGetBuyVol(1), 0u);
    EXPECT_EQ(alone[0]->mGetBuyVol(2), 300u);
    EXPECT_EQ(alone[0]->mnBuyVolDiff[0], 50);
    EXPECT_EQ(alone[0]->mnBuyVolDiff[1], -20);
    EXPECT_EQ(alone[1]->mnBuyVolDiff[0], 50);
    EXPECT_EQ(alone[3]->mGetBuyVol(0), 0u);
    EXPECT_EQ(alone[4]->mnBuyVolDiff[0], 0);  // no volumes reported, no changes measured
}

TEST_F(CommodityTest, OrderBookChangesAreMeasuredAtTheSamePrice) {
    const TBook old_bids = {{10.00f, 100}, {9.99f, 200}, {9.98f, 300}};
    const TBook old_asks = {{10.01f, 400}, {10.02f, 500}, {10.03f, 600}};
    struct Case {
        const char* what;
        TBook bids, asks;
        std::array<int32_t, 3> buy_diff, sell_diff;
    } cases[] = {
        {"volumes change in place",
         {{10.00f, 150}, {9.99f, 200}, {9.98f, 250}},
         old_asks,
         {50, 0, -50},
         {0, 0, 0}},
        // 10.01 was not bid before; the other levels compare with their old prices.
        {"bid moves up a tick",
         {{10.01f, 80}, {10.00f, 100}, {9.99f, 260}},
         {{10.02f, 450}, {10.03f, 600}, {10.04f, 10}},
         {0, 0, 60},
         {-50, 0, 0}},
        {"bid moves down a tick",
         {{9.99f, 180}, {9.98f, 300}, {9.97f, 50}},
         old_asks,
         {-20, 0, 0},
         {0, 0, 0}},
        // A level without a price shows no change, even against an old empty level.
        {"book thins out", {{10.00f, 100}, {0, 0}, {0, 0}}, {{10.01f, 0}}, {0, 0, 0}, {-400, 0, 0}},
    };
    for (const Case& k : cases) {
        TCommodity c;
        c.mExcInfo = &exc_;
        c.SetmeCommType(ctSTOCK);
        c.SetmbyPrec(2);
        c.mApplyDynaItem(BookItem(10, 100, old_bids, old_asks), false, true);
        c.mApplyDynaItem(BookItem(10, 200, k.bids, k.asks), false, true);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(c.mnBuyVolDiff[i], k.buy_diff[i]) << k.what << " bid level " << i;
            EXPECT_EQ(c.mnSellVolDiff[i], k.sell_diff[i]) << k.what << " ask level " << i;
        }
    }

    // Without the request, or on an exchange that reports no volumes, the changes stay.
    c_.mApplyDynaItem(BookItem(10, 100, old_bids, old_asks), false, true);
    c_.mApplyDynaItem(BookItem(10, 100, {{10.00f, 150}}, old_asks), false, false);
    EXPECT_EQ(c_.mnBuyVolDiff[0], 0);
    exc_.mwMarketAttr = 0;
    c_.mApplyDynaItem(BookItem(10, 100, {{10.00f, 190}}, old_asks), false, true);
    EXPECT_EQ(c_.mnBuyVolDiff[0], 0);
}

TEST_F(CommodityTest, QuarterAndPriceEarnings) {
    c_.SetmsNew(12.0f);
    EXPECT_EQ(c_.mbyPeriod(), 255);  // no finance data
    EXPECT_EQ(c_.msPE(), 0);
    struct Case {
        uint32_t rep;
        uint8_t period;
    } cases[] = {{20240331, 1}, {20240630, 2}, {20240930, 3}, {20241231, 4}, {20240515, 255}};
    for (const Case& k : cases) {
        c_.mpCommFin.mpFinance.clear();
        AddFinance(k.rep, 0.6f, 4.0f);
        EXPECT_EQ(c_.mbyPeriod(), k.period) << k.rep;
    }
    c_.mpCommFin.mpFinance.clear();
    AddFinance(20240930, 0.6f, 4.0f);
    AddFinance(20240630, 9.0f, 9.0f);  // derived values read the first record only
    EXPECT_NEAR(c_.msPE(), 3 * 12.0 / (0.6 * 4), 1e-4);
    EXPECT_FLOAT_EQ(c_.msPB(), 3.0f);
    // A report that is no quarter end gives no ratio rather than a 64-fold one.
    c_.mpCommFin.mpFinance.clear();
    AddFinance(20240515, 0.6f, 4.0f);
    EXPECT_EQ(c_.msPE(), 0);
    c_.mpCommFin.mpFinance.clear();
    AddFinance(20241231, 0, 0);
    EXPECT_EQ(c_.msPE(), 0);
    EXPECT_EQ(c_.msPB(), 0);
}

TEST_F(CommodityTest, VolumesValuesAndBook) {
    c_.SetmsNew(0);
    c_.Setmi64TotalIssued(1000);
    c_.Setmi64FloatIssued(0);
    // Without a trade the previous close prices the shares.
    EXPECT_EQ(c_.mi64TotalValue(), 1000 * 10 * 100);
    EXPECT_EQ(c_.msTurnover(), -1);
    c_.Setmi64FloatIssued(500);
    c_.Setmi64Volume(50);
    c_.Setmi64InnerVol(20);
    c_.Setmi64Amount(55000);
    EXPECT_FLOAT_EQ(c_.msTurnover(), 10.0f);
    EXPECT_FLOAT_EQ(c_.msFloatPercent(), 50.0f);
    EXPECT_FLOAT_EQ(c_.msAvg(), 11.0f);
    EXPECT_EQ(c_.mi64OuterVol(), 30);
    EXPECT_NEAR(c_.msInOutRate(), 20.0 / 30.0, 1e-6);
    c_.Setmi64InnerVol(50);
    EXPECT_EQ(c_.msInOutRate(), -1);

    // Only the exchange's book depth counts.
    for (int i = 0; i < 5; ++i) {
        c_.mSetBuyVol(i, 10);
        c_.mSetSellVol(i, 4);
    }
    EXPECT_EQ(c_.mnBuy(), 30);
    EXPECT_EQ(c_.mnBuySellDiff(), 18);
    c_.mSetBuyVol(7, 99);  // out of range: ignored
    EXPECT_EQ(c_.mGetBuyVol(7), 0u);
    c_.mExcInfo = nullptr;
    EXPECT_EQ(c_.mnBuy(), 0);
    // Indexes keep their own market values; writing them elsewhere has no effect.
    c_.Setmi64TotalValue(7);
    EXPECT_NE(c_.mi64TotalValue(), 7);
    c_.SetmeCommType(ctINDEX);
    c_.Setmi64TotalValue(7);
    EXPECT_EQ(c_.mi64TotalValue(), 7);
}

TEST_F(CommodityTest, FundFlowIndustryAndInterest) {
    EXPECT_EQ(c_.msInflow(), 0);
    auto day = std::make_unique<TSTKDayStat>();
    day->mi64TotalAmt = 1000000;
    day->mBuyOrderRatios[1] = 300;
    day->mSellOrderRatios[1] = 200;
    c_.mSetDayStat(0, std::move(day));
    EXPECT_FLOAT_EQ(c_.msInflow(), 100000.0f);
    EXPECT_FLOAT_EQ(c_.msOutflow(), -100000.0f);

    EXPECT_EQ(c_.mstrIndustry(), "");
    TCommodity board;
    board.SetmstrName("银行");
    c_.mPlanks.push_back(&board);
    EXPECT_EQ(c_.mstrIndustry(), "银行");

    c_.SetmcOpenInterest(1200);
    c_.Setmi64FloatIssued(1000);
    EXPECT_EQ(c_.miAddInterest(), 200);
}

TEST_F(CommodityTest, InitialForgetsSeriesButKeepsDataAndStatistics) {
    c_.mSetDayStat(0, std::make_unique<TSTKDayStat>());
    AddFinance(20240930, 1, 1);
    c_.MinAry.resize(241);
    c_.miTimeCount = 1;
    c_.CJMXAry.resize(3);
    c_.mSetKLineAry(kKLineDay, std::vector<TKLineInfo>(20));
    c_.KLineFirstReqFinished[kKLineDay] = true;
    c_.SetmsNew(10.5f);
    c_.mInitial();
    EXPECT_TRUE(c_.MinAry.empty());
    EXPECT_EQ(c_.miTimeCount, 0);
    EXPECT_EQ(c_.miCJMXNum(), 0);
    EXPECT_EQ(c_.KLineNums(kKLineDay), 0);
    EXPECT_FALSE(c_.KLineFirstReqFinished[kKLineDay]);
    EXPECT_NE(c_.mGetDayStat(0), nullptr);
    EXPECT_TRUE(c_.HasFinance());
    EXPECT_FLOAT_EQ(c_.msNew(), 10.5f);
    EXPECT_EQ(c_.mstrFullCode(), "SH600000");
}

TEST(CommodityNamesTest, NamesAreCutToTheirAnsiWidth) {
    TCommodity c;
    // 17 CJK characters take 34 ANSI bytes; 16 fit in 32.
    std::string name;
    for (int i = 0; i < 17; ++i) name += "银";
    c.SetmstrName(name);
    EXPECT_EQ(c.mstrName().size(), 16 * 3u);
    c.SetmstrPY("ABCDEFGHIJKLMNOPQRS");
    EXPECT_EQ(c.mstrPY(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(KLinePeriodName(7), "日线");
    EXPECT_EQ(KLinePeriodName(6), "");
}

}  // namespace
