// TMarketGate: the one way into the market model from the server's threads. The model is
// not thread-safe, so every query and every step runs under one lock: the market thread
// takes it to advance time, workers take it to answer requests and evaluate push rounds.
// Owns the model. Thread-safe.
//
// The set ids of the type document (in document order) are kept beside it, for requests
// that name no set (33027 with set id -1), and so is the cache of what the requests of one
// market state share (TMarketCache), under the same lock.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "MarketCache.h"
#include "server/market/Market.h"

class TMarketGate {
  public:
    explicit TMarketGate(std::unique_ptr<TMarket> market);
    TMarketGate(const TMarketGate&) = delete;
    TMarketGate& operator=(const TMarketGate&) = delete;

    // Runs f(const TMarket&) under the lock and returns its result.
    template <class F>
    auto Read(F&& f) const {
        std::lock_guard lock(mutex_);
        return f(static_cast<const TMarket&>(*market_));
    }
    // Runs f(TMarket&) under the lock: steps and operator hooks.
    template <class F>
    auto Write(F&& f) {
        std::lock_guard lock(mutex_);
        auto result = f(*market_);
        RefreshSetIds();
        return result;
    }

    // Set ids of the type document in document order. REQUIRES: inside Read or Write.
    const std::vector<uint32_t>& SetIdsLocked() const { return setIds_; }
    // Answers and sorted sets of the current market state. REQUIRES: inside Read or Write.
    TMarketCache& CacheLocked() const { return cache_; }

  private:
    void RefreshSetIds();  // REQUIRES: mutex_

    mutable std::mutex mutex_;
    std::unique_ptr<TMarket> market_;  // GUARDED_BY(mutex_)
    uint16_t setIdsMark_ = 0;          // GUARDED_BY(mutex_)
    std::vector<uint32_t> setIds_;     // GUARDED_BY(mutex_)
    mutable TMarketCache cache_;       // GUARDED_BY(mutex_)
};

// Helpers for handlers, each to be called inside Read().

// The exchange index of a prefix word, or nullopt.
std::optional<int> ExchangeOfPrefix(const TMarket& m, uint16_t prefix);
// A security by prefix word and code (the code entry of a request).
std::optional<TSecKey> FindSecurity(const TMarket& m, uint16_t prefix, const std::string& code);
