#include "Hooks.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

TCustomHook::~TCustomHook() {
    SetActive(false);
}

void TCustomHook::SetActive(bool active) {
    if (active == FActive) return;
    FActive = active;
    if (QCoreApplication* app = QCoreApplication::instance()) {
        if (active) {
            app->installEventFilter(this);
        } else {
            app->removeEventFilter(this);
        }
    }
}

bool TCustomHook::eventFilter(QObject* watched, QEvent* event) {
    // Widgets see the same event again while it travels to their parents; only the window
    // that receives it from the platform counts, so each event is handled once.
    if (!FOnPreExecute || !Watches(event->type()) || watched->isWidgetType()) return false;
    auto* window = qobject_cast<QWindow*>(watched);
    if (window == nullptr) return false;
    return FOnPreExecute(window, event);
}

bool TKeyboardHook::Watches(int eventType) const {
    return eventType == QEvent::KeyPress || eventType == QEvent::KeyRelease;
}

bool TMouseHook::Watches(int eventType) const {
    switch (eventType) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            return true;
        default:
            return false;
    }
}
