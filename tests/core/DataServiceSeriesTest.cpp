// The series family through the data service with a fake network: the requests to the
// byte, the minute request counter, codes asked alone, the history day, K-line downloads,
// information marks and ticks.
#include <gtest/gtest.h>

#include "DataServiceFixture.h"
#include "core/ProtoSeries.h"

namespace {

constexpr uint32_t kToday = 20240105;  // the fixture's code-table date

// Starts the whole service over the fake network and subscribes the index SH000001 at position 0
// and SH600000 at position 1, which is why the tests put `1u << 8` into a stock's tag.
class DataServiceSeriesTest : public DataServiceFixture {
  protected:
    void SetUp() override {
        DataServiceFixture::SetUp();
        StartAll();
        Subscribe({"SH000001", "SH600000"});
    }
    void Subscribe(const std::vector<std::string>& codes) {
        ds_->mAskDynaInfo(utTrend, codes, true);
        // Clearing the log here means each test sees only the requests it makes after subscribing,
        // not the subscription's own.
        net_.Clear();
    }
    TSeriesStore& series() { return ds_->Series(); }
    TCommodity* Comm(const char* code) { return ds_->mGetCommByCode(code); }
    // Request tags carry the quote feed's subscription tag byte in bits 16 to 23, beside the kind
    // in the top byte, the code's position in bits 8 to 15 and a detail such as the day in the low
    // byte.
    uint32_t Sub() const { return uint32_t{ds_->Quotes().mbyTag()} << 16; }
    // Wire form of a code: the two-byte prefix low byte first, one length byte, then the code's
    // characters, so "600000" takes 3 + 6 = 9 bytes.
    static std::vector<uint8_t> CodeBytes(uint16_t prefix, const std::string& code) {
        std::vector<uint8_t> b = {static_cast<uint8_t>(prefix & 0xFF),
                                  static_cast<uint8_t>(prefix >> 8),
                                  static_cast<uint8_t>(code.size())};
        b.insert(b.end(), code.begin(), code.end());
        return b;
    }
    static std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    }
    // One day of `minutes` minutes at a constant price, dated kToday, with volume 100·(i+1) and
    // amount 100000·(i+1) for minute i, both packed.
    static std::vector<uint8_t> Trend(int minutes, double price) {
        std::vector<TTrendMinute> m;
        for (int i = 0; i < minutes; ++i) {
            m.push_back(TTrendMinute{PriceToScaled(price, 2), PackQuantity(100 * (i + 1)),
                                     PackQuantity(int64_t{100000} * (i + 1)), 0});
        }
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeTrendAnswer(w, DateTimeToWireTime(YmdToDate(kToday)), 1, m);
        return body;
    }
    // Daily bars of trading days (Monday to Friday) `firstDay` on, from 2023-01-02.
    static std::vector<uint8_t> Bars(int firstDay, int days) {
        std::vector<TKLineBar> bars;
        for (int d = firstDay; d < firstDay + days; ++d) {
            // Maps the trading-day index to a calendar offset that skips weekends: d = 7 gives
            // 7/5·7 + 7%5 = 9, so nine days after Monday 2023-01-02, a Wednesday.
            const double date = YmdToDate(20230102) + d / 5 * 7 + d % 5;
            const uint32_t t = DateTimeToWireTime(date + 8.0 / 24);
            bars.push_back(
                TKLineBar{t, 1000, 1100, 900, 1050, PackQuantity(100), PackQuantity(100000), 0, 0});
        }
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeKLineAnswer(w, kKLineDay, bars);
        return body;
    }
    // Counts exact event strings in the fake notifier's series log, so a repeated notification
    // shows as a higher count.
    int Told(const std::string& event) const {
        return static_cast<int>(std::count(notify_.series.begin(), notify_.series.end(), event));
    }
};

