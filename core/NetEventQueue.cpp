#include "NetEventQueue.h"

#include <algorithm>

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
    if (g_installed == this) g_installed = nullptr;
}

void TNetEventQueue::SetLimit(size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    limit_ = bytes;
}

void TNetEventQueue::Push(int32_t kind, const void* data, uint32_t length) {
    const size_t size = data != nullptr ? length : 0;
    bool was_empty = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (kind == kNetAnswer && (overflowed_ || bytes_ + size > limit_)) {
            // Taken before the copy, so a flood costs no memory beyond the limit.
            was_empty = events_.empty() && !overflowed_;
            overflowed_ = true;
        } else {
            was_empty = events_.empty() && !overflowed_;
            TNetEvent event;
            event.kind = kind;
            if (size > 0) {
                const auto* bytes = static_cast<const uint8_t*>(data);
                event.data.assign(bytes, bytes + size);
            }
            if (kind == kNetAnswer) {
                bytes_ += size;
                peak_ = std::max(peak_, bytes_);
            }
            events_.push_back(std::move(event));
        }
    }
    if (was_empty && wakeup_) wakeup_();
}

std::vector<TNetEvent> TNetEventQueue::TakeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<TNetEvent> out(std::make_move_iterator(events_.begin()),
                               std::make_move_iterator(events_.end()));
    events_.clear();
    bytes_ = 0;
    if (overflowed_) {
        overflowed_ = false;
        TNetEvent lost;
        lost.kind = kNetLost;
        lost.overflow = true;
        out.push_back(std::move(lost));
    }
    return out;
}

size_t TNetEventQueue::size() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_.size() + (overflowed_ ? 1 : 0);
}

size_t TNetEventQueue::bytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return bytes_;
}

size_t TNetEventQueue::peakBytes() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return peak_;
}

void TNetEventQueue::NetCallback(int32_t kind, const void* data, uint32_t length) {
    if (kind < kNetAnswer || kind > kNetStatus) return;
    // Held while pushing so that a queue being destroyed is never written to.
    std::lock_guard<std::mutex> lock(g_installed_mutex);
    if (g_installed != nullptr) g_installed->Push(kind, data, length);
}
