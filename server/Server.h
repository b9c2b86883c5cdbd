// TServer: the protocol listener and everything that runs connections: the I/O threads,
// the market and account worker pools, the table of live connections, and the operator
// controls that act on all of them (broadcast, drop, pause). The market thread (owned by
// TMarketDriver) calls PushRound after every market step.
//
// Threads: Start/Stop from the owner's thread; every other operation from any thread.
// Preconditions: the services and dispatcher outlive the server.
#pragma once

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/thread_pool.hpp>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Dispatcher.h"
#include "Options.h"
#include "Reply.h"
#include "Services.h"
#include "core/Status.h"

class TConnection;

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

    // ---- for TConnection ----
    const TServerOptions& options() const { return options_; }
    TServices& services() { return services_; }
    const TDispatcher& dispatcher() const { return *dispatcher_; }
    asio::io_context& io() { return io_; }
    asio::thread_pool& marketPool() { return marketPool_; }
    asio::thread_pool& accountPool() { return accountPool_; }
    void Unregister(uint64_t id);
    // Counts TConnection objects alive (not only registered), so Stop can wait for them.
    std::atomic<int>& liveConnections() { return liveConnections_; }

  private:
    void Accept();
    std::vector<std::shared_ptr<TConnection>> Connections() const;

    const TServerOptions options_;
    TServices services_;
    const TDispatcher* dispatcher_;

    // Declared before the pools and connections so it outlives every socket.
    asio::io_context io_;
    asio::thread_pool marketPool_;
    asio::thread_pool accountPool_;
    asio::ip::tcp::acceptor acceptor_;
    std::vector<std::thread> ioThreads_;
    uint16_t port_ = 0;
    std::atomic<bool> paused_{false};
    std::atomic<bool> stopped_{false};
    std::atomic<int> liveConnections_{0};
    uint64_t nextId_ = 1;  // accept handler only

    mutable std::mutex mutex_;
    // Owning: an idle connection (paused, or waiting for nothing) has no pending handler to
    // keep it alive. Closing a connection unregisters it.
    std::unordered_map<uint64_t, std::shared_ptr<TConnection>> connections_;  // GUARDED_BY(mutex_)
};
