// The network layer over real sockets, with a dispatch table of test answers: framing,
// rejection, limits, slow readers, pushes and their cancellation, operator controls.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "TestClient.h"
#include "core/ProtoQuotes.h"
#include "server/Dispatcher.h"
#include "server/Server.h"

namespace {

constexpr uint16_t kCounter = 40001;  // answer: the counter (4 bytes), then the request body
constexpr uint16_t kBig = 40002;      // answer: 256 KiB stamped with the counter
constexpr uint16_t kHuge = 40003;     // answer: 4 MiB

// Each test builds its own server. SetUp fills in the options and the answers, a test may then
// change options_, and Start creates the server from them.
class ServerTest : public testing::Test {
  protected:
    // Port 0 asks for a free port. The small limits are the ones the tests below reach: three
    // subscriptions, a 1024-byte request, 1 MiB queued per connection, and one second for a
    // stalled write or a half-read message.
    void SetUp() override {
        options_.port = 0;
        options_.ioThreads = 2;
        options_.maxSubscriptions = 3;
        options_.maxRequestBytes = 1024;
        options_.maxQueuedBytes = 1 << 20;
        options_.writeStallSeconds = 1;
        options_.partialReadSeconds = 1;
        dispatcher_.AddAnswer(
            kCounter,
            [this](TServices&, const TRequest& req, std::vector<uint8_t>* out) {
                // Returning false makes the server answer with a reject carrying the request's
                // tag, as the first test checks.
                if (req.length() > 0 && req.data()[0] == 0xEE) return false;  // "malformed"
                const uint32_t v = counter_.load();
                out->resize(4);
                // The counter is copied in native byte order, so on a little-endian host the
                // starting value 7 reads as 7, 0, 0, 0.
                std::memcpy(out->data(), &v, 4);
                out->insert(out->end(), req.body.begin(), req.body.end());
                return true;
            },
            TPushStyle::WholeAnswer);
        dispatcher_.AddAnswer(
            kBig,
            [this](TServices&, const TRequest&, std::vector<uint8_t>* out) {
                // Every byte is the counter's low byte, so bumping the counter makes each push
                // round produce a new 256 KiB answer.
                out->assign(256 * 1024, static_cast<uint8_t>(counter_.load()));
                return true;
            },
            TPushStyle::WholeAnswer);
        dispatcher_.AddAnswer(
            kHuge,
            [](TServices&, const TRequest&, std::vector<uint8_t>* out) {
                out->assign(4u << 20, 0x5A);
                return true;
            },
            TPushStyle::None);
        // Quote lists: item i of the request's list carries price prices_[i].
        dispatcher_.AddAnswer(
            msg::kDynaList,
            [this](TServices&, const TRequest& req, std::vector<uint8_t>* out) {
                TDynaListRequest q;
                if (!DecodeDynaListRequest(req.data(), req.length(), &q).ok()) return false;
                std::vector<TListDynaItem> items;
                for (size_t i = 0; i < q.codes.size(); ++i) {
                    TListDynaItem it{};
                    it.position = static_cast<uint8_t>(i);
                    // Position i takes prices_[i % 4], so a list longer than four repeats the same
                    // prices.
                    it.item.last = prices_[i % 4].load();
                    items.push_back(it);
                }
                TWireWriter w(out);
                EncodeDynaListAnswer(w, static_cast<uint8_t>(q.codes.size()), items);
                return true;
            },
            TPushStyle::ChangedItems);
        dispatcher_.Add(msg::kCancelPush, TPool::Market,
                        [](TContext& ctx, const TRequest& req, TReply& reply) {
                            // An odd body length is rejected. Otherwise the listed types are
                            // cancelled on this connection only, and no answer is sent.
                            if (req.length() % 2) return reply.Reject();
                            ctx.session.subscriptions().CancelTypes(
                                DecodeCancelPushRequest(req.data(), req.length()));
                        });
    }
    // Kept apart from SetUp so a test can change options_ before the server is built.
    void Start() {
        server_ = std::make_unique<TServer>(options_, services_, &dispatcher_);
        ASSERT_TRUE(server_->Start().ok());
    }
    // Stops the server while the dispatcher and the counters its answers read are still alive.
    void TearDown() override { server_.reset(); }

