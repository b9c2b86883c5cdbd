#include "QtServiceHost.h"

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
    while (receiver_) {
        if (pending_.empty()) {
            std::vector<TNetEvent> events = queue_.TakeAll();
            if (events.empty()) break;
            for (TNetEvent& e : events) pending_.push_back(std::move(e));
        }
        const TNetEvent event = std::move(pending_.front());
        pending_.pop_front();
        receiver_(event);
    }
}
