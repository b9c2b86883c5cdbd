// What the data service needs from the program around it: timers and a way to run work on
// the main thread. The Qt shell implements them with QTimer and queued calls; tests use a
// manual clock that fires timers when the test advances it.
#pragma once

#include <functional>
#include <memory>

// A repeating timer that calls its tick function on the main thread.
class TServiceTimer {
  public:
    virtual ~TServiceTimer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual int Interval() const = 0;
    // (Re)starts counting a full interval from now.
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual bool IsActive() const = 0;
};

class TServiceHost {
  public:
    virtual ~TServiceHost() = default;
    // A stopped timer; destroying it stops it. on_tick runs on the main thread.
    virtual std::unique_ptr<TServiceTimer> CreateTimer(std::function<void()> on_tick) = 0;
    // Queues `work` to run on the main thread after the current call returns.
    virtual void RunOnMainThread(std::function<void()> work) = 0;
};
