// The series merges on one security: trade-time slots, trend days and their growth, the
// minute line and the last K-line bar following live quotes, ticks and call-auction ticks,
// K-line merges and the weekly and monthly bars built from daily ones.
#include <gtest/gtest.h>

#include <numeric>

#include "core/KLineSynthesis.h"
#include "core/SeriesMerge.h"
#include "core/TradeTime.h"

namespace {

constexpr uint32_t kToday = 20261210;  // a Thursday

TDateTime At(uint32_t ymd, int h, int m, int s = 0) {
    return YmdToDate(ymd) + EncodeTime(h, m, s);
}

uint32_t Wire(uint32_t ymd, int h = 0, int m = 0, int s = 0) {
    return DateTimeToWireTime(At(ymd, h, m, s));
}

class SeriesMergeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tt_.mpFrag = {{930, 1130}, {1300, 1500}};
        exc_.mwPrefix = kPrefixSH;
        exc_.mwMarketAttr = 0x0003;
        exc_.mcDate = kToday;
        Make(c_, "600000", ctSTOCK);
    }
    void Make(TCommodity& c, const char* code, TCommodityType kind) {
        c.mTradeTime = &tt_;
        c.mExcInfo = &exc_;
        c.SetmstrCode(code);
        c.SetmwExcPre(kPrefixSH);
        c.SetmeCommType(kind);
        c.SetmbyPrec(2);
        c.SetmwVolUnit(100);
        c.SetmsLastClose(10);
    }
    // A trend answer of n minutes at `price`, the running volume growing by `step` a minute.
    static std::vector<uint8_t> TrendBody(uint32_t ymd, int n, double price, int64_t step,
                                          int64_t amountStep = 0) {
        std::vector<TTrendMinute> minutes;
        for (int i = 0; i < n; ++i) {
            const int64_t amount = amountStep != 0
                                       ? amountStep * (i + 1)
                                       : static_cast<int64_t>(step * (i + 1) * price * 100);
            minutes.push_back(TTrendMinute{PriceToScaled(price, 2), PackQuantity(step * (i + 1)),
                                           PackQuantity(amount), 0});
        }
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeTrendAnswer(w, Wire(ymd), 1, minutes);
        return body;
    }
    static void Merge(TCommodity& c, int day, const std::vector<uint8_t>& body) {
        MergeTrendDay(c, day, DecodeTrendAnswer(body.data(), body.size()));
    }
    void Quote(TDateTime t, float price, int64_t volume, int64_t amount) {
        c_.SetmTime(t);
        c_.SetmsOpen(10);
        c_.SetmsNew(price);
        c_.SetmsHigh(std::max(price, c_.msHigh()));
        c_.SetmsLow(c_.msLow() > 0 ? std::min(price, c_.msLow()) : price);
        c_.Setmi64Volume(volume);
        c_.Setmi64Amount(amount);
    }
    int64_t TodayVolume() const {
        const int s = c_.miTradeInterval + 1;
        const auto first = c_.MinAry.begin() + (c_.miTimeCount - 1) * s;
        return std::accumulate(first, c_.MinAry.begin() + c_.miMinNum, int64_t{0},
                               [](int64_t a, const TMinInfo& m) { return a + m.mcNewVol; });
    }

    TTradeTime tt_;
    TExcInfo exc_;
    TCommodity c_;
    TLiveRules rules_{925};
};

TEST(TradeTimeTest, ClockAndSlot) {
    TTradeTime day;
    day.mpFrag = {{930, 1130}, {1300, 1500}};
    struct {
        int h, m, s, slot;
    } cases[] = {{9, 29, 59, -1},  {9, 30, 0, 0},  {9, 30, 1, 1},   {9, 31, 0, 1},
                 {11, 30, 0, 120}, {12, 0, 0, -1}, {13, 0, 0, 120}, {13, 0, 1, 121},
                 {15, 0, 0, 240},  {15, 0, 1, -1}};
    for (const auto& k : cases) {
        EXPECT_EQ(TradeSlotOf(day, k.h * 3600 + k.m * 60 + k.s), k.slot) << k.h << ":" << k.m;
    }
    EXPECT_EQ(TradeSlotClock(day, 0), 930);
    EXPECT_EQ(TradeSlotClock(day, 120), 1130);
    EXPECT_EQ(TradeSlotClock(day, 121), 1301);
    EXPECT_EQ(TradeSlotClock(day, 240), 1500);
    EXPECT_EQ(TradeSlotClock(day, 999), 1500);

    // A night fragment runs past midnight; its slots come first.
    TTradeTime night;
    night.mpFrag = {{2100, 230}, {900, 1015}};
    EXPECT_EQ(TradeSlotOf(night, 23 * 3600 + 59 * 60 + 30), 180);
    EXPECT_EQ(TradeSlotOf(night, 1 * 3600), 240);
    EXPECT_EQ(TradeSlotOf(night, 9 * 3600 + 60), 331);
    EXPECT_EQ(TradeSlotClock(night, 330), 230);
    EXPECT_EQ(TradeSlotClock(night, 331), 901);
}

