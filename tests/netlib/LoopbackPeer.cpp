#include "LoopbackPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "core/NetTypes.h"

namespace {

int ListenOnLoopback(uint16_t* port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for any free port; getsockname below reads back the one it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

TLoopbackPeer::TLoopbackPeer() {
    listen_fd_ = ListenOnLoopback(&port_);
}

TLoopbackPeer::~TLoopbackPeer() {
    CloseClient();
    StopListening();
}

bool TLoopbackPeer::Accept(int timeout_ms) {
    pollfd p{listen_fd_, POLLIN, 0};
    // Only a result of 1 means a connection is pending; 0 is the timeout and -1 an error, and both
    // return false.
    if (poll(&p, 1, timeout_ms) != 1) return false;
    client_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client_fd_ < 0) return false;
    const int on = 1;
    setsockopt(client_fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

bool TLoopbackPeer::Send(const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL makes a write to a closed connection fail with an error instead of raising
        // SIGPIPE, so the loop ends with false and the process keeps running.
        const ssize_t n = send(client_fd_, p, size, MSG_NOSIGNAL);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool TLoopbackPeer::ReadExactly(size_t size, std::vector<uint8_t>* out, int timeout_ms) {
    out->resize(size);
    size_t got = 0;
    while (got < size) {
        pollfd p{client_fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) != 1) return false;
        const ssize_t n = recv(client_fd_, out->data() + got, size - got, 0);
        // A return of 0 means the other side closed; the caller then gets false with `out` only
        // partly filled.
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

void TLoopbackPeer::CloseClient() {
    if (client_fd_ >= 0) close(client_fd_);
    client_fd_ = -1;
}

void TLoopbackPeer::StopListening() {
    if (listen_fd_ >= 0) close(listen_fd_);
    listen_fd_ = -1;
}

uint16_t TLoopbackPeer::DeadPort() {
    uint16_t port = 0;
    const int fd = ListenOnLoopback(&port);
    close(fd);  // nothing listens there any more: connecting is refused at once
    return port;
}

std::vector<uint8_t> MakeMessage(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body) {
    // The fields go in TCMDHEAD's declared order: type, a zero, the body length, the tag. A 3-byte
    // body gives a message of sizeof(TCMDHEAD) + 3 bytes.
    TCMDHEAD h{type, 0, static_cast<uint32_t>(body.size()), tag};
    std::vector<uint8_t> msg(sizeof h + body.size());
    std::memcpy(msg.data(), &h, sizeof h);
    if (!body.empty()) std::memcpy(msg.data() + sizeof h, body.data(), body.size());
    return msg;
}
