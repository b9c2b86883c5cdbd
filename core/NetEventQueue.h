// TNetEventQueue: hands network-library events from the library's thread to the main thread.
//
// NetCallback is the function given to InitNet. It copies every event (answers and the
// connection records alike) into the installed queue and calls the queue's wake-up hook, which
// the host uses to schedule a drain on its main thread (the Qt shell posts a queued call;
// tests pump the queue themselves). With no queue installed nothing is copied or kept.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "NetApi.h"

struct TNetEvent {
    int32_t kind = 0;
    std::vector<uint8_t> data;
};

class TNetEventQueue {
  public:
    TNetEventQueue() = default;
    ~TNetEventQueue();  // uninstalls itself
    TNetEventQueue(const TNetEventQueue&) = delete;
    TNetEventQueue& operator=(const TNetEventQueue&) = delete;

    // Makes this the queue NetCallback posts to (one per process).
    void Install();
    void Uninstall();

    // Called from the library's thread after an event was queued on an empty queue.
    // Set before Install().
    void SetWakeup(std::function<void()> wakeup) { wakeup_ = std::move(wakeup); }

    void Push(int32_t kind, const void* data, uint32_t length);
    // Takes every queued event, oldest first.
    std::vector<TNetEvent> TakeAll();
    size_t size() const;

    static void NetCallback(int32_t kind, const void* data, uint32_t length);

  private:
    mutable std::mutex mutex_;
    std::deque<TNetEvent> events_;  // guarded by mutex_
    std::function<void()> wakeup_;
};
