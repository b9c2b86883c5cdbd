// The network library as the terminal sees it: loaded with dlopen, driven through InitNet
// and NetAsk, its events collected by the main-thread queue, against loopback peers.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <thread>
#include <vector>

#include "LoopbackPeer.h"
#include "core/NetEventQueue.h"
#include "core/NetLibrary.h"

namespace {

using namespace std::chrono_literals;

std::vector<uint8_t> ServerBlock(const std::vector<uint16_t>& ports, uint8_t timeout_s = 0) {
    std::vector<uint8_t> block(kMulServAddrSize, 0);
    auto* addr = reinterpret_cast<TMULSERVADDR*>(block.data());
    addr->m_ucTimeOut = timeout_s;
    addr->m_nNum = static_cast<int32_t>(ports.size());
    for (size_t i = 0; i < ports.size(); ++i) {
        EXPECT_TRUE(MakeServAddr("127.0.0.1", ports[i], ServSlot(addr, static_cast<int>(i))).ok());
    }
    return block;
}

class NetLibTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(lib_.Load(ZT_NETLIB_PATH).ok());
        // The wakeup takes the mutex before notifying, so a notify cannot fall between WaitFor's
        // last look at the queue and its wait.
        queue_.SetWakeup([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            cv_.notify_all();
        });
        queue_.Install();
    }
    // InitNet with two nulls ends the session, as the disconnect test uses it, so no callback
    // reaches the queue after the test.
    void TearDown() override { lib_.InitNet(nullptr, nullptr); }

    void Connect(const std::vector<uint8_t>& block) {
        ASSERT_EQ(lib_.InitNet(reinterpret_cast<const TMULSERVADDR*>(block.data()),
                               &TNetEventQueue::NetCallback),
                  0);
    }

    // Waits until an event of `kind` arrives; returns it. Events of other kinds are kept.
    bool WaitFor(int32_t kind, TNetEvent* out, std::chrono::milliseconds timeout = 10s) {
        // The deadline is fixed once, so wakeups for events of other kinds do not stretch the
        // total wait.
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (TNetEvent& e : queue_.TakeAll()) seen_.push_back(std::move(e));
            // The scan starts at next_, so each call returns an event later than the previous one.
            // Earlier events of other kinds, such as a status before the connect, stay in seen_
            // for CountSeen.
            for (size_t i = next_; i < seen_.size(); ++i) {
                if (seen_[i].kind == kind) {
                    *out = seen_[i];
                    next_ = i + 1;
                    return true;
                }
            }
            // The predicate closes the gap between TakeAll and the wait.
            std::unique_lock<std::mutex> lock(mutex_);
            // This returns false only when the deadline passes with the queue still empty; any new
            // event sends the loop back to drain and rescan.
            if (!cv_.wait_until(lock, deadline, [this] { return queue_.size() > 0; })) {
                return false;
            }
        }
    }

    // The count covers all of seen_, including events WaitFor already returned, so it is
    // cumulative over the whole test.
    size_t CountSeen(int32_t kind) {
        for (TNetEvent& e : queue_.TakeAll()) seen_.push_back(std::move(e));
        size_t n = 0;
        for (const TNetEvent& e : seen_) n += e.kind == kind;
        return n;
    }

    TNetLibrary lib_;
    TNetEventQueue queue_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<TNetEvent> seen_;
    size_t next_ = 0;
};

TEST_F(NetLibTest, DeadFirstServerThenLiveSecond) {
    TLoopbackPeer peer;
    Connect(ServerBlock({TLoopbackPeer::DeadPort(), peer.port()}));

    // Queued while connecting; the buffer is reused at once, as the terminal reuses its own.
    std::vector<uint8_t> request = MakeMessage(33001, 0, {0, 0x34, 0x12});
    const std::vector<uint8_t> sent = request;
    ASSERT_EQ(lib_.NetAsk(request.data()), 0);
    // The buffer is overwritten right after NetAsk; the peer must still read the original bytes,
    // so the library has to keep its own copy of the request.
    std::fill(request.begin(), request.end(), 0xEE);

    ASSERT_TRUE(peer.Accept());
    TNetEvent connected;
    ASSERT_TRUE(WaitFor(kNetConnected, &connected));
    ASSERT_EQ(connected.data.size(), sizeof(TSERVADDR));
    TSERVADDR reached;
    std::memcpy(&reached, connected.data.data(), sizeof reached);
    EXPECT_EQ(reached.m_nPort, peer.port());
    EXPECT_EQ(ServAddrIp(reached), "127.0.0.1");
    // This is exactly one status event, from the refused first port, before the live second one
    // connects.
    EXPECT_EQ(CountSeen(kNetStatus), 1u);  // the refused first server

    std::vector<uint8_t> got;
    ASSERT_TRUE(peer.ReadExactly(sent.size(), &got));
    EXPECT_EQ(got, sent);

    const std::vector<uint8_t> answer = MakeMessage(33001, 0, {0x34, 0x12, '<', 'a', '/', '>'});
    ASSERT_TRUE(peer.Send(answer.data(), answer.size()));
    TNetEvent e;
    ASSERT_TRUE(WaitFor(kNetAnswer, &e));
    // The event carries the whole message, header included, not just the body.
    EXPECT_EQ(e.data, answer);
}

