// TDispatcher: the table from message type to handler. It turns every failure into the
// 0x8002 answer, keeps subscriptions for requests that ask for pushes, and evaluates them
// in push rounds.
//
// Two kinds of entries: a plain handler answers as it likes (accounts, sync, cancel); an
// answer function is a pure function of the market and the request body, so the dispatcher
// can call it again for every push round and send the result when it changed. An answer
// function may hand out a body it shares with other requests (a market snapshot built once
// per market state). Built once at start-up, then read-only: safe to use from every thread.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "Reply.h"
#include "Services.h"
#include "Session.h"

class TPushRound;

struct TContext {
    TServices& services;
    TSession& session;
};

// Which workers run a message: market requests share a pool; account messages, whose
// password derivation takes long, have their own so they never hold up quotes.
enum class TPool : uint8_t { Market, Account };

// How a subscription's pushes are built from a fresh answer.
enum class TPushStyle : uint8_t {
    None,          // answered once; the push flag is ignored
    WholeAnswer,   // the whole answer, whenever it differs from the last one sent
    ChangedItems,  // quote lists: only the items that changed since they were last sent
};

using THandlerFn = std::function<void(TContext&, const TRequest&, TReply&)>;
// Builds the answer body; false for a request it cannot answer (sent as 0x8002).
using TAnswerFn = std::function<bool(TServices&, const TRequest&, std::vector<uint8_t>*)>;
// The answer body, possibly one that other requests share; null for a request it cannot
// answer (sent as 0x8002).
using TSharedAnswerFn = std::function<TBody(TServices&, const TRequest&)>;
// Custom pushes (short-line signals): adds messages for one subscription.
using TPushFn = std::function<void(TContext&, TSubscription&, std::vector<TOutMessage>*)>;

struct THandlerEntry {
    TPool pool = TPool::Market;
    THandlerFn handle;
    TSharedAnswerFn answer;
    TPushStyle style = TPushStyle::None;
    TPushFn push;
};

class TDispatcher {
  public:
    void Add(uint16_t type, TPool pool, THandlerFn fn);
    void AddAnswer(uint16_t type, TAnswerFn fn, TPushStyle style);
    void AddSharedAnswer(uint16_t type, TSharedAnswerFn fn, TPushStyle style);
    // A plain handler that manages its own subscription, with its push function.
    void AddPushing(uint16_t type, THandlerFn fn, TPushFn push);

    const THandlerEntry* Find(uint16_t type) const;
    TPool PoolOf(uint16_t type) const;

    // Answers one request; an unknown type or a failed handler gives 0x8002.
    void Dispatch(TContext& ctx, const TRequest& req, TReply& reply) const;

    // The pushes due for every subscription of the session in this round.
    void Push(TContext& ctx, TPushRound& round, std::vector<TOutMessage>* out) const;

  private:
    std::unordered_map<uint16_t, THandlerEntry> entries_;
};

// The answers of one push round, computed once per distinct request and shared by every
// connection that subscribed to it, with the digest of whole answers. Thread-safe:
// connections evaluate their subscriptions on different workers at the same time.
class TPushRound {
  public:
    struct TResult {
        TBody body;           // null when the answer failed
        uint64_t digest = 0;  // BodyDigest of the body, for whole-answer pushes
    };

    explicit TPushRound(TServices* services) : services_(services) {}
    // The answer of `entry` to this request in this round.
    TResult Answer(uint16_t type, const std::vector<uint8_t>& request, const THandlerEntry& entry);
    size_t distinctAnswers();

  private:
    struct TEntry;
    TServices* services_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<TEntry>> cache_;  // GUARDED_BY(mutex_)
};