TEST_F(SeriesMergeTest, TrendDaysGrowWithTheLatestKept) {
    Merge(c_, 0, TrendBody(kToday, 30, 10.5, 100));
    ASSERT_EQ(c_.miTimeCount, 1);
    EXPECT_EQ(c_.miMinNum, 30);
    const TMinInfo latest = c_.MinAry[29];

    // Day 2 grows the array by two days; the held day stays the latest, and the minutes
    // held of it move back by both days' slots.
    Merge(c_, 2, TrendBody(20261208, 241, 9.8, 50));
    const int s = 241;
    ASSERT_EQ(c_.miTimeCount, 3);
    ASSERT_EQ(c_.MinAry.size(), 3u * s);
    EXPECT_EQ(c_.miMinNum, 2 * s + 30);
    EXPECT_EQ(c_.MinAry[2 * s + 29].mi64Volume, latest.mi64Volume);
    EXPECT_EQ(DateToYmd(c_.MinTimes[2]), kToday);
    EXPECT_EQ(DateToYmd(c_.MinTimes[0]), 20261208u);
    EXPECT_EQ(c_.MinTimes[1], 0);

    // An empty answer clears a past day.
    Merge(c_, 2, {});
    EXPECT_EQ(c_.MinTimes[0], 0);
    EXPECT_EQ(c_.MinAry[10].msPrice, 0);
}

TEST_F(SeriesMergeTest, TrendMinutesRepeatAndNeverGoNegative) {
    std::vector<TTrendMinute> minutes = {
        {PriceToScaled(10.2, 2), PackQuantity(100), PackQuantity(102000), 0},
        {0, 0, 0, 0},                                                         // no trade
        {PriceToScaled(10.3, 2), PackQuantity(90), PackQuantity(95000), 0}};  // totals fell
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeTrendAnswer(w, Wire(kToday), 1, minutes);
    Merge(c_, 0, body);
    EXPECT_EQ(c_.MinAry[0].mcNewVol, 100u);
    EXPECT_FLOAT_EQ(c_.MinAry[0].msAvgPrice, 10.2f);  // amount / (volume x lot)
    EXPECT_FLOAT_EQ(c_.MinAry[1].msPrice, 10.2f);
    EXPECT_EQ(c_.MinAry[1].mi64Volume, 100);
    EXPECT_EQ(c_.MinAry[1].mcNewVol, 0u);
    EXPECT_EQ(c_.MinAry[2].mcNewVol, 0u);
    EXPECT_EQ(c_.MinAry[2].mcNewAmount, 0);
    EXPECT_FLOAT_EQ(c_.MinAry[240].msPrice, 10.3f);  // the rest of the day repeats
}

