/*
 * Serves one client socket, with all socket, buffer and timer state handled on the io_ strand.
 * Bytes are read after a readiness wait into in_, framed by TCMDHEAD and its m_nLen, and handed to
 * the dispatcher one request at a time (busy_), either on the account pool or on the work_ strand.
 * Answers and pushes come back to io_ and are queued in out_, where WriteMore gathers them into
 * socket writes and OnWritten trims what was sent. Queued byte counts feed per-connection and
 * server-wide back-pressure, and three timers bound a silent client, an unfinished message and a
 * stalled reader; CloseNow is the single teardown path.
 */
#include "Connection.h"

#include <asio/bind_executor.hpp>
#include <asio/post.hpp>
#include <cstring>

#include "Dispatcher.h"
#include "Log.h"
#include "Server.h"
#include "core/Protocol.h"

namespace {
constexpr size_t kReadChunk = 64 * 1024;   // bytes taken from the socket per wake-up
constexpr size_t kKeepBuffer = 64 * 1024;  // a larger receive buffer is released once drained
constexpr size_t kMaxGather = 64;          // messages per socket write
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
      firstTimer_(io_),
      session_(std::move(peer_address), server.options().maxSubscriptions) {
    // Paired with the decrement in the destructor, so the server's count covers every live object,
    // including one that is already closed but still held by a pending handler.
    ++server_.liveConnections();
}

TConnection::~TConnection() {
    --server_.liveConnections();
}

void TConnection::Start() {
    // Set up on io_ like every other socket access. Non-blocking mode lets OnReadable call
    // read_some after a readiness wait without ever stalling the I/O thread.
    asio::post(io_, [self = shared_from_this()] {
        asio::error_code ignored;
        self->socket_.set_option(asio::ip::tcp::no_delay(true), ignored);
        self->socket_.non_blocking(true, ignored);
        self->WatchFirstRequest();
        self->ProcessBuffered();
    });
}

// For example, with maxQueuedBytes at 1000, more than 250 unsent bytes backs the connection up on
// its own; any amount above kFairShare also does while the whole server holds more than half of
// maxQueuedTotal.
bool TConnection::BackedUp() const {
    const size_t own = queued_.load();
    const TServerOptions& o = server_.options();
    return own > o.maxQueuedBytes / 4 ||
           (own > kFairShare && server_.queuedTotal() > o.maxQueuedTotal / 2);
}

void TConnection::AddQueued(size_t n) {
    queued_ += n;
    server_.queuedTotal() += n;
}

void TConnection::SubQueued(size_t n) {
    queued_ -= n;
    server_.queuedTotal() -= n;
    server_.Released(n);
}

void TConnection::ReadMore() {
    if (reading_ || closed_ || closeAfterFlush_) return;
    // Wait without a buffer; bytes are taken when they are there (OnReadable).
    reading_ = true;
    socket_.async_wait(
        asio::ip::tcp::socket::wait_read,
        asio::bind_executor(io_, [self = shared_from_this()](const asio::error_code& ec) {
            // Cleared first so that ReadMore, reached from OnReadable on a spurious wake, can arm
            // the next wait.
            self->reading_ = false;
            if (ec) {
                self->CloseNow(nullptr);
                return;
            }
            self->OnReadable();
        }));
}

void TConnection::OnReadable() {
    if (closed_) return;
    // One scratch buffer per I/O thread; only what arrived is kept.
    thread_local std::vector<uint8_t> scratch(kReadChunk);
    asio::error_code ec;
    // An orderly shutdown by the peer comes back as an error here, so it closes the connection
    // like any other failure.
    const size_t n = socket_.read_some(asio::buffer(scratch), ec);
    if (ec == asio::error::would_block || ec == asio::error::try_again) {
        ReadMore();
        return;
    }
    if (ec) {
        CloseNow(nullptr);
        return;
    }
    // Only the n bytes received are copied, so the scratch buffer keeps its 64 KiB size across
    // calls.
    in_.insert(in_.end(), scratch.begin(), scratch.begin() + static_cast<std::ptrdiff_t>(n));
    ProcessBuffered();
}

void TConnection::ProcessBuffered() {
    // busy_ keeps a single request in flight, so a connection's answers leave in the order its
    // requests came.
    if (closed_ || busy_ || closeAfterFlush_) return;
    if (server_.paused()) return;  // Resume() continues
    // Backed up: no further request, whether still in the socket or already buffered (a
    // client may send hundreds at once); WriteMore continues once the queue drained.
    if (BackedUp()) return;
    if (in_.size() >= sizeof(TCMDHEAD)) {
        TCMDHEAD head;
        std::memcpy(&head, in_.data(), sizeof head);
        if (head.m_nLen > server_.options().maxRequestBytes) {
            // The rest of the stream cannot be framed again: refuse and hang up.
            TReply reply(head);
            reply.Reject();
            Enqueue(std::move(reply.messages()));
            closeAfterFlush_ = true;
            std::vector<uint8_t>().swap(in_);
            // If nothing is waiting to be sent it closes at once; otherwise WriteMore closes once
            // the rejection has been flushed.
            if (out_.empty()) CloseNow(nullptr);
            return;
        }
        // For example, an m_nLen of 10 needs the head plus 10 body bytes in in_; with fewer, the
        // request waits for more input.
        const size_t whole = sizeof head + head.m_nLen;
        if (in_.size() >= whole) {
            TRequest req;
            req.head = head;
            req.body.assign(in_.begin() + sizeof head,
                            in_.begin() + static_cast<std::ptrdiff_t>(whole));
            in_.erase(in_.begin(), in_.begin() + static_cast<std::ptrdiff_t>(whole));
            // Releases memory only when the buffer has grown past 64 KiB and less than 16 KiB is
            // left in it.
            if (in_.capacity() > kKeepBuffer && in_.size() < kKeepBuffer / 4) in_.shrink_to_fit();
            Dispatch(std::move(req));
            // The next buffered request is taken only when the answer is posted back and busy_ is
            // cleared.
            return;
        }
    }
    // No whole request is buffered, so the partial-read timer is armed if bytes are waiting, and
    // the socket is watched for more.
    WatchPartialRead();
    ReadMore();
}

void TConnection::Dispatch(TRequest request) {
    busy_ = true;
    if (!spoken_.exchange(true)) firstTimer_.cancel();
    // A whole message arrived, so any partial-read deadline no longer applies.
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
        // out_ belongs to io_, so the answer is handed back there rather than queued from the pool
        // thread.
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
    // Checks only atomic state before posting anything, since a round is skipped for a closed,
    // backed-up or unsubscribed connection.
    if (gone_.load() || BackedUp() || subscriptions_.load() == 0) return;
    // One push job at a time: a connection whose last round has not run yet skips this one
    // and gets the newer state next time.
    if (pushQueued_.exchange(true)) return;
    asio::post(work_, [self = shared_from_this(), round = std::move(round)] {
        // Cleared before the round is built, so a newer round arriving meanwhile can queue the
        // next job.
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
    // After a close the messages are dropped, and their bytes are never added to the counts.
    if (closed_) return;
    size_t added = 0;
    for (TOutMessage& m : messages) {
        added += m.size();
        out_.push_back(std::move(m));
    }
    AddQueued(added);
    if (queued_.load() > server_.options().maxQueuedBytes) {
        CloseNow("slow reader dropped: answers waiting above --max-queue");
        return;
    }
    // Above the server-wide bound the connection with the most unsent bytes goes: a slow
    // reader, not whichever terminal happened to get the next answer.
    if (server_.queuedTotal() > server_.options().maxQueuedTotal) server_.ShedLargestQueue();
    WriteMore();
}

void TConnection::WriteMore() {
    // Only one socket write is outstanding at a time; its completion calls back here.
    if (writing_ || closed_) return;
    if (out_.empty()) {
        writeTimerArmed_ = false;
        writeTimer_.cancel();
        if (closeAfterFlush_) {
            CloseNow(nullptr);
            return;
        }
        // A drained queue lets requests held back by BackedUp proceed.
        if (!BackedUp()) ProcessBuffered();
        return;
    }
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(2 * kMaxGather);
    // frontWritten_ counts bytes of the first message already sent. If the head is H bytes and
    // frontWritten_ is H+4, the head is left out and the body starts at byte 4; every later
    // message is sent whole.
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
    // The stall deadline is measured from the start of each write as well as from each completion.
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
    // A write that finished just before the connection closed: the close already took its
    // bytes off the counts.
    if (closed_) return;
    // The counts are lowered by what the socket took before out_ is trimmed.
    SubQueued(n);
    lastProgress_ = Clock::now();
    while (n > 0 && !out_.empty()) {
        // For example, with a 100-byte front message, 30 bytes already sent and n = 100, the
        // front's 70 bytes finish it and the remaining 30 become frontWritten_ of the next
        // message.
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

// The generation number makes callbacks from earlier arming ignore themselves after a cancel. When
// the deadline passes, the timer re-arms from lastProgress_ if some write completed in between,
// and closes the connection only if a write has stayed pending for the whole stall period.
void TConnection::WatchWrites() {
    if (writeTimerArmed_) return;
    writeTimerArmed_ = true;
    const uint64_t gen = ++writeTimerGen_;
    const auto stall = std::chrono::seconds(server_.options().writeStallSeconds);
    writeTimer_.expires_at(lastProgress_ + stall);
    writeTimer_.async_wait([self = shared_from_this(), stall, gen](const asio::error_code& ec) {
        if (ec || gen != self->writeTimerGen_ || !self->writeTimerArmed_ || self->closed_) return;
        self->writeTimerArmed_ = false;
        // Without a pending write the watch simply lapses; the next WriteMore arms it again.
        if (!self->writing_) return;
        if (Clock::now() - self->lastProgress_ >= stall) {
            self->CloseNow("slow reader dropped: nothing written for --write-timeout");
            return;
        }
        self->WatchWrites();
    });
}

void TConnection::WatchFirstRequest() {
    firstTimer_.expires_after(std::chrono::seconds(server_.options().firstRequestSeconds));
    firstTimer_.async_wait([self = shared_from_this()](const asio::error_code& ec) {
        // spoken_ is set by the first Dispatch, which also cancels this timer.
        if (ec || self->closed_ || self->spoken_.load()) return;
        self->CloseNow("connection dropped: no request within --first-request-timeout");
    });
}

void TConnection::WatchPartialRead() {
    if (in_.empty()) {
        readTimerArmed_ = false;
        readTimer_.cancel();
        return;
    }
    // The timer is not re-armed while already armed, so the deadline runs from when unfinished
    // bytes first sat in the buffer, and a message trickled in slowly is still cut off.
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
    // Closing twice does nothing, so the timers, the write completion and Close may all reach this
    // safely.
    if (closed_) return;
    closed_ = true;
    gone_ = true;
    if (why) LogLimited(why, std::string(why) + " (" + session_.peerAddress() + ")");
    asio::error_code ignored;
    socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
    readTimer_.cancel();
    writeTimer_.cancel();
    firstTimer_.cancel();
    // Dropping unsent messages and giving back their whole byte count keeps the server totals
    // right; OnWritten then ignores a write that completes afterwards.
    out_.clear();
    std::vector<uint8_t>().swap(in_);
    SubQueued(queued_.load());
    // The object itself lives on until every handler holding shared_from_this has run.
    server_.Unregister(id_);
}
