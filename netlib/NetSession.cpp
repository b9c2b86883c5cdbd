/*
 * Runs the session's I/O on one thread: Start launches Run, which tries the servers in order with
 * non-blocking connects bounded by the connect timeout, then Serve polls the socket and an eventfd
 * until a stop or a loss. Incoming bytes are cut into messages by DeliverFrames, which hands whole
 * messages straight from the read buffer and assembles split ones in partial_. Outgoing requests
 * pass from the mutex-guarded queue into sending_, which only the I/O thread touches. Enqueue and
 * Stop write the eventfd to wake poll, and once Run ends closed_ makes Enqueue refuse.
 */
#include "netlib/NetSession.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// A message's body length cannot be read until this many bytes are held; a whole message is this
// plus the header's m_nLen.
constexpr size_t kHeaderSize = sizeof(TCMDHEAD);
// One receive buffer, reused for every recv; one chunk may hold several whole messages plus the
// start of another.
constexpr size_t kReadChunk = 256 * 1024;
// A finished message buffer larger than this is released rather than kept for reuse.
constexpr size_t kKeepCapacity = 1u << 20;

// Clamped at 0 so a passed deadline makes poll return at once; a negative timeout would make poll
// wait forever.
int64_t MillisUntil(Clock::time_point deadline) {
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return ms < 0 ? 0 : ms;
}

// Read through memcpy at the field's offset because the header may sit at any byte of the receive
// buffer, not aligned for a uint32_t.
uint32_t BodyLength(const uint8_t* header) {
    uint32_t len = 0;
    std::memcpy(&len, header + offsetof(TCMDHEAD, m_nLen), sizeof len);
    return len;
}

}  // namespace

TNetSession::TNetSession(const TMULSERVADDR& servers, TNetCallback callback)
    : callback_(callback), read_buf_(kReadChunk) {
    const int32_t declared = servers.m_nNum;  // copied: the packed field is unaligned
    // A declared count of 0 or below still takes the first slot, and a count above kMaxServers
    // takes only kMaxServers slots.
    const int n = std::clamp<int32_t>(declared, 1, kMaxServers);
    for (int i = 0; i < n; ++i) servers_.push_back(*ServSlot(&servers, i));
    // A timeout of 0 keeps the defaults of 5 s to connect and 30 s of stall; a timeout of 3 gives
    // 3000 ms to both.
    const int timeout_s = servers.m_ucTimeOut;
    connect_timeout_ms_ = timeout_s > 0 ? timeout_s * 1000 : 5000;
    stall_timeout_ms_ = timeout_s > 0 ? timeout_s * 1000 : 30000;
    // If eventfd fails, wake_fd_ stays -1 and Wake does nothing.
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

TNetSession::~TNetSession() {
    // Stopped first so the I/O thread has ended before its wake descriptor is closed.
    Stop();
    if (wake_fd_ >= 0) close(wake_fd_);
}

void TNetSession::Start() {
    thread_ = std::thread([this] { Run(); });
}

// stop_ is set before the wake so that the thread, when poll returns, sees it; the join is skipped
// on the I/O thread because a thread cannot join itself.
void TNetSession::Stop() {
    stop_.store(true, std::memory_order_release);
    Wake();
    if (thread_.joinable() && !OnIoThread()) thread_.join();
}

bool TNetSession::Enqueue(const uint8_t* request, size_t size) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // With 15 MiB still queued, a 2 MiB request is refused because 17 MiB exceeds kMaxBacklog;
        // the request being written is no longer counted.
        if (closed_ || queued_bytes_ + size > kMaxBacklog) return false;
        queue_.emplace_back(request, request + size);
        queued_bytes_ += size;
    }
    // Woken after the lock is released; several wakes before the thread reads add up in the
    // eventfd counter and are drained by one read.
    Wake();
    return true;
}

void TNetSession::Wake() {
    if (wake_fd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] ssize_t r = write(wake_fd_, &one, sizeof one);
}

// Once a stop is requested no further callback starts; a callback already running is waited for by
// the join in Stop.
void TNetSession::Report(int32_t kind, const void* data, uint32_t size) {
    if (!Stopping()) callback_(kind, data, size);
}