TEST_F(SeriesMergeTest, AverageLineNeedsItsHeaderAndADay) {
    TCommodity index;
    Make(index, "000001", ctINDEX);
    Merge(index, 0, TrendBody(kToday, 3, 3000, 1000));
    EXPECT_EQ(index.MinAry[1].msAvgPrice, 0);  // left to the average line

    std::vector<TAverageMinute> avg(3);
    avg[0].average = PriceToScaled(2990, 2);
    avg[0].change = -5;
    avg[2].average = PriceToScaled(2995, 2);
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeAverageAnswer(w, Wire(kToday), 1, avg);
    // Without its header (a 5-byte body) nothing is read.
    MergeAverageDay(index, 0, DecodeTrendAnswer(body.data(), 5));
    EXPECT_EQ(index.MinAry[0].msAvgPrice, 0);
    // A day not held is not grown by an average line.
    MergeAverageDay(index, 1, DecodeTrendAnswer(body.data(), body.size()));
    EXPECT_EQ(index.miTimeCount, 1);

    MergeAverageDay(index, 0, DecodeTrendAnswer(body.data(), body.size()));
    EXPECT_FLOAT_EQ(index.MinAry[0].msAvgPrice, 2990);
    EXPECT_EQ(index.MinAry[0].miUpDownPercent, -5);
    EXPECT_FLOAT_EQ(index.MinAry[1].msAvgPrice, 2990);  // 0: the previous minute's
    EXPECT_FLOAT_EQ(index.MinAry[2].msAvgPrice, 2995);
    // A later minute answer keeps what the average line wrote.
    Merge(index, 0, TrendBody(kToday, 3, 3001, 1000));
    EXPECT_FLOAT_EQ(index.MinAry[2].msAvgPrice, 2995);
}

TEST_F(SeriesMergeTest, HeadlineIndexMinuteAmountsDoNotOverflow) {
    TCommodity index;
    Make(index, "000001", ctINDEX);
    const int64_t perMinute = 12'000'000'000;  // above 2^32
    Merge(index, 0, TrendBody(kToday, 2, 3000, 1'000'000, perMinute));
    EXPECT_NEAR(static_cast<double>(index.MinAry[1].mcNewAmount), perMinute, perMinute * 1e-6);
}

TEST_F(SeriesMergeTest, LiveMinutesFillGapsAndKeepTheDayVolume) {
    Merge(c_, 0, TrendBody(kToday, 31, 10.5, 100));  // 09:30 .. 10:00
    const int64_t held = c_.MinAry[30].mi64Volume;
    // Three minutes after the last held minute: two repeats without volume, then the quote.
    Quote(At(kToday, 10, 2, 30), 10.7f, held + 700, c_.MinAry[30].mi64Amount + 700 * 1070);
    EXPECT_TRUE(FollowQuoteTrend(c_, rules_));
    EXPECT_EQ(c_.miMinNum, 34);
    EXPECT_EQ(c_.MinAry[31].mi64Volume, held);
    EXPECT_EQ(c_.MinAry[31].mcNewVol, 0u);
    EXPECT_EQ(c_.MinAry[32].mcNewVol, 0u);
    EXPECT_EQ(c_.MinAry[33].mcNewVol, 700u);
    EXPECT_FLOAT_EQ(c_.MinAry[33].msPrice, 10.7f);
    EXPECT_EQ(TodayVolume(), c_.mi64Volume());

    // The same minute again updates it; an earlier minute changes nothing.
    Quote(At(kToday, 10, 2, 50), 10.8f, held + 900, c_.mi64Amount() + 200 * 1080);
    EXPECT_TRUE(FollowQuoteTrend(c_, rules_));
    EXPECT_EQ(c_.MinAry[33].mcNewVol, 900u);
    EXPECT_EQ(TodayVolume(), c_.mi64Volume());
    Quote(At(kToday, 10, 0, 10), 10.1f, held + 950, c_.mi64Amount());
    EXPECT_FALSE(FollowQuoteTrend(c_, rules_));
    EXPECT_EQ(c_.miMinNum, 34);
    // A volume that went down gives no negative minute.
    Quote(At(kToday, 10, 3, 10), 10.1f, held, c_.mi64Amount() - 5000);
    EXPECT_TRUE(FollowQuoteTrend(c_, rules_));
    EXPECT_EQ(c_.MinAry[34].mcNewVol, 0u);
    EXPECT_EQ(c_.MinAry[34].mcNewAmount, 0);
    // Outside the fragments nothing changes.
    Quote(At(kToday, 12, 0), 10.1f, held, c_.mi64Amount());
    EXPECT_TRUE(FollowQuoteTrend(c_, rules_));
    EXPECT_EQ(c_.miMinNum, 35);
}

