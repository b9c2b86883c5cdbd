// THostileServer: a quote-server stand-in that answers the terminal's requests the way a
// broken or malicious server might. It listens on 127.0.0.1 and serves one connection at a
// time on a thread of its own; every request read whole is handed to the scenario, which
// writes whatever bytes it likes back (Send, SendMessage). A scenario may keep sending for
// as long as the connection lasts; sends give up when the peer goes or the server stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/NetTypes.h"

class THostileServer {
  public:
    using TScenario = std::function<void(THostileServer& server, int fd, const TCMDHEAD& request,
                                         const std::vector<uint8_t>& body)>;

    explicit THostileServer(TScenario scenario);
    ~THostileServer();  // stops the thread; no scenario call runs after it
    THostileServer(const THostileServer&) = delete;
    THostileServer& operator=(const THostileServer&) = delete;

    uint16_t port() const { return port_; }
    // False when the connection is gone or the server is stopping.
    bool Send(int fd, const void* data, size_t size);
    bool SendMessage(int fd, uint16_t type, uint32_t tag, const std::vector<uint8_t>& body);

    uint64_t bytesSent() const { return sent_.load(); }
    // Waits until at least `bytes` were sent; false after `timeout_ms`.
    bool WaitSent(uint64_t bytes, int timeout_ms);
    uint64_t requests() const { return requests_.load(); }

  private:
    void Run();
    void Serve(int fd);
    bool ReadExactly(int fd, void* data, size_t size);

    TScenario scenario_;
    int listen_fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<uint64_t> sent_{0};
    std::atomic<uint64_t> requests_{0};
    std::mutex mutex_;
    std::condition_variable progressed_;
    std::thread thread_;
};
