// Exported entry points of libNetDLL.so: one session at a time, replaced by each InitNet.
#include "netlib/NetDLL.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "netlib/NetSession.h"

namespace {

std::mutex g_init_mutex;     // serialises InitNet calls
std::mutex g_session_mutex;  // guards g_session against NetAsk
std::unique_ptr<TNetSession> g_session;

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t InitNet(const TMULSERVADDR* servers,
                                                                  TNetCallback callback) {
    std::lock_guard<std::mutex> init_lock(g_init_mutex);
    std::unique_ptr<TNetSession> old;
    {
        std::lock_guard<std::mutex> lock(g_session_mutex);
        // From inside the callback the I/O thread would wait for itself.
        if (g_session && g_session->OnIoThread()) return -2;
        old = std::move(g_session);
    }
    old.reset();  // joins the old I/O thread outside the lock: its callback may call NetAsk

    if (servers == nullptr && callback == nullptr) return 0;
    if (servers == nullptr || callback == nullptr || servers->m_nNum < 1) return -1;

    auto session = std::make_unique<TNetSession>(*servers, callback);
    std::lock_guard<std::mutex> lock(g_session_mutex);
    g_session = std::move(session);
    g_session->Start();
    return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t NetAsk(const void* request) {
    if (request == nullptr) return -1;
    TCMDHEAD head;
    std::memcpy(&head, request, sizeof head);
    if (head.m_nLen > kMaxMessageBody) return -1;
    std::lock_guard<std::mutex> lock(g_session_mutex);
    if (!g_session) return -3;
    const bool queued =
        g_session->Enqueue(static_cast<const uint8_t*>(request), sizeof head + head.m_nLen);
    return queued ? 0 : -4;
}
