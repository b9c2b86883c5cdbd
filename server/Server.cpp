/*
 * Runs the TCP server. Start binds the acceptor and starts the I/O threads, and each accepted
 * socket passes through Admit, which applies the per-address and total limits. Live connections
 * sit in a map guarded by mutex_. Broadcast, push rounds, resume, shedding and DropAll each work
 * on a snapshot taken by Connections() and act outside the lock. A market pool and an account pool
 * run beside the I/O threads, and Stop tears these down in an order that lets running jobs finish.
 */
#include "Server.h"

#include <malloc.h>

#include <asio/post.hpp>
#include <chrono>
#include <cstdio>

#include "Connection.h"
#include "Log.h"

namespace {

// Freed answer memory goes back to the system once this much was released, at most once a
// second: after a flood of slow readers the heap would otherwise keep its peak.
constexpr size_t kTrimAfterBytes = 32u << 20;
constexpr int64_t kTrimIntervalMs = 1000;

// The steady clock keeps trim spacing unaffected by wall-clock changes.
int64_t SteadyMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

// IPv4 peers, and IPv6 peers that map an IPv4 address, are keyed by that IPv4 address. Other IPv6
// peers are keyed by their first four 16-bit groups in hex plus "::/64", so all hosts of one /64
// share one per-address count.
std::string ClientKey(const asio::ip::address& address) {
    if (address.is_v4()) return address.to_string();
    const asio::ip::address_v6 v6 = address.to_v6();
    if (v6.is_v4_mapped()) {
        return asio::ip::make_address_v4(asio::ip::v4_mapped, v6).to_string();
    }
    const asio::ip::address_v6::bytes_type b = v6.to_bytes();
    // Four groups of at most four hex digits, their colons and the suffix fit well within 48
    // bytes.
    char text[48];
    std::snprintf(text, sizeof text, "%x:%x:%x:%x::/64", b[0] << 8 | b[1], b[2] << 8 | b[3],
                  b[4] << 8 | b[5], b[6] << 8 | b[7]);
    return text;
}

// The work guard keeps io_.run() from returning while idle until Stop resets it. The market pool
// gets at least two threads and the account pool exactly two.
TServer::TServer(const TServerOptions& options, TServices services, const TDispatcher* dispatcher)
    : options_(options),
      services_(services),
      dispatcher_(dispatcher),
      ioWork_(asio::make_work_guard(io_)),
      marketPool_(static_cast<size_t>(std::max(2, options.ioThreads))),
      accountPool_(2),
      acceptor_(io_),
      acceptRetry_(io_) {}

TServer::~TServer() {
    Stop();
}

TStatus TServer::Start() {
    asio::error_code ec;
    const asio::ip::address addr = asio::ip::make_address(options_.bindAddress, ec);
    // A bad address fails before any socket is opened.
    if (ec) return TStatus::InvalidArgument("bad --bind address " + options_.bindAddress);
    const asio::ip::tcp::endpoint ep(addr, options_.port);
    acceptor_.open(ep.protocol(), ec);
    if (!ec) acceptor_.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
    if (!ec) acceptor_.bind(ep, ec);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        return TStatus::IOError("cannot listen on " + options_.bindAddress + ":" +
                                std::to_string(options_.port) + ": " + ec.message());
    }
    // Takes the port actually bound, so a configured port 0 reports the one the system chose.
    port_ = acceptor_.local_endpoint().port();
    // The first accept is queued before any I/O thread runs, so it is pending as soon as they
    // start.
    Accept();
    for (int i = 0; i < options_.ioThreads; ++i) {
        ioThreads_.emplace_back([this] { io_.run(); });
    }
    return TStatus::OK();
}

