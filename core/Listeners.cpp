/*
 * Keeps listener membership by id. The registry's list is shared with its tokens through a weak
 * pointer, so a token whose registry is gone sees the expired pointer and does nothing. A leaving
 * token either erases its entry at once or, while Each is walking the list, empties it and marks
 * holes for Compact to sweep when the outermost walk returns.
 */
#include "Listeners.h"

#include <algorithm>

TListenerToken::TListenerToken(TListenerToken&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
    // With its id zeroed, the moved-from token's destructor leaves nothing, so the membership ends
    // only once.
    other.id_ = 0;
}

TListenerToken& TListenerToken::operator=(TListenerToken&& other) noexcept {
    if (this != &other) {
        // The token first leaves its own registry. The self-move check keeps it from dropping the
        // membership it is about to take over.
        Reset();
        state_ = std::move(other.state_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void TListenerToken::Reset() {
    // The token is cleared before the search, so it reads as inactive even when its entry is not
    // found.
    const uint64_t id = id_;
    id_ = 0;
    const std::shared_ptr<TListenerList> s = state_.lock();
    state_.reset();
    if (id == 0 || !s) return;
    for (TListenerList::TEntry& entry : s->entries) {
        if (entry.id != id) continue;
        // A notification in progress walks the list by position: the entry is only emptied
        // then, and removed once every notification has returned.
        if (s->running > 0) {
            entry.listener = nullptr;
            s->holes = true;
        } else {
            s->entries.erase(s->entries.begin() + (&entry - s->entries.data()));
        }
        return;
    }
}

TListenerRegistry::TListenerRegistry() : state_(std::make_shared<TListenerList>()) {}

TListenerRegistry::~TListenerRegistry() = default;

TListenerToken TListenerRegistry::mAdd(TDataNotify& listener) {
    // Ids start at 1, so no entry ever gets 0, which tokens use for "not a member".
    const uint64_t id = state_->nextId++;
    state_->entries.push_back(TListenerList::TEntry{id, &listener});
    return TListenerToken(state_, id);
}

size_t TListenerRegistry::Count() const {
    return static_cast<size_t>(std::count_if(state_->entries.begin(), state_->entries.end(),
                                             [](const auto& s) { return s.listener != nullptr; }));
}

void TListenerRegistry::Compact() {
    std::erase_if(state_->entries, [](const auto& s) { return s.listener == nullptr; });
    state_->holes = false;
}
