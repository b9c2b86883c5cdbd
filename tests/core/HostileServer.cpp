/*
 * Runs a loopback TCP server on its own thread: the constructor binds port 0 to get a free port
 * and starts Run, which accepts one connection at a time. Serve reads each request as a TCMDHEAD
 * plus body and hands it to the scenario, which answers through Send or SendMessage. Send counts
 * bytes under mutex_ and signals progressed_, so WaitSent can wake. Every blocking step polls with
 * kPollMs, so setting stop_ in the destructor ends all loops within that time.
 */
#include "HostileServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

constexpr int kPollMs = 20;  // how soon a stop is noticed

}  // namespace

THostileServer::THostileServer(TScenario scenario) : scenario_(std::move(scenario)) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listen_fd_ < 0 || ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(listen_fd_, 4) != 0 ||
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // On failure port_ stays 0 and no thread starts; tests check port() against 0.
        return;
    }
    port_ = ntohs(addr.sin_port);
    // The thread starts last, after port_ and listen_fd_ are set.
    thread_ = std::thread([this] { Run(); });
}

THostileServer::~THostileServer() {
    // stop_ must be set before the join, or Run's loop would never exit.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listen_fd_ >= 0) ::close(listen_fd_);
}

void THostileServer::Run() {
    while (!stop_) {
        pollfd p{listen_fd_, POLLIN, 0};
        // A timed poll instead of a blocking accept lets the loop see stop_.
        if (::poll(&p, 1, kPollMs) <= 0) continue;
        const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        ::close(fd);
    }
}

void THostileServer::Serve(int fd) {
    while (!stop_) {
        TCMDHEAD head;
        // A short read or a closed peer ends this connection; Run then closes fd and accepts the
        // next.
        if (!ReadExactly(fd, &head, sizeof head)) return;
        // Requests are small; a length beyond any of them ends the connection.
        if (head.m_nLen > (1u << 20)) return;
        // A zero length gives an empty body, and ReadExactly returns true without reading.
        std::vector<uint8_t> body(head.m_nLen);
        if (!ReadExactly(fd, body.data(), body.size())) return;
        ++requests_;
        scenario_(*this, fd, head, body);
    }
}

bool THostileServer::ReadExactly(int fd, void* data, size_t size) {
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        if (stop_) return false;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, kPollMs) <= 0) continue;
        const ssize_t n = ::recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        // n == 0 means the peer closed; any other error also ends the read.
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool THostileServer::Send(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        if (stop_) return false;
        pollfd pfd{fd, POLLOUT, 0};
        if (::poll(&pfd, 1, kPollMs) <= 0) continue;
        if (pfd.revents & (POLLERR | POLLHUP)) return false;
        // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE, and MSG_DONTWAIT with the EAGAIN
        // retry keeps the loop checking stop_.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
        {
            // The count rises under the mutex so WaitSent cannot miss a notify between its check
            // and its wait.
            std::lock_guard<std::mutex> lock(mutex_);
            sent_ += static_cast<uint64_t>(n);
        }
        progressed_.notify_all();
    }
    return true;
}

bool THostileServer::WaitSent(uint64_t bytes, int timeout_ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    // On timeout wait_for returns the predicate's value, so a target reached just in time still
    // counts.
    return progressed_.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                [&] { return sent_.load() >= bytes; });
}

bool THostileServer::SendMessage(int fd, uint16_t type, uint32_t tag,
                                 const std::vector<uint8_t>& body) {
    TCMDHEAD head{type, 0, static_cast<uint32_t>(body.size()), tag};
    std::vector<uint8_t> bytes(sizeof head + body.size());
    std::memcpy(bytes.data(), &head, sizeof head);
    if (!body.empty()) std::memcpy(bytes.data() + sizeof head, body.data(), body.size());
    // Header and body go out in one Send, so bytesSent counts them together.
    return Send(fd, bytes.data(), bytes.size());
}
