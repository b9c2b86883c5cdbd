/*
 * Stores one connection's subscriptions in a vector keyed by type and family, with lookups by
 * linear scan.
 */
#include "Subscriptions.h"

#include <algorithm>

// Example: tag 0x07000000 has kind 7 and falls in family 5; tag 0x0C000000 keeps family 12.
uint8_t SubscriptionFamily(uint32_t tag) {
    const uint8_t kind = static_cast<uint8_t>(tag >> 24);
    switch (kind) {
        case 5:
        case 6:
        case 7:
        case 8:
        case 13:
        case 14:
            return 5;
        default:
            return kind;
    }
}

TSubscription* TSubscriptions::Find(uint16_t type, uint8_t family) {
    for (TSubscription& s : subs_) {
        if (s.type == type && s.family == family) return &s;
    }
    return nullptr;
}

void TSubscriptions::Remove(uint16_t type, uint8_t family) {
    std::erase_if(subs_,
                  [&](const TSubscription& s) { return s.type == type && s.family == family; });
}

bool TSubscriptions::Put(TSubscription s) {
    if (TSubscription* old = Find(s.type, s.family)) {
        *old = std::move(s);
        return true;
    }
    // A replacement above always succeeds, so the limit counts only new keys; a limit of 0 or less
    // refuses every new one.
    if (static_cast<int>(subs_.size()) >= limit_) return false;
    subs_.push_back(std::move(s));
    return true;
}

void TSubscriptions::CancelTypes(const std::vector<uint16_t>& types) {
    std::erase_if(subs_, [&](const TSubscription& s) {
        return std::find(types.begin(), types.end(), s.type) != types.end();
    });
}
