// Helpers of the drawing palette's and dialogs' tests: a listener that records the hook
// switches, modal dialogs answered from inside their loop, and mouse events sent straight
// to a widget.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/DataNotify.h"

// "mouse off", "mouse on", "key off", "key on" in the order they came.
struct THookRecorder : TDataNotify {
    std::vector<std::string> calls;
    void mActiveHookMouse(bool on) override { calls.push_back(on ? "mouse on" : "mouse off"); }
    void mActiveHookKey(bool on) override { calls.push_back(on ? "key on" : "key off"); }
    std::string Last() const { return calls.empty() ? std::string() : calls.back(); }
};

// Runs `act` on the first modal dialog of type D that comes up (once its loop runs), while
// the caller does what opens it. `seen` counts the dialogs answered.
template <typename D>
void AnswerNextModal(std::function<void(D&)> act, int* seen = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, act, seen] {
        if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            if (seen != nullptr) ++*seen;
            act(*d);
        }
    });
    timer->start();
}

inline void SendMouse(QWidget* w, QEvent::Type type, QPoint pt,
                      Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(pt), w->mapToGlobal(QPointF(pt)),
                  type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

inline void Click(QWidget* w, QPoint pt) {
    SendMouse(w, QEvent::MouseButtonPress, pt);
    SendMouse(w, QEvent::MouseButtonRelease, pt);
}
