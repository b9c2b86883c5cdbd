// Pushes driven by the market: quote lists, pages and short-line signals follow the model as
// it steps, until a request replaces them, 33010 cancels them or the connection closes.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "TestClient.h"
#include "core/ProtoAccount.h"
#include "core/ProtoQuotes.h"
#include "server/MarketGate.h"
#include "server/Server.h"

namespace {

// One server is shared by every test in the suite, so the simulated clock and the market state
// carry over from one test to the next, and nothing here resets them.
class PushTest : public testing::Test {
  protected:
    // Created once for the whole suite. A server that failed to start is still kept, and SetUp
    // then fails each test at once.
    static void SetUpTestSuite() { app_ = new TTestApp("push"); }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(app_->ok()); }

    // Returns an encoder rather than bytes so it can be handed to Ask or Send. The codes are
    // captured by value because the lambda is called after this function returns.
    static std::function<void(TWireWriter&)> List(std::vector<std::string> codes) {
        return [codes](TWireWriter& w) {
            TDynaListRequest q;
            for (const std::string& c : codes) q.codes.push_back(TCodeEntry::FromFullCode(c));
            EncodeDynaListRequest(w, q);
        };
    }
    // Encoder for a page request: the first 30 rows of the given set, ordered by fidZhangFu from
    // high to low.
    static std::function<void(TWireWriter&)> Page(uint32_t set) {
        return [set](TWireWriter& w) {
            TTypeListRequest q;
            q.setId = set;
            q.count = 30;
            q.sortField = fidZhangFu;
            q.descending = 1;
            EncodeTypeListRequest(w, q);
        };
    }

    static TTestApp* app_;
};
TTestApp* PushTest::app_ = nullptr;

}  // namespace

TEST_F(PushTest, QuotesAndPagesFollowTheMarketUntilCancelled) {
    TTestClient c(app_->port());
    const uint16_t push_list = msg::kAttrPush;
    const uint16_t push_page = msg::kAttrPage | msg::kAttrPush;
    // The two tags differ in their top byte, which puts the list and the page in separate
    // families, so the page subscription below does not replace this one.
    ASSERT_EQ(c.Ask(msg::kDynaList, push_list, 0x05020000, List({"SH600000", "SZ000001"}))->type(),
              msg::kDynaList);
    ASSERT_EQ(c.Ask(msg::kTypeList, push_page, 0x04000001, Page(3))->type(), msg::kTypeList);

    // Two simulated minutes and one market step. Every push is then drained, and the loop ends
    // once a full second passes with nothing received.
    app_->Advance(120);
    bool list_pushed = false, page_pushed = false;
    while (auto m = c.Receive(1000)) {
        if (m->type() == msg::kDynaList) {
            EXPECT_EQ(m->tag(), 0x05020000u);
            const TDynaListAnswer d = DecodeDynaListAnswer(m->body.data(), m->body.size());
            // count is the length of the requested list, while items may hold only the entries
            // that changed, so at least one is expected rather than two.
            EXPECT_EQ(d.count, 2);
            EXPECT_GE(d.items.size(), 1u);
            list_pushed = true;
        } else if (m->type() == msg::kTypeList) {
            EXPECT_EQ(m->tag(), 0x04000001u);
            EXPECT_TRUE(DecodePageAnswer(m->body.data(), m->body.size()).valid);
            page_pushed = true;
        }
    }
    EXPECT_TRUE(list_pushed);
    EXPECT_TRUE(page_pushed);

    // Cancelling the quote list leaves the page.
    ASSERT_TRUE(c.Send(msg::kCancelPush, msg::kAttrCancel, 0,
                       [](TWireWriter& w) { EncodeCancelPushRequest(w, {msg::kDynaList}); }));
    // Earlier pushes were drained above, so any quote list received after this step would mean the
    // cancel did not take effect.
    app_->Advance(120);
    page_pushed = false;
    while (auto m = c.Receive(1000)) {
        EXPECT_NE(m->type(), msg::kDynaList);
        page_pushed |= m->type() == msg::kTypeList;
    }
    EXPECT_TRUE(page_pushed);
}

TEST_F(PushTest, ManyConnectionsWatchingOnePageShareOneAnswer) {
    std::vector<std::unique_ptr<TTestClient>> clients;
    for (int i = 0; i < 8; ++i) {
        clients.push_back(std::make_unique<TTestClient>(app_->port()));
        ASSERT_EQ(
            clients.back()
                ->Ask(msg::kTypeList, msg::kAttrPage | msg::kAttrPush, 0x04000000u + i, Page(1))
                ->type(),
            msg::kTypeList);
    }
    app_->Advance(60);
    std::vector<uint8_t> first;
    for (auto& c : clients) {
        // Each client's own tag travels in the header, so only the bodies are compared.
        const auto m = c->ReceiveType(msg::kTypeList, 3000);
        ASSERT_TRUE(m);
        if (first.empty()) first = m->body;
        EXPECT_EQ(m->body, first);  // the same page, built once
    }
}

TEST_F(PushTest, SignalsArriveAsTheyOccur) {
    TTestClient c(app_->port());
    const auto first = c.Ask(msg::kShortNotice, msg::kAttrPush, 0, [](TWireWriter& w) {
        EncodeShortNoticeRequest(w, TShortNoticeRequest{0, 0});
    });
    ASSERT_TRUE(first);
    // Signals raised before the subscription are counted here, so only newer ones are expected as
    // pushes.
    const size_t before =
        app_->app().market().Read([](const TMarket& m) { return m.SignalsAfter(0).size(); });
    size_t pushed = 0;
    // Up to 12 steps of ten simulated minutes each (two hours in all), stopping after the first
    // step that brings a push.
    for (int step = 0; step < 12 && pushed == 0; ++step) {
        app_->Advance(600);
        while (auto m = c.Receive(500)) {
            if (m->type() != msg::kShortNotice) continue;
            pushed += DecodeShortNoticeAnswer(m->body.data(), m->body.size()).size();
        }
    }
    const size_t after =
        app_->app().market().Read([](const TMarket& m) { return m.SignalsAfter(0).size(); });
    ASSERT_GT(after, before) << "the market raised no signal in two hours";
    // Every signal raised since subscribing must have been pushed exactly once. For example, 3
    // before and 5 after means exactly 2 pushed entries.
    EXPECT_EQ(pushed, after - before);
}