TEST_F(DataServiceSeriesTest, TrendRequestsToTheByte) {
    series().mAskZSInfo(2, true);
    const std::vector<TSentRequest> sent = net_.Of(msg::kTrend);
    // The index: days 1 and 0, each followed by its average line; then the stock.
    ASSERT_EQ(sent.size(), 6u);
    const uint32_t index = 0x06000000 | Sub();
    const uint32_t stock = index | 1u << 8;
    // The low byte is the day asked, and +10 marks its average line; only the index gets average
    // lines, so it has 4 requests out and the stock 2.
    const uint32_t tags[] = {index + 1, index + 11, index, index + 10, stock + 1, stock};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(sent[i].head.m_nExpandInfo, tags[i]) << i;
    EXPECT_EQ(sent[0].body, Join({0, 0, 1, 7}, CodeBytes(kPrefixSH, "000001")));
    // The average line keeps the body's length with the code's length byte cleared.
    std::vector<uint8_t> average = Join({0, 0, 1, 7}, CodeBytes(kPrefixSH, "000001"));
    // Byte 6 is the code's length byte, after the 4 request bytes and the 2 prefix bytes.
    average[6] = 0;
    EXPECT_EQ(sent[1].body, average);
    EXPECT_EQ(sent[5].body, Join({0, 0, 0, 7}, CodeBytes(kPrefixSH, "600000")));
    EXPECT_EQ(Comm("SH000001")->miMinAskCount, 4);
    EXPECT_EQ(Comm("SH600000")->miMinAskCount, 2);
    EXPECT_EQ(Comm("SH600000")->miTimeCount, 2);

    // Held days complete: nothing is asked, the chart is told at once.
    net_.Clear();
    // With both days held in full, the second ask finds nothing missing; the two tells are one for
    // the completed answers and one for the ask itself.
    Deliver(msg::kTrend, stock + 1, Trend(241, 10));
    Deliver(msg::kTrend, stock, Trend(30, 10));
    series().mAskZSInfo(2, false);
    EXPECT_TRUE(net_.Of(msg::kTrend).empty());
    EXPECT_EQ(Told("trend SH600000"), 2);
}

TEST_F(DataServiceSeriesTest, MinuteCounterEndsOncePerAnswerOrRefusal) {
    series().mAskZSInfo(2, true);
    const uint32_t stock = 0x06000000 | Sub() | 1u << 8;
    TCommodity* c = Comm("SH600000");
    // An empty day and a refusal each count once; the chart is told when both are in.
    Deliver(msg::kTrend, stock + 1, {});
    EXPECT_EQ(c->miMinAskCount, 1);
    Deliver(msg::kReject, stock, {});
    EXPECT_EQ(c->miMinAskCount, 0);
    EXPECT_EQ(Told("trend SH600000"), 1);
    // A late duplicate neither goes below zero nor tells again.
    Deliver(msg::kReject, stock, {});
    Deliver(msg::kTrend, stock, Trend(3, 10));
    EXPECT_EQ(c->miMinAskCount, 0);
    EXPECT_EQ(Told("trend SH600000"), 1);

    // Answers of a replaced subscription still end their requests, their data dropped.
    series().mAskZSInfo(2, true);  // day 0 again
    // The tag is taken before resubscribing, so it names the stock under the old subscription tag.
    const uint32_t old = 0x06000000 | Sub() | 1u << 8;
    Subscribe({"SZ000001"});
    Deliver(msg::kTrend, old, Trend(20, 10));
    EXPECT_EQ(c->miMinAskCount, 0);
    EXPECT_EQ(Told("trend SH600000"), 2);
    // The answer under the old tag is dropped, so the held day does not grow to 241 + 20 minutes.
    EXPECT_NE(c->miMinNum, 241 + 20);

    // A dropped connection ends what is still out.
    Subscribe({"SH000001", "SH600000"});
    series().mAskZSInfo(2, true);
    EXPECT_EQ(c->miMinAskCount, 1);
    // Disconnecting ends every request still out, for the index as well as the stock, and the
    // stock's chart is told once more.
    ds_->mDisconnect();
    EXPECT_EQ(c->miMinAskCount, 0);
    EXPECT_EQ(Comm("SH000001")->miMinAskCount, 0);
    EXPECT_EQ(Told("trend SH600000"), 3);
}