    // Reads the counter an answer starts with. A body shorter than 4 bytes gives 0.
    static uint32_t CounterOf(const TAnswer& a) {
        uint32_t v = 0;
        if (a.body.size() >= 4) std::memcpy(&v, a.body.data(), 4);
        return v;
    }
    // Builds a request for n codes under kPrefixSH, numbered 600000, 600001 and so on.
    static std::vector<uint8_t> ListRequest(int n) {
        std::vector<uint8_t> body;
        TWireWriter w(&body);
        TDynaListRequest q;
        for (int i = 0; i < n; ++i)
            q.codes.push_back(TCodeEntry{kPrefixSH, "60000" + std::to_string(i)});
        EncodeDynaListRequest(w, q);
        return body;
    }

    TServerOptions options_;
    TDispatcher dispatcher_;
    TServices services_;
    std::unique_ptr<TServer> server_;
    // Answers echo this value, hence the 7 the tests expect until they change it.
    std::atomic<uint32_t> counter_{7};
    std::atomic<uint32_t> prices_[4] = {100, 200, 300, 400};
};

}  // namespace

TEST_F(ServerTest, AnswersInOrderEchoingTagsAndRejectsWhatItCannotTake) {
    Start();
    TTestClient c(server_->port());
    ASSERT_TRUE(c.connected());
    // Pipelined: an unknown type, a malformed body, a good request; answers keep that order.
    ASSERT_TRUE(c.Send(41000, 0, 0x11111111, std::vector<uint8_t>{1, 2}));
    ASSERT_TRUE(c.Send(kCounter, 0, 0x22222222, std::vector<uint8_t>{0xEE}));
    ASSERT_TRUE(c.Send(kCounter, 0, 0x33333333, std::vector<uint8_t>{5}));
    // All three requests were sent before any read, so receiving answers in this order shows that
    // answers keep request order, rejects included.
    const auto a1 = c.Receive(), a2 = c.Receive(), a3 = c.Receive();
    ASSERT_TRUE(a1 && a2 && a3);
    EXPECT_EQ(a1->type(), msg::kReject);
    EXPECT_EQ(a1->tag(), 0x11111111u);
    EXPECT_TRUE(a1->body.empty());
    EXPECT_EQ(a2->type(), msg::kReject);
    EXPECT_EQ(a2->tag(), 0x22222222u);
    EXPECT_EQ(a3->type(), kCounter);
    EXPECT_EQ(a3->tag(), 0x33333333u);
    EXPECT_EQ(a3->body, (std::vector<uint8_t>{7, 0, 0, 0, 5}));
}