TEST_F(SeriesMergeTest, LiveMinutesOfAMultiDayArrayStayInToday) {
    Merge(c_, 1, TrendBody(20261209, 241, 9.9, 1000));
    Merge(c_, 0, {});  // today not traded yet
    ASSERT_EQ(c_.miTimeCount, 2);
    ASSERT_EQ(c_.miMinNum, 241);
    // The first quote of today lands in its own slot; the minutes before it repeat the
    // previous close, never yesterday's last minute and its running totals.
    Quote(At(kToday, 9, 32, 10), 10.2f, 500, 510000);
    EXPECT_TRUE(FollowQuoteTrend(c_, rules_));
    EXPECT_EQ(c_.miMinNum, 241 + 4);
    EXPECT_FLOAT_EQ(c_.MinAry[241].msPrice, 10);
    EXPECT_EQ(c_.MinAry[241].mi64Volume, 0);
    EXPECT_EQ(c_.MinAry[244].mcNewVol, 500u);
    EXPECT_EQ(c_.MinAry[244].mcNewAmount, 510000);
    EXPECT_EQ(TodayVolume(), 500);
    // Yesterday is untouched.
    EXPECT_EQ(c_.MinAry[240].mi64Volume, 241 * 1000);
}

TEST_F(SeriesMergeTest, LiveMinutesWaitForOutstandingRequests) {
    Merge(c_, 0, TrendBody(kToday, 5, 10, 100));
    c_.miMinAskCount = 1;
    Quote(At(kToday, 9, 40), 10.7f, 1000, 100);
    EXPECT_FALSE(FollowQuoteTrend(c_, rules_));
    c_.miMinAskCount = 0;
    c_.miMinDays = 2;
    EXPECT_FALSE(FollowQuoteTrend(c_, rules_));
    // Without minutes only the end of the call auction starts a day.
    TCommodity fresh;
    Make(fresh, "600519", ctSTOCK);
    fresh.SetmTime(At(kToday, 9, 24));
    EXPECT_FALSE(FollowQuoteTrend(fresh, rules_));
    fresh.SetmTime(At(kToday, 9, 25, 3));
    fresh.SetmsNew(10.1f);
    EXPECT_TRUE(FollowQuoteTrend(fresh, rules_));
    EXPECT_EQ(fresh.miMinNum, 1);
    EXPECT_FLOAT_EQ(fresh.MinAry[0].msPrice, 10.1f);
}

TEST(TradeTypeTest, OpenedAndClosed) {
    struct {
        bool atBid;
        int64_t volume, oi, prev;
        int kind, opened, closed;
    } cases[] = {{false, 10, 104, 100, 1, 7, 3}, {true, 10, 104, 100, 3, 7, 3},
                 {false, 10, 90, 100, 6, 0, 10}, {false, 10, 110, 100, 5, 10, 0},
                 {true, 10, 98, 100, 2, 4, 6},   {false, 10, 98, 100, 4, 4, 6},
                 {true, 10, 100, 100, 8, 5, 5},  {false, 10, 100, 100, 7, 5, 5},
                 {false, 3, 110, 100, 0, 0, 0},  {false, 3, 90, 100, 0, 0, 0}};
    for (const auto& k : cases) {
        int32_t opened = -1, closed = -1;
        EXPECT_EQ(mCalcTradeType(k.atBid, k.volume, k.oi, k.prev, &opened, &closed), k.kind);
        EXPECT_EQ(opened, k.opened);
        EXPECT_EQ(closed, k.closed);
    }
}

std::vector<uint8_t> TickBody(int32_t next, const std::vector<TTickItem>& ticks) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCJMXAnswer(w, next, ticks);
    return body;
}

TEST_F(SeriesMergeTest, TicksAskedAgainAppendOnlyWhatIsNew) {
    std::vector<TTickItem> ticks;
    for (int i = 0; i < 5; ++i) {
        ticks.push_back(TTickItem{Wire(kToday, 9, 30, i),
                                  PriceToScaled(10 + i * 0.01, 2) | (i % 2 ? kTickAtAsk : 0u),
                                  PackQuantity(100 + i), 0});
    }
    auto answer = [](const std::vector<uint8_t>& b) {
        return DecodeCJMXAnswer(b.data(), b.size());
    };
    const std::vector<uint8_t> first =
        TickBody(3, std::vector<TTickItem>(ticks.begin(), ticks.begin() + 3));
    AppendTicks(c_, answer(first));
    ASSERT_EQ(c_.miCJMXNum(), 3);
    EXPECT_EQ(c_.CJMXAry[1].miTag, 1);
    EXPECT_EQ(c_.CJMXAry[0].miTag, -1);
    // All of the day again: the three held are not added twice.
    const std::vector<uint8_t> all = TickBody(5, ticks);
    AppendTicks(c_, answer(all));
    ASSERT_EQ(c_.miCJMXNum(), 5);
    EXPECT_EQ(c_.CJMXAry[4].mcVolume, 104u);
    EXPECT_EQ(c_.miCJMXPos, 5);
    AppendTicks(c_, answer(all));
    EXPECT_EQ(c_.miCJMXNum(), 5);
}

