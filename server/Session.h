// TSession: what the server knows about one connection beyond its socket: the peer's
// address as a client key (ClientKey in Server.h: the IPv4 address, or an IPv6 address's
// /64 network; the only address trusted for throttling, since the IPv4 that requests carry
// is the client's own claim), the account it logged in as, and its push subscriptions.
//
// Thread: login state may be touched from any worker (guarded by mutex_); subscriptions only
// on the connection's work strand. A connection handles one request at a time, so handlers of
// one session never overlap.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "Subscriptions.h"

class TSession {
  public:
    TSession(std::string peer_address, int max_subscriptions)
        : peer_(std::move(peer_address)), subs_(max_subscriptions) {}

    const std::string& peerAddress() const { return peer_; }
    TSubscriptions& subscriptions() { return subs_; }

    // After an accepted login: the account and the digest it was accepted with.
    void SetLogin(int64_t user_id, const std::string& name, const std::string& digest);
    void ClearLogin();
    // The logged-in user when `name` and `digest` are the ones this connection logged in
    // with (so sync requests need not derive the password hash again), else 0.
    int64_t LoggedInUser(const std::string& name, const std::string& digest) const;

  private:
    const std::string peer_;
    TSubscriptions subs_;

    mutable std::mutex mutex_;
    int64_t userId_ = 0;     // GUARDED_BY(mutex_)
    std::string nameKey_;    // GUARDED_BY(mutex_)
    std::string digestKey_;  // GUARDED_BY(mutex_)
};
