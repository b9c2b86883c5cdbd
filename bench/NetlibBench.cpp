// Answer throughput of the network library on loopback, measured beside a plain socket that
// reads the same stream in the same run; the counter "vs_raw" is the library's share of
// raw throughput.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "core/NetLibrary.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each measured batch asks for 16 MiB of answers, as count = kBatchBytes / size: 100-byte messages
// give 167,772 of them (16,777,200 bytes, the last 16 bytes dropped by the division) and 64 KiB
// messages give 256.
constexpr size_t kBatchBytes = 16u << 20;

// Answers each 16-byte request {header, count} with `count` messages whose total size is
// the request's tag, back to back; one thread per connection.
class TStreamServer {
  public:
    // The zeroed address leaves the port at 0, so the kernel picks a free loopback port, read back
    // with getsockname; the acceptor thread is started last, once port_ holds that port.
    TStreamServer() {
        listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        listen(listen_fd_, 4);
        getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    // Shutting down and closing the listener makes accept4 fail, so AcceptLoop returns; the
    // acceptor is joined before workers_ is walked because AcceptLoop is the only code that adds
    // to it, and each worker join waits until its connection's peer closes or errors.
    ~TStreamServer() {
        shutdown(listen_fd_, SHUT_RDWR);
        close(listen_fd_);
        acceptor_.join();
        for (std::thread& t : workers_) t.join();
    }
    uint16_t port() const { return port_; }

  private:
    void AcceptLoop() {
        for (;;) {
            const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) return;
            workers_.emplace_back([fd] { Serve(fd); });
        }
    }
    // The request is 16 bytes: a TCMDHEAD whose m_nExpandInfo gives each message's size, and the
    // message count at byte 12, as BatchRequest writes them.
    static void Serve(int fd) {
        uint8_t req[16];
        std::vector<uint8_t> chunk;
        for (;;) {
            size_t got = 0;
            // A stream recv may return fewer bytes than asked, so the loop runs until all 16 are
            // in; 0 (peer closed) or an error closes the socket and ends the worker.
            while (got < sizeof req) {
                const ssize_t n = recv(fd, req + got, sizeof req - got, 0);
                if (n <= 0) {
                    close(fd);
                    return;
                }
                got += static_cast<size_t>(n);
            }
            TCMDHEAD h;
            std::memcpy(&h, req, sizeof h);
            uint32_t count = 0;
            std::memcpy(&count, req + 12, 4);
            const size_t size = h.m_nExpandInfo;
            // Messages are written in chunks of up to 1 MiB.
            const size_t per_chunk = std::max<size_t>(1, (1u << 20) / size);
            chunk.assign(per_chunk * size, 0x5A);
            // The chunk is built once per request and resent: each message opens with a 33009
            // header whose length field is the size minus the header, and the rest of it is 0x5A.
            for (size_t i = 0; i < per_chunk; ++i) {
                TCMDHEAD a{33009, 0, static_cast<uint32_t>(size - sizeof a), 0};
                std::memcpy(chunk.data() + i * size, &a, sizeof a);
            }
            // For 167,772 messages of 100 bytes this sends 16 full chunks of 10,485 messages and
            // then one of 12.
            for (uint32_t sent = 0; sent < count;) {
                const size_t k = std::min<size_t>(per_chunk, count - sent);
                const uint8_t* p = chunk.data();
                size_t left = k * size;
                // send may write only part of the buffer, so the pointer advances by what was
                // written; MSG_NOSIGNAL turns a closed peer into an error return instead of
                // SIGPIPE.
                while (left > 0) {
                    const ssize_t n = send(fd, p, left, MSG_NOSIGNAL);
                    if (n <= 0) {
                        close(fd);
                        return;
                    }
                    p += n;
                    left -= static_cast<size_t>(n);
                }
                sent += static_cast<uint32_t>(k);
            }
        }
    }

