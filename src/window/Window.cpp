/*
 * Gives a QWidget numbered messages and timers kept by id. post() wraps a message in an event that
 * event() unpacks later on the widget's thread, while send() calls onMessage() directly, so both
 * reach the same override. Qt's timer events carry Qt's own timer ids, which timerEvent() maps
 * back to the keys of timers_ before it calls onTimer(). A timer repeats until killTimer() or the
 * destructor deletes it.
 */
#include "window/Window.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QEvent>
#include <QTimerEvent>

namespace {

// Registered at run time so that it differs from other event types; the cast in event() relies on
// that.
const QEvent::Type postedMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage : public QEvent {
public:
    PostedMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam)
        : QEvent(postedMessageType), message(message), wParam(wParam), lParam(lParam) {}
    const unsigned message;
    const std::intptr_t wParam;
    const std::intptr_t lParam;
};

} // namespace

struct Window::Timer {
    QBasicTimer timer;
    int periodMs = 0;
};

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

Window::~Window() {
    for (auto& [id, timer] : timers_)
        delete timer;
}

void Window::post(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    // postEvent is thread-safe and hands ownership of the event to the queue.
    QCoreApplication::postEvent(this, new PostedMessage(message, wParam, lParam));
}

std::intptr_t Window::send(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    return onMessage(message, wParam, lParam);
}

std::intptr_t Window::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t) {
    if (message == MSG_COMMAND)
        onCommand(static_cast<unsigned>(wParam));
    else if (message == MSG_CLOSE)
        close();
    return 0;
}

void Window::onCommand(unsigned) {}

void Window::onTimer(unsigned) {}

void Window::setTimer(unsigned id, int periodMs) {
    Timer*& timer = timers_[id];
    // Re-arming keeps the Timer of that id: QBasicTimer::start() stops a running timer first, so
    // an id never has two.
    if (!timer)
        timer = new Timer;
    timer->periodMs = periodMs;
    timer->timer.start(periodMs, this);
}

void Window::killTimer(unsigned id) {
    auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    delete it->second;
    timers_.erase(it);
}

bool Window::timerArmed(unsigned id) const {
    // killTimer() erases the entry instead of just stopping the timer, so being in the map means
    // being armed.
    return timers_.count(id) != 0;
}

int Window::timerPeriod(unsigned id) const {
    auto it = timers_.find(id);
    return it == timers_.end() ? 0 : it->second->periodMs;
}

bool Window::fireTimer(unsigned id) {
    if (!timerArmed(id))
        return false;
    onTimer(id);
    return true;
}

Window* Window::windowOf(QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (auto* window = qobject_cast<Window*>(widget))
            return window;
    }
    return nullptr;
}

bool Window::event(QEvent* event) {
    if (event->type() == postedMessageType) {
        auto* posted = static_cast<PostedMessage*>(event);
        onMessage(posted->message, posted->wParam, posted->lParam);
        return true;
    }
    if (event->type() == QEvent::Paint)
        painted_ = true;
    return QWidget::event(event);
}

void Window::timerEvent(QTimerEvent* event) {
    for (auto& [id, timer] : timers_) {
        if (timer->timer.timerId() == event->timerId()) {
            onTimer(id);
            // Leaves the loop at once, because the handler may have called killTimer() and erased
            // the entry the loop stands on.
            return;
        }
    }
    QWidget::timerEvent(event);
}
