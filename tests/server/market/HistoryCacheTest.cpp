// The daily history kept between runs: a market started from it answers like one built
// whole, and a file that is damaged, written for other options or by another model is not
// used.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "server/market/History.h"
#include "server/market/Market.h"
#include "server/market/Sessions.h"

namespace {

// Each test gets a temporary directory named with the process id, so runs in parallel processes
// use different cache files; TearDown removes it.
class HistoryCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("zt_history_cache_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "market.cache").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Small markets from 20260301; the cache file is set only when cached is true, so the other
    // market is built whole.
    TMarketOptions Options(uint64_t seed, bool cached) const {
        TMarketOptions o;
        o.seed = seed;
        o.size = 0.04;
        o.historyStart = 20260301;
        if (cached) o.cacheFile = file_;
        return o;
    }

    // Compares what a client sees: code-table, power and finance marks, snapshot counts per
    // exchange, the signal count, and the close and amount of every daily bar of four codes.
    static void ExpectSameMarket(const TMarket& a, const TMarket& b) {
        for (int exc = 0; exc < a.ExchangeCount(); ++exc) {
            EXPECT_EQ(a.CodeTable(exc).mark, b.CodeTable(exc).mark) << exc;
            uint32_t x = 0, y = 0;
            a.Snapshot(exc, &x);
            b.Snapshot(exc, &y);
            EXPECT_EQ(x, y) << exc;
        }
        EXPECT_EQ(a.PowerFile().mark, b.PowerFile().mark);
        EXPECT_EQ(a.FinanceFile().mark, b.FinanceFile().mark);
        EXPECT_EQ(a.SignalsAfter(0).size(), b.SignalsAfter(0).size());
        for (const char* code : {"SH600000", "SZ300750", "SH000001", "SZ399006"}) {
            const auto p = a.DailyBars(*a.FindFullCode(code)),
                       q = b.DailyBars(*b.FindFullCode(code));
            ASSERT_EQ(p.size(), q.size()) << code;
            for (size_t i = 0; i < p.size(); ++i) {
                EXPECT_EQ(p[i].msClose, q[i].msClose) << code;
                EXPECT_EQ(p[i].mi64Amount, q[i].mi64Amount) << code;
            }
        }
    }

    std::filesystem::path dir_;
    std::string file_;
};

TEST_F(HistoryCacheTest, AMarketStartedFromTheCacheAnswersLikeOneBuiltWhole) {
    { const TMarket first(Options(21, true), ChinaTime(20261207, 1100)); }
    ASSERT_TRUE(std::filesystem::exists(file_));
    const auto written = std::filesystem::last_write_time(file_);
    // Three trading days later: the cached pass steps only those days.
    const TMarket cached(Options(21, true), ChinaTime(20261210, 1400));
    const TMarket whole(Options(21, false), ChinaTime(20261210, 1400));
    ExpectSameMarket(cached, whole);
    // The cached market has rewritten the file with the newer days.
    EXPECT_NE(std::filesystem::last_write_time(file_), written);  // kept up to date
    const TMarket again(Options(21, true), ChinaTime(20261210, 1400));
    ExpectSameMarket(again, whole);
}

TEST_F(HistoryCacheTest, DamagedAndForeignFilesAreNotUsed) {
    // The reference market, built whole without the cache.
    const TMarket whole(Options(21, false), ChinaTime(20261210, 1400));
    { const TMarket other_seed(Options(22, true), ChinaTime(20261208, 1100)); }
    const TMarket foreign(Options(21, true), ChinaTime(20261210, 1400));
    ExpectSameMarket(foreign, whole);
    // A byte changed in the middle, then a file cut short.
    { const TMarket earlier(Options(21, true), ChinaTime(20261208, 1100)); }
    const auto size = std::filesystem::file_size(file_);
    {
        std::fstream f(file_, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(size / 2));
        f.put('\x5A');
    }
    const TMarket damaged(Options(21, true), ChinaTime(20261210, 1400));
    ExpectSameMarket(damaged, whole);
    // The size is read again rather than reusing size, so the cut takes a third of whatever file
    // the damaged market left.
    std::filesystem::resize_file(file_, std::filesystem::file_size(file_) / 3);
    const TMarket cut(Options(21, true), ChinaTime(20261210, 1400));
    ExpectSameMarket(cut, whole);
}

// Save and Restore in memory: bytes from one pass restore into a pass over the same universe and
// seed, and Agrees confirms that it matches.
TEST(HistoryState, ComesBackOnlyIntoTheModelThatMadeIt) {
    const TTradingCalendar china(TCalendarKind::China, 20260601, 2030, {});
    const TTradingCalendar weekdays(TCalendarKind::Weekdays, 20260601, 2030, {});
    TUniverse u(9, 0.03, china, weekdays, 0);
    std::vector<uint8_t> bytes;
    {
        THistory h(&u, &china, &weekdays, 9);
        h.ExtendTo(china.IndexOnOrBefore(20261210), weekdays.IndexOnOrBefore(20261210));
        bytes = h.Save();
    }
    THistory same(&u, &china, &weekdays, 9);
    ASSERT_TRUE(same.Restore(bytes));
    EXPECT_TRUE(same.Agrees());
    EXPECT_EQ(same.ChinaDay(), china.IndexOnOrBefore(20261210));
    // Another seed's model computes other bars from the same universe.
    THistory other(&u, &china, &weekdays, 10);
    // Restore may accept the bytes, but Agrees must then fail.
    EXPECT_FALSE(other.Restore(bytes) && other.Agrees());
    // Every truncation is refused and leaves the pass where it was.
    THistory fresh(&u, &china, &weekdays, 9);
    for (size_t n : {size_t{0}, size_t{7}, bytes.size() / 2, bytes.size() - 1}) {
        EXPECT_FALSE(fresh.Restore(
            std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n))))
            << n;
        // A refused Restore leaves fresh at -1, the value before any day is stepped.
        EXPECT_EQ(fresh.ChinaDay(), -1);
    }
}

}  // namespace
