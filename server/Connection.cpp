#include "Connection.h"

#include <asio/bind_executor.hpp>
#include <asio/post.hpp>
#include <cstring>

#include "Dispatcher.h"
#include "Log.h"
#include "Server.h"
#include "core/Protocol.h"

namespace {
constexpr size_t kReadChunk = 64 * 1024;
constexpr size_t kMaxGather = 64;  // messages per socket write
}  // namespace

TConnection::TConnection(asio::ip::tcp::socket socket, TServer& server, uint64_t id,
                         std::string peer_address)
    : server_(server),
      id_(id),
      socket_(std::move(socket)),
      io_(asio::make_strand(server.io())),
      work_(asio::make_strand(server.marketPool().get_executor())),
      readTimer_(io_),
      writeTimer_(io_),
      session_(std::move(peer_address), server.options().maxSubscriptions) {
    ++server_.liveConnections();
}

TConnection::~TConnection() {
    --server_.liveConnections();
}

void TConnection::Start() {
    asio::post(io_, [self = shared_from_this()] {
        self->socket_.set_option(asio::ip::tcp::no_delay(true));
        self->ProcessBuffered();
    });
}

bool TConnection::BackedUp() const {
    return queued_.load() > server_.options().maxQueuedBytes / 4;
}

void TConnection::ReadMore() {
    if (reading_ || closed_ || closeAfterFlush_) return;
    if (in_.size() < inUsed_ + kReadChunk) in_.resize(inUsed_ + kReadChunk);
    reading_ = true;
    socket_.async_read_some(
        asio::buffer(in_.data() + inUsed_, in_.size() - inUsed_),
        asio::bind_executor(io_, [self = shared_from_this()](const asio::error_code& ec, size_t n) {
            self->reading_ = false;
            if (ec) {
                self->CloseNow(nullptr);
                return;
            }
            self->inUsed_ += n;
            self->ProcessBuffered();
        }));
}

void TConnection::ProcessBuffered() {
    if (closed_ || busy_ || closeAfterFlush_) return;
    if (server_.paused()) return;  // Resume() continues
    if (inUsed_ >= sizeof(TCMDHEAD)) {
        TCMDHEAD head;
        std::memcpy(&head, in_.data(), sizeof head);
        if (head.m_nLen > server_.options().maxRequestBytes) {
            // The rest of the stream cannot be framed again: refuse and hang up.
            TReply reply(head);
            reply.Reject();
            Enqueue(std::move(reply.messages()));
            closeAfterFlush_ = true;
            inUsed_ = 0;
            if (out_.empty()) CloseNow(nullptr);
            return;
        }
        const size_t whole = sizeof head + head.m_nLen;
        if (inUsed_ >= whole) {
            TRequest req;
            req.head = head;
            req.body.assign(in_.begin() + sizeof head, in_.begin() + whole);
            std::memmove(in_.data(), in_.data() + whole, inUsed_ - whole);
            inUsed_ -= whole;
            if (in_.size() > 4 * kReadChunk && inUsed_ < kReadChunk) in_.resize(kReadChunk);
            Dispatch(std::move(req));
            return;
        }
    }
    WatchPartialRead();
    if (!BackedUp()) ReadMore();
}

void TConnection::Dispatch(TRequest request) {
    busy_ = true;
    readTimerArmed_ = false;
    readTimer_.cancel();
    const bool account = server_.dispatcher().PoolOf(request.type()) == TPool::Account;
    auto job = [self = shared_from_this(), req = std::move(request), account]() mutable {
        TReply reply(req.head);
        TContext ctx{self->server_.services(), self->session_};
        self->server_.dispatcher().Dispatch(ctx, req, reply);
        // Counted before the answer leaves, so a push round that follows the answer sees
        // the subscription.
        if (!account) self->subscriptions_ = self->session_.subscriptions().size();
        asio::post(self->io_, [self, msgs = std::move(reply.messages())]() mutable {
            self->busy_ = false;
            self->Enqueue(std::move(msgs));
            self->ProcessBuffered();
        });
    };
    if (account) {
        asio::post(server_.accountPool(), std::move(job));
    } else {
        asio::post(work_, std::move(job));
    }
}

void TConnection::Deliver(std::vector<TOutMessage> messages) {
    asio::post(io_, [self = shared_from_this(), msgs = std::move(messages)]() mutable {
        self->Enqueue(std::move(msgs));
    });
}

