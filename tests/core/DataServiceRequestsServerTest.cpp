// Every request of the start-up, byte for byte, against a running zentaro-server: a guest's
// first start, a logged-in start over the files it left, and a server re-initialisation of
// SH. The expected messages are written out here from the message layouts, field by field,
// without the protocol codecs, so that a fault shared by the codecs and the server shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "ServerFixture.h"
#include "core/XmlDocument.h"

namespace {

// Exchanges in market-base order, as the universe lists them.
const char* const kExchanges[] = {"SH", "SZ", "B$", "SF", "SG", "FE"};

class TMessage {
  public:
    TMessage(uint16_t type, uint16_t attr, uint32_t tag) : type_(type), attr_(attr), tag_(tag) {}
    TMessage& U8(uint8_t v) {
        body_.push_back(v);
        return *this;
    }
    TMessage& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    TMessage& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    TMessage& I64(int64_t v) {
        return U32(static_cast<uint32_t>(v))
            .U32(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    TMessage& Text(const std::string& s) {
        body_.insert(body_.end(), s.begin(), s.end());
        return *this;
    }
    // Zero-terminated text in a field of `width` bytes.
    TMessage& Field(const std::string& s, size_t width) {
        Text(s);
        body_.resize(body_.size() + width - s.size(), 0);
        return *this;
    }
    TMessage& Zeros(size_t n) {
        body_.resize(body_.size() + n, 0);
        return *this;
    }
    std::vector<uint8_t> Bytes() const {
        TMessage head(0, 0, 0);
        head.U16(type_).U16(attr_).U32(static_cast<uint32_t>(body_.size())).U32(tag_);
        std::vector<uint8_t> out = head.body_;
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

  private:
    uint16_t type_, attr_;
    uint32_t tag_;
    std::vector<uint8_t> body_;
};

std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 12) out += "| ";
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
        out += ' ';
    }
    return out;
}

std::vector<uint8_t> Sent(const TSentRequest& r) {
    std::vector<uint8_t> out(sizeof r.head);
    std::memcpy(out.data(), &r.head, sizeof r.head);
    out.insert(out.end(), r.body.begin(), r.body.end());
    return out;
}

void ExpectMessages(const std::vector<TSentRequest>& sent, const std::vector<TMessage>& expected) {
    EXPECT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size() && i < expected.size(); ++i) {
        EXPECT_EQ(Hex(Sent(sent[i])), Hex(expected[i].Bytes())) << "request " << i;
    }
}

// The plank tabs of config.xml: tab number and the id of its parent set (the universe's
// sets 20, 21 and 22 have ids 50, 51 and 52).
std::vector<std::pair<uint32_t, uint32_t>> PlankTabs(const std::string& programDir) {
    TXmlDocument config;
    EXPECT_TRUE(config.Load(programDir + "/config.xml").ok());
    std::vector<std::pair<uint32_t, uint32_t>> out;
    uint32_t tab = 0;
    for (pugi::xml_node t : config.Child("PLTabs").children("Tab")) {
        if (AttrInt(t, "type", -1) == 1) {
            const int64_t set = AttrInt(t.first_child(), "csID", -1);
            EXPECT_TRUE(set >= 20 && set <= 22) << set;
            constexpr uint32_t kParentIds[] = {50, 51, 52};
            if (set >= 20 && set <= 22) out.emplace_back(tab, kParentIds[set - 20]);
        }
        ++tab;
    }
    return out;
}

// The chain's requests from the code tables on, for the marks given.
void AddChainAfterMarketBase(std::vector<TMessage>* out, const TServedMarket* marks,
                             const std::vector<std::pair<uint32_t, uint32_t>>& tabs,
                             bool serverTriggered = false, int onlyExchange = -1) {
    for (uint32_t i = 0; i < std::size(kExchanges); ++i) {
        if (onlyExchange >= 0 && i != static_cast<uint32_t>(onlyExchange)) continue;
        out->push_back(TMessage(33003, 0, 0x02000000 + (serverTriggered ? 0x10000 : 0) + i)
                           .Text(kExchanges[i])
                           .U16(0)
                           .U32(marks ? marks->tableMarks[i] : 0)
                           .U32(0));
    }
    out->push_back(TMessage(33013, 0, 0x09000000)
                       .U32(marks ? marks->finance.mark : 0)
                       .U32(marks ? marks->finance.version : 0)
                       .U8(8)
                       .Text("full.FIN"));
    out->push_back(TMessage(33013, 0, 0x0A000000)
                       .U32(marks ? marks->power.mark : 0)
                       .U32(marks ? marks->power.version : 0)
                       .U8(8)
                       .Text("full.PWR"));
    for (const auto& [tab, parent] : tabs) {
        out->push_back(TMessage(33018, 0, 0x0C000000 + tab).U16(0).U32(parent));
    }
    out->push_back(TMessage(33030, 0, 0x11000000).Text("SH"));
    out->push_back(TMessage(33030, 0, 0x11000001).Text("SZ"));
}