TEST_F(SeriesMergeTest, AuctionAskedAgainReplacesItsVolumes) {
    const TTimeFrag frag{915, 925};
    const std::vector<uint8_t> body =
        TickBody(2, {{Wire(kToday, 9, 15, 20), PriceToScaled(10.1, 2), 300, 0},
                     {Wire(kToday, 9, 24, 59), PriceToScaled(10.2, 2), 200, 0}});
    const TCJMXAnswer a = DecodeCJMXAnswer(body.data(), body.size());
    EXPECT_TRUE(MergeAuctionTicks(c_, frag, a));
    EXPECT_TRUE(MergeAuctionTicks(c_, frag, a));
    ASSERT_EQ(c_.AuctionAry.size(), 11u);
    EXPECT_EQ(c_.AuctionAry[0].mcNewVol, 300u);
    EXPECT_EQ(c_.AuctionAry[9].mcNewVol, 200u);
    EXPECT_FALSE(c_.mbAuctionFinished);
    // The tick at the open of continuous trading ends the auction.
    const std::vector<uint8_t> done =
        TickBody(3, {{Wire(kToday, 9, 15, 20), PriceToScaled(10.1, 2), 300, 0},
                     {Wire(kToday, 9, 25, 0), PriceToScaled(10.2, 2), 500, 0},
                     {Wire(kToday, 9, 30, 0), PriceToScaled(10.2, 2), 0, 0}});
    MergeAuctionTicks(c_, frag, DecodeCJMXAnswer(done.data(), done.size()));
    EXPECT_TRUE(c_.mbAuctionFinished);
    EXPECT_EQ(c_.AuctionAry[10].mcNewVol, 500u);
    EXPECT_EQ(c_.AuctionAry[9].mcNewVol, 0u);
}

TKLineInfo Bar(TDateTime t, float close, int64_t volume) {
    TKLineInfo b;
    b.mTime = t;
    b.msOpen = b.msHigh = b.msLow = b.msClose = close;
    b.mi64Volume = volume;
    b.mi64Amount = volume * 10;
    return b;
}

TEST_F(SeriesMergeTest, OverlappingKLineAnswersNeverDuplicateBars) {
    std::vector<TKLineInfo> first;
    for (int d = 1; d <= 5; ++d) first.push_back(Bar(At(20261200 + d, 8, 0), 10, d));
    EXPECT_EQ(MergeKLineBars(c_, kKLineDay, first).added, 5);
    EXPECT_TRUE(c_.mbKLineFirstReq);

    // Overlapping at both ends, the overlap with new values, one bar out of order.
    std::vector<TKLineInfo> again = {
        Bar(At(20261130, 8, 0), 9, 30), Bar(At(20261203, 8, 0), 11, 33),
        Bar(At(20261202, 8, 0), 12, 99), Bar(At(20261205, 8, 0), 12, 55),
        Bar(At(20261207, 8, 0), 13, 77)};
    const TKLineMerge m = MergeKLineBars(c_, kKLineDay, again);
    EXPECT_EQ(m.added, 2);
    EXPECT_EQ(m.inFront, 1);
    const auto& bars = c_.mpKLineArys[kKLineDay];
    ASSERT_EQ(bars.size(), 7u);
    for (size_t i = 1; i < bars.size(); ++i) EXPECT_LT(bars[i - 1].mTime, bars[i].mTime);
    EXPECT_EQ(bars[3].mi64Volume, 33);  // 12-03 replaced
    EXPECT_EQ(bars[2].mi64Volume, 2);   // 12-02 came out of order: dropped
    EXPECT_EQ(bars[5].mi64Volume, 55);
}

