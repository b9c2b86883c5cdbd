// Operator controls, through TControl and through the control socket: re-initialisation
// pushes, listing and delisting, pause, drop, advance, status.
#include <gtest/gtest.h>

#include "TestApp.h"
#include "TestClient.h"
#include "core/ProtoStartup.h"
#include "server/Control.h"
#include "server/Options.h"
#include "server/Server.h"

namespace {

// One TTestApp serves every test in the suite, so state carries over between them: the listing
// test delists what it lists, and the drop test closes only the connection it made itself.
class ControlTest : public testing::Test {
  protected:
    static void SetUpTestSuite() { app_ = new TTestApp("control"); }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(app_->ok()); }
    // Sends one command over the control socket at the path the app's options give and returns the
    // reply text. A reply starts with "ok" or "error", which is why the tests check prefixes with
    // rfind(..., 0) == 0.
    std::string Run(const std::string& command) {
        std::string reply;
        const TStatus s = ControlClient(ControlSocketPath(app_->app().options()), command, &reply);
        EXPECT_TRUE(s.ok()) << s.ToString();
        return reply;
    }
    // Asks the SH code table since `mark` and keeps the raw body beside the decoded answer. The
    // listing test expects the whole table back once the mark has moved, since it compares item
    // counts with the first answer.
    TCodeTableAnswer CodeTable(TTestClient& c, uint32_t mark, std::vector<uint8_t>* body) {
        const auto a = c.Ask(msg::kCodeTable, 0, CodeTableTag(0, true), [&](TWireWriter& w) {
            EncodeCodeTableRequest(w, TCodeTableRequest{kPrefixSH, mark});
        });
        *body = a->body;
        return DecodeCodeTableAnswer(body->data(), body->size());
    }

    static TTestApp* app_;
};
TTestApp* ControlTest::app_ = nullptr;

}  // namespace

// Each client makes one request first. Then both must get an unasked kServerInit push carrying the
// prefixes named in the command, with "B$" standing for kPrefixPlank.
TEST_F(ControlTest, ReinitIsPushedToEveryTerminal) {
    TTestClient a(app_->port()), b(app_->port());
    ASSERT_TRUE(a.Ask(msg::kTypeXml, 0, 0, [](TWireWriter& w) { EncodeTypeXmlRequest(w, {}); }));
    ASSERT_TRUE(b.Ask(msg::kTypeXml, 0, 0, [](TWireWriter& w) { EncodeTypeXmlRequest(w, {}); }));
    EXPECT_EQ(Run("reinit SH B$").rfind("ok", 0), 0u);
    for (TTestClient* c : {&a, &b}) {
        const auto m = c->ReceiveType(msg::kServerInit);
        ASSERT_TRUE(m);
        EXPECT_EQ(DecodeServerInit(m->body.data(), m->body.size()),
                  (std::vector<uint16_t>{kPrefixSH, kPrefixPlank}));
    }
    // An unknown market and a missing argument are both refused.
    EXPECT_EQ(Run("reinit XX").rfind("error", 0), 0u);
    EXPECT_EQ(Run("reinit").rfind("error", 0), 0u);
}

TEST_F(ControlTest, ListingAndDelistingChangeTheCodeTable) {
    TTestClient c(app_->port());
    std::vector<uint8_t> b0, b1, b2;
    const TCodeTableAnswer before = CodeTable(c, 0, &b0);
    EXPECT_EQ(Run("list SH600999 新上市 12.5").rfind("ok listed SH600999", 0), 0u);
    EXPECT_EQ(Run("list SH600999").rfind("error", 0), 0u);  // taken
    const TCodeTableAnswer listed = CodeTable(c, before.mark, &b1);
    // Each change of the code table gives a new mark, and after the delisting the item count is
    // back to what it was before the listing.
    EXPECT_NE(listed.mark, before.mark);
    ASSERT_EQ(listed.items.size(), before.items.size() + 1);
    EXPECT_EQ(Run("delist SH600999"), "ok delisted SH600999");
    EXPECT_EQ(Run("delist SH600999").rfind("error", 0), 0u);
    const TCodeTableAnswer delisted = CodeTable(c, listed.mark, &b2);
    EXPECT_NE(delisted.mark, listed.mark);
    EXPECT_EQ(delisted.items.size(), before.items.size());
}

TEST_F(ControlTest, PauseStatusAdvanceAndDrop) {
    TTestClient c(app_->port());
    ASSERT_TRUE(c.Ask(msg::kTypeXml, 0, 0, [](TWireWriter& w) { EncodeTypeXmlRequest(w, {}); }));
    // While paused, the request tagged 5 gets no answer within the 300 wait. After resume the held
    // answer still arrives with its tag, so it was delayed, not dropped.
    EXPECT_EQ(Run("pause"), "ok answers paused");
    ASSERT_TRUE(c.Send(msg::kTypeXml, 0, 5, [](TWireWriter& w) { EncodeTypeXmlRequest(w, {}); }));
    EXPECT_FALSE(c.Receive(300));
    EXPECT_NE(Run("status").find("paused=1"), std::string::npos);
    EXPECT_EQ(Run("resume"), "ok answers resumed");
    const auto held = c.Receive();
    ASSERT_TRUE(held);
    EXPECT_EQ(held->tag(), 5u);

    const std::string status = Run("status");
    EXPECT_NE(status.find("connections=1"), std::string::npos) << status;
    EXPECT_NE(status.find("time=2026-12-10"), std::string::npos) << status;
    EXPECT_EQ(Run("advance 15").rfind("ok simulated time 2026-12-10 ", 0), 0u);
    EXPECT_EQ(Run("advance -3").rfind("error", 0), 0u);

    // Only client c is connected at this point, hence the count of 1.
    EXPECT_EQ(Run("drop"), "ok dropped 1 connections");
    EXPECT_TRUE(c.WaitClosed());
    EXPECT_EQ(Run("frobnicate"), "error unknown command frobnicate");
}

// The TControl has no parts because it only backs a second socket. Opening it at the path the
// running server holds must fail as Unavailable and leave the first socket working.
TEST_F(ControlTest, SecondServerOnTheSameControlSocketIsRefused) {
    TControl control(nullptr, nullptr, nullptr);
    asio::io_context io;
    TControlSocket second(io, &control);
    const TStatus s = second.Open(ControlSocketPath(app_->app().options()));
    EXPECT_EQ(s.kind(), TStatus::Kind::Unavailable);
    // The first one still answers.
    EXPECT_EQ(Run("status").rfind("ok", 0), 0u);
}
