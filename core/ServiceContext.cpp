/*
 * Keeps what every family shares: the program folder, the trace sink, the status bits and the one
 * request buffer. mSendRequest writes a header and the body into that buffer and hands its start
 * to the installed sender.
 */
#include "ServiceContext.h"

#include <cstring>

#include "AtomicFile.h"
#include "NetTypes.h"

TServiceContext::TServiceContext(std::string programDir, TServiceHost& host,
                                 TCommandManager* commands, TTrace trace)
    : programDir_(std::move(programDir)),
      host_(host),
      commands_(commands),
      trace_(std::move(trace)) {}

// Resolves `relative` against the program folder with JoinPath.
std::string TServiceContext::mPath(std::string_view relative) const {
    return JoinPath(programDir_, relative);
}

void TServiceContext::Trace(std::string_view text) const {
    // With no trace sink installed the text is dropped.
    if (trace_) trace_(text);
}

bool TServiceContext::mSendRequest(uint16_t cmdType, uint16_t attr, uint32_t tag,
                                   std::span<const uint8_t> body) {
    // The body may use what the buffer has left after the header, kAskBufSize minus
    // sizeof(TCMDHEAD). The check comes before the sender check, so an oversized request is traced
    // even when no sender is set.
    if (body.size() > kAskBufSize - sizeof(TCMDHEAD)) {
        Trace("request " + std::to_string(cmdType) + " does not fit the request buffer");
        return false;
    }
    if (!netAsk_) return false;
    const TCMDHEAD head{cmdType, attr, static_cast<uint32_t>(body.size()), tag};
    std::memcpy(askBuf_.data(), &head, sizeof head);
    if (!body.empty()) std::memcpy(askBuf_.data() + sizeof head, body.data(), body.size());
    // Any non-negative result from the sender counts as sent.
    return netAsk_(askBuf_.data()) >= 0;
}
