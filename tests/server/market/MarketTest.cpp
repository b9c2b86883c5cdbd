/*
 * Tests of the simulated market's public face on a small seeded universe. They cover codes and
 * names, quotes kept on the tick and inside price limits, and index breadth. They also check that
 * minute lines, ticks, daily bars and day statistics agree with one another, and that the finance,
 * rights and roll files have sane layouts. The TEST_F cases only read one market built once per
 * suite at a Thursday mid-morning; cases that advance, seek, list or delist build their own market
 * so the shared one never changes between tests. The determinism and mark cases build markets with
 * the same seed along different paths or with different thread counts and require identical
 * results, with marks that move when content moves and stay put otherwise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "core/WireCodec.h"
#include "server/market/Crc32.h"
#include "server/market/Market.h"
#include "server/market/Parallel.h"
#include "server/market/Sessions.h"

namespace {

// Seed 7 by default and a 0.03 universe; history from 20260601 gives about six months of daily
// bars before the December test days, enough for the eleven-bar and three-bar checks below.
TMarketOptions SmallOptions(uint64_t seed = 7) {
    TMarketOptions o;
    o.seed = seed;
    o.size = 0.03;
    o.historyStart = 20260601;
    return o;
}

// Thursday 2026-12-10, mid-morning.
const TSimTime kMorning = ChinaTime(20261210, 1012);

class MarketTest : public ::testing::Test {
  protected:
    // Built once for the whole suite and shared by every TEST_F below, so these tests may only
    // read it; calling AdvanceTo, List or Delist here would leak into whichever test runs next.
    static void SetUpTestSuite() { market_ = new TMarket(SmallOptions(), kMorning); }
    static void TearDownTestSuite() { delete market_; }
    static TMarket* market_;
};
TMarket* MarketTest::market_ = nullptr;

// FindFullCode takes the exchange prefix plus code and returns an empty optional for unknown
// codes, as the SH999999 case shows.
TEST_F(MarketTest, FamousStocksAreListedWithTheirInitials) {
    const auto key = market_->FindFullCode("SH600000");
    ASSERT_TRUE(key.has_value());
    const TStaticInfo* st = market_->Static(*key);
    ASSERT_NE(st, nullptr);
    EXPECT_EQ(st->mstrName, "浦发银行");
    EXPECT_EQ(st->mstrPY, "PFYH");
    EXPECT_TRUE(market_->FindFullCode("SZ000001").has_value());
    EXPECT_TRUE(market_->FindFullCode("SZ399001").has_value());
    // The two adjacent literals join into the single string "SFIF0001".
    EXPECT_TRUE(market_
                    ->FindFullCode("SF"
                                   "IF0001")
                    .has_value());
    EXPECT_FALSE(market_->FindFullCode("SH999999").has_value());
}

// Walks every security of both exchanges; indexes and securities without a price today are
// skipped.
TEST_F(MarketTest, PricesStayInsideLimitsAndOnTheTick) {
    for (int exc = 0; exc < 2; ++exc) {
        for (int id = 0; id < market_->SecurityCount(exc); ++id) {
            const TSecKey key{static_cast<uint16_t>(exc), static_cast<uint16_t>(id)};
            const TStaticInfo* st = market_->Static(key);
            const TDynamicInfo* q = market_->Quote(key);
            ASSERT_NE(q, nullptr);
            if (st->meCommType == ctINDEX || q->msNew <= 0) continue;
            // Only securities with a positive limit-up price carry limits; the 1e-4 slack absorbs
            // float storage of prices.
            if (st->msAdvStop > 0) {
                EXPECT_LE(q->msHigh, st->msAdvStop + 1e-4) << st->mstrCode;
                EXPECT_GE(q->msLow, st->msDecStop - 1e-4) << st->mstrCode;
            }
            // Scales the price to whole ticks: with mbyPrec 2, a price of 12.34 gives 1234. Being
            // more than 0.01 of a unit away from an integer means the price is off the tick grid.
            const double units = q->msNew * std::pow(10.0, st->mbyPrec);
            EXPECT_NEAR(units, std::round(units), 1e-2) << st->mstrCode;
        }
    }
}

TEST_F(MarketTest, IndexMovesWithItsMembers) {
    const auto key = market_->FindFullCode("SH000001");
    ASSERT_TRUE(key.has_value());
    const TDynamicInfo* q = market_->Quote(*key);
    const TStaticInfo* st = market_->Static(*key);
    ASSERT_GT(q->msNew, 0);
    // Count of rising and falling members (A and B shares, new ones from their eleventh
    // day) matches the members' own quotes.
    int up = 0, down = 0;
    // Counts members the same way the index should: unpriced members and those with fewer than 11
    // daily bars are left out, and a change below 1e-6 counts as neither up nor down.
    for (uint32_t set : {1u, 7u}) {
        for (TSecKey m : market_->SetMembers(set)) {
            const TDynamicInfo* mq = market_->Quote(m);
            const TStaticInfo* ms = market_->Static(m);
            if (mq->msNew <= 0 || market_->DailyBars(m).size() < 11) continue;
            up += mq->msNew > ms->msLastClose + 1e-6;
            down += mq->msNew < ms->msLastClose - 1e-6;
        }
    }
    EXPECT_GT(up + down, 0);
    // Allows a difference of two in each count, since the two sides are computed separately.
    EXPECT_NEAR(static_cast<int>(q->v.index.mcUp[0]), up, 2);
    EXPECT_NEAR(static_cast<int>(q->v.index.mcDown[0]), down, 2);
    // The index must stay within 10 % of its previous close.
    EXPECT_LT(std::fabs(q->msNew / st->msLastClose - 1), 0.1);
}

TEST_F(MarketTest, IndexesAndBoardsHaveAVolumeRatio) {
    for (const char* code : {"SH000001", "SZ399106"}) {
        const TDynamicInfo* q = market_->Quote(*market_->FindFullCode(code));
        EXPECT_GT(q->msVolRate, 0.2) << code;
        EXPECT_LT(q->msVolRate, 5) << code;
    }
    // PlankBoards(50) must return at least one board, and the first one needs a positive volume
    // ratio.
    const auto boards = market_->PlankBoards(50);
    ASSERT_FALSE(boards.empty());
    EXPECT_GT(market_->Quote(boards.front().key)->msVolRate, 0);
}

TEST_F(MarketTest, TodaysMinuteLineAgreesWithTheQuote) {
    const auto key = market_->FindFullCode("SH600519");
    ASSERT_TRUE(key.has_value());
    const TMinuteLine line = market_->MinuteLine(*key, 0);
    const TDynamicInfo* q = market_->Quote(*key);
    ASSERT_FALSE(line.minutes.empty());
    // The last minute holds the day's cumulative volume and amount, so it must equal the quote
    // exactly.
    EXPECT_EQ(line.minutes.back().volume, q->mi64Volume);
    EXPECT_EQ(line.minutes.back().amount, q->mi64Amount);
    EXPECT_FLOAT_EQ(line.minutes.back().price, q->msNew);
    uint32_t total = 0;
    // Asks from tick 0 for up to 2^30 ticks, which reads the whole day; summing the per-tick
    // volumes must rebuild the quote's volume.
    const auto ticks = market_->Ticks(*key, 0, 1u << 30, &total);
    int64_t vol = 0;
    for (const auto& t : ticks) vol += t.volume;
    EXPECT_EQ(vol, q->mi64Volume);
    EXPECT_FLOAT_EQ(ticks.back().price, q->msNew);
}

TEST_F(MarketTest, PastMinuteLinesAgreeWithDailyBars) {
    const auto key = market_->FindFullCode("SZ000001");
    const auto bars = market_->DailyBars(*key);
    ASSERT_GE(bars.size(), 3u);
    // Checks one to three trading days back; a day with no minute line is skipped, but a day that
    // has one must also have a daily bar.
    for (int ago = 1; ago <= 3; ++ago) {
        const TMinuteLine line = market_->MinuteLine(*key, ago);
        if (line.minutes.empty()) continue;
        const TKLineInfo* bar = nullptr;
        for (const auto& b : bars) {
            // Without a break, the last bar with a matching date is kept.
            if (DateToYmd(b.mTime) == line.date) bar = &b;
        }
        ASSERT_NE(bar, nullptr);
        // The minute prices' extremes must reproduce the bar's high and low; lo starts far above
        // any price so the first minute sets it.
        float hi = 0, lo = 1e9;
        for (const auto& m : line.minutes) {
            hi = std::max(hi, m.price);
            lo = std::min(lo, m.price);
        }
        EXPECT_FLOAT_EQ(line.minutes.front().price, bar->msOpen);
        EXPECT_FLOAT_EQ(line.minutes.back().price, bar->msClose);
        EXPECT_FLOAT_EQ(hi, bar->msHigh);
        EXPECT_FLOAT_EQ(lo, bar->msLow);
        EXPECT_EQ(line.minutes.back().volume, bar->mi64Volume);
        EXPECT_EQ(line.minutes.back().amount, bar->mi64Amount);
    }
}

TEST_F(MarketTest, DayStatisticsComeFromTheTradesAndStayRealistic) {
    std::vector<double> net;
    int agree = 0, moved = 0;
    for (int exc = 0; exc < 2; ++exc) {
        for (int id = 0; id < market_->SecurityCount(exc); ++id) {
            const TSecKey key{static_cast<uint16_t>(exc), static_cast<uint16_t>(id)};
            const TStaticInfo* st = market_->Static(key);
            const TDynamicInfo* q = market_->Quote(key);
            // Only stocks that traded today; DayStat then must exist and its turnover must equal
            // the quote's amount.
            if (st->meCommType != ctSTOCK || q->mi64Amount <= 0) continue;
            const auto today = market_->DayStat(key, 0);
            ASSERT_TRUE(today.has_value());
            EXPECT_EQ(today->mi64TotalAmt, q->mi64Amount) << st->mstrCode;
            // The ratios are in per mille and nested: w[2] ≤ w[1] ≤ w[0] ≤ 1000.
            for (const uint16_t* w : {today->mBuyOrderRatios, today->mSellOrderRatios}) {
                EXPECT_LE(w[2], w[1]) << st->mstrCode;
                EXPECT_LE(w[1], w[0]) << st->mstrCode;
                EXPECT_LE(w[0], 1000) << st->mstrCode;
            }
            // Net main-force flow in per mille of turnover, compared below against a median under
            // 60 (6 %) and a maximum under 250.
            const double main_net = today->mBuyOrderRatios[1] - today->mSellOrderRatios[1];
            net.push_back(std::fabs(main_net));
            const double change = q->msNew / st->msLastClose - 1;
            // Only days moving more than 2 % count toward the agreement share.
            if (std::fabs(change) > 0.02) {
                ++moved;
                agree += (main_net > 0) == (change > 0);
            }
            // Earlier days: the turnover of the days' bars.
            const auto bars = market_->DailyBars(key);
            // SpanStat(key, 1, 3) is compared against the three bars before the last one, indexes
            // size-4 to size-2.
            const auto span = market_->SpanStat(key, 1, 3);
            ASSERT_TRUE(span.has_value());
            // The sum is compared only when the earliest of those three bars is dated 20261207 or
            // later; stocks whose bars reach further back are left out.
            if (bars.size() >= 4 && DateToYmd(bars[bars.size() - 4].mTime) >= 20261207) {
                int64_t sum = 0;
                for (size_t i = bars.size() - 4; i + 1 < bars.size(); ++i)
                    sum += bars[i].mi64Amount;
                EXPECT_EQ(span->mi64TotalAmt, sum) << st->mstrCode;
            }
        }
    }
    ASSERT_GT(net.size(), 20u);
    std::sort(net.begin(), net.end());
    // The main force's net flow is a few per cent of turnover, rarely past 20 %.
    EXPECT_LT(net[net.size() / 2], 60) << "median per mille";
    EXPECT_LT(net.back(), 250) << "largest per mille";
    // ... and it buys on rising days.
    EXPECT_GT(agree * 10, moved * 6);
    // Indexes have no order-size statistics.
    EXPECT_FALSE(market_->DayStat(*market_->FindFullCode("SH000001"), 0).has_value());
}

TEST_F(MarketTest, PastDayStatisticsAreTheStatisticsTheDayEndedWith) {
    // Yesterday after its close, then today asking for yesterday: the same trades.
    const TMarket yesterday(SmallOptions(), ChinaTime(20261209, 1530));
    for (const char* code : {"SH600000", "SH600519", "SZ000001"}) {
        const auto key = market_->FindFullCode(code);
        const auto then = yesterday.FindFullCode(code);
        ASSERT_TRUE(key && then);
        const auto past = market_->DayStat(*key, 1);
        const auto live = yesterday.DayStat(*then, 0);
        ASSERT_TRUE(past && live);
        EXPECT_EQ(past->mi64TotalAmt, live->mi64TotalAmt) << code;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(past->mBuyOrderRatios[i], live->mBuyOrderRatios[i]) << code;
            EXPECT_EQ(past->mSellOrderRatios[i], live->mSellOrderRatios[i]) << code;
        }
    }
}

TEST_F(MarketTest, WarnedSharesCarryTheMarkAndMakeUpTheirSet) {
    std::vector<std::string> marked, listed;
    for (int exc = 0; exc < 2; ++exc) {
        for (int id = 0; id < market_->SecurityCount(exc); ++id) {
            const TStaticInfo* st =
                market_->Static(TSecKey{static_cast<uint16_t>(exc), static_cast<uint16_t>(id)});
            // rfind with position 0 is a starts-with test for the "ST" and "*ST" prefixes.
            const bool mark = st->mstrName.rfind("ST", 0) == 0 || st->mstrName.rfind("*ST", 0) == 0;
            if (st->meCommType == ctSTOCK && mark) marked.push_back(st->mstrCode);
        }
    }
    for (TSecKey k : market_->SetMembers(9)) listed.push_back(market_->Static(k)->mstrCode);
    ASSERT_FALSE(marked.empty());
    // Equality of the vectors also requires set 9 to list its members in the same order as the
    // exchange-by-exchange scan.
    EXPECT_EQ(marked, listed);
}

TEST_F(MarketTest, FinanceAndRightsFilesDecode) {
    const TMarkedBytes& fin = market_->FinanceFile();
    ASSERT_GE(fin.bytes.size(), 8u);
    uint32_t magic = 0;
    std::memcpy(&magic, fin.bytes.data(), 4);
    EXPECT_EQ(magic, 0xA1CD97D3u);
    // After an 8-byte header the finance file holds whole TBASIC_FINANCE records; the first record
    // is checked for internal consistency.
    EXPECT_EQ((fin.bytes.size() - 8) % sizeof(TBASIC_FINANCE), 0u);
    ASSERT_GT(fin.bytes.size(), 8u);
    TBASIC_FINANCE rec;
    std::memcpy(&rec, fin.bytes.data() + 8, sizeof rec);
    // Earnings per share times total shares times 10 must match net profit within 1 % plus one;
    // the asset check allows 0.1 % plus one.
    EXPECT_NEAR(rec.m_fEarnPS * rec.m_fTotalShare * 10, rec.m_fNetProfit,
                std::fabs(rec.m_fNetProfit) * 0.01 + 1);
    EXPECT_NEAR(rec.m_fAsset - rec.m_fAllDebet, rec.m_fHoderEquity, rec.m_fAsset * 0.001 + 1);

    const TMarkedBytes& pwr = market_->PowerFile();
    ASSERT_GE(pwr.bytes.size(), 8u);
    // The rights file is likewise an 8-byte header followed by 38-byte records.
    EXPECT_EQ((pwr.bytes.size() - 8) % 38, 0u);
    EXPECT_NE(fin.mark, 0u);
    EXPECT_NE(pwr.mark, 0u);
}

TEST(MarketDeterminism, SameSeedSameStateDifferentSeedDiffers) {
    TMarket a(SmallOptions(11), kMorning);
    // b reaches kMorning from an earlier start in two AdvanceTo steps, while a is built at that
    // time directly; their quote items must match byte for byte.
    TMarket b(SmallOptions(11), ChinaTime(20261210, 930));
    b.AdvanceTo(ChinaTime(20261210, 1000));
    b.AdvanceTo(kMorning);
    TMarket c(SmallOptions(12), kMorning);
    ASSERT_EQ(a.SecurityCount(0), b.SecurityCount(0));
    int differ = 0;
    for (int id = 0; id < a.SecurityCount(0); ++id) {
        const TSecKey key{0, static_cast<uint16_t>(id)};
        const TDYNAITEM x = a.QuoteItem(key), y = b.QuoteItem(key);
        EXPECT_EQ(std::memcmp(&x, &y, sizeof x), 0) << a.Static(key)->mstrCode;
    }
    const auto k = a.FindFullCode("SH600000");
    // A different seed must change at least SH600000's volume; only this one stock is compared.
    differ += a.Quote(*k)->mi64Volume != c.Quote(*c.FindFullCode("SH600000"))->mi64Volume;
    EXPECT_GT(differ, 0);
    EXPECT_EQ(a.CodeTable(0).mark, b.CodeTable(0).mark);
}

// The history pass and the live day run on several threads; what they compute must not
// depend on how many.
TEST(MarketDeterminism, TheNumberOfThreadsChangesNothing) {
    auto build = [](int threads) {
        // The count is reset to 0 after each build, so later tests are not left with the count set
        // here.
        SetParallelThreads(threads);
        auto m = std::make_unique<TMarket>(SmallOptions(13), ChinaTime(20261210, 1415));
        SetParallelThreads(0);
        return m;
    };
    const auto one = build(1), three = build(3);
    for (int exc = 0; exc < one->ExchangeCount(); ++exc) {
        EXPECT_EQ(one->CodeTable(exc).mark, three->CodeTable(exc).mark) << exc;
        uint32_t a = 0, b = 0;
        // Snapshot reports a mark through its out-parameter; equal marks stand for equal snapshot
        // content.
        one->Snapshot(exc, &a);
        three->Snapshot(exc, &b);
        EXPECT_EQ(a, b) << exc;
    }
    EXPECT_EQ(one->PowerFile().mark, three->PowerFile().mark);
    // SignalsAfter(0) returns every signal of the day; sequence numbers and contents must line up
    // one for one.
    const auto x = one->SignalsAfter(0), y = three->SignalsAfter(0);
    ASSERT_EQ(x.size(), y.size());
    ASSERT_FALSE(x.empty());
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(x[i].seq, y[i].seq);
        EXPECT_TRUE(x[i].key == y[i].key && x[i].kind == y[i].kind && x[i].value == y[i].value)
            << i;
    }
    const TMinuteLine p = one->MinuteLine(*one->FindFullCode("SH000001"), 0);
    const TMinuteLine q = three->MinuteLine(*three->FindFullCode("SH000001"), 0);
    ASSERT_EQ(p.minutes.size(), q.minutes.size());
    for (size_t k = 0; k < p.minutes.size(); ++k)
        EXPECT_EQ(p.minutes[k].price, q.minutes[k].price) << k;
}

TEST(MarketSessions, ClosedDaysKeepTheLastTradingDay) {
    // Saturday: the market shows Friday's close; the code table date is Friday.
    TMarket m(SmallOptions(), ChinaTime(20261212, 1100));
    EXPECT_EQ(m.CodeTable(0).date, 20261211u);
    // National Day holiday.
    m.SeekTo(ChinaTime(20261002, 1000));
    EXPECT_EQ(m.CodeTable(0).date, 20260930u);
}

}  // namespace

namespace {

TEST(MarketMarks, ChangeExactlyWithContent) {
    TMarket m(SmallOptions(3), ChinaTime(20261210, 1030));
    const uint32_t before = m.CodeTable(0).mark;
    const uint16_t type_mark = m.TypeDocumentMark();
    m.AdvanceTo(ChinaTime(20261210, 1031));
    // Advancing a minute within the same day must not touch the code table's mark.
    EXPECT_EQ(m.CodeTable(0).mark, before);  // same day, same items
    const auto key = m.List({0, "603999", "测试新股", 12.5f});
    ASSERT_TRUE(key.has_value());
    const uint32_t listed = m.CodeTable(0).mark;
    EXPECT_NE(listed, before);
    EXPECT_EQ(m.Static(*key)->mstrName, "测试新股");
    // Listing a code that is already taken fails.
    EXPECT_FALSE(m.List({0, "603999", "", 0}).has_value());  // taken
    EXPECT_TRUE(m.Delist(*key));
    EXPECT_NE(m.CodeTable(0).mark, listed);
    // Listing and delisting leave the type document's mark unchanged.
    EXPECT_EQ(m.TypeDocumentMark(), type_mark);
    const TMarkedBytes& roll = m.RollFile();
    ASSERT_GE(roll.bytes.size(), 3u);
    EXPECT_EQ(roll.bytes[0], 0xEF);
    EXPECT_EQ(roll.bytes.back(), '\n');
}

// Marks are CRC-32 of the content: the check value, and the multiplying path agreeing with
// the byte-wise definition at every length, alignment and start value of the folding loops.
TEST(MarketMarks, Crc32IsTheZipChecksumOnEveryPath) {
    // The check value of standard CRC-32 for "123456789"; empty input must give 0.
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32(nullptr, 0), 0u);
    std::vector<uint8_t> bytes(1100);
    uint32_t x = 12345;
    // A linear congruential step fills the bytes deterministically, keeping each state's top byte.
    for (uint8_t& b : bytes) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    auto bytewise = [](const uint8_t* p, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            // Bit-by-bit reference CRC with the reflected polynomial, against which both Crc32 and
            // Crc32Tables are checked.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        return ~c;
    };
    for (size_t offset : {0, 1, 7}) {
        // Every length up to 199, then steps of 97: 200, 297, …, 1073, the last length that still
        // fits 1100 bytes at offsets 0, 1 and 7.
        for (size_t n = 0; n + offset <= bytes.size(); n += n < 200 ? 1 : 97) {
            const uint8_t* p = bytes.data() + offset;
            ASSERT_EQ(Crc32(p, n), bytewise(p, n)) << n << " bytes at " << offset;
            ASSERT_EQ(Crc32Tables(p, n), bytewise(p, n)) << n << " bytes at " << offset;
        }
    }
}

}  // namespace

namespace {

TEST(MarketListing, ListingsKeepTheRestOfTheTableAndTheFiles) {
    TMarketOptions o = SmallOptions(5);
    // Starting history at 20260801 makes the finance file non-empty, which the next assertion
    // needs.
    o.historyStart = 20260801;  // reports published since fall into it
    TMarket m(o, ChinaTime(20261210, 1030));
    const size_t listed = m.CodeTable(1).items.size();
    ASSERT_GT(m.FinanceFile().bytes.size(), 8u);
    const uint32_t finance = m.FinanceFile().mark, power = m.PowerFile().mark;
    ASSERT_TRUE(m.List({1, "002999", "", 0}).has_value());
    // A second listing used to find the day unknown and list the new stock alone.
    ASSERT_TRUE(m.List({1, "301900", "", 0}).has_value());
    // Both listings must be added alongside the existing items, and neither may change the finance
    // or rights files.
    EXPECT_EQ(m.CodeTable(1).items.size(), listed + 2);
    EXPECT_EQ(m.FinanceFile().mark, finance);
    EXPECT_EQ(m.PowerFile().mark, power);
    // Nothing changes in the tables until the day does.
    const uint32_t mark = m.CodeTable(1).mark;
    // Fifteen minutes later on the same day, the exchange 1 code table's mark must not have moved.
    m.AdvanceTo(ChinaTime(20261210, 1045));
    EXPECT_EQ(m.CodeTable(1).mark, mark);
}

}  // namespace
