// The market answers that one market state shares (snapshots, statistics, sorted pages) are
// byte for byte what encoding them afresh from the model gives, across market steps, a
// listing and delisting, and a jump back to an earlier day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "TestApp.h"
#include "core/ProtoQuotes.h"
#include "core/WireCodec.h"
#include "server/Digest.h"
#include "server/Dispatcher.h"
#include "server/MarketDates.h"
#include "server/MarketGate.h"
#include "server/Pages.h"
#include "server/Server.h"
#include "server/market/Sessions.h"

namespace {

std::vector<uint8_t> Encode(const std::function<void(TWireWriter&)>& encode) {
    std::vector<uint8_t> out;
    TWireWriter w(&out);
    encode(w);
    return out;
}

// What the model gives today, encoded without any cache: the reference for every answer.
std::vector<uint8_t> FreshSnapshot(const TMarket& m, int exc) {
    uint32_t mark = 0;
    const std::vector<TDYNAITEM> items = m.Snapshot(exc, &mark);
    return Encode(
        [&](TWireWriter& w) { EncodeMktDynaAnswer(w, m.Exchange(exc).mwPrefix, mark, items); });
}

std::vector<uint8_t> FreshStatistics(const TMarket& m, int exc) {
    const uint32_t day = ChinaMidnight(m.Exchange(exc).mcDate);
    std::vector<TDayStatRecord> records;
    for (int i = 0; i < m.SecurityCount(exc); ++i) {
        const auto st = m.DayStat(TSecKey{static_cast<uint16_t>(exc), static_cast<uint16_t>(i)}, 0);
        TDayStatRecord rec{day, 0, 0, {}, {}};
        if (st) {
            rec.amount = PackQuantity(st->mi64TotalAmt);
            std::copy(std::begin(st->mBuyOrderRatios), std::end(st->mBuyOrderRatios),
                      rec.buyRatios);
            std::copy(std::begin(st->mSellOrderRatios), std::end(st->mSellOrderRatios),
                      rec.sellRatios);
        }
        records.push_back(rec);
    }
    const uint32_t mark = ContentMark(records.data(), records.size() * sizeof records[0]);
    return Encode([&](TWireWriter& w) { EncodeMktCurStatAnswer(w, mark, records); });
}

// A page the slow way: a stable sort on the field's values (those without one last), the
// rise/fall counts from each member's quote and code-table entry.
std::vector<uint8_t> FreshPage(const TMarket& m, std::vector<TSecKey> keys, uint8_t field,
                               bool descending, uint16_t start, uint8_t count) {
    if (field != fidXH && field < kFieldIDCount) {
        std::vector<std::pair<double, TSecKey>> values;
        for (const TSecKey& k : keys) values.push_back({m.FieldValue(k, TFieldID(field)), k});
        const bool any = std::any_of(values.begin(), values.end(),
                                     [](const auto& v) { return !std::isnan(v.first); });
        if (any) {
            std::stable_sort(values.begin(), values.end(), [&](const auto& a, const auto& b) {
                const bool na = std::isnan(a.first), nb = std::isnan(b.first);
                if (na || nb) return !na && nb;
                return descending ? a.first > b.first : a.first < b.first;
            });
            for (size_t i = 0; i < keys.size(); ++i) keys[i] = values[i].second;
        }
    }
    TPageHead head;
    head.total = static_cast<uint16_t>(keys.size());
    head.position = start;
    for (const TSecKey& k : keys) {
        const TStaticInfo* s = m.Static(k);
        const TDynamicInfo* q = m.Quote(k);
        if (!s || !q || q->msNew <= 0 || s->msLastClose <= 0) continue;
        const float change = q->msNew - s->msLastClose;
        if (change > 1e-6f) ++head.upCount;
        if (change < -1e-6f) ++head.downCount;
    }
    std::vector<TPageDynaItem> items;
    for (size_t i = start; i < keys.size() && items.size() < count; ++i)
        items.push_back(PageItem(m, keys[i]));
    return Encode([&](TWireWriter& w) { EncodePageAnswer(w, head, items); });
}

class AnswerCacheTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { app_ = new TTestApp("answer_cache"); }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(app_->ok()); }

    // The answer a market worker gives, as the dispatcher holds it (null when refused).
    static TBody Answer(uint16_t type, const std::function<void(TWireWriter&)>& encode) {
        TRequest req;
        req.body = Encode(encode);
        req.head.m_wCmdType = type;
        req.head.m_nLen = static_cast<uint32_t>(req.body.size());
        TServer& server = app_->app().server();
        const THandlerEntry* e = server.dispatcher().Find(type);
        return e != nullptr && e->answer ? e->answer(server.services(), req) : nullptr;
    }
    template <class F>
    static auto Model(F&& f) {
        return app_->app().market().Read(std::forward<F>(f));
    }

    // Every shared answer of the current state against its fresh encoding.
    static void ExpectFresh(const std::string& when) {
        SCOPED_TRACE(when);
        for (int exc = 0; exc < 2; ++exc) {
            const uint16_t prefix =
                Model([&](const TMarket& m) { return m.Exchange(exc).mwPrefix; });
            for (uint16_t type : {msg::kMktDyna, msg::kMktCurStat}) {
                auto ask = [&](uint32_t mark) {
                    return Answer(type, [&](TWireWriter& w) {
                        EncodeMarketMarkRequest(w, TMarketMarkRequest{prefix, mark});
                    });
                };
                const TBody body = ask(0);
                ASSERT_TRUE(body) << type;
                const std::vector<uint8_t> fresh = Model([&](const TMarket& m) {
                    return type == msg::kMktDyna ? FreshSnapshot(m, exc) : FreshStatistics(m, exc);
                });
                EXPECT_EQ(*body, fresh) << type << " of exchange " << exc;
                // Shared, not encoded again; a client holding the mark gets the head alone.
                EXPECT_EQ(ask(0).get(), body.get());
                const size_t head = type == msg::kMktDyna ? 6 : 4;
                const TBody same = ask(TWireReader(body->data() + head - 4, 4).U32());
                ASSERT_TRUE(same);
                EXPECT_EQ(*same, std::vector<uint8_t>(body->begin(), body->begin() + head));
            }
        }
        // Sets and boards, by columns with and without values for every member, both ways,
        // at the first page, inside and past the end; the same order from every start.
        struct TCase {
            uint32_t set;
            uint8_t field;
            bool descending;
        };
        // Set 3 is first asked in natural order, sets 1 and 2 first sorted: the rise and
        // fall counts come from either path.
        const TCase cases[] = {
            {3, fidXH, false},  {3, fidZhangFu, true},     {3, fidZhangFu, false},
            {3, 250, true},     {1, fidZE, true},          {1, fidDTSYL, true},
            {2, fidHSL, false}, {12345, fidZhangFu, true},
        };
        for (const TCase& c : cases) {
            const size_t members =
                Model([&](const TMarket& m) { return m.SetMembers(c.set).size(); });
            for (uint16_t start : {uint16_t{0}, static_cast<uint16_t>(members / 2),
                                   static_cast<uint16_t>(members + 3)}) {
                TTypeListRequest q;
                q.setId = c.set;
                q.start = start;
                q.count = 25;
                q.sortField = c.field;
                q.descending = c.descending;
                const TBody body =
                    Answer(msg::kTypeList, [&](TWireWriter& w) { EncodeTypeListRequest(w, q); });
                ASSERT_TRUE(body);
                const auto fresh = Model([&](const TMarket& m) {
                    return FreshPage(m, m.SetMembers(c.set), c.field, c.descending, start, 25);
                });
                EXPECT_EQ(*body, fresh) << "set " << c.set << " field " << int(c.field) << " from "
                                        << start << (c.descending ? " down" : " up");
            }
        }
        TPlankMemberRequest b;
        b.parentId = 50;
        b.subIndex = 0;
        b.count = 30;
        b.sortField = fidZhangFu;
        b.descending = 1;
        const TBody board =
            Answer(msg::kPlankMember, [&](TWireWriter& w) { EncodePlankMemberRequest(w, b); });
        ASSERT_TRUE(board);
        EXPECT_EQ(*board, Model([&](const TMarket& m) {
            return FreshPage(m, m.BoardMembers(50, 0), fidZhangFu, true, 0, 30);
        }));
    }

    static TTestApp* app_;
};
TTestApp* AnswerCacheTest::app_ = nullptr;

TEST_F(AnswerCacheTest, SharedAnswersEqualFreshOnesAcrossMarketChanges) {
    ExpectFresh("morning");
    app_->Advance(3);
    ExpectFresh("three seconds on");
    app_->Advance(600);
    ExpectFresh("ten minutes on");

    // A listing and a delisting move the code table without a step of the clock.
    TMarketGate& gate = app_->app().market();
    const auto key = gate.Write([](TMarket& m) { return m.List({0, "603998", "缓存新股", 9.9f}); });
    ASSERT_TRUE(key.has_value());
    ExpectFresh("after a listing");
    ASSERT_TRUE(gate.Write([&](TMarket& m) { return m.Delist(*key); }));
    ExpectFresh("after a delisting");

    // Back to the afternoon before: the live market starts again from that day.
    gate.Write([](TMarket& m) {
        m.SeekTo(ChinaTime(20261209, 1400));
        return true;
    });
    ExpectFresh("the day before");
    gate.Write([](TMarket& m) {
        m.SeekTo(ChinaTime(20261210, 1012));
        return true;
    });
    ExpectFresh("back to the morning");
}

}  // namespace
