// The terminal's data service and the network library against a server that answers its
// start-up with truncated answers, huge counts, answers of the wrong type, an answer that
// never ends, and a stream faster than the terminal takes it. The service must not crash
// (the sanitizers watch every decoder), its waiting answers stay within their bound, and the
// user hears what is wrong: the start-up gives up with its hint, or the connection is
// dropped and reported.
#include <gtest/gtest.h>

#include <random>

#include "HostileServer.h"
#include "NetTerminal.h"
#include "core/Protocol.h"
#include "core/StartupChain.h"

namespace {

// Types a start-up answer may carry.
const uint16_t kAnswerTypes[] = {33001, 33002, 33003, 33009, 33011, 33013, 33018, 33030};

// Answers every request with a bad message of its own kind; the start-up never completes
// and the code-table watchdog gives up, telling the user.
TEST(HostileServerTest, GarbledStartupAnswersEndInTheWatchdogsHint) {
    struct TCase {
        const char* what;
        std::function<void(THostileServer&, int, const TCMDHEAD&, std::mt19937&)> answer;
    };
    const TCase cases[] = {
        {"truncated answers",
         [](THostileServer& s, int fd, const TCMDHEAD& q, std::mt19937& rng) {
             s.SendMessage(fd, q.m_wCmdType, q.m_nExpandInfo,
                           std::vector<uint8_t>(rng() % 6, 0x01));
         }},
        {"huge counts",
         [](THostileServer& s, int fd, const TCMDHEAD& q, std::mt19937& rng) {
             std::vector<uint8_t> body(8 + rng() % 64, 0xFF);
             s.SendMessage(fd, q.m_wCmdType, q.m_nExpandInfo, body);
         }},
        {"answers of the wrong type",
         [](THostileServer& s, int fd, const TCMDHEAD& q, std::mt19937& rng) {
             uint16_t type = kAnswerTypes[rng() % std::size(kAnswerTypes)];
             if (type == q.m_wCmdType) type = 33009;
             std::vector<uint8_t> body(rng() % 200);
             for (uint8_t& b : body) b = static_cast<uint8_t>(rng());
             s.SendMessage(fd, type, q.m_nExpandInfo, body);
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::mt19937 rng(23);
        THostileServer server([&](THostileServer& s, int fd, const TCMDHEAD& q,
                                  const std::vector<uint8_t>&) { c.answer(s, fd, q, rng); });
        ASSERT_NE(server.port(), 0);
        TNetTerminal term(server.port());
        ASSERT_TRUE(term.status().ok()) << term.status().ToString();
        ASSERT_TRUE(term.Connect());
        ASSERT_TRUE(term.PumpUntil([&] { return term.connected() && server.requests() >= 1; }));
        // Each watchdog tick asks the missing tables again; every answer is as bad. A step
        // that does get through starts the count again, so allow for twice the ticks.
        for (int tick = 0; tick < 2 * kCodeTableWatchdogTicks && term.notify().restartHints.empty();
             ++tick) {
            const uint64_t asked = server.requests();
            term.host().Advance(kCodeTableWatchdogMs);
            term.PumpUntil([&] { return server.requests() > asked; }, 500);
        }
        EXPECT_EQ(term.afterInits(), 0);
        ASSERT_EQ(term.notify().restartHints.size(), 1u);
        EXPECT_EQ(term.notify().restartHints[0], kCodeTableTimeoutHint);
    }
}

// A header that promises more than any answer may weigh, followed by bytes without end: the
// library drops the connection instead of buffering it, and the service hears it lost.
TEST(HostileServerTest, AnswerThatNeverEndsDropsTheConnection) {
    THostileServer server(
        [](THostileServer& s, int fd, const TCMDHEAD& q, const std::vector<uint8_t>&) {
            TCMDHEAD head{q.m_wCmdType, 0, 0xFFFFFFF0u, q.m_nExpandInfo};
            if (!s.Send(fd, &head, sizeof head)) return;
            const std::vector<uint8_t> chunk(64 << 10, 0x5A);
            while (s.Send(fd, chunk.data(), chunk.size())) {
            }
        });
    TNetTerminal term(server.port());
    ASSERT_TRUE(term.Connect());
    ASSERT_TRUE(term.PumpUntil([&] { return term.connected(); }));
    ASSERT_TRUE(term.PumpUntil([&] { return !term.connected(); }));
    EXPECT_FALSE(term.ds().miStatus() & dsbit::kConnected);
    EXPECT_LT(server.bytesSent(), uint64_t{kMaxMessageBody});
}

// A server that streams faster than the main thread takes the answers: the waiting answers
// never pass the queue's bound, and once over it the connection is dropped and reported.
TEST(HostileServerTest, StreamFasterThanTheTerminalReadsStaysBounded) {
    constexpr size_t kLimit = 4u << 20;
    THostileServer server(
        [](THostileServer& s, int fd, const TCMDHEAD& q, const std::vector<uint8_t>&) {
            const std::vector<uint8_t> list(256 << 10, 0);
            while (s.SendMessage(fd, msg::kDynaList, q.m_nExpandInfo, list)) {
            }
        });
    TNetTerminal term(server.port());
    term.queue().SetLimit(kLimit);
    ASSERT_TRUE(term.Connect());
    ASSERT_TRUE(term.PumpUntil([&] { return term.connected() && server.requests() > 0; }));
    // The main thread is busy elsewhere while four times the bound arrives.
    ASSERT_TRUE(server.WaitSent(server.bytesSent() + 4 * kLimit, 30000));
    EXPECT_LE(term.queue().peakBytes(), kLimit);
    ASSERT_TRUE(term.PumpUntil([&] { return term.overflows() == 1; }));
    EXPECT_FALSE(term.connected());
    EXPECT_FALSE(term.ds().miStatus() & dsbit::kConnected);
    EXPECT_LE(term.queue().peakBytes(), kLimit);
}

}  // namespace