class RequestsServerTest : public ServerFixture {
  protected:
    bool StartsTerminal() const override { return false; }
};

TEST_F(RequestsServerTest, StartupRequestsMatchTheLayoutsByteForByte) {
    TTempProgramDir dir;
    const auto tabs = PlankTabs(dir.path());
    ASSERT_EQ(tabs.size(), 3u);

    // A guest's first start: no marks; the stored type document and market base make a
    // second pass that asks with the new type mark.
    std::vector<TSentRequest> guest;
    {
        TNetTerminal& t = Open(dir.path());
        ASSERT_TRUE(t.Start());
        guest = t.sent();
        term_.reset();
    }
    const TServedMarket served = AskServedMarket(port());
    ASSERT_TRUE(served.ok);
    ASSERT_EQ(served.prefixes.size(), std::size(kExchanges));
    std::vector<TMessage> expected = {
        TMessage(33001, 0, 0).U8(0).U16(0),
        TMessage(33002, 0, 0x01000000).U16(0),
        TMessage(33001, 0, 0).U8(0).U16(served.typeMark),
        TMessage(33002, 0, 0x01000000).U16(0),
    };
    AddChainAfterMarketBase(&expected, nullptr, tabs);
    ExpectMessages(guest, expected);

    // A logged-in start over those files: the login, the chain with the stored marks, then
    // the catalogue and watchlist downloads.
    TNetTerminal& t = Open(dir.path());
    std::string digest;
    ASSERT_TRUE(t.ds().mPasswordDigest("secret99", &digest).ok());
    const std::string name = "测试" + std::to_string(::getpid() % 100000);
    ASSERT_TRUE(RegisterAccount(port(), name, digest));
    t.SetAccount(name, digest);
    ASSERT_TRUE(t.Start());
    expected = {TMessage(34013, 0x2000, 0)
                    .U32(0x7F000001)  // 127.0.0.1
                    .U8(0)
                    .Field(name, 33)
                    .Field(digest, 33)
                    .U8(1)
                    .U16(TDataService::ClientVersion())
                    .Zeros(4),
                TMessage(33001, 0, 0).U8(0).U16(served.typeMark),
                TMessage(33002, 0, 0x01000000).U16(0)};
    AddChainAfterMarketBase(&expected, &served, tabs);
    const auto download = [&](uint32_t tag, uint8_t object, uint8_t group) {
        return TMessage(34032, 2, tag)
            .U8(0)
            .Field(name, 33)
            .Field(digest, 33)
            .U8(object)
            .U8(group)
            .I64(0)
            .Zeros(2);
    };
    for (uint8_t g = 0; g <= 10; ++g) expected.push_back(download(100860000 + g, 1, g));
    expected.push_back(download(0, 0, 0));
    ExpectMessages(t.sent(), expected);

    // A re-initialisation of SH: its table asked as server-triggered, then the files, the
    // boards and the memberships again.
    t.ClearLog();
    ASSERT_EQ(server_->Control("reinit SH").rfind("ok", 0), 0u);
    ASSERT_TRUE(t.PumpUntil([&] { return !t.notify().initalNotified.empty(); }));
    t.host().Advance(kCodeTableWatchdogMs);
    ASSERT_TRUE(t.PumpUntil([&] { return !t.notify().initalHandled.empty(); }));
    expected.clear();
    AddChainAfterMarketBase(&expected, &served, tabs, true, 0);
    ExpectMessages(t.sent(), expected);
}

}  // namespace
