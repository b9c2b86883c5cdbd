/*
 * Turns operator command lines into actions on the server, the market gate and the market driver,
 * and answers each with one line starting "ok" or "error". Execute splits the line into words and
 * acts on the first one. TControlSocket takes over a Unix-domain socket path once no live server
 * answers there, then keeps accepting operators until closed. Each TControlPeer reads a line, runs
 * Execute, writes the reply and only then reads the next line. ControlClient is the blocking other
 * end: connect, send one line, read one line back.
 */
#include "Control.h"

#include <sys/stat.h>

#include <asio/read_until.hpp>
#include <asio/streambuf.hpp>
#include <asio/write.hpp>
#include <charconv>
#include <sstream>
#include <vector>

#include "Log.h"
#include "MarketDriver.h"
#include "MarketGate.h"
#include "Reply.h"
#include "Server.h"
#include "core/ProtoStartup.h"

namespace {

// Caps the read buffer on both ends. A line longer than this, newline included, makes the read
// fail: the peer stops and is closed, and ControlClient returns an error.
constexpr size_t kMaxLine = 4096;

std::vector<std::string> Split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Accepts only when the whole word is a number: "2.5" gives 2.5, while "2.5m", "" or a leading
// space fail.
bool ParseDouble(const std::string& s, double* out) {
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    return ec == std::errc() && end == s.data() + s.size();
}

std::string Error(const std::string& why) {
    return "error " + why;
}

}  // namespace

std::string TControl::Execute(const std::string& line) {
    const std::vector<std::string> w = Split(line);
    if (w.empty()) return Error("empty command");
    const std::string& cmd = w[0];

    // Every prefix is checked against the market before the broadcast is built, so one unknown
    // prefix sends nothing at all. The reply counts the connections open after the broadcast.
    if (cmd == "reinit") {
        if (w.size() < 2) return Error("reinit needs exchange prefixes (SH SZ ...)");
        std::vector<uint16_t> prefixes;
        for (size_t i = 1; i < w.size(); ++i) {
            if (w[i].size() != 2) return Error("bad exchange prefix " + w[i]);
            const uint16_t prefix = MakePrefix(w[i][0], w[i][1]);
            const bool known = gate_->Read(
                [&](const TMarket& m) { return ExchangeOfPrefix(m, prefix).has_value(); });
            if (!known) return Error("unknown exchange " + w[i]);
            prefixes.push_back(prefix);
        }
        std::vector<uint8_t> body;
        TWireWriter writer(&body);
        EncodeServerInit(writer, prefixes);
        server_->Broadcast(MakeMessage(msg::kServerInit, 0, 0, MakeBody(std::move(body))));
        return "ok re-initialisation pushed to " + std::to_string(server_->connectionCount()) +
               " connections";
    }
    if (cmd == "list") {
        // The code is w[1] from its third character on, so "SH600000" lists code "600000". Name
        // and price are optional, and a price must parse and be positive.
        if (w.size() < 2 || w[1].size() < 3) return Error("list FULLCODE [NAME [PRICE]]");
        TNewListing listing;
        listing.code = w[1].substr(2);
        if (w.size() >= 3) listing.name = w[2];
        if (w.size() >= 4) {
            double price = 0;
            if (!ParseDouble(w[3], &price) || price <= 0) return Error("bad price " + w[3]);
            listing.issuePrice = static_cast<float>(price);
        }
        const uint16_t prefix = PrefixOfCode(w[1]);
        // The exchange lookup and the listing share one write call on the gate. A null result
        // means either no exchange for the prefix or a listing the market refused.
        const auto key = gate_->Write([&](TMarket& m) -> std::optional<TSecKey> {
            const auto exc = ExchangeOfPrefix(m, prefix);
            if (!exc) return std::nullopt;
            listing.exc = static_cast<uint16_t>(*exc);
            return m.List(listing);
        });
        if (!key) return Error("cannot list " + w[1] + " (exchange, code range or code taken)");
        LogLine("operator listed " + LogQuote(w[1]));
        return "ok listed " + w[1] + " at position " + std::to_string(key->id);
    }
    if (cmd == "delist") {
        if (w.size() != 2) return Error("delist FULLCODE");
        const bool done = gate_->Write([&](TMarket& m) {
            const auto key = m.FindFullCode(w[1]);
            return key && m.Delist(*key);
        });
        if (!done) return Error("unknown security " + w[1]);
        LogLine("operator delisted " + LogQuote(w[1]));
        return "ok delisted " + w[1];
    }
    if (cmd == "drop") {
        const size_t n = server_->connectionCount();
        server_->DropAll();
        return "ok dropped " + std::to_string(n) + " connections";
    }
    if (cmd == "pause") {
        server_->SetPaused(true);
        return "ok answers paused";
    }
    if (cmd == "resume") {
        server_->SetPaused(false);
        return "ok answers resumed";
    }
    if (cmd == "advance") {
        double minutes = 0;
        // The same usage error covers a missing driver. Minutes become whole seconds by
        // truncation: 2.5 gives 150, and 1.01 gives 60.
        if (!driver_ || w.size() != 2 || !ParseDouble(w[1], &minutes) || minutes <= 0) {
            return Error("advance MINUTES");
        }
        driver_->Advance(static_cast<int64_t>(minutes * 60));
        return "ok simulated time " +
               FormatDateTime(WireTimeToDateTime(static_cast<uint32_t>(driver_->SimNow())));
    }
    if (cmd == "status") {
        // Each figure is read on its own, so together they need not describe a single instant.
        const TSimTime now = gate_->Read([](const TMarket& m) { return m.Now(); });
        return "ok connections=" + std::to_string(server_->connectionCount()) +
               " subscriptions=" + std::to_string(server_->subscriptionCount()) +
               " queued=" + std::to_string(server_->queuedBytes()) +
               " paused=" + (server_->paused() ? "1" : "0") +
               " time=" + FormatDateTime(WireTimeToDateTime(static_cast<uint32_t>(now)));
    }
    return Error("unknown command " + cmd);
}

