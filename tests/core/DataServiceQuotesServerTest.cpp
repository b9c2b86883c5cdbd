// Real-time quotes against a running zentaro-server, through the real network library: a
// pushed subscription, its replacement, cancelling the push, market snapshots and the
// headline indexes.
#include <gtest/gtest.h>

#include <algorithm>

#include "ServerFixture.h"
#include "core/PrimeIndexBar.h"

namespace {

using Strings = std::vector<std::string>;

class QuotesServerTest : public ServerFixture {
  protected:
    // Shares of an exchange in code-table order, from position `skip` on.
    Strings Shares(int32_t exchange, size_t n, size_t skip = 0) {
        Strings out;
        for (const auto& c : *ds().mGetCommList(exchange)) {
            if (c->meCommType() != ctSTOCK) continue;
            if (skip > 0) {
                --skip;
                continue;
            }
            out.push_back(c->mstrFullCode());
            if (out.size() == n) break;
        }
        EXPECT_EQ(out.size(), n);
        return out;
    }
    size_t Told(const std::string& code) const {
        const std::string event = "mDispDynaInfo+ " + code;
        const auto& q = term_->notify().quotes;
        return static_cast<size_t>(std::count(q.begin(), q.end(), event));
    }
    size_t ToldAny(const Strings& codes) const {
        size_t n = 0;
        for (const std::string& c : codes) n += Told(c);
        return n;
    }
    bool ToldEach(const Strings& codes) const {
        return std::all_of(codes.begin(), codes.end(),
                           [&](const std::string& c) { return Told(c) > 0; });
    }
    size_t Pages() const {
        const auto& q = term_->notify().quotes;
        return static_cast<size_t>(std::count_if(q.begin(), q.end(), [](const std::string& e) {
            return e.rfind("mDispPriceList", 0) == 0;
        }));
    }
    size_t Received(uint16_t type, uint32_t tag) const {
        return static_cast<size_t>(std::count_if(
            received().begin(), received().end(),
            [&](const TCMDHEAD& h) { return h.m_wCmdType == type && h.m_nExpandInfo == tag; }));
    }
    size_t Received(uint16_t type) const {
        return static_cast<size_t>(
            std::count_if(received().begin(), received().end(),
                          [&](const TCMDHEAD& h) { return h.m_wCmdType == type; }));
    }
};

TEST_F(QuotesServerTest, SubscribeReplaceAndCancelThePush) {
    // The last list is long enough that nearly every push round changes one of its shares.
    const Strings first = Shares(0, 4), dropped = Shares(1, 4), last = Shares(0, 12, 4);

    // The first answer names every code; pushes follow as the market moves.
    ds().mAskDynaInfo(utDynaInfo, first, true);
    ASSERT_TRUE(PumpUntil([&] { return ToldEach(first); }));
    const TCommodity* one = ds().mGetCommByCode(first[0]);
    EXPECT_GT(one->msNew(), 0);
    EXPECT_EQ(DateToYmd(one->mTime()), 20261210u);
    const size_t answered = ToldAny(first);
    ASSERT_TRUE(PumpUntil([&] { return ToldAny(first) > answered; })) << "no push arrived";

    // Two replacements in a row: the middle one's answer still comes, with its tag, and is
    // dropped; only the last subscription reaches the views.
    ds().mAskDynaInfo(utDynaInfo, dropped, true);
    const uint32_t dropped_tag = MakeTag(utDynaInfo, ds().Quotes().mbyTag(), 0);
    ds().mAskDynaInfo(utDynaInfo, last, true);
    const uint32_t last_tag = MakeTag(utDynaInfo, ds().Quotes().mbyTag(), 0);
    notify().quotes.clear();
    ASSERT_TRUE(
        PumpUntil([&] { return ToldEach(last) && Received(msg::kDynaList, last_tag) >= 2; }));
    EXPECT_GE(Received(msg::kDynaList, dropped_tag), 1u);
    EXPECT_EQ(ToldAny(dropped), 0u);
    EXPECT_EQ(ToldAny(first), 0u);

    // A pushed page witnesses the push rounds. At most one round can run between the page's
    // answer and the cancel, so from the second page push on, rounds carry no quote list.
    ds().mAskTypeList(0, 0, 10, fidZhangFu, stDescend, true, ds().PLReqID());
    ds().mAskCancelPush({msg::kDynaList});
    const size_t pages = Pages();
    ASSERT_TRUE(PumpUntil([&] { return Pages() >= pages + 3; }));
    const size_t lists = Received(msg::kDynaList);
    ASSERT_TRUE(PumpUntil([&] { return Pages() >= pages + 5; }));
    EXPECT_EQ(Received(msg::kDynaList), lists);
}

TEST_F(QuotesServerTest, MarketSnapshotStatisticsAndHeadlineIndexes) {
    ds().mAskMktDynaInfo(kPrefixSH);
    ds().mAskMktCurStat(kPrefixSH);
    ds().mAskMktDynaInfo(kPrefixSZ);
    // One notification, once all three answered.
    const auto told = [&] {
        return std::count(notify().quotes.begin(), notify().quotes.end(), "mDispMktDyna");
    };
    ASSERT_TRUE(PumpUntil([&] { return told() > 0; }));
    EXPECT_EQ(told(), 1);
    EXPECT_EQ(ds().Quotes().mMarketAskCount(), 0);
    for (const auto& c : *ds().mGetCommList(0)) {
        if (c->meCommType() != ctSTOCK) continue;
        EXPECT_GT(c->msNew(), 0) << c->mstrFullCode();
        EXPECT_NE(c->mGetDayStat(0), nullptr) << c->mstrFullCode();
    }
    EXPECT_NE(ds().Quotes().MarketMarks().shDyna, 0u);
    EXPECT_NE(ds().Quotes().MarketMarks().szDyna, 0u);

    ds().mAskPrimeIndex();
    ASSERT_TRUE(PumpUntil([&] {
        return std::count(notify().quotes.begin(), notify().quotes.end(), "mDispPrimIndex") >= 3;
    }));
    const std::vector<TPrimeIndexCell> cells = PrimeIndexCells(ds());
    ASSERT_EQ(cells.size(), 3u);
    for (const TPrimeIndexCell& cell : cells) {
        EXPECT_TRUE(cell.hasQuote) << cell.code;
        EXPECT_NE(cell.percent, "-") << cell.code;
        EXPECT_NE(cell.amount.find("亿"), std::string::npos);
    }
}

}  // namespace
