/*
 * Fetches one security's series over the quote protocol through a single blocking TCP connection.
 * TQuoteLink connects, sends messages framed by BuildMessage, and reads answers header first. It
 * skips every message until one has the wanted type and tag, or is a refusal carrying that tag,
 * and each read runs under a time limit. FetchServerSeries sets the order of questions on that
 * link: the code-table entry, then the rights events from the power file when asked, then the
 * K-line bars, which may arrive in several packets. Week and month bars are built here from the
 * daily bars, and MarketIndexOf maps an exchange prefix to its headline index.
 */
#include "IndServerSource.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "core/Commodity.h"
#include "core/KLineSynthesis.h"
#include "core/MarketFiles.h"
#include "core/ProtoStartup.h"
#include "core/Protocol.h"

namespace {

// Applies to each ReadExactly call, so a header and its body each get their own 20 seconds; a
// server that stalls longer makes the whole fetch fail.
constexpr int kAnswerTimeoutMs = 20000;

// One framed answer: the header as received and exactly head.m_nLen bytes of body.
struct TMessage {
    TCMDHEAD head{};
    std::vector<uint8_t> body;
};

// One blocking connection to the quote server.
class TQuoteLink {
  public:
    TQuoteLink() = default;
    ~TQuoteLink() {
        if (fd_ >= 0) close(fd_);
    }
    // Not copyable because the object owns fd_ and closes it in the destructor; a copy would close
    // the same descriptor twice.
    TQuoteLink(const TQuoteLink&) = delete;
    TQuoteLink& operator=(const TQuoteLink&) = delete;

    TStatus Connect(const std::string& host, uint16_t port) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const std::string service = std::to_string(port);
        if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr) {
            return TStatus::Unavailable("cannot resolve " + host);
        }
        // Tries each resolved address in turn and stops at the first that connects; a socket that
        // fails to connect is closed and fd_ is reset to -1 before the next try.
        for (addrinfo* a = found; a != nullptr && fd_ < 0; a = a->ai_next) {
            fd_ = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
            if (fd_ < 0) continue;
            if (connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
                close(fd_);
                fd_ = -1;
            }
        }
        freeaddrinfo(found);
        if (fd_ < 0) return TStatus::Unavailable("cannot connect to " + host + ":" + service);
        const int on = 1;
        // Turns off Nagle's delay so the short requests go out at once; a failure to set the
        // option is not treated as an error.
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return TStatus::OK();
    }

    TStatus Send(uint16_t type, uint32_t tag, const std::vector<uint8_t>& body) {
        const std::vector<uint8_t> m = BuildMessage(type, 0, tag, body);
        const uint8_t* p = m.data();
        size_t left = m.size();
        while (left > 0) {
            // send may write only part of the message, so the loop continues from where it
            // stopped. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
            // that would end the program.
            const ssize_t n = send(fd_, p, left, MSG_NOSIGNAL);
            if (n <= 0) return TStatus::IOError("the server closed the connection");
            p += n;
            left -= static_cast<size_t>(n);
        }
        return TStatus::OK();
    }

    // The next answer of `type` (other messages are skipped); a refusal (0x8002) with the
    // same tag is an error.
    TStatus Receive(uint16_t type, uint32_t tag, TMessage* out) {
        for (;;) {
            uint8_t head[sizeof(TCMDHEAD)];
            if (!ReadExactly(head, sizeof head))
                return TStatus::IOError("no answer from the server");
            std::memcpy(&out->head, head, sizeof head);
            // The length is checked before resize, so a bad header cannot make the buffer grow
            // past kMaxMessageBody.
            if (out->head.m_nLen > kMaxMessageBody) return TStatus::Corruption("oversized answer");
            out->body.resize(out->head.m_nLen);
            if (!ReadExactly(out->body.data(), out->body.size())) {
                return TStatus::IOError("answer cut short");
            }
            // Skipped messages are still read in full, which keeps the stream aligned on the next
            // header.
            if (out->head.m_wCmdType == msg::kReject && out->head.m_nExpandInfo == tag) {
                return TStatus::NotFound("the server refused the request");
            }
            if (out->head.m_wCmdType == type && out->head.m_nExpandInfo == tag) {
                return TStatus::OK();
            }
        }
    }

  private:
    // The deadline covers the whole read, not each recv: poll waits only for the time left. A
    // timeout, a poll error or recv returning 0 (the peer closed) ends the read with false.
    bool ReadExactly(uint8_t* out, size_t size) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerTimeoutMs);
        size_t got = 0;
        while (got < size) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left)) != 1) return false;
            const ssize_t n = recv(fd_, out + got, size - got, 0);
            if (n <= 0) return false;
            got += static_cast<size_t>(n);
        }
        return true;
    }

    int fd_ = -1;
};

// Asks for the code table of the security's market prefix and looks for the entry with the same
// code, skipping items that fail to decode. *date is set from the table's head even when the code
// is missing.
TStatus AskCodeItem(TQuoteLink& link, const TCodeEntry& code, TCodeItemFields* item,
                    uint32_t* date) {
    const uint32_t tag = CodeTableTag(0, false);
    TStatus s = link.Send(msg::kCodeTable, tag, WireBytes([&](TWireWriter& w) {
                              EncodeCodeTableRequest(w, TCodeTableRequest{code.prefix, 0});
                          }));
    TMessage m;
    if (s.ok()) s = link.Receive(msg::kCodeTable, tag, &m);
    if (!s.ok()) return s;
    const TCodeTableAnswer a = DecodeCodeTableAnswer(m.body.data(), m.body.size());
    if (!a.hasHead) return TStatus::Corruption("short code table");
    *date = a.date;
    for (size_t i = 0; i < a.items.size(); ++i) {
        TCodeItemFields f;
        if (DecodeCodeItem(a.items[i], &f).ok() && f.code == code.code) {
            *item = std::move(f);
            return TStatus::OK();
        }
    }
    return TStatus::NotFound(code.FullCode() + " is not in the code table");
}

