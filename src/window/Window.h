#pragma once

#include "core/MessageTarget.h"

#include <QWidget>

#include <cstdint>
#include <map>

class QBasicTimer;

// The command message: wParam carries the command id (menu items and controls send it).
inline constexpr unsigned MSG_COMMAND = 0x0111;
// Closes the window it is sent or posted to.
inline constexpr unsigned MSG_CLOSE = 0x0010;

// A window that speaks numbered messages. post() queues a message and is safe from any thread;
// send() handles it at once on the UI thread. Timers are kept by id, like the message numbers.
// As a MessageTarget it is what request workers post their reports and completions to.
class Window : public QWidget, public MessageTarget {
    Q_OBJECT
public:
    explicit Window(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Window() override;

    void post(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0) override;
    std::intptr_t send(unsigned message, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    void postCommand(unsigned id) { post(MSG_COMMAND, id, 0); }
    void sendCommand(unsigned id) { send(MSG_COMMAND, id, 0); }

    // Arms (or re-arms with a new period) the timer with that id.
    void setTimer(unsigned id, int periodMs);
    void killTimer(unsigned id);
    bool timerArmed(unsigned id) const;
    // The period of an armed timer, 0 when it is not armed.
    int timerPeriod(unsigned id) const;
    // Runs the expiry of an armed timer now, as if its period had passed; false when not armed.
    bool fireTimer(unsigned id);

    // The nearest window among the ancestors of a widget (the widget itself included).
    static Window* windowOf(QWidget* widget);
    // Whether the window has been painted at least once (it is, or was, on screen).
    bool painted() const { return painted_; }

protected:
    // Every message ends here; the default splits commands off to onCommand.
    virtual std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam);
    virtual void onCommand(unsigned id);
    virtual void onTimer(unsigned id);

    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Timer;
    std::map<unsigned, Timer*> timers_;
    bool painted_ = false;
};
