// A blocking protocol client for server tests: connects to 127.0.0.1 (from 127.0.0.1 or
// another loopback address, standing for another client machine), sends requests built with
// the core codecs and reads whole answers (header and body) with a time limit.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/NetTypes.h"
#include "core/WireCodec.h"

struct TAnswer {
    TCMDHEAD head{};
    std::vector<uint8_t> body;
    uint16_t type() const { return head.m_wCmdType; }
    uint32_t tag() const { return head.m_nExpandInfo; }
};

class TTestClient {
  public:
    // `from`: the local address to connect from (a 127.x.y.z address), or null.
    // `receive_buffer`: the socket's receive buffer in bytes (0 keeps the system's), small
    // for a client that stands for a slow reader.
    explicit TTestClient(uint16_t port, const char* from = nullptr, int receive_buffer = 0);
    ~TTestClient();
    TTestClient(const TTestClient&) = delete;
    TTestClient& operator=(const TTestClient&) = delete;

    bool connected() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    bool SendRaw(const void* data, size_t size);
    bool Send(uint16_t type, uint16_t attr, uint32_t tag, const std::vector<uint8_t>& body);
    // Builds the body with `encode`.
    bool Send(uint16_t type, uint16_t attr, uint32_t tag,
              const std::function<void(TWireWriter&)>& encode);

    // The next message, or nullopt on time-out or a closed connection.
    std::optional<TAnswer> Receive(int timeout_ms = 5000);
    // The next message of `type`, skipping others (pushes of other subscriptions).
    std::optional<TAnswer> ReceiveType(uint16_t type, int timeout_ms = 5000);
    // Sends and returns the first answer of the same type (or 0x8002).
    std::optional<TAnswer> Ask(uint16_t type, uint16_t attr, uint32_t tag,
                               const std::function<void(TWireWriter&)>& encode,
                               int timeout_ms = 10000);
    // All packets of a long answer, up to the one without attribute 0x0008.
    std::vector<TAnswer> AskPackets(uint16_t type, uint16_t attr, uint32_t tag,
                                    const std::function<void(TWireWriter&)>& encode,
                                    int timeout_ms = 10000);
    // True when the server closes the connection within the time (reading and dropping
    // whatever arrives before).
    bool WaitClosed(int timeout_ms = 5000);
    void Close();

  private:
    bool ReadExactly(uint8_t* out, size_t size, int timeout_ms);
    int fd_ = -1;
};
