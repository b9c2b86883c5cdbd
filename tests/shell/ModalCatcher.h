// Answers the program's modal message dialogs while a test runs: every hint dialog that
// comes up is recorded and confirmed, so flows that report errors do not block.
#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include "shell/ZtoHintDialogFrm.h"

class TModalCatcher {
  public:
    TModalCatcher() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            if (auto* hint = qobject_cast<TZtoHintDialogForm*>(QApplication::activeModalWidget())) {
                messages_ << hint->lblHint()->text();
                hint->accept();
            }
        });
        timer_.start();
    }
    const QStringList& Messages() const { return messages_; }
    QString Last() const { return messages_.isEmpty() ? QString() : messages_.last(); }
    // Runs the event loop until `done` holds or the time is up.
    template <typename Pred>
    static bool WaitFor(Pred done, int ms = 15000) {
        QDeadlineTimer deadline(ms);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

  private:
    QTimer timer_;
    QStringList messages_;
};
