// A quote-server stand-in for network-library tests: listens on 127.0.0.1, accepts one
// connection and lets the test send exact bytes, in whatever pieces it likes, and read what
// the library wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TLoopbackPeer {
  public:
    TLoopbackPeer();
    ~TLoopbackPeer();
    TLoopbackPeer(const TLoopbackPeer&) = delete;
    TLoopbackPeer& operator=(const TLoopbackPeer&) = delete;

    uint16_t port() const { return port_; }
    bool Accept(int timeout_ms = 5000);
    bool Send(const void* data, size_t size);
    bool ReadExactly(size_t size, std::vector<uint8_t>* out, int timeout_ms = 5000);
    void CloseClient();
    void StopListening();

    // A loopback port on which nothing listens.
    static uint16_t DeadPort();

  private:
    int listen_fd_ = -1;
    int client_fd_ = -1;
    uint16_t port_ = 0;
};

// A whole message: header with the given type and tag, then the body.
std::vector<uint8_t> MakeMessage(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body);
