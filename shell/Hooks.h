// The main window's input hooks: application-wide event filters that see the keyboard and
// mouse input of the program's windows before any control does, and may swallow it.
//
// Each input event reaches the filter once, at the window it is addressed to (the QWindow
// behind a top-level widget), before that window hands it to the focused control or the
// control under the pointer. The handler decides by the window and the event; returning
// true swallows the event. TKeyboardHook passes key presses and releases, TMouseHook
// presses, releases, double clicks and moves.
//
// Main thread. A hook is inactive until Active is set; destroying it removes it.
#pragma once

#include <QObject>
#include <functional>

class QEvent;
class QWindow;

class TCustomHook : public QObject {
    Q_OBJECT
  public:
    // The pre-execute step: true marks the event handled, which swallows it.
    using THookNotify = std::function<bool(QWindow* window, QEvent* event)>;

    ~TCustomHook() override;
    TCustomHook(const TCustomHook&) = delete;
    TCustomHook& operator=(const TCustomHook&) = delete;

    bool Active() const { return FActive; }
    void SetActive(bool active);
    void SetOnPreExecute(THookNotify handler) { FOnPreExecute = std::move(handler); }

  protected:
    explicit TCustomHook(QObject* parent) : QObject(parent) {}
    // Whether this hook watches events of this type.
    virtual bool Watches(int eventType) const = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    THookNotify FOnPreExecute;
    bool FActive = false;
};

class TKeyboardHook : public TCustomHook {
    Q_OBJECT
  public:
    explicit TKeyboardHook(QObject* parent) : TCustomHook(parent) {}

  protected:
    bool Watches(int eventType) const override;
};

class TMouseHook : public TCustomHook {
    Q_OBJECT
  public:
    explicit TMouseHook(QObject* parent) : TCustomHook(parent) {}

  protected:
    bool Watches(int eventType) const override;
};
