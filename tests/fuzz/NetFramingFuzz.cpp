// The network library's framing, through its exported entry points: the library connects
// to a stand-in server of this program, which writes the input to it, and every answer the
// library hands to its callback must be exactly a message of the input, in order. The first
// input byte sets the size of the pieces the stream is written in (its low seven bits; 0:
// all at once) and whether the headers' lengths are sent as they are (its top bit); without
// that bit each length is taken modulo 8 KiB, since nearly every length a mutation makes is
// beyond the limit and would end the connection); the rest of the input is the stream.
//
// A reference framer reads the same bytes: whole messages are expected as they are; a
// message the input leaves unfinished is completed with zero bytes when that takes at most
// kMaxFill, otherwise the stand-in hangs up and the library must report the connection lost
// after the whole messages; a header declaring more than kMaxMessageBody must make the
// library close the connection after the messages before it. A lost connection is
// re-established for the next input.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "FuzzTarget.h"
#include "core/NetTypes.h"
#include "netlib/NetDLL.h"

namespace {

constexpr size_t kMaxFill = 8192;
constexpr uint32_t kLengthModulo = 8192;
constexpr auto kWait = std::chrono::seconds(20);

std::mutex g_mutex;
std::condition_variable g_changed;
std::vector<std::vector<uint8_t>> g_frames;  // GUARDED_BY(g_mutex)
bool g_connected = false;                    // GUARDED_BY(g_mutex)
bool g_lost = false;                         // GUARDED_BY(g_mutex)

int g_listen = -1;
int g_peer = -1;  // the stand-in's end of the current connection
std::vector<uint8_t> g_servers(kMulServAddrSize);

void Callback(int32_t kind, const void* data, uint32_t length) {
    std::lock_guard lock(g_mutex);
    if (kind == kNetAnswer) {
        const auto* p = static_cast<const uint8_t*>(data);
        g_frames.emplace_back(p, p + length);
    } else if (kind == kNetConnected) {
        g_connected = true;
    } else if (kind == kNetLost) {
        g_lost = true;
    }
    g_changed.notify_all();
}

template <class Pred>
void WaitFor(Pred pred, const char* what) {
    std::unique_lock lock(g_mutex);
    if (!g_changed.wait_for(lock, kWait, pred)) fuzz::Fail(what);
}

void Connect() {
    InitNet(nullptr, nullptr);  // ends any earlier session; no callback runs after this
    if (g_peer >= 0) ::close(g_peer);
    {
        std::lock_guard lock(g_mutex);
        g_frames.clear();
        g_connected = g_lost = false;
    }
    if (InitNet(reinterpret_cast<const TMULSERVADDR*>(g_servers.data()), Callback) != 0) {
        fuzz::Fail("InitNet refused the stand-in");
    }
    // libFuzzer's time-out alarm interrupts blocking calls.
    do {
        g_peer = ::accept4(g_listen, nullptr, nullptr, SOCK_CLOEXEC);
    } while (g_peer < 0 && errno == EINTR);
    if (g_peer < 0) fuzz::Fail("accepting the library's connection");
    const int on = 1;
    ::setsockopt(g_peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    WaitFor([] { return g_connected; }, "the library did not report the connection");
}

// Writes n bytes in pieces of `piece` bytes (0: at once); after 64 pieces the rest goes at
// once, which keeps an input of one-byte pieces from costing thousands of system calls.
void SendAll(const uint8_t* p, size_t n, size_t piece) {
    for (int pieces = 0; n > 0; ++pieces) {
        const size_t take = piece == 0 || piece > n || pieces >= 64 ? n : piece;
        const ssize_t sent = ::send(g_peer, p, take, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return;  // the library hung up, as expected after a bad header
        p += sent;
        n -= static_cast<size_t>(sent);
    }
}

struct TReference {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint8_t> stream;  // what the stand-in writes: the input, then any filling
    size_t input = 0;             // bytes of the stream that came from the input
    bool libraryCloses = false;   // a header beyond the limit
    bool peerCloses = false;      // an unfinished message too long to complete
};

TReference Frame(const uint8_t* data, size_t size, bool raw_lengths) {
    TReference r;
    r.stream.assign(data, data + size);
    r.input = size;
    size_t at = 0;
    while (at < size) {
        if (size - at < sizeof(TCMDHEAD)) {
            r.stream.resize(at + sizeof(TCMDHEAD), 0);  // complete the header with zeros
        }
        TCMDHEAD head;
        std::memcpy(&head, r.stream.data() + at, sizeof head);
        if (!raw_lengths) {
            head.m_nLen %= kLengthModulo;
            std::memcpy(r.stream.data() + at, &head, sizeof head);
        }
        if (head.m_nLen > kMaxMessageBody) {
            r.libraryCloses = true;
            return r;
        }
        const size_t whole = sizeof head + head.m_nLen;
        if (at + whole > r.stream.size()) {
            if (at + whole - r.stream.size() > kMaxFill) {
                r.peerCloses = true;
                return r;
            }
            r.stream.resize(at + whole, 0);
        }
        r.frames.emplace_back(r.stream.begin() + static_cast<std::ptrdiff_t>(at),
                              r.stream.begin() + static_cast<std::ptrdiff_t>(at + whole));
        at += whole;
        size = r.stream.size();
    }
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(g_listen, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(g_listen, 4) != 0 ||
        ::getsockname(g_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        fuzz::Fail("listening on loopback");
    }
    auto* block = reinterpret_cast<TMULSERVADDR*>(g_servers.data());
    block->m_ucTimeOut = 20;
    block->m_nNum = 1;
    if (!MakeServAddr("127.0.0.1", ntohs(addr.sin_port), ServSlot(block, 0)).ok()) {
        fuzz::Fail("server address");
    }
    std::atexit([] { InitNet(nullptr, nullptr); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t piece = data[0] & 0x7F;
    const TReference ref = Frame(data + 1, size - 1, (data[0] & 0x80) != 0);
    bool lost = false;
    {
        std::lock_guard lock(g_mutex);
        lost = g_lost || !g_connected;
    }
    if (g_peer < 0 || lost) Connect();
    {
        std::lock_guard lock(g_mutex);
        g_frames.clear();
    }
    // The input in pieces, the filling at once.
    SendAll(ref.stream.data(), ref.input, piece);
    SendAll(ref.stream.data() + ref.input, ref.stream.size() - ref.input, 0);
    if (ref.peerCloses) ::shutdown(g_peer, SHUT_WR);
    const size_t want = ref.frames.size();
    if (ref.libraryCloses || ref.peerCloses) {
        WaitFor([] { return g_lost; }, "the library kept a connection it should have closed");
    }
    WaitFor([want] { return g_frames.size() >= want || g_lost; }, "answers did not arrive");
    std::lock_guard lock(g_mutex);
    if (g_frames != ref.frames)
        fuzz::Fail("the library's answers differ from the stream's messages");
    return 0;
}
