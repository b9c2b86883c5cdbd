// TNetSession: one connection attempt and its life, on a thread of its own.
//
// The I/O thread connects to the servers in order, then frames answers by the header's
// m_nLen and hands each one, contiguous, to the callback; requests queued from any thread
// are written in order. Stop() ends the thread and returns only when it has ended, so no
// callback runs after it. Bounds: a declared body above kMaxMessageBody, a peer that stalls
// in the middle of a message, or a send backlog above kMaxBacklog closes the connection and
// reports it lost.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "netlib/NetDLL.h"

class TNetSession {
  public:
    static constexpr size_t kMaxBacklog = 16u << 20;

    TNetSession(const TMULSERVADDR& servers, TNetCallback callback);
    ~TNetSession();  // stops
    TNetSession(const TNetSession&) = delete;
    TNetSession& operator=(const TNetSession&) = delete;

    void Start();
    void Stop();
    bool OnIoThread() const { return std::this_thread::get_id() == thread_.get_id(); }

    // Queues a copy of the request. False when the session is over or the backlog is full.
    bool Enqueue(const uint8_t* request, size_t size);

  private:
    void Run();
    int ConnectToAny();  // the socket, or -1
    int ConnectOne(const TSERVADDR& addr);
    bool Serve(int fd);  // false when the connection was lost
    bool ReadAvailable(int fd);
    bool DeliverFrames(const uint8_t* data, size_t size);
    bool WritePending(int fd);
    void Wake();
    bool Stopping() const { return stop_.load(std::memory_order_acquire); }
    void Report(int32_t kind, const void* data, uint32_t size);

    TNetCallback callback_;
    std::vector<TSERVADDR> servers_;
    int connect_timeout_ms_;
    int stall_timeout_ms_;
    TSERVADDR connected_{};

    std::thread thread_;
    std::atomic<bool> stop_{false};
    int wake_fd_ = -1;  // eventfd: a request was queued or Stop() was called

    std::mutex mutex_;
    std::deque<std::vector<uint8_t>> queue_;  // guarded by mutex_
    size_t queued_bytes_ = 0;                 // guarded by mutex_
    bool closed_ = false;                     // guarded by mutex_

    // I/O thread only.
    std::vector<uint8_t> partial_;  // a message whose bytes have not all arrived
    size_t partial_need_ = 0;       // its full size (header + body) once the header is known
    std::vector<uint8_t> sending_;  // the request being written
    size_t sent_ = 0;
    std::vector<uint8_t> read_buf_;
};
