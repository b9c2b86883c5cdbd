// TSignalWatcher: turns SIGTERM and SIGINT into a call on the main thread, so that ending
// the desktop session or pressing Ctrl+C closes the terminal in order (documents saved,
// connection closed) instead of killing it.
//
// One per process; created on the main thread.
#pragma once

#include <QObject>

class QSocketNotifier;

class TSignalWatcher : public QObject {
    Q_OBJECT
  public:
    explicit TSignalWatcher(QObject* parent = nullptr);
    ~TSignalWatcher() override;

  signals:
    void terminationRequested();

  private:
    QSocketNotifier* notifier_ = nullptr;
};