TKLineInfo DayBar(int y, int m, int d, float o, float h, float l, float c, int64_t v) {
    TKLineInfo b;
    b.mTime = EncodeDate(y, m, d) + 8.0 / 24;
    b.msOpen = o;
    b.msHigh = h;
    b.msLow = l;
    b.msClose = c;
    b.mi64Volume = v;
    b.mi64Amount = v * 10;
    return b;
}

TEST(KLineSynthesisTest, WeeksAndMonths) {
    EXPECT_EQ(WeekBarCapacity(60), 17u);
    EXPECT_EQ(MonthBarCapacity(60), 6u);
    EXPECT_EQ(WeekBarCapacity(50), 50u);

    // Friday, Monday (a new week: lower weekday), Friday, the next Friday (168 hours on),
    // a Wednesday (lower weekday), and the Thursday of the week after (a later weekday, but
    // more than a week on).
    std::vector<TKLineInfo> days = {
        DayBar(2024, 5, 31, 1, 2, 1, 2, 10),  DayBar(2024, 6, 3, 2, 5, 1, 3, 20),
        DayBar(2024, 6, 7, 3, 4, 0.5, 4, 30), DayBar(2024, 6, 14, 4, 4, 4, 4, 40),
        DayBar(2024, 6, 19, 4, 4, 4, 4, 50),  DayBar(2024, 6, 27, 4, 4, 4, 4, 60)};
    const std::vector<TKLineInfo> weeks = BuildWeekBars(days);
    ASSERT_EQ(weeks.size(), 5u);
    EXPECT_EQ(weeks[1].msOpen, 2.0f);
    EXPECT_EQ(weeks[1].msHigh, 5.0f);
    EXPECT_EQ(weeks[1].msLow, 0.5f);
    EXPECT_EQ(weeks[1].msClose, 4.0f);
    EXPECT_EQ(weeks[1].mi64Volume, 50);
    EXPECT_EQ(weeks[1].mTime, days[2].mTime);

    const std::vector<TKLineInfo> months = BuildMonthBars(days);
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(months[1].mi64Volume, 200);

    // Sixty bars in sixty different months: a sparse history keeps every month and week;
    // only an explicit limit cuts.
    std::vector<TKLineInfo> spread;
    for (int m = 0; m < 60; ++m)
        spread.push_back(DayBar(2000 + m / 12, m % 12 + 1, 3, 1, 1, 1, 1, 1));
    EXPECT_EQ(BuildMonthBars(spread).size(), 60u);
    EXPECT_EQ(BuildWeekBars(spread).size(), 60u);
    EXPECT_EQ(BuildWeekBars(spread, 4).size(), 4u);
    EXPECT_TRUE(BuildWeekBars({}).empty());
}

TEST_F(SeriesMergeTest, IntradayLiveBarsStayOnTheirGrid) {
    // 5-minute bars up to 10:05, the last one of them partial (timed 10:02 by the server).
    std::vector<TKLineInfo> bars = {Bar(At(kToday, 9, 55), 10, 100),
                                    Bar(At(kToday, 10, 0), 10, 200),
                                    Bar(At(kToday, 10, 2), 10, 50)};
    MergeKLineBars(c_, 1, bars);
    FinishFirstKLineRequest(c_, 1);
    EXPECT_EQ(c_.KLineLastVol[1], 300);  // the day's volume before the last bar
    c_.SetmsHigh(10);
    c_.SetmsLow(10);
    // A quote inside the partial bar's period updates it with the volume since it began.
    Quote(At(kToday, 10, 4, 10), 10.2f, 380, 3800);
    EXPECT_EQ(FollowQuoteKLine(c_, 1, rules_), TBarFollow::Updated);
    EXPECT_EQ(c_.mpKLineArys[1].back().mi64Volume, 80);
    // A quote long after starts the bar of its own period, on the grid.
    Quote(At(kToday, 10, 17, 40), 10.4f, 500, 5000);
    EXPECT_EQ(FollowQuoteKLine(c_, 1, rules_), TBarFollow::Added);
    const auto& held = c_.mpKLineArys[1];
    ASSERT_EQ(held.size(), 4u);
    EXPECT_DOUBLE_EQ(held.back().mTime, At(kToday, 10, 20));
    EXPECT_EQ(held.back().mi64Volume, 120);
    Quote(At(kToday, 10, 19, 0), 10.5f, 520, 5200);
    EXPECT_EQ(FollowQuoteKLine(c_, 1, rules_), TBarFollow::Updated);
    EXPECT_EQ(held.back().mi64Volume, 140);
    // 60-minute bars end at 10:30, 11:30, 14:00 and 15:00.
    EXPECT_EQ(BarGridEnd(tt_, 11 * 3600 + 20 * 60, 60), 1130);
    EXPECT_EQ(BarGridEnd(tt_, 13 * 3600 + 60, 60), 1400);
    EXPECT_EQ(BarGridEnd(tt_, 9 * 3600 + 30 * 60, 5), 935);
    EXPECT_EQ(BarGridEnd(tt_, 12 * 3600, 5), -1);
}