TEST_F(ServerTest, ByteByByteRequestsAreFramed) {
    Start();
    TTestClient c(server_->port());
    const std::vector<uint8_t> m = BuildMessage(kCounter, 0, 9, std::vector<uint8_t>{1, 2, 3});
    // With TCP_NODELAY on the client and a short pause between bytes, the server sees the header
    // and the body arrive one piece at a time.
    for (uint8_t b : m) {
        ASSERT_TRUE(c.SendRaw(&b, 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const auto a = c.Receive();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->body, (std::vector<uint8_t>{7, 0, 0, 0, 1, 2, 3}));
}

TEST_F(ServerTest, OversizedRequestIsRefusedAndTheConnectionClosed) {
    Start();
    TTestClient bad(server_->port()), good(server_->port());
    // Only the header is sent, claiming a 1025-byte body against the 1024-byte limit. The server
    // refuses from the header alone, echoing tag 0x44, and then closes the connection.
    TCMDHEAD head{kCounter, 0, options_.maxRequestBytes + 1, 0x44};
    ASSERT_TRUE(bad.SendRaw(&head, sizeof head));
    const auto a = bad.Receive();
    ASSERT_TRUE(a);
    EXPECT_EQ(a->type(), msg::kReject);
    EXPECT_EQ(a->tag(), 0x44u);
    EXPECT_TRUE(bad.WaitClosed());
    EXPECT_EQ(good.Ask(kCounter, 0, 1, nullptr)->type(), kCounter);
}

TEST_F(ServerTest, MessageLeftUnfinishedClosesTheConnection) {
    Start();
    TTestClient c(server_->port());
    const std::vector<uint8_t> m = BuildMessage(kCounter, 0, 1, std::vector<uint8_t>(100, 1));
    // Only the first 50 bytes of the message are sent. With partialReadSeconds at 1, the server
    // stops waiting for the rest and closes the connection.
    ASSERT_TRUE(c.SendRaw(m.data(), 50));
    EXPECT_TRUE(c.WaitClosed(5000));
}

TEST_F(ServerTest, PushesOnChangeUntilReplacedOrCancelled) {
    Start();
    TTestClient c(server_->port());
    // Family 4 subscribes; family 5 too; same type, so both are kept.
    ASSERT_EQ(CounterOf(*c.Ask(kCounter, msg::kAttrPush, 0x04000001, nullptr)), 7u);
    ASSERT_EQ(CounterOf(*c.Ask(kCounter, msg::kAttrPush, 0x05000001, nullptr)), 7u);
    server_->PushRound();  // nothing changed: nothing sent
    EXPECT_FALSE(c.Receive(300));

    counter_ = 8;
    server_->PushRound();
    std::set<uint32_t> tags;
    // One push arrives per subscription, each under its own tag. Their order is not fixed, hence
    // the set.
    for (int i = 0; i < 2; ++i) {
        const auto p = c.Receive();
        ASSERT_TRUE(p);
        EXPECT_EQ(CounterOf(*p), 8u);
        tags.insert(p->tag());
    }
    EXPECT_EQ(tags, (std::set<uint32_t>{0x04000001, 0x05000001}));

    // A one-off request of family 4 ends that family's pushes; kind 6 replaces kind 5 (one
    // quote subscription family), with its own tag.
    ASSERT_TRUE(c.Ask(kCounter, 0, 0x04000002, nullptr));
    ASSERT_TRUE(c.Ask(kCounter, msg::kAttrPush, 0x06000003, nullptr));
    counter_ = 9;
    // Only family 6 is still subscribed, so exactly one push arrives.
    server_->PushRound();
    const auto p = c.Receive();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tag(), 0x06000003u);
    EXPECT_FALSE(c.Receive(300));

    // 33010 naming the type ends the rest; it has no answer.
    ASSERT_TRUE(c.Send(msg::kCancelPush, msg::kAttrCancel, 0,
                       [](TWireWriter& w) { EncodeCancelPushRequest(w, {kCounter}); }));
    EXPECT_EQ(c.Ask(kCounter, 0, 0x01000000, nullptr)->type(), kCounter);  // cancel handled first
    counter_ = 10;
    server_->PushRound();
    // Nothing remains subscribed, so the counter change brings no push.
    EXPECT_FALSE(c.Receive(300));
}

TEST_F(ServerTest, QuoteListPushesCarryOnlyChangedItems) {
    Start();
    TTestClient c(server_->port());
    const auto first = c.Send(msg::kDynaList, msg::kAttrPush, 0x05010000, ListRequest(4));
    ASSERT_TRUE(first);
    const auto a = c.Receive();
    ASSERT_TRUE(a);
    // The first answer holds every position.
    EXPECT_EQ(DecodeDynaListAnswer(a->body.data(), a->body.size()).items.size(), 4u);

    prices_[2] = 301;
    server_->PushRound();
    const auto p = c.Receive();
    ASSERT_TRUE(p);
    const TDynaListAnswer d = DecodeDynaListAnswer(p->body.data(), p->body.size());
    EXPECT_EQ(d.count, 4);  // the request's count, so positions stay meaningful
    ASSERT_EQ(d.items.size(), 1u);
    const TListDynaItem item = d.items[0];
    // Only prices_[2] changed, so the single item is position 2, carrying price 301.
    EXPECT_EQ(item.position, 2);
    const uint32_t last = item.item.last;
    EXPECT_EQ(last, 301u);
}

TEST_F(ServerTest, SubscriptionsAreLimitedPerConnection) {
    Start();
    TTestClient c(server_->port());
    // Families 1 to 3 fill the limit of three subscriptions.
    for (uint32_t kind = 1; kind <= 3; ++kind) {
        EXPECT_EQ(c.Ask(kCounter, msg::kAttrPush, kind << 24, nullptr)->type(), kCounter);
    }
    // A fourth family is refused with a reject rather than replacing an existing subscription.
    EXPECT_EQ(c.Ask(kCounter, msg::kAttrPush, 4u << 24, nullptr)->type(), msg::kReject);
    // Replacing an existing family is not a new subscription.
    EXPECT_EQ(c.Ask(kCounter, msg::kAttrPush, (2u << 24) | 9, nullptr)->type(), kCounter);
}

TEST_F(ServerTest, SlowReaderIsDroppedWhileOthersAreServed) {
    Start();
    TTestClient slow(server_->port()), fast(server_->port());
    // Subscribes to kBig but never reads, so each round's new 256 KiB push piles up on this
    // connection.
    ASSERT_TRUE(slow.Send(kBig, msg::kAttrPush, 0x04000000, nullptr));
    // The slow client never reads; the fast one asks between push rounds.
    bool dropped = false;
    // Each round changes the counter so kBig pushes again, and the fast client must still get its
    // answer within 2 s. The loop ends once the server is down to one connection, or after 200
    // rounds.
    for (int round = 0; round < 200 && !dropped; ++round) {
        counter_ = counter_ + 1;
        server_->PushRound();
        const auto a = fast.Ask(kCounter, 0, static_cast<uint32_t>(round), nullptr, 2000);
        ASSERT_TRUE(a) << "round " << round;
        ASSERT_EQ(a->type(), kCounter);
        dropped = server_->connectionCount() == 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(slow.WaitClosed());
}

TEST_F(ServerTest, PauseHoldsAnswersAndDropClosesEveryConnection) {
    Start();
    TTestClient a(server_->port()), b(server_->port());
    ASSERT_TRUE(a.Ask(kCounter, 0, 1, nullptr));
    // While paused, requests are taken but their answers are held. The answer for tag 2 arrives
    // only after the pause ends.
    server_->SetPaused(true);
    ASSERT_TRUE(a.Send(kCounter, 0, 2, std::vector<uint8_t>{}));
    EXPECT_FALSE(a.Receive(300));
    server_->SetPaused(false);
    const auto held = a.Receive();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->tag(), 2u);

    // Broadcast goes to every connection. ReceiveType skips any other message that arrives first.
    server_->Broadcast(MakeMessage(msg::kServerInit, 0, 0, MakeBody({0x53, 0x48})));
    EXPECT_EQ(a.ReceiveType(msg::kServerInit)->body, (std::vector<uint8_t>{0x53, 0x48}));
    EXPECT_EQ(b.ReceiveType(msg::kServerInit)->body, (std::vector<uint8_t>{0x53, 0x48}));

    // Both connections are closed from the server side.
    server_->DropAll();
    EXPECT_TRUE(a.WaitClosed());
    EXPECT_TRUE(b.WaitClosed());
}

TEST_F(ServerTest, SilentConnectionsAreDroppedAndGiveWayWhenTheTableIsFull) {
    // Three places in the table, and one second for a new connection to send its first request.
    options_.maxConnections = 3;
    options_.firstRequestSeconds = 1;
    Start();
    TTestClient silent1(server_->port());
    TTestClient speaker(server_->port());
    ASSERT_EQ(speaker.Ask(kCounter, 0, 1, nullptr)->type(), kCounter);
    // The table is now full: silent1, speaker and silent2.
    TTestClient silent2(server_->port());
    // Full: the newcomer takes the place of the oldest connection that never spoke.
    TTestClient newcomer(server_->port());
    EXPECT_TRUE(silent1.WaitClosed(2000));
    EXPECT_EQ(newcomer.Ask(kCounter, 0, 2, nullptr)->type(), kCounter);
    // Left silent past the first-request time, the other goes too; those that spoke stay.
    EXPECT_TRUE(silent2.WaitClosed(5000));
    EXPECT_EQ(speaker.Ask(kCounter, 0, 3, nullptr)->type(), kCounter);
    EXPECT_EQ(newcomer.Ask(kCounter, 0, 4, nullptr)->type(), kCounter);

    // Full of connections that all spoke: a newcomer is turned away.
    TTestClient third(server_->port());
    // With silent2 gone, speaker, newcomer and third fill the table again, and all three have
    // spoken.
    ASSERT_EQ(third.Ask(kCounter, 0, 5, nullptr)->type(), kCounter);
    TTestClient late(server_->port());
    // There is no silent connection to evict, so the late connection is closed.
    EXPECT_TRUE(late.WaitClosed(2000));
    EXPECT_EQ(speaker.Ask(kCounter, 0, 6, nullptr)->type(), kCounter);
}

TEST_F(ServerTest, ConnectionsPerAddressAreCapped) {
    options_.maxPerAddress = 2;
    Start();
    auto serves = [](TTestClient& c) {
        const auto a = c.Ask(kCounter, 0, 1, nullptr, 2000);
        return a && a->type() == kCounter;
    };
    // Held by pointer so it can be closed partway through the test.
    auto a1 = std::make_unique<TTestClient>(server_->port(), "127.0.0.1");
    TTestClient a2(server_->port(), "127.0.0.1"), a3(server_->port(), "127.0.0.1");
    TTestClient b1(server_->port(), "127.0.0.2");
    ASSERT_TRUE(a1->connected() && a2.connected() && a3.connected() && b1.connected());
    EXPECT_TRUE(serves(*a1));
    EXPECT_TRUE(serves(a2));
    EXPECT_TRUE(a3.WaitClosed(2000));
    EXPECT_TRUE(serves(b1));  // another address has its own count
    // A place freed is a place for the next one.
    a1.reset();
    // Waits up to two seconds for the server to notice a1 closing and get back down to a2 and b1.
    for (int i = 0; i < 200 && server_->connectionCount() > 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    TTestClient a4(server_->port(), "127.0.0.1");
    EXPECT_TRUE(serves(a4));
}

TEST_F(ServerTest, ServerWideBacklogDropsTheConnectionWithTheMostWaiting) {
    // The per-connection bound (64 MiB) and the stall time (30 s) are set high, so only the 6 MiB
    // server-wide bound can cause a drop.
    options_.maxQueuedBytes = 64u << 20;
    options_.maxQueuedTotal = 6u << 20;
    options_.writeStallSeconds = 30;
    Start();
    TTestClient fast(server_->port());
    std::vector<std::unique_ptr<TTestClient>> slow;
    for (int i = 0; i < 3; ++i) {
        // A 4096-byte receive buffer keeps little of each answer in the client's kernel, so most
        // of it stays queued in the server.
        slow.push_back(std::make_unique<TTestClient>(server_->port(), nullptr, 4096));
        ASSERT_TRUE(slow.back()->Send(kHuge, 0, 1, std::vector<uint8_t>{}));
    }
    // Three 4 MiB answers nobody reads: above 6 MiB in total, one reader is dropped, and the
    // backlog stays near the bound.
    bool dropped = false;
    for (int i = 0; i < 3000 && !dropped; ++i) {
        // There are four connections at the start, so fewer means one reader was dropped. The loop
        // waits up to about 30 s.
        dropped = server_->connectionCount() < 4;
        if (!dropped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(dropped);
    // Three unread answers are 12 MiB. Dropping one leaves at most 8 MiB, which is within the
    // bound plus one 4 MiB answer.
    EXPECT_LE(server_->queuedBytes(), options_.maxQueuedTotal + (4u << 20));
    EXPECT_EQ(fast.Ask(kCounter, 0, 2, nullptr)->type(), kCounter);
}

TEST(ClientKeyTest, IPv4ClientsByAddressIPv6ClientsByNetwork) {
    // IPv4 and IPv4-mapped addresses are keyed by the full address. IPv6 addresses are keyed by
    // their first 64 bits, so two hosts in one /64 share a key.
    const struct {
        const char* address;
        const char* key;
    } cases[] = {
        {"192.168.1.20", "192.168.1.20"},
        {"::ffff:192.168.1.20", "192.168.1.20"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2:ffff::1", "2001:db8:1:2::/64"},
        {"::1", "0:0:0:0::/64"},
    };
    for (const auto& c : cases) EXPECT_EQ(ClientKey(asio::ip::make_address(c.address)), c.key);
}
