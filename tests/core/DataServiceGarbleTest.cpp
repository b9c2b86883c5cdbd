// Garbled answers of every type reach a started data service: bodies of every short length,
// random bytes, cut-off copies of a real answer, headers that claim more than arrived. The
// service must neither crash nor read outside the bytes it was given (the sanitizer build
// reports any such read), and it stays usable afterwards.
#include <algorithm>
#include <random>

#include "DataServiceFixture.h"
#include "ProtoTestUtil.h"
#include "core/ProtoSeries.h"

namespace {

// Every type the service may receive: the protocol's and the rejection.
std::vector<uint16_t> AnswerTypes() {
    std::vector<uint16_t> types(std::begin(kMessageTypes), std::end(kMessageTypes));
    types.push_back(msg::kReject);
    return types;
}

class DataServiceGarbleTest : public DataServiceFixture {
  protected:
    std::vector<uint8_t> Random(size_t n) {
        std::vector<uint8_t> v(n);
        for (uint8_t& b : v) b = static_cast<uint8_t>(rng_());
        return v;
    }
    // Tags the service tells apart: every data kind, with no request number, with the
    // service's last one and with a random one, and a tag of pure noise.
    std::vector<uint32_t> Tags() {
        std::vector<uint32_t> tags = {0, static_cast<uint32_t>(rng_())};
        for (uint8_t kind = 0; kind < 32; ++kind) {
            tags.push_back(MakeTag(kind, 0, 0));
            tags.push_back(MakeTag(kind, ds_->Quotes().mbyTag(), 0));
            tags.push_back(
                MakeTag(kind, static_cast<uint8_t>(rng_()), static_cast<uint16_t>(rng_())));
        }
        return tags;
    }
    // The service still answers a quote list after the noise.
    void ExpectUsable() {
        TCommodity* c = ds_->mGetCommByCode("SH600000");
        ASSERT_NE(c, nullptr);
        net_.Clear();
        ds_->mAskDynaInfo(utDynaInfo, c->mstrFullCode(), false);
        EXPECT_FALSE(net_.Of(msg::kDynaList).empty());
    }

