// TAnswerTable: the data service's dispatch, from message type to the handler of the family
// that owns the message. Each family adds its types when the service is made; an answer of
// a type nobody added is ignored.
//
// Handlers get the whole answer (header and body, the body's length checked against the
// header) and must check the body's length before they read it. Main thread; filled once,
// then read only.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>

#include "Protocol.h"

using TAnswerHandler = std::function<void(const TMessageView& answer)>;

class TAnswerTable {
  public:
    TAnswerTable() = default;
    TAnswerTable(const TAnswerTable&) = delete;
    TAnswerTable& operator=(const TAnswerTable&) = delete;

    // Each type has one owner: a second handler for a type is refused (false).
    bool mAdd(uint16_t type, TAnswerHandler handler);
    bool mHas(uint16_t type) const { return handlers_.count(type) != 0; }
    // Runs the handler of the answer's type; false when the type has none.
    bool mDispatch(const TMessageView& answer) const;

  private:
    std::unordered_map<uint16_t, TAnswerHandler> handlers_;
};
