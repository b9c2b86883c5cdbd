// Minute bars are sound for every security on past days and today: each opens at its first
// trade inside its high and low, its amount implies an average price inside the bar, the
// minutes add up to the day and the last one closes at the day's close.
#include <gtest/gtest.h>

#include <cmath>

#include "server/market/Market.h"
#include "server/market/Sessions.h"

namespace {

TMarketOptions Options() {
    TMarketOptions o;
    o.seed = 5;
    o.size = 0.03;
    o.historyStart = 20260801;
    return o;
}

class MinuteBarsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { market_ = new TMarket(Options(), ChinaTime(20261210, 1347)); }
    static void TearDownTestSuite() { delete market_; }
    static TMarket* market_;

    // Every security of the stock, index and fund exchanges, and some futures.
    static std::vector<TSecKey> Keys() {
        std::vector<TSecKey> out;
        for (int exc : {0, 1, 2, 3}) {
            for (int id = 0; id < market_->SecurityCount(exc); id += exc == 3 ? 7 : 1) {
                out.push_back(TSecKey{static_cast<uint16_t>(exc), static_cast<uint16_t>(id)});
            }
        }
        return out;
    }
};
TMarket* MinuteBarsTest::market_ = nullptr;

TEST_F(MinuteBarsTest, EveryBarOpensInsideItsRangeAndItsAmountFitsItsPrices) {
    int bars = 0, bad_open = 0, bad_close = 0, bad_amount = 0;
    for (TSecKey key : Keys()) {
        const TStaticInfo* st = market_->Static(key);
        const bool index = st->meCommType == ctINDEX;
        for (const TKLineInfo& b : market_->IntradayBars(key, 1, 241 * 4)) {
            ++bars;
            bad_open += b.msOpen < b.msLow - 1e-4 || b.msOpen > b.msHigh + 1e-4;
            bad_close += b.msClose < b.msLow - 1e-4 || b.msClose > b.msHigh + 1e-4;
            if (index || b.mi64Volume <= 0) continue;
            // Amounts are whole yuan: one yuan of rounding either way.
            const double shares = static_cast<double>(b.mi64Volume) * st->mwVolUnit;
            const double amount = static_cast<double>(b.mi64Amount);
            const bool inside = amount >= shares * b.msLow * (1 - 1e-6) - 1 &&
                                amount <= shares * b.msHigh * (1 + 1e-6) + 1;
            if (!inside) {
                ++bad_amount;
                ADD_FAILURE() << st->mstrCode << " bar " << DateToYmd(b.mTime) << " amount "
                              << amount << " for " << shares << " shares in " << b.msLow << ".."
                              << b.msHigh;
            }
        }
    }
    EXPECT_GT(bars, 10000);
    EXPECT_EQ(bad_open, 0);
    EXPECT_EQ(bad_close, 0);
    EXPECT_EQ(bad_amount, 0);
}

TEST_F(MinuteBarsTest, MinutesAddUpToTheDayAndCloseAtItsClose) {
    for (TSecKey key : Keys()) {
        const TStaticInfo* st = market_->Static(key);
        const auto daily = market_->DailyBars(key);
        if (daily.empty()) continue;
        for (int ago = 0; ago <= 3; ++ago) {
            const TMinuteLine line = market_->MinuteLine(key, ago);
            if (line.minutes.empty()) continue;
            const TKLineInfo* bar = nullptr;
            for (const auto& b : daily) {
                if (DateToYmd(b.mTime) == line.date) bar = &b;
            }
            if (ago == 0) {
                // Today: the quote so far.
                const TDynamicInfo* q = market_->Quote(key);
                if (q->msNew <= 0) continue;
                EXPECT_EQ(line.minutes.back().volume, q->mi64Volume) << st->mstrCode;
                EXPECT_NEAR(line.minutes.back().price, q->msNew, 1e-4) << st->mstrCode;
                continue;
            }
            if (bar == nullptr) continue;  // halted that day
            EXPECT_EQ(line.minutes.back().volume, bar->mi64Volume)
                << st->mstrCode << " " << line.date;
            EXPECT_EQ(line.minutes.back().amount, bar->mi64Amount)
                << st->mstrCode << " " << line.date;
            EXPECT_FLOAT_EQ(line.minutes.back().price, bar->msClose)
                << st->mstrCode << " " << line.date;
            float hi = 0, lo = 1e30f;
            int traded = 0;
            int64_t before = 0;
            for (const auto& m : line.minutes) {
                hi = std::max(hi, m.price);
                lo = std::min(lo, m.price);
                traded += m.volume > before;
                before = m.volume;
            }
            EXPECT_FLOAT_EQ(hi, bar->msHigh) << st->mstrCode << " " << line.date;
            EXPECT_FLOAT_EQ(lo, bar->msLow) << st->mstrCode << " " << line.date;
            // Indexes trade all day like their members, not in a flat line.
            if (st->meCommType == ctINDEX && bar->mi64Volume > 0) {
                EXPECT_GT(traded, 200) << st->mstrCode << " " << line.date;
                EXPECT_GT(hi, lo) << st->mstrCode << " " << line.date;
            }
        }
    }
}

}  // namespace