void TServer::Stop() {
    // The exchange lets only the first call run, so the destructor's call after an explicit Stop
    // returns here.
    if (stopped_.exchange(true)) return;
    if (!ioThreads_.empty()) {
        // Closing the acceptor and cancelling the retry timer run on an I/O thread. The pending
        // accept then completes with operation_aborted.
        asio::post(io_, [this] {
            asio::error_code ignored;
            acceptor_.close(ignored);
            acceptRetry_.cancel();
        });
        // A connection holds executors of both the I/O context and a pool, so every one of
        // them must be gone while both still run: close them all and wait. A job still with
        // a worker holds its connection and posts back to the I/O threads, which the work
        // guard keeps running until the pools are joined.
        auto close_and_wait = [this] {
            // Runs up to 5000 rounds of 1 ms each, closing every registered connection again each
            // round until none is live.
            for (int i = 0; i < 5000 && liveConnections_.load() > 0; ++i) {
                for (const auto& c : Connections()) c->Close();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        close_and_wait();
        marketPool_.join();
        accountPool_.join();
        // Second pass after the pools are joined, because connections whose jobs only just
        // finished can reach zero only now.
        close_and_wait();
        if (liveConnections_.load() > 0) {
            LogLine("stopping with " + std::to_string(liveConnections_.load()) +
                    " connections still referenced");
        }
    }
    // Also reached when Start never ran any I/O threads, so the pools are joined in that case too.
    marketPool_.join();
    accountPool_.join();
    // Releasing the work guard and stopping io_ lets every run() return, so the threads can be
    // joined.
    ioWork_.reset();
    io_.stop();
    for (std::thread& t : ioThreads_) t.join();
    ioThreads_.clear();
}

void TServer::Accept() {
    acceptor_.async_accept(
        asio::make_strand(io_), [this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            // An aborted accept or a closed acceptor means Stop is under way, so no further accept
            // is queued.
            if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
            if (ec) {
                // Out of descriptors or memory: try again shortly instead of spinning.
                LogLimited("accept failed", "cannot accept a connection: " + ec.message());
                acceptRetry_.expires_after(std::chrono::milliseconds(100));
                acceptRetry_.async_wait([this](const asio::error_code& e) {
                    // A timer cancelled by Stop does not restart accepting.
                    if (!e) Accept();
                });
                return;
            }
            Admit(std::move(socket));
            // Each accepted socket queues the next accept, keeping one accept pending.
            Accept();
        });
}

void TServer::Admit(asio::ip::tcp::socket socket) {
    asio::error_code peer_ec;
    const auto peer = socket.remote_endpoint(peer_ec);
    auto refuse = [&socket](const std::string& why) {
        if (!why.empty()) LogLimited(why, why);
        asio::error_code ignored;
        socket.close(ignored);
    };
    // An empty reason skips the log line.
    if (stopped_.load() || peer_ec) return refuse("");
    const std::string key = ClientKey(peer.address());
    std::shared_ptr<TConnection> evicted;
    {
        std::lock_guard lock(mutex_);
        // perClient_[key] inserts a zero entry for a new address. Refusing with a zero count means
        // the limit is 0 or less, and erasing the entry keeps refused addresses from piling up in
        // the map.
        if (perClient_[key] >= options_.maxPerAddress) {
            if (perClient_[key] == 0) perClient_.erase(key);
            return refuse("connection refused: --max-per-address connections from " + key);
        }
        if (connections_.size() >= static_cast<size_t>(options_.maxConnections)) {
            // The oldest connection that never sent a request makes room.
            for (const auto& [id, c] : connections_) {
                // Picks the lowest id among silent connections; ids rise with each admission, so
                // it is the oldest one.
                if (!c->spoken() && (!evicted || c->id() < evicted->id())) evicted = c;
            }
            if (!evicted) return refuse("connection refused: --max-connections reached");
            // The evicted connection leaves both tables under the lock, so its slot counts at
            // once. It is closed only after the lock is released.
            connections_.erase(evicted->id());
            if (--perClient_[evicted->clientKey()] <= 0) perClient_.erase(evicted->clientKey());
        }
    }
    if (evicted) {
        LogLimited("silent connection replaced",
                   "connection table full: replacing a silent "
                   "connection from " +
                       evicted->clientKey());
        evicted->Close();
    }
    auto c = std::make_shared<TConnection>(std::move(socket), *this, nextId_++, key);
    {
        std::lock_guard lock(mutex_);
        connections_[c->id()] = c;
        ++perClient_[key];
    }
    // The connection is in the table before Start begins its I/O.
    c->Start();
}

void TServer::Unregister(uint64_t id) {
    // gone is declared before the lock_guard, so it is destroyed after the unlock and a
    // connection's destructor never runs under mutex_.
    std::shared_ptr<TConnection> gone;  // released after the lock
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    gone = std::move(it->second);
    connections_.erase(it);
    if (--perClient_[gone->clientKey()] <= 0) perClient_.erase(gone->clientKey());
}

void TServer::ShedLargestQueue() {
    // Lets one shedding pass run at a time; a concurrent call returns without closing anything.
    if (shedding_.exchange(true)) return;
    std::shared_ptr<TConnection> largest;
    for (const auto& c : Connections()) {
        if (!largest || c->queuedBytes() > largest->queuedBytes()) largest = c;
    }
    // Nothing is closed when no connection has bytes queued.
    if (largest && largest->queuedBytes() > 0) {
        LogLimited("slow reader dropped: server-wide",
                   "slow reader dropped: answers of all connections above --max-queue-total (" +
                       largest->clientKey() + ")");
        largest->Close();
    }
    shedding_ = false;
}

void TServer::Released(size_t bytes) {
    // fetch_add returns the old total, so adding bytes gives the new one. Example: 30 MiB then 3
    // MiB reaches 33 MiB, past the 32 MiB threshold.
    if (releasedSinceTrim_.fetch_add(bytes) + bytes < kTrimAfterBytes) return;
    const int64_t now = SteadyMillis();
    int64_t last = lastTrimMs_.load();
    // Only the caller whose compare-exchange moves lastTrimMs_ to now trims; others in the same
    // second return.
    if (now - last < kTrimIntervalMs || !lastTrimMs_.compare_exchange_strong(last, now)) return;
    releasedSinceTrim_ = 0;
    malloc_trim(0);
}

// Copies the shared pointers under the lock so callers can act on connections without holding
// mutex_.
std::vector<std::shared_ptr<TConnection>> TServer::Connections() const {
    std::vector<std::shared_ptr<TConnection>> out;
    std::lock_guard lock(mutex_);
    out.reserve(connections_.size());
    for (const auto& [id, c] : connections_) out.push_back(c);
    return out;
}

size_t TServer::connectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

size_t TServer::subscriptionCount() const {
    size_t n = 0;
    for (const auto& c : Connections()) n += c->subscriptionCount();
    return n;
}

void TServer::Broadcast(const TOutMessage& message) {
    // Each connection gets its own copy of the header, while the body pointer is shared.
    for (const auto& c : Connections()) c->Deliver({message});
}

void TServer::DropAll() {
    for (const auto& c : Connections()) c->Close();
}

void TServer::SetPaused(bool paused) {
    // Only a change from paused to unpaused resumes connections. Pausing, or setting the current
    // state again, does nothing more.
    if (paused_.exchange(paused) == paused || paused) return;
    for (const auto& c : Connections()) c->Resume();
}

void TServer::PushRound() {
    if (paused_.load() || stopped_.load()) return;
    // One round object is shared by every connection pushed in this round.
    auto round = std::make_shared<TPushRound>(&services_);
    for (const auto& c : Connections()) c->Push(round);
}