TControlSocket::TControlSocket(asio::io_context& io, TControl* control)
    : io_(io), control_(control), acceptor_(io) {}

TControlSocket::~TControlSocket() {
    Close();
}

TStatus TControlSocket::Open(const std::string& path) {
    using asio::local::stream_protocol;
    if (path.size() >= 100)
        return TStatus::InvalidArgument("control socket path too long: " + path);
    {
        // A server that still answers owns the path; a dead one left a stale file.
        stream_protocol::socket probe(io_);
        asio::error_code ec;
        probe.connect(stream_protocol::endpoint(path), ec);
        // A successful connect means a live listener, so its file is left alone; any connect error
        // counts as no listener.
        if (!ec) return TStatus::Unavailable("another server answers on " + path);
    }
    ::unlink(path.c_str());
    asio::error_code ec;
    // Each step runs only while ec is clear, so the first failure skips the rest and its message
    // is returned. chmod runs before listen, and its result is not checked.
    acceptor_.open(stream_protocol(), ec);
    if (!ec) acceptor_.bind(stream_protocol::endpoint(path), ec);
    if (!ec) ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) return TStatus::IOError("control socket " + path + ": " + ec.message());
    // path_ is set only after success, so Close removes the file only when this object bound it.
    path_ = path;
    Accept();
    return TStatus::OK();
}

// May run twice, as from the destructor after an explicit Close: the close error is ignored and an
// empty path_ skips the unlink.
void TControlSocket::Close() {
    asio::error_code ignored;
    acceptor_.close(ignored);
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
}

namespace {

// One operator connection: a line in, a line out, until the peer closes.
class TControlPeer : public std::enable_shared_from_this<TControlPeer> {
  public:
    TControlPeer(asio::local::stream_protocol::socket socket, TControl* control)
        : socket_(std::move(socket)), control_(control), in_(kMaxLine) {}

    // Each callback holds a shared_ptr to the peer, so the peer lives while an operation is
    // pending. After a failed read or write nothing new is started, and the socket goes with the
    // last reference.
    void ReadLine() {
        asio::async_read_until(
            socket_, in_, '\n', [self = shared_from_this()](const asio::error_code& ec, size_t n) {
                if (ec) return;
                // n runs up to and including the newline. Bytes after it stay in in_, where the
                // next read_until finds them.
                std::string line(asio::buffers_begin(self->in_.data()),
                                 asio::buffers_begin(self->in_.data()) + static_cast<ptrdiff_t>(n));
                self->in_.consume(n);
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
                    line.pop_back();
                }
                // reply_ keeps the bytes alive until async_write completes. The next line is read
                // only after the write, so replies keep the order of the commands.
                self->reply_ = self->control_->Execute(line) + "\n";
                asio::async_write(self->socket_, asio::buffer(self->reply_),
                                  [self](const asio::error_code& wec, size_t) {
                                      if (!wec) self->ReadLine();
                                  });
            });
    }

  private:
    asio::local::stream_protocol::socket socket_;
    TControl* control_;
    asio::streambuf in_;
    std::string reply_;
};

}  // namespace

void TControlSocket::Accept() {
    acceptor_.async_accept(
        [this](const asio::error_code& ec, asio::local::stream_protocol::socket socket) {
            // Close ends the pending accept with operation_aborted, and the is_open check stops
            // re-arming after a close. Any other error loses only that attempt.
            if (ec == asio::error::operation_aborted || !acceptor_.is_open()) return;
            if (!ec) std::make_shared<TControlPeer>(std::move(socket), control_)->ReadLine();
            Accept();
        });
}

TStatus ControlClient(const std::string& path, const std::string& command, std::string* reply) {
    using asio::local::stream_protocol;
    asio::io_context io;
    stream_protocol::socket s(io);
    asio::error_code ec;
    s.connect(stream_protocol::endpoint(path), ec);
    if (ec) return TStatus::Unavailable("no server answers on " + path + ": " + ec.message());
    const std::string line = command + "\n";
    asio::write(s, asio::buffer(line), ec);
    asio::streambuf in(kMaxLine);
    if (!ec) asio::read_until(s, in, '\n', ec);
    if (ec) return TStatus::IOError("control: " + ec.message());
    std::istream is(&in);
    std::getline(is, *reply);
    return TStatus::OK();
}