    std::mt19937 rng_{20261213};
};

TEST_F(DataServiceGarbleTest, ShortAndRandomBodiesOfEveryType) {
    StartAll();
    for (uint16_t type : AnswerTypes()) {
        SCOPED_TRACE(type);
        for (uint32_t tag : Tags()) {
            for (size_t n = 0; n <= 48; ++n) Deliver(type, tag, Random(n));
            for (size_t n : {64u, 131u, 255u, 256u, 1000u, 4096u}) Deliver(type, tag, Random(n));
        }
        // Bodies of zeros and of ones: counts of 0 and of 0xFF with nothing behind them.
        for (size_t n : {1u, 2u, 4u, 11u, 17u, 64u}) {
            Deliver(type, 0, std::vector<uint8_t>(n, 0));
            Deliver(type, 0, std::vector<uint8_t>(n, 0xFF));
        }
    }
    ExpectUsable();
}

// Series answers carrying the tags of requests really outstanding, so the garbage reaches
// the merges: every short length, random bytes, cut-off copies of real answers. The series
// stay whole (arrays the size their counts say, bars in time order, counters not negative)
// and a chart asking again is answered.
TEST_F(DataServiceGarbleTest, SeriesAnswersWithLiveTags) {
    StartAll();
    ds_->mAskDynaInfo(utTrend, std::vector<std::string>{"SH000001", "SH600000"}, true);
    net_.Clear();
    TSeriesStore& series = ds_->Series();
    series.mAskZSInfo(3, true);
    series.mAskHistoryZSInfo("SH000001", 4);
    for (const char* code : {"SH000001", "SH600000"}) {
        series.mAskKLineInfo(code, kKLineWeek, 0, krtCmdtChange, -100, kNoStart);
        series.mAskKLineInfo(code, 1, 0, krtCmdtChange, -100, kNoStart);
        series.mAskCJMX(code, -1, kAllBars, crtNone);
        series.mAskCJMX(code, -1, kAllBars, crtAuction);
        series.mAskHistoryMine(code);
        series.mAskCurMine(code);
    }
    const std::vector<TSentRequest> asked = net_.sent;
    ASSERT_GT(asked.size(), 20u);

    // Real answers to cut: a day of minutes, a packet of bars, ticks, marks.
    std::vector<TTrendMinute> minutes(
        241, TTrendMinute{PriceToScaled(10, 2), PackQuantity(100), PackQuantity(1000), 0});
    std::vector<uint8_t> trend, bars, ticks, marks;
    TWireWriter tw(&trend), bw(&bars), cw(&ticks), mw(&marks);
    EncodeTrendAnswer(tw, DateTimeToWireTime(YmdToDate(20240105)), 1, minutes);
    std::vector<TKLineBar> kb;
    for (uint32_t i = 0; i < 40; ++i) {
        kb.push_back(TKLineBar{1700000000u + i * 86400u, 1000, 1100, 900, 1050, 5, 50, 0, 0});
    }
    EncodeKLineAnswer(bw, kKLineDay, kb);
    EncodeCJMXAnswer(cw, 9, std::vector<TTickItem>(9, TTickItem{1704418200u, 1000, 5, 0}));
    EncodeHistoryMineAnswer(mw, 3, {{1704418200u, 1, "id", "title"}});

    for (const TSentRequest& r : asked) {
        const uint16_t type = r.head.m_wCmdType;
        const uint32_t tag = r.head.m_nExpandInfo;
        for (size_t n = 0; n <= 48; ++n) Deliver(type, tag, Random(n), n % 2 ? 0 : 8);
        for (size_t n : {300u, 1000u, 4096u}) Deliver(type, tag, Random(n));
        for (const std::vector<uint8_t>* real : {&trend, &bars, &ticks, &marks}) {
            for (size_t n = 0; n < real->size(); n += 37) {
                Deliver(type, tag,
                        std::vector<uint8_t>(real->begin(), real->begin() + static_cast<long>(n)));
            }
            std::vector<uint8_t> noisy = *real;
            for (size_t i = 0; i < noisy.size(); i += 5) noisy[i] = static_cast<uint8_t>(rng_());
            Deliver(type, tag, noisy);
        }
        Deliver(msg::kReject, tag, {});
    }

    for (const char* code : {"SH000001", "SH600000"}) {
        SCOPED_TRACE(code);
        const TCommodity* c = ds_->mGetCommByCode(code);
        const size_t s = static_cast<size_t>(c->miTradeInterval) + 1;
        EXPECT_EQ(c->MinAry.size(), static_cast<size_t>(c->miTimeCount) * s);
        EXPECT_EQ(c->MinTimes.size(), static_cast<size_t>(c->miTimeCount));
        EXPECT_GE(c->miMinAskCount, 0);
        EXPECT_LE(c->miMinNum, c->miTimeCount * static_cast<int>(s));
        EXPECT_GE(c->miCJMXReqCount, 0);
        for (const auto& period : c->mpKLineArys) {
            for (size_t i = 1; i < period.size(); ++i) {
                ASSERT_LT(period[i - 1].mTime, period[i].mTime);
            }
        }
    }
    // Asked again, a chart is answered and told.
    TCommodity* stock = ds_->mGetCommByCode("SH600000");
    notify_.series.clear();
    net_.Clear();
    series.mAskZSInfo(3, true);
    for (const TSentRequest& r : net_.Of(msg::kTrend)) {
        Deliver(msg::kTrend, r.head.m_nExpandInfo, trend);
    }
    EXPECT_EQ(stock->miMinAskCount, 0);
    EXPECT_EQ(std::count(notify_.series.begin(), notify_.series.end(), "trend SH600000"), 1);
    ExpectUsable();
}

TEST_F(DataServiceGarbleTest, CutOffCopiesOfARealCodeTable) {
    StartToCodeTables();
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    EncodeCodeTableAnswer(w, ds_->mGetExcInfo(0)->mwPrefix, 2, 20240105, sh_);
    for (size_t n = 0; n < body.size(); n += 7) {
        Deliver(msg::kCodeTable, CodeTableTag(0, false),
                std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(n)));
    }
    AnswerCodeTables();
    FinishAfterCodeTables();
    ExpectUsable();
}

TEST_F(DataServiceGarbleTest, BlocksShorterThanTheirHeaderSays) {
    StartAll();
    const std::vector<uint8_t> body = Random(64);
    for (uint16_t type : AnswerTypes()) {
        std::vector<uint8_t> msg = BuildMessage(type, 0, 0, body);
        // A header alone, a header cut short, and a header claiming more than the block.
        for (size_t n : {size_t{0}, size_t{5}, sizeof(TCMDHEAD), sizeof(TCMDHEAD) + 10}) {
            ds_->mProcessData(msg.data(), static_cast<uint32_t>(n));
        }
        TCMDHEAD head;
        std::memcpy(&head, msg.data(), sizeof head);
        head.m_nLen = 0xFFFFFFF0u;
        std::memcpy(msg.data(), &head, sizeof head);
        ds_->mProcessData(msg.data(), static_cast<uint32_t>(msg.size()));
    }
    ExpectUsable();
}

}  // namespace
