// TListenerRegistry: everyone the data service tells about data and start-up (TDataNotify):
// the main window's parts, the view on screen, the login window, background consumers.
// A listener joins with mAdd and stays until the returned token is dropped, so a listener
// that goes away can never be called again.
//
// Listeners are told in the order they joined. A listener may join or leave, and may drop
// other tokens, from inside a notification: one that leaves is not told again, one that
// joins hears from the next notification on.
//
// Main thread only. Tokens may outlive the registry (they then do nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "DataNotify.h"

// The registry's list, shared with its tokens so that a token outliving the registry sees
// it gone. An entry of a listener that left stays empty until no notification is running.
struct TListenerList {
    struct TEntry {
        uint64_t id = 0;
        TDataNotify* listener = nullptr;  // nullptr: left
    };
    std::vector<TEntry> entries;
    uint64_t nextId = 1;
    int running = 0;  // notifications under way (they nest)
    bool holes = false;
};

// Membership of one listener; leaving happens when the token is dropped or reset.
class TListenerToken {
  public:
    TListenerToken() = default;
    ~TListenerToken() { Reset(); }
    TListenerToken(TListenerToken&& other) noexcept;
    TListenerToken& operator=(TListenerToken&& other) noexcept;
    TListenerToken(const TListenerToken&) = delete;
    TListenerToken& operator=(const TListenerToken&) = delete;

    // Leaves the registry now (nothing when already out).
    void Reset();
    bool Active() const { return id_ != 0 && !state_.expired(); }

  private:
    friend class TListenerRegistry;
    TListenerToken(std::weak_ptr<TListenerList> state, uint64_t id)
        : state_(std::move(state)), id_(id) {}

    std::weak_ptr<TListenerList> state_;
    uint64_t id_ = 0;
};

class TListenerRegistry {
  public:
    TListenerRegistry();
    ~TListenerRegistry();
    TListenerRegistry(const TListenerRegistry&) = delete;
    TListenerRegistry& operator=(const TListenerRegistry&) = delete;

    // `listener` must stay valid until the token is dropped.
    [[nodiscard]] TListenerToken mAdd(TDataNotify& listener);

    // Calls `tell(listener)` for every listener, in the order they joined.
    template <class F>
    void Each(F&& tell) {
        // Listeners that join meanwhile are appended past `n`; the list may move in memory
        // as it grows, so each entry is read afresh.
        TListenerList& s = *state_;
        if (s.entries.empty()) return;
        ++s.running;
        const size_t n = s.entries.size();
        for (size_t i = 0; i < n; ++i) {
            if (TDataNotify* l = s.entries[i].listener) tell(*l);
        }
        if (--s.running == 0 && s.holes) Compact();
    }

    // Listeners that have not left.
    size_t Count() const;

  private:
    void Compact();

    std::shared_ptr<TListenerList> state_;
};
