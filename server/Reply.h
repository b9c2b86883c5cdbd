// Requests as a handler sees them and the messages it answers with. An answer's body is
// shared (std::shared_ptr) so that a push round can send one body to many connections; each
// message carries its own header with the receiver's tag.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/NetTypes.h"

using TBody = std::shared_ptr<const std::vector<uint8_t>>;

inline TBody MakeBody(std::vector<uint8_t> bytes) {
    return std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
}

struct TOutMessage {
    TCMDHEAD head{};
    TBody body;  // never null
    size_t size() const { return sizeof(TCMDHEAD) + body->size(); }
};

TOutMessage MakeMessage(uint16_t type, uint16_t attr, uint32_t tag, TBody body);

// One whole request: header and its body bytes (owned, so jobs may outlive the read buffer).
struct TRequest {
    TCMDHEAD head{};
    std::vector<uint8_t> body;
    const uint8_t* data() const { return body.data(); }
    size_t length() const { return body.size(); }
    uint16_t type() const { return head.m_wCmdType; }
    uint16_t attr() const { return head.m_wAttr; }
    uint32_t tag() const { return head.m_nExpandInfo; }
};

// What a handler sends back for one request: zero or more messages, or a rejection.
class TReply {
  public:
    explicit TReply(const TCMDHEAD& request) : request_(request) {}

    // An answer of the request's type with its tag.
    void Answer(std::vector<uint8_t> body, uint16_t attr = 0);
    void Answer(TBody body, uint16_t attr = 0);
    // Several packets of one answer: every packet but the last carries attribute 0x0008.
    void AnswerPackets(std::vector<std::vector<uint8_t>> packets);
    // The 0x8002 answer; drops whatever was added before.
    void Reject();

    bool rejected() const { return rejected_; }
    std::vector<TOutMessage>& messages() { return messages_; }

  private:
    TCMDHEAD request_;
    std::vector<TOutMessage> messages_;
    bool rejected_ = false;
};
