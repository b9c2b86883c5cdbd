// TServer: the protocol listener and everything that runs connections: the I/O threads,
// the market and account worker pools, the table of live connections, and the operator
// controls that act on all of them (broadcast, drop, pause). The market thread (owned by
// TMarketDriver) calls PushRound after every market step.
//
// Admission: at most --max-per-address connections per client (ClientKey) and
// --max-connections in all. When the table is full, a new connection takes the place of the
// oldest one that has not sent a request yet; with none such, it is closed. Bytes waiting to
// be sent are bounded per connection (TConnection) and in total (--max-queue-total: above it
// the connection with the most waiting is dropped); memory they free goes back to the
// system.
//
// Threads: Start/Stop from the owner's thread; every other operation from any thread.
// Preconditions: the services and dispatcher outlive the server.
#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Dispatcher.h"
#include "Options.h"
#include "Reply.h"
#include "Services.h"
#include "core/Status.h"

class TConnection;

// The client as counted for connection limits and login throttling: an IPv4 address (also
// when it reaches an IPv6 socket as ::ffff:a.b.c.d), or the /64 network of an IPv6 address,
// since one host commonly holds a whole /64.
std::string ClientKey(const asio::ip::address& address);

class TServer {
  public:
    TServer(const TServerOptions& options, TServices services, const TDispatcher* dispatcher);
    ~TServer();  // stops
    TServer(const TServer&) = delete;
    TServer& operator=(const TServer&) = delete;

    // Binds, listens and starts the threads. With port 0 the system picks the port.
    TStatus Start();
    void Stop();
    uint16_t port() const { return port_; }

    // ---- operator controls ----
    // Sends a message to every connection (server pushes such as 33011).
    void Broadcast(const TOutMessage& message);
    void DropAll();
    // While paused, requests are held unanswered and push rounds skipped.
    void SetPaused(bool paused);
    bool paused() const { return paused_.load(); }

    // Evaluates every connection's subscriptions; the work happens on the worker pools.
    void PushRound();

    size_t connectionCount() const;
    size_t subscriptionCount() const;
    // Bytes of answers and pushes waiting to be sent, over all connections.
    size_t queuedBytes() const { return queuedTotal_.load(); }

    // ---- for TConnection ----
    const TServerOptions& options() const { return options_; }
    TServices& services() { return services_; }
    const TDispatcher& dispatcher() const { return *dispatcher_; }
    asio::io_context& io() { return io_; }
    asio::thread_pool& marketPool() { return marketPool_; }
    asio::thread_pool& accountPool() { return accountPool_; }
    void Unregister(uint64_t id);
    std::atomic<size_t>& queuedTotal() { return queuedTotal_; }
    const std::atomic<size_t>& queuedTotal() const { return queuedTotal_; }
    // Closes the connection with the most bytes waiting (the total is above its bound).
    void ShedLargestQueue();
    // Bytes of answers sent or dropped; enough of them hand freed memory back to the system.
    void Released(size_t bytes);
    // Counts TConnection objects alive (not only registered), so Stop can wait for them.
    std::atomic<int>& liveConnections() { return liveConnections_; }

  private:
    void Accept();
    void Admit(asio::ip::tcp::socket socket);  // accept handler
    std::vector<std::shared_ptr<TConnection>> Connections() const;

    const TServerOptions options_;
    TServices services_;
    const TDispatcher* dispatcher_;

    // Declared before the pools and connections so it outlives every socket.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> ioWork_;  // until Stop
    asio::thread_pool marketPool_;
    asio::thread_pool accountPool_;
    asio::ip::tcp::acceptor acceptor_;
    asio::steady_timer acceptRetry_;  // after an accept error such as running out of files
    std::vector<std::thread> ioThreads_;
    uint16_t port_ = 0;
    std::atomic<bool> paused_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<int> liveConnections_{0};
    uint64_t nextId_ = 1;  // accept handler only
    std::atomic<size_t> queuedTotal_{0};
    std::atomic<bool> shedding_{false};
    std::atomic<size_t> releasedSinceTrim_{0};
    std::atomic<int64_t> lastTrimMs_{0};

    mutable std::mutex mutex_;
    // Owning: an idle connection (paused, or waiting for nothing) has no pending handler to
    // keep it alive. Closing a connection unregisters it.
    std::unordered_map<uint64_t, std::shared_ptr<TConnection>> connections_;  // GUARDED_BY(mutex_)
    std::unordered_map<std::string, int> perClient_;                          // GUARDED_BY(mutex_)
};
