// TQtServiceHost: the data service's host on the Qt main thread. Timers are QTimers; work
// for the main thread is a queued call on the host object; network events queued by the
// library's thread are drained here and dispatched to the receiver the main window installs.
//
// Lives on the main thread for the whole run; created before the data service and freed
// after it.
#pragma once

#include <QObject>
#include <deque>
#include <functional>
#include <memory>

#include "core/NetEventQueue.h"
#include "core/ServiceHost.h"

class TQtServiceHost : public QObject, public TServiceHost {
    Q_OBJECT
  public:
    explicit TQtServiceHost(QObject* parent = nullptr);
    ~TQtServiceHost() override;

    std::unique_ptr<TServiceTimer> CreateTimer(std::function<void()> on_tick) override;
    void RunOnMainThread(std::function<void()> work) override;

    // Installs the process's network event queue; every event is handed to `receiver` on
    // the main thread, oldest first. Events that arrive while there is no receiver wait.
    void SetNetReceiver(std::function<void(const TNetEvent&)> receiver);
    // Handles whatever is queued now (also called by the queued wake-up).
    void DrainNetEvents();

  private:
    TNetEventQueue queue_;
    // Events taken from the queue and not yet handled, oldest first.
    std::deque<TNetEvent> pending_;
    std::function<void(const TNetEvent&)> receiver_;
};
