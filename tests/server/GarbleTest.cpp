// Random request bodies of every message type, with and without the push attribute, against a
// running server: it answers or rejects each and goes on serving this connection and others.
// The sanitizer build reports any read outside a request's bytes.
#include <gtest/gtest.h>

#include <random>

#include "TestApp.h"
#include "TestClient.h"
#include "core/ProtoQuotes.h"
#include "core/ProtoStartup.h"
#include "core/Protocol.h"
#include "tests/core/ProtoTestUtil.h"

namespace {

// The type document, asked with a tag no garbage uses; true when it arrives.
bool StillServes(TTestClient& c) {
    constexpr uint32_t kSentinel = 0x7FFFFFFF;
    if (!c.Send(msg::kTypeXml, 0, kSentinel,
                [](TWireWriter& w) { EncodeTypeXmlRequest(w, TTypeXmlRequest{0}); })) {
        return false;
    }
    for (;;) {
        const auto a = c.Receive(20000);
        if (!a) return false;
        if (a->type() == msg::kTypeXml && a->tag() == kSentinel) return a->body.size() > 2;
    }
}

TEST(ServerGarbleTest, RandomBodiesOfEveryTypeAreAnsweredOrRejected) {
    TTestApp app("garble");
    ASSERT_TRUE(app.ok());
    TTestClient noisy(app.port()), other(app.port());
    ASSERT_TRUE(noisy.connected());
    ASSERT_TRUE(other.connected());
    std::mt19937 rng(20261213);
    uint32_t tag = 0;
    for (uint16_t type : kMessageTypes) {
        SCOPED_TRACE(type);
        for (int i = 0; i < 24; ++i) {
            std::vector<uint8_t> body(rng() % (i < 12 ? 16 : 300));
            for (uint8_t& b : body) b = static_cast<uint8_t>(rng());
            const uint16_t attr = i % 3 == 0 ? msg::kAttrPush : 0;
            ASSERT_TRUE(noisy.Send(type, attr, ++tag, body));
        }
        // Cancel what the noise may have subscribed to, so pushes do not pile up.
        ASSERT_TRUE(noisy.Send(msg::kCancelPush, msg::kAttrCancel, ++tag, [](TWireWriter& w) {
            EncodeCancelPushRequest(
                w, std::vector<uint16_t>(std::begin(kMessageTypes), std::end(kMessageTypes)));
        }));
        ASSERT_TRUE(StillServes(noisy));
    }
    EXPECT_TRUE(StillServes(other));
}

}  // namespace