TEST_F(SeriesMergeTest, IntradayWithoutBarsAsksHistoryOutsideTheAuction) {
    c_.KLineFirstReqFinished[0] = true;
    Quote(At(kToday, 10, 0, 5), 10, 100, 1000);
    EXPECT_EQ(FollowQuoteKLine(c_, 0, rules_), TBarFollow::AskHistory);
    Quote(At(kToday, 9, 26), 10, 100, 1000);
    EXPECT_EQ(FollowQuoteKLine(c_, 0, rules_), TBarFollow::Added);
    EXPECT_DOUBLE_EQ(c_.mpKLineArys[0].back().mTime, At(kToday, 9, 31));
}

TEST_F(SeriesMergeTest, WeeklyLiveBarKeepsTheWeeksVolume) {
    // Monday to Wednesday of this week, then today's daily bar from the server.
    std::vector<TKLineInfo> days = {
        Bar(At(20261204, 8, 0), 10, 1000), Bar(At(20261207, 8, 0), 10, 100),
        Bar(At(20261208, 8, 0), 10, 200), Bar(At(20261209, 8, 0), 10, 300),
        Bar(At(kToday, 8, 0), 10, 40)};
    MergeKLineBars(c_, kKLineDay, days);
    FinishFirstKLineRequest(c_, kKLineDay);
    BuildLongerKLines(c_);
    ASSERT_EQ(c_.mpKLineArys[kKLineWeek].size(), 2u);
    EXPECT_EQ(c_.mpKLineArys[kKLineWeek].back().mi64Volume, 640);
    c_.SetmsHigh(10);
    c_.SetmsLow(10);
    Quote(At(kToday, 10, 0), 10.3f, 75, 750);
    EXPECT_EQ(FollowQuoteKLine(c_, kKLineDay, rules_), TBarFollow::Updated);
    EXPECT_EQ(c_.mpKLineArys[kKLineDay].back().mi64Volume, 75);
    EXPECT_EQ(FollowQuoteKLine(c_, kKLineWeek, rules_), TBarFollow::Updated);
    EXPECT_EQ(c_.mpKLineArys[kKLineWeek].back().mi64Volume, 675);
    EXPECT_EQ(FollowQuoteKLine(c_, kKLineMonth, rules_), TBarFollow::Updated);
    EXPECT_EQ(c_.mpKLineArys[kKLineMonth].back().mi64Volume, 1675);
    // Built again (a repeated download), the totals are the same.
    BuildLongerKLines(c_);
    EXPECT_EQ(FollowQuoteKLine(c_, kKLineWeek, rules_), TBarFollow::Updated);
    EXPECT_EQ(c_.mpKLineArys[kKLineWeek].back().mi64Volume, 675);
    // A week whose last bar was an earlier day takes that bar's volume and moves to today.
    c_.mpKLineArys[kKLineWeek].back().mTime = At(20261209, 8, 0);
    c_.mpKLineArys[kKLineWeek].back().mi64Volume = 600;
    EXPECT_EQ(FollowQuoteKLine(c_, kKLineWeek, rules_), TBarFollow::Updated);
    EXPECT_EQ(c_.mpKLineArys[kKLineWeek].back().mi64Volume, 675);
    EXPECT_EQ(DateToYmd(c_.mpKLineArys[kKLineWeek].back().mTime), kToday);
}

}  // namespace
