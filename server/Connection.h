// TConnection: one terminal's TCP connection. It frames requests by their header, hands each
// one to a worker (one at a time, so answers keep the order of requests), queues answers and
// pushes, and enforces the per-connection limits:
//   - a connection that has not sent one whole request --first-request-timeout seconds after
//     it was accepted is closed (it holds a place that terminals need);
//   - a body above --max-request is answered 0x8002 and the connection closed (the stream
//     cannot be resynchronised without reading the whole body);
//   - a message left unfinished for --read-timeout seconds closes the connection;
//   - while more than a quarter of --max-queue bytes wait to be written, or more than
//     kFairShare while the server's total is above half of --max-queue-total, no further
//     request is read or taken from those already received, and push rounds are skipped;
//     above --max-queue, or when no byte could
//     be written for --write-timeout seconds, the slow reader is dropped.
// Memory follows use: the connection waits for bytes without a buffer and keeps received
// bytes only until they make a request, so an idle connection holds almost nothing.
//
// Threads: socket, framing and the send queue live on the connection's I/O strand; market
// requests and push rounds run on its work strand (one at a time, so subscriptions need no
// lock); account requests on the account pool. Every public operation may be called from
// any thread. Lifetime: shared_ptr; jobs hold a reference until they finish.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <vector>

#include "Reply.h"
#include "Session.h"

class TServer;
class TPushRound;

class TConnection : public std::enable_shared_from_this<TConnection> {
  public:
    TConnection(asio::ip::tcp::socket socket, TServer& server, uint64_t id,
                std::string peer_address);
    ~TConnection();
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // Unsent bytes above which a connection counts as backed up while the server's total is
    // high; a terminal that keeps up rarely has more than one answer waiting.
    static constexpr size_t kFairShare = 256 * 1024;

    uint64_t id() const { return id_; }
    // The client's address as counted for limits and throttling (TServer::ClientKey).
    const std::string& clientKey() const { return session_.peerAddress(); }
    // True once a whole request arrived.
    bool spoken() const { return spoken_.load(); }
    size_t queuedBytes() const { return queued_.load(); }
    void Start();
    // Queues messages that are not answers (server-wide pushes such as 33011).
    void Deliver(std::vector<TOutMessage> messages);
    // Evaluates the subscriptions for a push round, unless the connection is backed up.
    void Push(std::shared_ptr<TPushRound> round);
    // Continues with held requests after answers were paused.
    void Resume();
    void Close();
    size_t subscriptionCount() const { return subscriptions_.load(); }

  private:
    using Clock = std::chrono::steady_clock;

    void ReadMore();                                  // I/O strand
    void ProcessBuffered();                           // I/O strand
    void Dispatch(TRequest request);                  // I/O strand
    void Enqueue(std::vector<TOutMessage> messages);  // I/O strand
    void WriteMore();                                 // I/O strand
    void OnWritten(size_t n);                         // I/O strand
    void WatchWrites();                               // I/O strand
    void WatchPartialRead();                          // I/O strand
    void WatchFirstRequest();                         // I/O strand
    void OnReadable();                                // I/O strand
    void AddQueued(size_t n);
    void SubQueued(size_t n);
    void CloseNow(const char* why);  // I/O strand
    bool BackedUp() const;

    TServer& server_;
    const uint64_t id_;
    asio::ip::tcp::socket socket_;
    asio::strand<asio::io_context::executor_type> io_;
    asio::strand<asio::thread_pool::executor_type> work_;
    asio::steady_timer readTimer_;
    asio::steady_timer writeTimer_;
    asio::steady_timer firstTimer_;
    TSession session_;  // subscriptions: work strand; login: its own lock

    // I/O strand only.
    std::vector<uint8_t> in_;  // received bytes not yet framed into a request
    bool reading_ = false;     // waiting for the socket to become readable
    bool busy_ = false;        // a request is with a worker
    bool closeAfterFlush_ = false;
    bool closed_ = false;
    bool readTimerArmed_ = false;
    uint64_t readTimerGen_ = 0;  // a timer that fires after being re-armed is stale
    std::deque<TOutMessage> out_;
    size_t frontWritten_ = 0;  // bytes of out_.front() already written
    bool writing_ = false;
    Clock::time_point lastProgress_{};
    bool writeTimerArmed_ = false;
    uint64_t writeTimerGen_ = 0;

    std::atomic<size_t> queued_{0};  // bytes in out_ not yet written
    std::atomic<bool> pushQueued_{false};
    std::atomic<bool> gone_{false};
    std::atomic<size_t> subscriptions_{0};
    std::atomic<bool> spoken_{false};
};
