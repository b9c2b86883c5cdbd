// Series against a running zentaro-server on a replayed day, through the real network
// library: trends of one and eight days, the minute line and 5-minute bars following the
// live quotes while the clock advances, weekly and monthly bars built from daily ones
// against the server's own, ticks, the call auction and information marks.
#include <gtest/gtest.h>

#include <numeric>

#include "ServerFixture.h"
#include "core/ProtoSeries.h"

namespace {

constexpr uint32_t kReplayDay = 20261210;

class SeriesServerTest : public ServerFixture {
  protected:
    TCommodity* FirstStock() {
        for (const auto& c : *ds().mGetCommList(0)) {
            if (c->meCommType() == ctSTOCK) return c.get();
        }
        return nullptr;
    }
    int Told(const std::string& event) const {
        const auto& s = term_->notify().series;
        return static_cast<int>(std::count(s.begin(), s.end(), event));
    }
    // Pumps until `done`, letting the trend and 5-minute bars of `c` follow every quote
    // seen, as the chart views do.
    bool Follow(TCommodity* c, const std::function<bool()>& done) {
        TDateTime seen = c->mTime();
        return PumpUntil([&] {
            if (c->mTime() != seen) {
                seen = c->mTime();
                ds().Series().mTrendFollowQuote(c);
                ds().Series().mKLineFollowQuote(c, 1);
            }
            return done();
        });
    }
    static int64_t TodayVolume(const TCommodity* c) {
        const int s = c->miTradeInterval + 1;
        const auto first = c->MinAry.begin() + (c->miTimeCount - 1) * s;
        return std::accumulate(first, c->MinAry.begin() + c->miMinNum, int64_t{0},
                               [](int64_t a, const TMinInfo& m) { return a + m.mcNewVol; });
    }
};

TEST_F(SeriesServerTest, TrendsOfOneAndEightDays) {
    TCommodity* stock = FirstStock();
    TCommodity* index = ds().mGetCommByCode("SH000001");
    ASSERT_NE(stock, nullptr);
    ASSERT_NE(index, nullptr);
    const std::vector<std::string> codes = {"SH000001", stock->mstrFullCode()};
    ds().mAskDynaInfo(utTrend, codes, true);
    ds().Series().mAskZSInfo(1, true);
    ASSERT_TRUE(PumpUntil([&] {
        return Told("trend SH000001") == 1 && Told("trend " + stock->mstrFullCode()) == 1;
    }));
    for (TCommodity* c : {index, stock}) {
        SCOPED_TRACE(c->mstrFullCode());
        EXPECT_EQ(c->miMinAskCount, 0);
        ASSERT_EQ(c->miTimeCount, 1);
        EXPECT_EQ(c->MinAry.size(), 241u);
        EXPECT_EQ(DateToYmd(c->MinTimes[0]), kReplayDay);
        // Mid-morning: the minutes from 09:30 on are held, each with a price.
        EXPECT_GT(c->miMinNum, 30);
        EXPECT_LT(c->miMinNum, 241);
        for (int i = 0; i < c->miMinNum; ++i) ASSERT_GT(c->MinAry[i].msPrice, 0) << i;
    }
    // The index's average line came with it.
    EXPECT_GT(index->MinAry[index->miMinNum - 1].msAvgPrice, 0);

    ds().Series().mAskZSInfo(8, false);
    ASSERT_TRUE(PumpUntil([&] {
        return Told("trend SH000001") == 2 && Told("trend " + stock->mstrFullCode()) == 2;
    }));
    for (TCommodity* c : {index, stock}) {
        SCOPED_TRACE(c->mstrFullCode());
        EXPECT_EQ(c->miMinAskCount, 0);
        ASSERT_EQ(c->miTimeCount, 8);
        EXPECT_EQ(c->MinAry.size(), 8u * 241);
        EXPECT_EQ(DateToYmd(c->MinTimes[7]), kReplayDay);
        for (int d = 1; d < 8; ++d) EXPECT_LT(c->MinTimes[d - 1], c->MinTimes[d]);
        // The latest day kept its minutes when the older days came in front of it.
        EXPECT_GT(c->miMinNum, 7 * 241 + 30);
        EXPECT_GT(c->MinAry[241 * 3 + 240].msPrice, 0);
    }
}

TEST_F(SeriesServerTest, LiveMinutesAndBarsFollowTheAdvancingClock) {
    TCommodity* stock = FirstStock();
    ASSERT_NE(stock, nullptr);
    for (int days : {1, 5}) {
        SCOPED_TRACE(days);
        ds().mAskDynaInfo(utTrend, stock->mstrFullCode(), true);
        stock->mInitial();
        ds().Series().mAskZSInfo(days, true);
        ds().Series().mAskKLineInfo(stock->mstrFullCode(), 1, 0, krtCmdtChange, -100, kNoStart);
        ASSERT_TRUE(Follow(stock, [&] {
            return stock->miMinAskCount == 0 && stock->miTimeCount == days &&
                   stock->KLineFirstReqFinished[1] && stock->mTime() > 0;
        }));
        const TDateTime before = stock->mTime();
        ASSERT_EQ(server_->Control("advance 12").rfind("ok", 0), 0u);
        ASSERT_TRUE(Follow(stock, [&] { return stock->mTime() > before + 11.0 / 1440; }));
        // Today's minutes add up to the quote's day volume.
        EXPECT_EQ(TodayVolume(stock), stock->mi64Volume());
        // 5-minute bars: in time order, each live one on the grid.
        const auto& bars = stock->mpKLineArys[1];
        ASSERT_GT(bars.size(), 2u);
        for (size_t i = 1; i < bars.size(); ++i) ASSERT_LT(bars[i - 1].mTime, bars[i].mTime);
        int h = 0, m = 0, s = 0;
        DecodeTime(bars.back().mTime, &h, &m, &s);
        EXPECT_EQ(m % 5, 0) << h << ":" << m;
        EXPECT_EQ(s, 0);
    }
}

TEST_F(SeriesServerTest, WeeksAndMonthsEqualTheServers) {
    TCommodity* stock = FirstStock();
    ASSERT_NE(stock, nullptr);
    const std::string code = stock->mstrFullCode();
    ds().mAskDynaInfo(utKLine, code, true);
    // The server's own weekly and monthly bars, asked as a code outside the subscription.
    std::vector<std::vector<TKLineInfo>> server(2);
    for (int slot : {kKLineWeek, kKLineMonth}) {
        TKLineRequest q;
        q.period = static_cast<uint8_t>(slot);
        q.bars = kAllBars;
        q.code = TCodeEntry::FromFullCode(code);
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeKLineRequest(w, q);
        const uint32_t position = static_cast<uint32_t>(ds().Quotes().mAddAskCode(code));
        const size_t told = term_->notify().series.size();
        ds().mSendRequest(msg::kKLine, 0, 0x07000000u | position << 8 | static_cast<uint32_t>(slot),
                          body);
        ASSERT_TRUE(PumpUntil([&] { return term_->notify().series.size() > told; }));
        server[static_cast<size_t>(slot - kKLineWeek)] =
            stock->mpKLineArys[static_cast<size_t>(slot)];
    }
    ASSERT_GT(server[0].size(), 4u);

    ds().Series().mAskKLineInfo(code, kKLineWeek, 0, krtCmdtChange, -1, kNoStart);
    ASSERT_TRUE(PumpUntil([&] { return stock->KLineReqFinished[kKLineWeek]; }));
    for (int slot : {kKLineWeek, kKLineMonth}) {
        SCOPED_TRACE(slot);
        const auto& mine = stock->mpKLineArys[static_cast<size_t>(slot)];
        const auto& theirs = server[static_cast<size_t>(slot - kKLineWeek)];
        ASSERT_EQ(mine.size(), theirs.size());
        // The last bar goes on with the live quote; every closed one is the server's.
        for (size_t i = 0; i + 1 < mine.size(); ++i) {
            SCOPED_TRACE(FormatDateTime(theirs[i].mTime));
            EXPECT_EQ(DateToYmd(mine[i].mTime), DateToYmd(theirs[i].mTime));
            EXPECT_FLOAT_EQ(mine[i].msOpen, theirs[i].msOpen);
            EXPECT_FLOAT_EQ(mine[i].msHigh, theirs[i].msHigh);
            EXPECT_FLOAT_EQ(mine[i].msLow, theirs[i].msLow);
            EXPECT_FLOAT_EQ(mine[i].msClose, theirs[i].msClose);
            // Packed quantities keep 30 bits: sums of packed days may differ in the last.
            EXPECT_NEAR(static_cast<double>(mine[i].mi64Volume),
                        static_cast<double>(theirs[i].mi64Volume),
                        theirs[i].mi64Volume * 1e-6 + 64);
        }
        EXPECT_EQ(DateToYmd(mine.back().mTime), DateToYmd(theirs.back().mTime));
    }
}

TEST_F(SeriesServerTest, TicksInFullAndAskedAgainAndMarksAskedTwice) {
    TCommodity* stock = FirstStock();
    ASSERT_NE(stock, nullptr);
    const std::string code = stock->mstrFullCode();
    ds().mAskDynaInfo(utCJMX, code, true);
    ds().Series().mAskCJMX(code, -1, kAllBars, crtNone);
    ASSERT_TRUE(PumpUntil([&] { return Told("cjmx " + code) == 1; }));
    const int first = stock->miCJMXNum();
    ASSERT_GT(first, 10);
    EXPECT_EQ(stock->miCJMXPos, first);
    ds().Series().mAskCJMX(code, -1, kAllBars, crtNone);
    ASSERT_TRUE(PumpUntil([&] { return Told("cjmx " + code) == 2; }));
    EXPECT_GE(stock->miCJMXNum(), first);
    EXPECT_EQ(stock->miCJMXPos, stock->miCJMXNum());
    for (int i = 1; i < stock->miCJMXNum(); ++i) {
        ASSERT_LE(stock->CJMXAry[i - 1].m_time, stock->CJMXAry[i].m_time);
    }

    // Marks asked twice: the second past-marks answer carries only the mark; neither
    // answer doubles a mark.
    const auto count = [&] {
        size_t n = stock->mCurrentMines.mMines.size();
        for (const TInfoMines& day : stock->mHistoryMines) n += day.mMines.size();
        return n;
    };
    const auto ask = [&] {
        const size_t sent = received().size();
        ds().Series().mAskHistoryMine(code);
        ds().Series().mAskCurMine(code);
        return PumpUntil([&] {
            return std::count_if(received().begin() + static_cast<long>(sent), received().end(),
                                 [](const TCMDHEAD& h) {
                                     return h.m_wCmdType == msg::kHistoryMine ||
                                            h.m_wCmdType == msg::kCurMine;
                                 }) == 2;
        });
    };
    ASSERT_TRUE(ask());
    const size_t once = count();
    const uint16_t mark = stock->mHistoryMineCrc;
    ASSERT_TRUE(ask());
    EXPECT_EQ(count(), once);
    EXPECT_EQ(stock->mHistoryMineCrc, mark);
    for (size_t i = 1; i < stock->mHistoryMines.size(); ++i) {
        EXPECT_LT(stock->mHistoryMines[i - 1].mDate, stock->mHistoryMines[i].mDate);
    }
}

// The call auction needs a morning before 09:25.
class AuctionServerTest : public SeriesServerTest {
  protected:
    static void SetUpTestSuite() { StartServer({"--clock", "replay:2026-12-10T09:16@30"}); }
};

TEST_F(AuctionServerTest, CallAuctionBeforeAndAfterItsEnd) {
    TCommodity* stock = FirstStock();
    ASSERT_NE(stock, nullptr);
    const std::string code = stock->mstrFullCode();
    ds().mAskDynaInfo(utCJMX, code, true);
    ds().Series().mAskCJMX(code, -1, kAllBars, crtAuction);
    ASSERT_TRUE(PumpUntil([&] { return Told("cjmx " + code) >= 1; }));
    EXPECT_FALSE(stock->mbAuctionFinished);
    ASSERT_EQ(stock->AuctionAry.size(), 11u);  // 09:15 .. 09:25
    const uint32_t early =
        std::accumulate(stock->AuctionAry.begin(), stock->AuctionAry.end(), 0u,
                        [](uint32_t a, const TMinInfo& m) { return a + m.mcNewVol; });
    EXPECT_GT(early, 0u);

    ASSERT_EQ(server_->Control("advance 10").rfind("ok", 0), 0u);
    const int told = Told("cjmx " + code);
    ds().Series().mAskCJMX(code, -1, kAllBars, crtAuction);
    ASSERT_TRUE(PumpUntil([&] { return Told("cjmx " + code) > told; }));
    EXPECT_TRUE(stock->mbAuctionFinished);
    EXPECT_GT(stock->AuctionAry[10].msPrice, 0);  // the match at 09:25
}

}  // namespace