TEST_F(NetLibTest, AnswersSplitAcrossAndCoalescedWithinSegments) {
    TLoopbackPeer peer;
    Connect(ServerBlock({peer.port()}));
    ASSERT_TRUE(peer.Accept());
    TNetEvent e;
    ASSERT_TRUE(WaitFor(kNetConnected, &e));

    std::vector<std::vector<uint8_t>> messages;
    // The sizes include an empty body and bodies past 65535 bytes. Each tag is its body size, so a
    // mismatch names the message.
    for (size_t body : {0u, 1u, 1000u, 70000u, 300000u, 12u, 5u}) {
        std::vector<uint8_t> b(body);
        for (size_t i = 0; i < body; ++i) b[i] = static_cast<uint8_t>(i * 7 + body);
        messages.push_back(MakeMessage(33009, static_cast<uint32_t>(body), b));
    }
    std::vector<uint8_t> stream;
    for (const auto& m : messages) stream.insert(stream.end(), m.begin(), m.end());

    // First the three small ones in one write; then the rest in pieces cut inside headers
    // and bodies, with pauses so that they travel as separate segments.
    const size_t first = messages[0].size() + messages[1].size() + messages[2].size();
    ASSERT_TRUE(peer.Send(stream.data(), first));
    const size_t cuts[] = {first + 1,     first + 5,         first + 11,         first + 12,
                           first + 40000, first + 70012 + 3, stream.size() - 20, stream.size() - 7};
    size_t at = first;
    for (size_t cut : cuts) {
        std::this_thread::sleep_for(2ms);
        ASSERT_TRUE(peer.Send(stream.data() + at, cut - at));
        at = cut;
    }
    ASSERT_TRUE(peer.Send(stream.data() + at, stream.size() - at));

    // Answers must come out whole and in the order they were written, whatever the segment
    // boundaries were.
    for (const auto& m : messages) {
        ASSERT_TRUE(WaitFor(kNetAnswer, &e));
        EXPECT_EQ(e.data, m) << "message of " << m.size() << " bytes";
    }
}

TEST_F(NetLibTest, OversizedLengthDropsTheConnection) {
    TLoopbackPeer peer;
    Connect(ServerBlock({peer.port()}));
    ASSERT_TRUE(peer.Accept());
    TNetEvent e;
    ASSERT_TRUE(WaitFor(kNetConnected, &e));

    std::vector<uint8_t> msg = MakeMessage(33006, 0, {1, 2, 3});
    const uint32_t huge = kMaxMessageBody + 1;
    // Byte 4 is where the body-length field sits after the type and the zero field. It now claims
    // one byte more than kMaxMessageBody while only 3 follow.
    std::memcpy(msg.data() + 4, &huge, 4);
    ASSERT_TRUE(peer.Send(msg.data(), msg.size()));
    ASSERT_TRUE(WaitFor(kNetLost, &e));
    EXPECT_EQ(CountSeen(kNetAnswer), 0u);
    std::vector<uint8_t> none;
    EXPECT_FALSE(peer.ReadExactly(1, &none));  // the library closed its side
}

TEST_F(NetLibTest, PeerThatStopsMidMessageIsDropped) {
    TLoopbackPeer peer;
    // The server block carries a 1-second timeout. The peer then sends 40 bytes of a longer
    // message and stays silent, so the library must report the loss itself.
    Connect(ServerBlock({peer.port()}, /*timeout_s=*/1));
    ASSERT_TRUE(peer.Accept());
    TNetEvent e;
    ASSERT_TRUE(WaitFor(kNetConnected, &e));
    const std::vector<uint8_t> msg = MakeMessage(33006, 0, std::vector<uint8_t>(100, 9));
    ASSERT_TRUE(peer.Send(msg.data(), 40));  // header and part of the body, then silence
    ASSERT_TRUE(WaitFor(kNetLost, &e));
    EXPECT_EQ(CountSeen(kNetAnswer), 0u);
}

TEST_F(NetLibTest, LossAndUnreachableServersAreReported) {
    {
        TLoopbackPeer peer;
        Connect(ServerBlock({peer.port()}));
        ASSERT_TRUE(peer.Accept());
        TNetEvent e;
        ASSERT_TRUE(WaitFor(kNetConnected, &e));
        peer.CloseClient();
        ASSERT_TRUE(WaitFor(kNetLost, &e));
        // After a loss the session is over: requests are refused until the next InitNet.
        const std::vector<uint8_t> req = MakeMessage(33002, 0x01000000, {0, 0});
        // A negative return means the request was refused.
        EXPECT_LT(lib_.NetAsk(req.data()), 0);
    }
    // With three dead ports, the library reports one status per refused server and then a single
    // loss.
    Connect(ServerBlock(
        {TLoopbackPeer::DeadPort(), TLoopbackPeer::DeadPort(), TLoopbackPeer::DeadPort()}));
    TNetEvent lost;
    ASSERT_TRUE(WaitFor(kNetLost, &lost));
    EXPECT_EQ(CountSeen(kNetStatus), 3u);
    EXPECT_EQ(CountSeen(kNetConnected), 1u);  // only the first session's
}