TEST_F(DataServiceSeriesTest, CodesAskedAloneNeverAlias) {
    // SZ000001 goes 256 places after SH600519: one byte of its position would name it.
    TQuoteFeed& q = ds_->Quotes();
    int filler = 0;
    // Adds filler codes until the list reaches the given size, so the next code added takes
    // exactly that position.
    const auto fill = [&](size_t until) {
        while (q.mAskCodeList().size() < until) q.mAddAskCode("SH9" + std::to_string(filler++));
    };
    const int32_t alias = q.mAddAskCode("SH600519");
    ASSERT_LT(alias, 256);
    fill(static_cast<size_t>(alias) + 256);
    series().mAskSingalZSInfo("SZ000001");
    const std::vector<TSentRequest> sent = net_.Of(msg::kTrend);
    ASSERT_EQ(sent.size(), 1u);
    const uint32_t tag = sent[0].head.m_nExpandInfo;
    // The position goes into the tag at full width: with an alias of 5, SZ000001 sits at 261 =
    // 0x105, whose low byte alone would name SH600519.
    EXPECT_EQ(tag, 0x12000000u | static_cast<uint32_t>(alias + 256) << 8);
    Deliver(msg::kTrend, tag, Trend(10, 11));
    const TCommodity* c = Comm("SZ000001");
    EXPECT_EQ(c->miMinNum, 10);
    EXPECT_EQ(c->miMinAskCount, 0);
    EXPECT_EQ(Told("trend SZ000001"), 1);
    // The answer reached SZ000001 only; the aliased code got no days.
    EXPECT_EQ(Comm("SH600519")->miTimeCount, 0);
}

TEST_F(DataServiceSeriesTest, HistoryDayIsTheDayNamed) {
    // Day 256 is refused without sending anything, and the call returns false.
    EXPECT_FALSE(series().mAskHistoryZSInfo("SH000001", 256));
    EXPECT_TRUE(net_.Of(msg::kTrend).empty());

    ASSERT_TRUE(series().mAskHistoryZSInfo("SH000001", 12));
    const std::vector<TSentRequest> sent = net_.Of(msg::kTrend);
    ASSERT_EQ(sent.size(), 2u);
    // The day number is the tag's low byte, and bit 16 marks the average line, as in 0x1601000C.
    EXPECT_EQ(sent[0].head.m_nExpandInfo, 0x1600000Cu);
    EXPECT_EQ(sent[1].head.m_nExpandInfo, 0x1601000Cu);
    // The average line's body ends after the cleared length byte.
    EXPECT_EQ(sent[1].body, Join({0, 0, 12, 7}, {kPrefixSH & 0xFF, kPrefixSH >> 8, 0}));

    Deliver(msg::kTrend, 0x1600000C, Trend(241, 3000));
    EXPECT_TRUE(notify_.series.empty());  // the average line is still out
    std::vector<TAverageMinute> avg(241);
    for (auto& a : avg) a.average = PriceToScaled(2999, 2);
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeAverageAnswer(w, DateTimeToWireTime(YmdToDate(kToday)), 1, avg);
    Deliver(msg::kTrend, 0x1601000C, body);
    // The event names the code and the count of days held, so a refused day shows as " 0".
    EXPECT_EQ(Told("history SH000001 1"), 1);
    const TCommodity* h = series().HistoryCmdt();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->miTimeCount, 1);  // day 12 is its one day
    EXPECT_FLOAT_EQ(h->MinAry[200].msPrice, 3000);
    EXPECT_FLOAT_EQ(h->MinAry[200].msAvgPrice, 2999);

    // A refused day tells that there is nothing.
    ASSERT_TRUE(series().mAskHistoryZSInfo("SH600000", 2));
    Deliver(msg::kReject, 0x16000002, {});
    EXPECT_EQ(Told("history SH600000 0"), 1);
}