TStatus AskEvents(TQuoteLink& link, const std::string& full_code, std::vector<TPower>* out) {
    const uint32_t tag = FileTag(utPower);
    TStatus s = link.Send(msg::kFile, tag, WireBytes([&](TWireWriter& w) {
                              EncodeFileRequest(w, TFileRequest{0, 0, "full.PWR"});
                          }));
    TMessage m;
    if (s.ok()) s = link.Receive(msg::kFile, tag, &m);
    if (!s.ok()) return s;
    const TFileAnswer a = DecodeFileAnswer(m.body.data(), m.body.size());
    if (!a.hasHead) return TStatus::Corruption("short file answer");
    std::vector<TPowerFileRecord> records;
    s = DecodePowerFile(a.content, a.contentLength, &records);
    if (!s.ok()) return s;
    // In the power file a security record opens a group, and the event records after it belong to
    // that security; mine tracks whether the current group is the wanted one. Each new group for
    // the same code clears out, so the last group wins; with no matching group, out is left as it
    // was.
    bool mine = false;
    for (const TPowerFileRecord& r : records) {
        if (r.isSecurity) {
            mine = r.fullCode == full_code;
            if (mine) out->clear();
        } else if (mine) {
            TPower p;
            p.mDate = WireTimeToDateTime(r.time);
            p.msGive = r.give;
            p.msPei = r.pei;
            p.msPeiPrice = r.peiPrice;
            p.msProfit = r.profit;
            out->push_back(p);
        }
    }
    return TStatus::OK();
}

TStatus AskBars(TQuoteLink& link, const TCodeEntry& code, int slot, int count, unsigned prec,
                uint16_t vol_unit, std::vector<TKLineInfo>* out) {
    // The tag carries the slot, so the answers to this period's request are matched to it.
    const uint32_t tag = 0x07000000u + static_cast<uint32_t>(slot);
    TKLineRequest q;
    q.period = static_cast<uint8_t>(slot);
    q.start = kNoStart;
    // A positive count is sent negated to ask for the newest `count` bars; zero or less asks for
    // every bar through kAllBars.
    q.bars = count > 0 ? -count : kAllBars;
    q.code = code;
    TStatus s =
        link.Send(msg::kKLine, tag, WireBytes([&](TWireWriter& w) { EncodeKLineRequest(w, q); }));
    if (!s.ok()) return s;
    // Cleared once before the loop, because the bars of every packet are appended.
    out->clear();
    for (;;) {
        TMessage m;
        s = link.Receive(msg::kKLine, tag, &m);
        if (!s.ok()) return s;
        const TKLineAnswer a = DecodeKLineAnswer(m.body.data(), m.body.size());
        if (!a.valid) return TStatus::Corruption("short K-line answer");
        for (size_t i = 0; i < a.bars.size(); ++i) {
            out->push_back(KLineBarToInfo(a.bars[i], prec, vol_unit));
        }
        // An answer may span several packets; reading continues until a packet arrives without the
        // more-packets flag.
        if ((m.head.m_wAttr & msg::kAttrMorePackets) == 0) return TStatus::OK();
    }
}

}  // namespace

std::string MarketIndexOf(const std::string& full_code) {
    // rfind with position 0 tests only the prefix, so "SH600000" gives "SH000001".
    if (full_code.rfind("SH", 0) == 0) return "SH000001";
    if (full_code.rfind("SZ", 0) == 0) return "SZ399001";
    return "";
}

TStatus FetchServerSeries(const std::string& host, uint16_t port, const std::string& full_code,
                          int period, int count, bool with_events, TServerSeries* out) {
    const TCodeEntry code = TCodeEntry::FromFullCode(full_code);
    if (code.prefix == 0 || code.code.empty())
        return TStatus::InvalidArgument("bad code " + full_code);
    // Accepts slots 0 to kKLineMonth but refuses 6, which is not among the slots the header lists.
    if (period < 0 || period > kKLineMonth || period == 6) {
        return TStatus::InvalidArgument("bad period slot " + std::to_string(period));
    }
    TQuoteLink link;
    TStatus s = link.Connect(host, port);
    TCodeItemFields item;
    // The code table comes first because its precision and volume unit are needed to convert the
    // bars, and it also supplies the trading date.
    if (s.ok()) s = AskCodeItem(link, code, &item, &out->tradeDate);
    if (!s.ok()) return s;
    out->fullCode = code.FullCode();
    out->name = item.name;
    out->isIndex = item.commType == ctINDEX;
    if (with_events) {
        s = AskEvents(link, out->fullCode, &out->events);
        if (!s.ok()) return s;
    }
    const bool longer = period == kKLineWeek || period == kKLineMonth;
    // Weekly and monthly bars are built from every daily bar, as the terminal builds them.
    const int slot = longer ? kKLineDay : period;
    std::vector<TKLineInfo> bars;
    // For week and month the count is replaced by 0, so every daily bar is fetched before the
    // longer bars are built.
    s = AskBars(link, code, slot, longer ? 0 : count, item.prec, item.volUnit, &bars);
    if (!s.ok()) return s;
    if (longer) {
        out->daily = std::move(bars);
        out->bars = period == kKLineWeek ? BuildWeekBars(out->daily) : BuildMonthBars(out->daily);
    } else {
        out->bars = std::move(bars);
        // Minute periods leave daily empty; a daily period copies its bars into it.
        if (period == kKLineDay) out->daily = out->bars;
    }
    return TStatus::OK();
}