// The disconnect test counts callbacks directly, without the queue, to see exactly when
// they run relative to InitNet's return.
std::atomic<bool> g_disconnected{false};
std::atomic<int> g_answers{0};
std::atomic<int> g_late{0};

// This runs on the library's threads, hence the atomics. A callback of any kind after the flag is
// set counts as late.
void CountingCallback(int32_t kind, const void*, uint32_t) {
    if (g_disconnected.load()) g_late++;
    if (kind == kNetAnswer) g_answers++;
}

TEST_F(NetLibTest, NoCallbackAfterDisconnectWithRequestsQueued) {
    TLoopbackPeer peer;
    const std::vector<uint8_t> block = ServerBlock({peer.port()});
    ASSERT_EQ(lib_.InitNet(reinterpret_cast<const TMULSERVADDR*>(block.data()), &CountingCallback),
              0);
    ASSERT_TRUE(peer.Accept());

    // The peer never reads; requests pile up in the library while answers keep flowing in.
    const std::vector<uint8_t> req = MakeMessage(33009, 0, std::vector<uint8_t>(200, 1));
    // The peer never reads, so these 2000 requests fill the socket buffers and stay queued inside
    // the library when InitNet disconnects.
    for (int i = 0; i < 2000; ++i) lib_.NetAsk(req.data());
    std::atomic<bool> stop_sending{false};
    std::thread sender([&] {
        const std::vector<uint8_t> answer = MakeMessage(33009, 0, std::vector<uint8_t>(500, 2));
        while (!stop_sending && peer.Send(answer.data(), answer.size())) {
        }
    });
    while (g_answers.load() < 50) std::this_thread::sleep_for(1ms);

    ASSERT_EQ(lib_.InitNet(nullptr, nullptr), 0);
    // The flag is set only after InitNet returns; the 200 ms pause gives any callback still
    // running a chance to show as late.
    g_disconnected = true;
    std::this_thread::sleep_for(200ms);
    stop_sending = true;
    peer.CloseClient();
    sender.join();
    EXPECT_EQ(g_late.load(), 0);
    EXPECT_LT(lib_.NetAsk(req.data()), 0);
}

TEST(NetLibraryTest, MissingLibraryOrEntryPointIsAnOrderlyFailure) {
    TNetLibrary lib;
    TStatus s = lib.Load("/nonexistent/libNetDLL.so");
    // A missing file gives Unavailable, and the unloaded library answers both calls with -1.
    EXPECT_EQ(s.kind(), TStatus::Kind::Unavailable);
    EXPECT_FALSE(lib.loaded());
    EXPECT_EQ(lib.InitNet(nullptr, nullptr), -1);
    EXPECT_EQ(lib.NetAsk(nullptr), -1);

    s = lib.Load("libm.so.6");  // a real library without our entry points
    EXPECT_EQ(s.kind(), TStatus::Kind::Unavailable);
    // The library loads but lacks the entry points; the error message names InitNet.
    EXPECT_NE(s.message().find("InitNet"), std::string::npos);
    EXPECT_FALSE(lib.loaded());
}

TEST(NetEventQueueTest, PostsOnlyWhenInstalledAndWakesOncePerBatch) {
    const uint8_t bytes[] = {1, 2, 3};
    // Before any queue is installed, the static callback has nowhere to post and drops the event.
    TNetEventQueue::NetCallback(kNetAnswer, bytes, 3);  // no queue: dropped

    TNetEventQueue q;
    int wakeups = 0;
    q.SetWakeup([&] { ++wakeups; });
    q.Install();
    TNetEventQueue::NetCallback(kNetAnswer, bytes, 3);
    TNetEventQueue::NetCallback(kNetStatus, "x", 1);
    TNetEventQueue::NetCallback(7, bytes, 3);  // unknown kind: ignored
    // Two posts produce one wakeup: the second finds the queue already non-empty. After TakeAll
    // empties it, the next post wakes again.
    EXPECT_EQ(wakeups, 1);
    std::vector<TNetEvent> events = q.TakeAll();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data, std::vector<uint8_t>(bytes, bytes + 3));
    EXPECT_EQ(events[1].kind, kNetStatus);
    TNetEventQueue::NetCallback(kNetLost, nullptr, 0);
    EXPECT_EQ(wakeups, 2);
    q.Uninstall();
    TNetEventQueue::NetCallback(kNetLost, nullptr, 0);
    // After Uninstall the post is dropped, so only the kNetLost event from before remains.
    EXPECT_EQ(q.size(), 1u);
}

}  // namespace
