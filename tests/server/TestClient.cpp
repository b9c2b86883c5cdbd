/*
 * A blocking test client over a loopback TCP socket. It frames requests with BuildMessage, reads
 * answers as a header followed by the body length it names, and uses poll to wait against
 * deadlines. Ask and AskPackets build on Send and ReceiveType, and ReceiveType skips unrelated
 * messages such as pushes. A failed connect leaves fd_ at -1, after which sends fail and receives
 * return nothing.
 */
#include "TestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "core/Protocol.h"

TTestClient::TTestClient(uint16_t port, const char* from, int receive_buffer) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Set before connect so the smaller buffer applies to the connection.
    if (receive_buffer > 0) {
        setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    }
    if (from != nullptr) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    const int on = 1;
    // Small writes go out at once, so byte-by-byte sends reach the server as separate pieces.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

TTestClient::~TTestClient() {
    Close();
}

void TTestClient::Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

bool TTestClient::SendRaw(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // Loops over partial sends. MSG_NOSIGNAL turns a write to a closed peer into an error
        // instead of a signal.
        const ssize_t n = send(fd_, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TTestClient::Send(uint16_t type, uint16_t attr, uint32_t tag,
                       const std::vector<uint8_t>& body) {
    const std::vector<uint8_t> m = BuildMessage(type, attr, tag, body);
    return SendRaw(m.data(), m.size());
}

bool TTestClient::Send(uint16_t type, uint16_t attr, uint32_t tag,
                       const std::function<void(TWireWriter&)>& encode) {
    std::vector<uint8_t> body;
    TWireWriter w(&body);
    if (encode) encode(w);
    return Send(type, attr, tag, body);
}

// The timeout covers the whole read, not each recv. Returns false on timeout, poll failure, peer
// close or error, and any bytes read so far are lost.
bool TTestClient::ReadExactly(uint8_t* out, size_t size, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    size_t got = 0;
    while (got < size) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) != 1) return false;
        const ssize_t n = recv(fd_, out + got, size - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

std::optional<TAnswer> TTestClient::Receive(int timeout_ms) {
    if (fd_ < 0) return std::nullopt;
    TAnswer a;
    if (!ReadExactly(reinterpret_cast<uint8_t*>(&a.head), sizeof a.head, timeout_ms)) {
        return std::nullopt;
    }
    // The header and the body each get the full timeout. A length above kMaxMessageBody yields no
    // answer.
    a.body.resize(a.head.m_nLen);
    if (a.head.m_nLen > kMaxMessageBody || !ReadExactly(a.body.data(), a.body.size(), timeout_ms)) {
        return std::nullopt;
    }
    return a;
}

std::optional<TAnswer> TTestClient::ReceiveType(uint16_t type, int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return std::nullopt;
        auto a = Receive(static_cast<int>(left));
        if (!a) return std::nullopt;
        // A reject is returned whatever type was asked for, so a refused request ends the wait at
        // once. Other messages are discarded.
        if (a->type() == type || a->type() == msg::kReject) return a;
    }
}

std::optional<TAnswer> TTestClient::Ask(uint16_t type, uint16_t attr, uint32_t tag,
                                        const std::function<void(TWireWriter&)>& encode,
                                        int timeout_ms) {
    if (!Send(type, attr, tag, encode)) return std::nullopt;
    return ReceiveType(type, timeout_ms);
}

std::vector<TAnswer> TTestClient::AskPackets(uint16_t type, uint16_t attr, uint32_t tag,
                                             const std::function<void(TWireWriter&)>& encode,
                                             int timeout_ms) {
    std::vector<TAnswer> out;
    if (!Send(type, attr, tag, encode)) return out;
    for (;;) {
        auto a = ReceiveType(type, timeout_ms);
        if (!a) return out;
        out.push_back(*a);
        // Collects answers until one lacks kAttrMorePackets or is a reject. On a timeout it
        // returns whatever arrived so far.
        if (a->type() != type || !(a->head.m_wAttr & msg::kAttrMorePackets)) return out;
    }
}

// Reads and discards whatever the server still sends. Returns true once recv reports the end of
// the stream or an error, and false if the deadline passes first.
bool TTestClient::WaitClosed(int timeout_ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    uint8_t buf[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left)) != 1) continue;
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) return true;
    }
}
