/*
 * Keeps one handler per message type and passes each answer to its type's handler, reporting
 * whether one ran.
 */
#include "AnswerTable.h"

bool TAnswerTable::mAdd(uint16_t type, TAnswerHandler handler) {
    return handler && handlers_.try_emplace(type, std::move(handler)).second;
}

bool TAnswerTable::mDispatch(const TMessageView& answer) const {
    const auto it = handlers_.find(answer.head.m_wCmdType);
    if (it == handlers_.end()) return false;
    it->second(answer);
    return true;
}
