#include "Server.h"

#include <asio/post.hpp>
#include <chrono>

#include "Connection.h"
#include "Log.h"

TServer::TServer(const TServerOptions& options, TServices services, const TDispatcher* dispatcher)
    : options_(options),
      services_(services),
      dispatcher_(dispatcher),
      marketPool_(static_cast<size_t>(std::max(2, options.ioThreads))),
      accountPool_(2),
      acceptor_(io_) {}

TServer::~TServer() {
    Stop();
}

TStatus TServer::Start() {
    asio::error_code ec;
    const asio::ip::address addr = asio::ip::make_address(options_.bindAddress, ec);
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
    port_ = acceptor_.local_endpoint().port();
    Accept();
    for (int i = 0; i < options_.ioThreads; ++i) {
        ioThreads_.emplace_back([this] { io_.run(); });
    }
    return TStatus::OK();
}

void TServer::Stop() {
    if (stopped_.exchange(true)) return;
    if (!ioThreads_.empty()) {
        asio::post(io_, [this] {
            asio::error_code ignored;
            acceptor_.close(ignored);
        });
        // A connection holds executors of both the I/O context and a pool, so every one of
        // them must be gone while both still run: close them all and wait.
        for (int i = 0; i < 5000 && liveConnections_.load() > 0; ++i) {
            for (const auto& c : Connections()) c->Close();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (liveConnections_.load() > 0) {
            LogLine("stopping with " + std::to_string(liveConnections_.load()) +
                    " connections still referenced");
        }
    }
    marketPool_.join();
    accountPool_.join();
    io_.stop();
    for (std::thread& t : ioThreads_) t.join();
    ioThreads_.clear();
}

void TServer::Accept() {
    acceptor_.async_accept(
        asio::make_strand(io_), [this](const asio::error_code& ec, asio::ip::tcp::socket socket) {
            if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
            if (!ec) {
                asio::error_code peer_ec;
                const auto peer = socket.remote_endpoint(peer_ec);
                if (stopped_.load() || peer_ec ||
                    connectionCount() >= static_cast<size_t>(options_.maxConnections)) {
                    asio::error_code ignored;
                    socket.close(ignored);
                } else {
                    auto c = std::make_shared<TConnection>(std::move(socket), *this, nextId_++,
                                                           peer.address().to_string());
                    {
                        std::lock_guard lock(mutex_);
                        connections_[c->id()] = c;
                    }
                    c->Start();
                }
            }
            Accept();
        });
}

void TServer::Unregister(uint64_t id) {
    std::shared_ptr<TConnection> gone;  // released after the lock
    std::lock_guard lock(mutex_);
    const auto it = connections_.find(id);
    if (it == connections_.end()) return;
    gone = std::move(it->second);
    connections_.erase(it);
}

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
    for (const auto& c : Connections()) c->Deliver({message});
}

void TServer::DropAll() {
    for (const auto& c : Connections()) c->Close();
}

void TServer::SetPaused(bool paused) {
    if (paused_.exchange(paused) == paused || paused) return;
    for (const auto& c : Connections()) c->Resume();
}

void TServer::PushRound() {
    if (paused_.load() || stopped_.load()) return;
    auto round = std::make_shared<TPushRound>(&services_);
    for (const auto& c : Connections()) c->Push(round);
}
