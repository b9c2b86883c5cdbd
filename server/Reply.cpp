/*
 * Builds the messages a TReply queues for one request. Each answer copies the request's type and
 * tag into a new header whose length is the body size. A rejection throws away everything queued
 * so far and leaves one kReject message with an empty body.
 */
#include "Reply.h"

#include "core/Protocol.h"

TOutMessage MakeMessage(uint16_t type, uint16_t attr, uint32_t tag, TBody body) {
    TOutMessage m;
    m.head.m_wCmdType = type;
    m.head.m_wAttr = attr;
    // Reads the body size before the move below, so the body must not be null.
    m.head.m_nLen = static_cast<uint32_t>(body->size());
    m.head.m_nExpandInfo = tag;
    m.body = std::move(body);
    return m;
}

void TReply::Answer(std::vector<uint8_t> body, uint16_t attr) {
    Answer(MakeBody(std::move(body)), attr);
}

void TReply::Answer(TBody body, uint16_t attr) {
    messages_.push_back(
        MakeMessage(request_.m_wCmdType, attr, request_.m_nExpandInfo, std::move(body)));
}

void TReply::AnswerPackets(std::vector<std::vector<uint8_t>> packets) {
    for (size_t i = 0; i < packets.size(); ++i) {
        // For three packets the attributes are kAttrMorePackets, kAttrMorePackets and 0, and a
        // single packet gets 0.
        Answer(std::move(packets[i]), i + 1 < packets.size() ? msg::kAttrMorePackets : 0);
    }
}

void TReply::Reject() {
    messages_.clear();
    rejected_ = true;
    messages_.push_back(
        MakeMessage(msg::kReject, 0, request_.m_nExpandInfo, MakeBody(std::vector<uint8_t>())));
}
