// TSubscriptions: the push subscriptions of one connection. A request with attribute 0x0004
// subscribes; a later request of the same type and data family replaces it (the data family
// is the tag's top byte, with the quote-subscription kinds 5-8, 13 and 14 counted as one, as
// the terminal replaces that one list for all of them); 33010 ends every subscription of
// the types it names; closing the connection ends them all.
//
// Thread: the owning connection's work strand only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One subscription and what was last sent for it, so pushes go out only on change.
struct TSubscription {
    uint16_t type = 0;
    uint8_t family = 0;
    uint32_t tag = 0;
    std::vector<uint8_t> request;  // the request body, evaluated again every push round
    uint64_t lastDigest = 0;       // of the last body sent (whole-answer pushes)
    // Quote lists: the last item sent for each list position (131 bytes each) and whether one
    // was sent, so that a push carries only the items that changed.
    std::vector<uint8_t> lastItems;
    std::vector<uint8_t> itemSent;
    uint32_t nextSignal = 0;  // short-line signals: the first one not yet sent
};

uint8_t SubscriptionFamily(uint32_t tag);

class TSubscriptions {
  public:
    explicit TSubscriptions(int limit) : limit_(limit) {}

    // Ends the subscription of the same type and family, if any.
    void Remove(uint16_t type, uint8_t family);
    // Adds `s`, replacing one of the same type and family. False (and nothing added) when
    // the connection already holds its limit of other subscriptions.
    bool Put(TSubscription s);
    void CancelTypes(const std::vector<uint16_t>& types);
    void Clear() { subs_.clear(); }

    size_t size() const { return subs_.size(); }
    std::vector<TSubscription>& all() { return subs_; }
    TSubscription* Find(uint16_t type, uint8_t family);

  private:
    int limit_;
    std::vector<TSubscription> subs_;
};