void TNetSession::Run() {
    const int fd = ConnectToAny();
    // Stays true when no server could be reached, so a failed connect is also reported as
    // kNetLost.
    bool lost = true;
    if (fd >= 0) {
        Report(kNetConnected, &connected_, sizeof connected_);
        lost = !Serve(fd);
        close(fd);
    }
    {
        // After this Enqueue refuses, and requests never sent are discarded.
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        queue_.clear();
        queued_bytes_ = 0;
    }
    // A stop makes Serve return true, so a session that was stopped reports no loss.
    if (lost) Report(kNetLost, &connected_, sizeof connected_);
}

int TNetSession::ConnectToAny() {
    for (const TSERVADDR& addr : servers_) {
        if (Stopping()) return -1;
        // Set before each attempt, so a kNetLost after every server failed carries the last
        // address tried.
        connected_ = addr;
        const int fd = ConnectOne(addr);
        if (fd >= 0) return fd;
    }
    return -1;
}

int TNetSession::ConnectOne(const TSERVADDR& addr) {
    const std::string host = ServAddrIp(addr);
    const std::string port = std::to_string(addr.m_nPort);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is always the decimal text made above, so no service lookup is needed.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0 || found == nullptr) {
        const std::string text = "cannot resolve " + host;
        Report(kNetStatus, text.c_str(), static_cast<uint32_t>(text.size()));
        return -1;
    }

    int result = -1;
    int error = 0;
    // Each resolved address is tried in turn until one connects or a stop is requested.
    for (addrinfo* ai = found; ai != nullptr && result < 0 && !Stopping(); ai = ai->ai_next) {
        const int fd =
            socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            result = fd;
            break;
        }
        error = errno;
        // The non-blocking connect goes on in the background; the socket becoming writable marks
        // its end.
        if (error == EINPROGRESS) {
            pollfd fds[2] = {{fd, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
            const auto deadline = Clock::now() + std::chrono::milliseconds(connect_timeout_ms_);
            // Preset so a poll that times out or fails leaves a timeout as the error in the status
            // text.
            error = ETIMEDOUT;
            while (!Stopping()) {
                const int r = poll(fds, 2, static_cast<int>(MillisUntil(deadline)));
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) break;  // timed out or failed
                if (fds[0].revents != 0) {
                    socklen_t len = sizeof error;
                    // SO_ERROR holds the outcome of the connect: 0 means it succeeded.
                    getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len);
                    break;
                }
                // Only the wake descriptor: requests queued while connecting; keep waiting.
                uint64_t drained = 0;
                [[maybe_unused]] ssize_t n = read(wake_fd_, &drained, sizeof drained);
                // Drained so poll does not return at once again; the deadline is unchanged, so
                // repeated wakes do not extend the wait.
                if (MillisUntil(deadline) == 0) break;
            }
            if (error == 0 && !Stopping()) {
                result = fd;
                break;
            }
        }
        close(fd);
    }
    freeaddrinfo(found);

    if (result >= 0) {
        const int on = 1;
        // Disables Nagle's delay so short requests go out at once.
        setsockopt(result, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    } else if (!Stopping()) {
        const std::string text =
            "connect to " + host + ":" + port + " failed: " + std::strerror(error);
        Report(kNetStatus, text.c_str(), static_cast<uint32_t>(text.size()));
    }
    return result;
}

bool TNetSession::Serve(int fd) {
    auto last_progress = Clock::now();
    while (!Stopping()) {
        // POLLOUT is asked only with something to send; a writable idle socket would otherwise
        // wake poll in a loop.
        bool want_write = !sending_.empty();
        if (!want_write) {
            std::lock_guard<std::mutex> lock(mutex_);
            want_write = !queue_.empty();
        }
        pollfd fds[2] = {{fd, static_cast<short>(POLLIN | (want_write ? POLLOUT : 0)), 0},
                         {wake_fd_, POLLIN, 0}};
        int timeout = -1;
        // Only a message in progress has a deadline; an idle connection waits with no timeout.
        // With a 30000 ms stall timeout and last progress 12 s ago, poll waits 18000 ms.
        const bool mid_message = !partial_.empty();
        if (mid_message) {
            timeout = static_cast<int>(
                MillisUntil(last_progress + std::chrono::milliseconds(stall_timeout_ms_)));
        }
        const int r = poll(fds, 2, timeout);
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A stop returns true so Run reports no loss.
        if (Stopping()) return true;
        if (fds[1].revents & POLLIN) {
            uint64_t drained = 0;
            [[maybe_unused]] ssize_t n = read(wake_fd_, &drained, sizeof drained);
        }
        // Hang-up and error are handled by reading, where recv returns 0 or fails and the
        // connection ends.
        if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const size_t before = partial_.size();
            const bool was_partial = !partial_.empty();
            if (!ReadAvailable(fd)) return false;
            // Progress means new bytes in a split message or a read that began outside one; a
            // message that keeps its size leaves the stall clock running.
            if (!was_partial || partial_.size() != before) last_progress = Clock::now();
        }
        // Runs after every wake, so requests queued by Enqueue go out even when nothing was read.
        if (!WritePending(fd)) return false;
        // The timeout is -1 outside a message, so a zero from poll here can only be the stall
        // deadline.
        if (r == 0 && mid_message) return false;  // the peer stalled inside a message
    }
    return true;
}

