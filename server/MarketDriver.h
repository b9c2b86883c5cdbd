// TMarketDriver: the market thread. Every step interval it moves the model to the clock's
// simulated time and, when anything changed, starts a push round. Operators may move the
// simulated clock ahead (for tests and demos); the offset stays for the rest of the run.
//
// Thread: owns one thread between Start and Stop; every other operation from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "server/market/MarketTypes.h"

class TMarketGate;
class TServer;

class TMarketDriver {
  public:
    // `clock` gives the simulated time for the wall clock's present moment.
    TMarketDriver(TMarketGate* gate, TServer* server, std::function<TSimTime()> clock,
                  int step_millis);
    ~TMarketDriver();  // stops
    TMarketDriver(const TMarketDriver&) = delete;
    TMarketDriver& operator=(const TMarketDriver&) = delete;

    void Start();
    void Stop();
    // One step now, on the caller's thread (start-up and tests).
    void Step();
    // Moves the simulated clock `seconds` ahead of the clock from now on and steps.
    void Advance(int64_t seconds);
    TSimTime SimNow() const;
    uint64_t steps() const { return steps_.load(); }

  private:
    void Run();

    TMarketGate* gate_;
    TServer* server_;
    std::function<TSimTime()> clock_;
    const int stepMillis_;
    std::atomic<int64_t> offset_{0};
    std::atomic<uint64_t> steps_{0};
    std::atomic<uint64_t> lastSerial_{0};
    std::mutex stepMutex_;  // one step at a time (the thread, operators, tests)

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;  // GUARDED_BY(mutex_)
};
