/*
 * Runs market steps on a thread of its own. Each step moves the model, under the gate's write
 * lock, to the clock's time plus the operator offset. A server push round starts only when the
 * change serial moved. Between steps Run waits on a condition variable, so Stop ends the wait at
 * once.
 */
#include "MarketDriver.h"

#include <chrono>
#include <cstdio>

#include "MarketGate.h"
#include "Server.h"

TMarketDriver::TMarketDriver(TMarketGate* gate, TServer* server, std::function<TSimTime()> clock,
                             int step_millis)
    : gate_(gate), server_(server), clock_(std::move(clock)), stepMillis_(step_millis) {}

TMarketDriver::~TMarketDriver() {
    Stop();
}

void TMarketDriver::Start() {
    std::lock_guard lock(mutex_);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
}

void TMarketDriver::Stop() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The joinable check lets Stop run twice: once when called and again from the destructor.
    if (thread_.joinable()) thread_.join();
}

TSimTime TMarketDriver::SimNow() const {
    return gate_->Read([](const TMarket& m) { return m.Now(); });
}

void TMarketDriver::Step() {
    // stepMutex_ serialises steps from the thread, Advance and tests, so lastSerial_ compares
    // consecutive steps.
    std::lock_guard step_lock(stepMutex_);
    const TSimTime target = clock_() + offset_.load();
    const uint64_t serial = gate_->Write([&](TMarket& m) {
        m.AdvanceTo(target);
        return m.ChangeSerial();
    });
    ++steps_;
    // Nothing the queries return changed: no subscription can have anything new.
    if (serial == lastSerial_.exchange(serial)) return;
    // The push round starts after the gate's lock is released, on the thread that took the step.
    if (server_) server_->PushRound();
}

void TMarketDriver::Advance(int64_t seconds) {
    if (seconds > 0) offset_ += seconds;
    Step();
}

void TMarketDriver::Run() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // The stop mutex is released during the step, so Stop can set the flag without waiting for
        // the step to finish.
        lock.unlock();
        Step();
        lock.lock();
        // The predicate ends the wait as soon as stop_ is set and ignores spurious wake-ups.
        wake_.wait_for(lock, std::chrono::milliseconds(stepMillis_), [this] { return stop_; });
    }
}
