// TNetEventQueue: hands network-library events from the library's thread to the main thread.
//
// NetCallback is the function given to InitNet. It copies every event (answers and the
// connection records alike) into the installed queue and calls the queue's wake-up hook, which
// the host uses to schedule a drain on its main thread (the Qt shell posts a queued call;
// tests pump the queue themselves). With no queue installed nothing is copied or kept.
//
// The answers waiting in the queue are bounded in bytes. A server that sends faster than
// the main thread handles would otherwise grow it without end; the library's thread must
// not wait either (it would hold up a disconnect). So an answer that does not fit is
// dropped and the queue overflows: from then on answers are dropped until the main thread
// takes the events, which end with one lost-connection event marked `overflow`. The
// receiver treats it as a lost connection (answers are missing, so the start-up runs again
// on the next connection) and tells the user why.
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
    bool overflow = false;  // kNetLost made by the queue: answers were dropped
};

class TNetEventQueue {
  public:
    static constexpr size_t kDefaultLimit = 160u << 20;  // above the largest single answer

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

    // Bytes of answers that may wait at once (tests make it small).
    void SetLimit(size_t bytes);

    void Push(int32_t kind, const void* data, uint32_t length);
    // Takes every queued event, oldest first.
    std::vector<TNetEvent> TakeAll();
    size_t size() const;
    // Bytes of answers waiting now, and the most that ever waited.
    size_t bytes() const;
    size_t peakBytes() const;

    static void NetCallback(int32_t kind, const void* data, uint32_t length);

  private:
    mutable std::mutex mutex_;
    std::deque<TNetEvent> events_;  // guarded by mutex_
    size_t bytes_ = 0;              // guarded by mutex_
    size_t peak_ = 0;               // guarded by mutex_
    size_t limit_ = kDefaultLimit;  // guarded by mutex_
    bool overflowed_ = false;       // guarded by mutex_
    std::function<void()> wakeup_;
};