bool TNetSession::ReadAvailable(int fd) {
    // Bounded so that a fast peer cannot starve the writer side.
    for (int i = 0; i < 16; ++i) {
        // Reads up to 16 chunks per poll round, then returns so the writer side gets a turn.
        const ssize_t n = recv(fd, read_buf_.data(), read_buf_.size(), 0);
        if (n > 0) {
            // DeliverFrames fails only on a declared body above kMaxMessageBody, which ends the
            // connection as lost.
            if (!DeliverFrames(read_buf_.data(), static_cast<size_t>(n))) return false;
            if (Stopping()) return true;
            continue;
        }
        if (n == 0) return false;  // orderly close by the peer
        if (errno == EINTR) continue;
        // EAGAIN means the socket is drained and the connection is still good; any other error
        // means it is lost.
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

bool TNetSession::DeliverFrames(const uint8_t* data, size_t size) {
    while (size > 0) {
        // With no split message held and a full header in hand, whole messages are passed straight
        // out of the chunk.
        if (partial_.empty() && size >= kHeaderSize) {
            // Whole messages inside the chunk go to the callback without a copy.
            const uint32_t body = BodyLength(data);
            // An oversized declared body ends the connection before any of it is buffered.
            if (body > kMaxMessageBody) return false;
            const size_t total = kHeaderSize + body;
            if (size >= total) {
                Report(kNetAnswer, data, static_cast<uint32_t>(total));
                data += total;
                size -= total;
                continue;
            }
            // The message does not end in this chunk: with partial_need_ set, the code below
            // copies the rest of the chunk into partial_.
            partial_need_ = total;
        } else if (partial_.empty()) {
            // Fewer than kHeaderSize bytes are left, so the length is not known yet.
            partial_need_ = 0;  // header not complete yet
        }

        if (partial_need_ == 0) {
            // Completes the header first: with 5 header bytes held, at most kHeaderSize - 5 more
            // are taken.
            const size_t take = std::min(kHeaderSize - partial_.size(), size);
            partial_.insert(partial_.end(), data, data + take);
            data += take;
            size -= take;
            if (partial_.size() < kHeaderSize) return true;
            const uint32_t body = BodyLength(partial_.data());
            if (body > kMaxMessageBody) return false;
            partial_need_ = kHeaderSize + body;
        }

        // Takes no more than the rest of this message; bytes after it start the next round of the
        // loop.
        const size_t take = std::min(partial_need_ - partial_.size(), size);
        partial_.insert(partial_.end(), data, data + take);
        data += take;
        size -= take;
        if (partial_.size() == partial_need_) {
            Report(kNetAnswer, partial_.data(), static_cast<uint32_t>(partial_.size()));
            // A buffer grown past kKeepCapacity by one large message is freed instead of being
            // held for the rest of the session.
            if (partial_.capacity() > kKeepCapacity) {
                std::vector<uint8_t>().swap(partial_);
            } else {
                partial_.clear();
            }
            partial_need_ = 0;
        }
    }
    return true;
}

bool TNetSession::WritePending(int fd) {
    for (;;) {
        // The current request is fully sent, so the next one is taken from the queue under the
        // lock.
        if (sent_ == sending_.size()) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (queue_.empty()) {
                sending_.clear();
                sent_ = 0;
                return true;
            }
            sending_ = std::move(queue_.front());
            queue_.pop_front();
            // A request leaves the backlog count when it moves to sending_, so Enqueue can accept
            // more while it is being written.
            queued_bytes_ -= sending_.size();
            sent_ = 0;
        }
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE in the process.
        const ssize_t n = send(fd, sending_.data() + sent_, sending_.size() - sent_, MSG_NOSIGNAL);
        if (n > 0) {
            sent_ += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // EAGAIN means the socket buffer is full: sending_ and sent_ keep the rest for the next
        // POLLOUT; any other result ends the connection.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}
