/*
 * Moves network events from the library's thread to whoever drains the queue. NetCallback forwards
 * each event of a known kind to the single installed queue under a process-wide lock. Push copies
 * the bytes and wakes the host, and TakeAll hands everything over, oldest first. Destruction
 * uninstalls, which waits for a callback that is already pushing.
 */
#include "NetEventQueue.h"

namespace {

// The callback has no user argument, so the queue it posts to is process-wide.
std::mutex g_installed_mutex;
TNetEventQueue* g_installed = nullptr;  // guarded by g_installed_mutex

}  // namespace

TNetEventQueue::~TNetEventQueue() {
    Uninstall();
}

void TNetEventQueue::Install() {
    std::lock_guard<std::mutex> lock(g_installed_mutex);
    g_installed = this;
}

void TNetEventQueue::Uninstall() {
    std::lock_guard<std::mutex> lock(g_installed_mutex);
    // A queue installed later stays in place, so destroying a queue that was replaced leaves its
    // successor receiving events.
    if (g_installed == this) g_installed = nullptr;
}

void TNetEventQueue::Push(int32_t kind, const void* data, uint32_t length) {
    TNetEvent event;
    event.kind = kind;
    if (data != nullptr && length > 0) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        event.data.assign(bytes, bytes + length);
    }
    bool was_empty = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        was_empty = events_.empty();
        events_.push_back(std::move(event));
    }
    // Waking only when the queue goes from empty to non-empty gives one wake-up per batch; the
    // drain's TakeAll also collects everything pushed after the wake-up.
    if (was_empty && wakeup_) wakeup_();
}

std::vector<TNetEvent> TNetEventQueue::TakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TNetEvent> out(std::make_move_iterator(events_.begin()),
                               std::make_move_iterator(events_.end()));
    events_.clear();
    return out;
}

size_t TNetEventQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size();
}

void TNetEventQueue::NetCallback(int32_t kind, const void* data, uint32_t length) {
    // Kinds outside 0 to 3 are dropped without being copied.
    if (kind < kNetAnswer || kind > kNetStatus) return;
    // Held while pushing so that a queue being destroyed is never written to.
    std::lock_guard<std::mutex> lock(g_installed_mutex);
    if (g_installed != nullptr) g_installed->Push(kind, data, length);
}
