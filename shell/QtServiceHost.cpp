#include "QtServiceHost.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace {

class TQtTimer : public TServiceTimer {
  public:
    explicit TQtTimer(std::function<void()> on_tick) {
        timer_.setSingleShot(false);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(on_tick));
    }
    void SetInterval(int ms) override { timer_.setInterval(ms); }
    int Interval() const override { return timer_.interval(); }
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const override { return timer_.isActive(); }

  private:
    QTimer timer_;
};

}  // namespace

TQtServiceHost::TQtServiceHost(QObject* parent) : QObject(parent) {
    // The library's thread only queues and asks for a drain; the drain runs here.
    QPointer<TQtServiceHost> self(this);
    queue_.SetWakeup([self] {
        if (self)
            QMetaObject::invokeMethod(self, &TQtServiceHost::DrainNetEvents, Qt::QueuedConnection);
    });
    queue_.Install();
}

TQtServiceHost::~TQtServiceHost() {
    queue_.Uninstall();
}

std::unique_ptr<TServiceTimer> TQtServiceHost::CreateTimer(std::function<void()> on_tick) {
    return std::make_unique<TQtTimer>(std::move(on_tick));
}

void TQtServiceHost::RunOnMainThread(std::function<void()> work) {
    QMetaObject::invokeMethod(this, std::move(work), Qt::QueuedConnection);
}

void TQtServiceHost::SetNetReceiver(std::function<void(const TNetEvent&)> receiver) {
    receiver_ = std::move(receiver);
    if (receiver_) RunOnMainThread([this] { DrainNetEvents(); });
}

void TQtServiceHost::DrainNetEvents() {
    // A handler may open a modal window whose event loop drains again; both loops take from
    // the same pending list, so events are still handled once each and in arrival order.
    // One drain handles a bounded share and then yields to painting and input: a server
    // that sends faster than the answers are handled must not freeze the window.
    QElapsedTimer spent;
    spent.start();
    int handled = 0;
    while (receiver_) {
        if (handled >= kMaxEventsPerDrain || spent.elapsed() >= kDrainBudgetMs) {
            if (!pending_.empty() || queue_.size() > 0) {
                QMetaObject::invokeMethod(this, &TQtServiceHost::DrainNetEvents,
                                          Qt::QueuedConnection);
            }
            return;
        }
        // The queue is taken only once the last batch is handled, so at most two batches'
        // worth of answers wait in memory (see TNetEventQueue's limit).
        if (pending_.empty()) {
            std::vector<TNetEvent> events = queue_.TakeAll();
            if (events.empty()) break;
            for (TNetEvent& e : events) pending_.push_back(std::move(e));
        }
        const TNetEvent event = std::move(pending_.front());
        pending_.pop_front();
        ++handled;
        receiver_(event);
    }
}
