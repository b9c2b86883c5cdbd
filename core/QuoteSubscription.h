// TQuoteSubscription: one list of codes whose quotes are asked under one tag (33009) and
// applied to the securities as their answers arrive, with a consumer that is told about
// them. Answers route back to it by their tag: a position in an answer names the code at
// that position of the list.
//
// The quote feed keeps its own lists as subscriptions (the quote subscription of the views,
// the headline indexes, the index list, a watchlist page, a stock's boards, a selection
// result); alerts, mock trading and other background consumers hold theirs, made by
// TQuoteFeed::mSubscribe. Dropping a subscription takes it out of the feed: answers still
// in flight for it are dropped. The server's pushes end by message type only, for the whole
// connection, so views end them with mAskCancelPush when they stop.
//
// Main thread. Must not outlive the feed; its consumer must outlive it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "BaseTypes.h"

class TCommodity;
class TQuoteFeed;

// What the holder of a subscription is told.
class TQuoteConsumer {
  public:
    virtual ~TQuoteConsumer() = default;
    // One item of an answer was applied to `security`; `before` holds its totals before this
    // quote for the chart kinds (utDynaInfo .. utCJMX), zeros for the others.
    virtual void mOnQuote(TCommodity* /*security*/, const TSavedCmdtRecord& /*before*/) {}
    // The whole answer was applied. Not called when an item was held back because its
    // exchange awaits its code table: the list would show half-initialised data.
    virtual void mOnQuotes() {}
};

class TQuoteSubscription {
  public:
    // How an answer's tag must match: by kind alone, by kind and request number, by kind,
    // list index (tag bits 16-23) and request number, or (the quote subscription) by one of
    // its kinds and the feed's current subscription tag.
    enum class TMatch : uint8_t { Kind, KindAndID, IndexAndID, Subscription };

    ~TQuoteSubscription();
    TQuoteSubscription(const TQuoteSubscription&) = delete;
    TQuoteSubscription& operator=(const TQuoteSubscription&) = delete;

    TDataUtilType Kind() const { return kind_; }
    const std::vector<std::string>& Codes() const { return codes_; }
    // The request number its requests carry (tag bits 0-15).
    uint16_t RequestID() const { return id_; }
    // The tag its requests carry.
    uint32_t Tag() const;
    // Replaces the codes (the first 255: the count of a request is one byte) and asks their
    // quotes, pushed from now on when `push` is set, under a new request number. Answers of
    // the codes it replaces are dropped.
    void mAsk(std::vector<std::string> codes, bool push);

  private:
    friend class TQuoteFeed;
    TQuoteSubscription(TQuoteFeed& feed, TDataUtilType kind, TMatch match,
                       TQuoteConsumer& consumer);
    bool mMatches(uint32_t tag) const;
    // Forgets the resolved securities of an earlier market or list; once per answer, before
    // mSecurityAt.
    void mPrepareResolved();
    // The security at `position` of the list (nullptr for an unknown code).
    TCommodity* mSecurityAt(size_t position);
    void mSetCodes(std::vector<std::string> codes);

    TQuoteFeed& feed_;
    TDataUtilType kind_;
    TMatch match_;
    TQuoteConsumer& consumer_;
    std::vector<std::string> codes_;
    uint8_t index_ = 0;  // tag bits 16-23 (a watchlist's index)
    uint16_t id_ = 0;
    // The securities of the positions, resolved once and checked against the code on every
    // use, so pushes skip the lookup; forgotten when the market is reloaded.
    std::vector<TCommodity*> resolved_;
    uint64_t resolvedGen_ = 0;
};