TEST_F(DataServiceSeriesTest, WeeklyIsAskedAsDailyAndRebuiltOnEveryDownload) {
    series().mAskKLineInfo("SH600000", kKLineWeek, 0, krtCmdtChange, -100, kNoStart);
    std::vector<TSentRequest> sent = net_.Of(msg::kKLine);
    ASSERT_EQ(sent.size(), 1u);
    const uint32_t tag = 0x07000000 | Sub() | 1u << 8 | krtCmdtChange << 5 | 18;
    EXPECT_EQ(sent[0].head.m_nExpandInfo, tag);
    EXPECT_EQ(sent[0].body,
              Join({7, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0x80}, CodeBytes(kPrefixSH, "600000")));

    // Two packets that overlap by ten days.
    Deliver(msg::kKLine, tag, Bars(0, 300), msg::kAttrMorePackets);
    Deliver(msg::kKLine, tag, Bars(290, 100));
    TCommodity* c = Comm("SH600000");
    ASSERT_EQ(c->KLineNums(kKLineDay), 390);
    for (int i = 1; i < 390; ++i) {
        ASSERT_LT(c->mpKLineArys[kKLineDay][i - 1].mTime, c->mpKLineArys[kKLineDay][i].mTime);
    }
    EXPECT_TRUE(c->KLineReqFinished[kKLineWeek]);
    EXPECT_TRUE(c->KLineFirstReqFinished[kKLineWeek]);
    const int weeks = c->KLineNums(kKLineWeek);
    // Every week of these bars is a full five-day week, so 390 / 5 = 78 weeks.
    EXPECT_EQ(weeks, 78);  // 390 trading days
    EXPECT_GT(c->KLineNums(kKLineMonth), 12);
    // One tell for each of the two packets delivered.
    EXPECT_EQ(Told("kline SH600000 6"), 2);

    // Downloaded again: the longer periods are replaced, no error is raised.
    series().mAskKLineInfo("SH600000", kKLineWeek, 0, krtCmdtChange, -100, kNoStart);
    Deliver(msg::kKLine, tag, Bars(0, 390));
    EXPECT_EQ(c->KLineNums(kKLineWeek), weeks);
    EXPECT_TRUE(notify_.errors.empty());

    // Answers for another period than the one asked last are dropped; krtBlock is not
    // tied to the subscription.
    Deliver(msg::kKLine, (tag & ~0x1Fu) | 11, Bars(400, 5));
    EXPECT_EQ(c->KLineNums(kKLineDay), 390);
    series().mAskKLineInfo("SZ399001", 1, 0, krtBlock, -50, kNoStart);
    sent = net_.Of(msg::kKLine);
    EXPECT_EQ(sent.back().head.m_nExpandInfo & 0xFF, 11u);  // krtBlock, period 1 + 10
    // Nothing is sent for no bars.
    const size_t before = net_.Of(msg::kKLine).size();
    // Asking for 0 bars sends no request.
    series().mAskKLineInfo("SH600000", 7, 0, krtCmdtChange, 0, kNoStart);
    EXPECT_EQ(net_.Of(msg::kKLine).size(), before);
}

// A past-marks answer leads with its mark (7 by default); a current-marks answer has none.
std::vector<uint8_t> Marks(const std::vector<TInfoMarkItem>& marks, bool past, uint16_t mark = 7) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    if (past) {
        EncodeHistoryMineAnswer(w, mark, marks);
    } else {
        EncodeCurMineAnswer(w, marks);
    }
    return body;
}