    int listen_fd_ = -1;
    uint16_t port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

std::vector<uint8_t> BatchRequest(size_t size, uint32_t count) {
    std::vector<uint8_t> req(16);
    TCMDHEAD h{1, 0, 4, static_cast<uint32_t>(size)};
    std::memcpy(req.data(), &h, sizeof h);
    std::memcpy(req.data() + 12, &count, 4);
    return req;
}

// g_received keeps the total answer bytes over the whole run and is never reset, so each iteration
// waits for its own target above the running total.
std::mutex g_mutex;
std::condition_variable g_cv;
std::atomic<uint64_t> g_received{0};

// The mutex is taken after the count is raised and before notifying, so a waiter either sees the
// new total when it checks its predicate or is already waiting when the notification comes.
void CountAnswers(int32_t kind, const void*, uint32_t length) {
    if (kind != kNetAnswer) return;
    g_received += length;
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cv.notify_one();
}

// The clock starts before the request is sent and stops once size * count bytes are read into the
// reused buffer; an error or close ends the read early and gives a shorter time.
double RawSeconds(int fd, size_t size, uint32_t count, std::vector<uint8_t>* buf) {
    const std::vector<uint8_t> req = BatchRequest(size, count);
    const auto start = Clock::now();
    send(fd, req.data(), req.size(), MSG_NOSIGNAL);
    size_t left = size * count;
    while (left > 0) {
        const ssize_t n = recv(fd, buf->data(), std::min(buf->size(), left), 0);
        if (n <= 0) break;
        left -= static_cast<size_t>(n);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Only the library's time is reported as manual iteration time; the raw time is added up beside
// it, and vs_raw = raw / lib, so 10 ms raw against 12.5 ms for the library gives 0.8.
void BM_NetlibThroughput(benchmark::State& state) {
    const size_t size = static_cast<size_t>(state.range(0));
    const auto count = static_cast<uint32_t>(kBatchBytes / size);
    TStreamServer server;

    TNetLibrary lib;
    if (!lib.Load(ZT_NETLIB_PATH).ok()) {
        state.SkipWithError("cannot load libNetDLL.so");
        return;
    }
    // A zeroed block of kMulServAddrSize bytes holds one server address, written into slot 0.
    std::vector<uint8_t> block(kMulServAddrSize, 0);
    auto* addr = reinterpret_cast<TMULSERVADDR*>(block.data());
    addr->m_nNum = 1;
    if (!MakeServAddr("127.0.0.1", server.port(), ServSlot(addr, 0)).ok()) {
        state.SkipWithError("cannot make the server address");
        return;
    }
    lib.InitNet(addr, &CountAnswers);

    // The raw socket has its own connection to the same server and so its own worker thread.
    const int raw = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(server.port());
    connect(raw, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    std::vector<uint8_t> buf(256 * 1024);

    double lib_seconds = 0;
    double raw_seconds = 0;
    for (auto _ : state) {
        const std::vector<uint8_t> req = BatchRequest(size, count);
        // The target is fixed before NetAsk, so answer bytes counted while the request is out
        // still count toward it.
        const uint64_t target = g_received.load() + uint64_t{count} * size;
        const auto start = Clock::now();
        lib.NetAsk(req.data());
        {
            std::unique_lock<std::mutex> lock(g_mutex);
            g_cv.wait(lock, [&] { return g_received.load() >= target; });
        }
        const double t = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(t);
        lib_seconds += t;
        raw_seconds += RawSeconds(raw, size, count, &buf);
    }
    close(raw);
    lib.InitNet(nullptr, nullptr);

    // Bytes and items count only the library's transfers, each iteration being count * size bytes.
    const double bytes = static_cast<double>(state.iterations()) * count * size;
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
    state.counters["raw_MBps"] = bytes / raw_seconds / 1e6;
    state.counters["vs_raw"] = raw_seconds / lib_seconds;
}
BENCHMARK(BM_NetlibThroughput)
    ->Arg(100)
    ->Arg(64 * 1024)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