void TConnection::Push(std::shared_ptr<TPushRound> round) {
    if (gone_.load() || BackedUp() || subscriptions_.load() == 0) return;
    // One push job at a time: a connection whose last round has not run yet skips this one
    // and gets the newer state next time.
    if (pushQueued_.exchange(true)) return;
    asio::post(work_, [self = shared_from_this(), round = std::move(round)] {
        self->pushQueued_ = false;
        if (self->gone_.load() || self->server_.paused()) return;
        std::vector<TOutMessage> out;
        TContext ctx{self->server_.services(), self->session_};
        self->server_.dispatcher().Push(ctx, *round, &out);
        if (!out.empty()) self->Deliver(std::move(out));
    });
}

void TConnection::Resume() {
    asio::post(io_, [self = shared_from_this()] { self->ProcessBuffered(); });
}

void TConnection::Close() {
    asio::post(io_, [self = shared_from_this()] { self->CloseNow(nullptr); });
}

void TConnection::Enqueue(std::vector<TOutMessage> messages) {
    if (closed_) return;
    size_t added = 0;
    for (TOutMessage& m : messages) {
        added += m.size();
        out_.push_back(std::move(m));
    }
    queued_ += added;
    if (queued_.load() > server_.options().maxQueuedBytes) {
        CloseNow("slow reader dropped: answers waiting above --max-queue");
        return;
    }
    WriteMore();
}

void TConnection::WriteMore() {
    if (writing_ || closed_) return;
    if (out_.empty()) {
        writeTimerArmed_ = false;
        writeTimer_.cancel();
        if (closeAfterFlush_) {
            CloseNow(nullptr);
            return;
        }
        if (!BackedUp()) ProcessBuffered();
        return;
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(2 * kMaxGather);
    size_t skip = frontWritten_;
    for (size_t i = 0; i < out_.size() && i < kMaxGather; ++i) {
        const TOutMessage& m = out_[i];
        const auto* head = reinterpret_cast<const uint8_t*>(&m.head);
        if (skip < sizeof m.head) {
            buffers.emplace_back(head + skip, sizeof m.head - skip);
            skip = 0;
        } else {
            skip -= sizeof m.head;
        }
        if (m.body->size() > skip)
            buffers.emplace_back(m.body->data() + skip, m.body->size() - skip);
        skip = 0;
    }
    writing_ = true;
    lastProgress_ = Clock::now();
    WatchWrites();
    socket_.async_write_some(
        buffers,
        asio::bind_executor(io_, [self = shared_from_this()](const asio::error_code& ec, size_t n) {
            self->writing_ = false;
            if (ec) {
                self->CloseNow(nullptr);
                return;
            }
            self->OnWritten(n);
        }));
}

void TConnection::OnWritten(size_t n) {
    queued_ -= n;
    lastProgress_ = Clock::now();
    while (n > 0 && !out_.empty()) {
        const size_t left = out_.front().size() - frontWritten_;
        if (n < left) {
            frontWritten_ += n;
            n = 0;
        } else {
            n -= left;
            frontWritten_ = 0;
            out_.pop_front();
        }
    }
    WriteMore();
}

void TConnection::WatchWrites() {
    if (writeTimerArmed_) return;
    writeTimerArmed_ = true;
    const uint64_t gen = ++writeTimerGen_;
    const auto stall = std::chrono::seconds(server_.options().writeStallSeconds);
    writeTimer_.expires_at(lastProgress_ + stall);
    writeTimer_.async_wait([self = shared_from_this(), stall, gen](const asio::error_code& ec) {
        if (ec || gen != self->writeTimerGen_ || !self->writeTimerArmed_ || self->closed_) return;
        self->writeTimerArmed_ = false;
        if (!self->writing_) return;
        if (Clock::now() - self->lastProgress_ >= stall) {
            self->CloseNow("slow reader dropped: nothing written for --write-timeout");
            return;
        }
        self->WatchWrites();
    });
}

void TConnection::WatchPartialRead() {
    if (inUsed_ == 0) {
        readTimerArmed_ = false;
        readTimer_.cancel();
        return;
    }
    if (readTimerArmed_) return;
    readTimerArmed_ = true;
    const uint64_t gen = ++readTimerGen_;
    readTimer_.expires_after(std::chrono::seconds(server_.options().partialReadSeconds));
    readTimer_.async_wait([self = shared_from_this(), gen](const asio::error_code& ec) {
        if (ec || gen != self->readTimerGen_ || !self->readTimerArmed_ || self->closed_ ||
            self->busy_) {
            return;
        }
        self->CloseNow("connection dropped: message left unfinished for --read-timeout");
    });
}

void TConnection::CloseNow(const char* why) {
    if (closed_) return;
    closed_ = true;
    gone_ = true;
    if (why) LogLimited(why, std::string(why) + " (" + session_.peerAddress() + ")");
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    readTimer_.cancel();
    writeTimer_.cancel();
    out_.clear();
    queued_ = 0;
    server_.Unregister(id_);
}