TEST_F(DataServiceSeriesTest, MarksAskedAgainAreReplaced) {
    const uint32_t d1 = DateTimeToWireTime(YmdToDate(20231010)),
                   d2 = DateTimeToWireTime(YmdToDate(20231120));
    const std::vector<TInfoMarkItem> past = {
        {d1, 1, "a", "年报"}, {d1, 0, "b", "分红"}, {d2, 1, "c", "公告"}};
    series().mAskHistoryMine("SH600000");
    const std::vector<TSentRequest> sent = net_.Of(msg::kHistoryMine);
    ASSERT_EQ(sent.size(), 1u);
    const uint32_t tag = Sub() | 1;
    EXPECT_EQ(sent[0].head.m_nExpandInfo, tag);
    EXPECT_EQ(sent[0].body, Join({0, 0}, CodeBytes(kPrefixSH, "600000")));
    TCommodity* c = Comm("SH600000");
    for (int i = 0; i < 2; ++i) Deliver(msg::kHistoryMine, tag, Marks(past, true));
    ASSERT_EQ(c->mHistoryMines.size(), 2u);
    EXPECT_EQ(c->mHistoryMines[0].mMines.size(), 2u);
    EXPECT_EQ(c->mHistoryMines[1].mMines[0].mTitle, "公告");
    EXPECT_EQ(c->mHistoryMineCrc, 7);
    // The mark unchanged: only the mark comes back, and the marks stay.
    Deliver(msg::kHistoryMine, tag, Marks({}, true));
    EXPECT_EQ(c->mHistoryMines.size(), 2u);

    series().mAskCurMine("SH600000");
    EXPECT_EQ(net_.Of(msg::kCurMine).back().body,
              Join({0, 0, 0, 0, 0}, CodeBytes(kPrefixSH, "600000")));
    const uint32_t today = DateTimeToWireTime(YmdToDate(kToday));
    // The first current answer does not raise the tell; the second replaces the day's marks (one
    // left, not three) and tells once.
    Deliver(msg::kCurMine, tag, Marks({{today, 0, "x", "快讯"}, {today, 0, "y", "公告"}}, false));
    EXPECT_EQ(Told("kline SH600000 4"), 0);
    Deliver(msg::kCurMine, tag, Marks({{today, 0, "x", "快讯"}}, false));
    EXPECT_EQ(c->mCurrentMines.mMines.size(), 1u);
    EXPECT_EQ(DateToYmd(c->mCurrentMines.mDate), kToday);
    EXPECT_EQ(Told("kline SH600000 4"), 1);
}

TEST_F(DataServiceSeriesTest, TicksFinishOnTheLastPacketOrARefusal) {
    series().mAskCJMX("SH600000", -1, kAllBars, crtNone);
    const std::vector<TSentRequest> sent = net_.Of(msg::kCJMX);
    ASSERT_EQ(sent.size(), 1u);
    const uint32_t tag = 0x08000000 | Sub() | 1u << 8;
    EXPECT_EQ(sent[0].head.m_nExpandInfo, tag);
    EXPECT_EQ(sent[0].body,
              Join({0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0, 0, 0x80}, CodeBytes(kPrefixSH, "600000")));
    // Builds a tick packet of `n` identical ticks at kToday 09:36, with `next` as the position the
    // answer reports.
    const auto packet = [](int32_t next, int n) {
        std::vector<TTickItem> ticks(static_cast<size_t>(n),
                                     TTickItem{DateTimeToWireTime(YmdToDate(kToday) + 0.4),
                                               PriceToScaled(10, 2), PackQuantity(5), 0});
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        EncodeCJMXAnswer(w, next, ticks);
        return body;
    };
    TCommodity* c = Comm("SH600000");
    // The more-packets attribute keeps the request open; the packet without it finishes it,
    // holding 4 + 2 = 6 ticks.
    Deliver(msg::kCJMX, tag, packet(4, 4), msg::kAttrMorePackets);
    EXPECT_FALSE(c->mbCJMXReqFinished);
    Deliver(msg::kCJMX, tag, packet(6, 2));
    EXPECT_TRUE(c->mbCJMXReqFinished);
    EXPECT_EQ(c->miCJMXNum(), 6);
    EXPECT_EQ(c->miCJMXReqCount, 0);
    EXPECT_EQ(Told("cjmx SH600000"), 1);

    series().mAskCJMX("SH600000", 6, 100, crtNone);
    // A refusal of the follow-up ask from position 6 also finishes the request, zeroes its counter
    // and tells the chart.
    Deliver(msg::kReject, tag, {});
    EXPECT_TRUE(c->mbCJMXReqFinished);
    EXPECT_EQ(c->miCJMXReqCount, 0);
    EXPECT_EQ(Told("cjmx SH600000"), 2);
}

}  // namespace
