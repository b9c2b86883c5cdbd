// The server's side of the protocol: a stream of requests (header, then m_nLen body bytes)
// from one client goes through the dispatch table and every handler, as a connection hands
// them over, followed by a push round for whatever the requests subscribed to. A request
// whose declared body runs past the input, or above the request limit, ends the stream (a
// connection would wait for the rest, or hang up). Every answer must carry the request's tag
// and a body of the size its header says. The stores keep what earlier inputs registered
// or uploaded (TFuzzServer).
#include <cstdlib>
#include <memory>

#include "FuzzServer.h"
#include "FuzzTarget.h"
#include "server/Log.h"

namespace {

std::unique_ptr<TFuzzServer> g_server;

void Check(const TRequest& req, const std::vector<TOutMessage>& messages) {
    for (const TOutMessage& m : messages) {
        if (m.head.m_nExpandInfo != req.tag()) fuzz::Fail("an answer lost the request's tag");
        if (m.head.m_nLen != m.body->size()) fuzz::Fail("an answer's length is not its body's");
        if (m.body->size() > kMaxMessageBody) fuzz::Fail("an answer above the message limit");
        fuzz::Touch(m.body->data(), m.body->size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SetLogSink([](const std::string&) {});  // registrations and refusals are not news here
    g_server = std::make_unique<TFuzzServer>();
    std::atexit([] { g_server.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TFuzzServer& s = *g_server;
    TSession session("10.0.0.1", s.options().maxSubscriptions);
    while (size >= sizeof(TCMDHEAD)) {
        TRequest req;
        std::memcpy(&req.head, data, sizeof req.head);
        const size_t whole = sizeof req.head + req.head.m_nLen;
        if (req.head.m_nLen > s.options().maxRequestBytes || whole > size) break;
        req.body.assign(data + sizeof req.head, data + whole);
        Check(req, s.Answer(session, req));
        data += whole;
        size -= whole;
    }
    for (const TOutMessage& m : s.Push(session)) fuzz::Touch(m.body->data(), m.body->size());
    return 0;
}
