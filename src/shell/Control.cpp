/*
 * Gives plain Qt widgets a numeric id and a way to reach the Window around them. The id is kept in
 * a dynamic property, so a widget that setControlId has not seen reads as 0. Commands go by send,
 * which brings back the window's answer, while hover and right-button events go by post.
 */
#include "shell/Control.h"

#include "shell/Messages.h"
#include "window/Window.h"

#include <QKeyEvent>
#include <QVariant>

static const char* const controlIdProperty = "pelmixControlId";

int controlId(const QWidget* control) {
    return control->property(controlIdProperty).toInt();
}

void setControlId(QWidget* control, int id) {
    control->setProperty(controlIdProperty, id);
}

// The search starts at the parent, so a control that is itself a Window reaches the one around it.
// With no Window above, the message is dropped.
void postToParent(QWidget* control, unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    if (Window* parent = Window::windowOf(control->parentWidget()))
        parent->post(message, wParam, lParam);
}

std::intptr_t sendToParent(QWidget* control, unsigned message, std::intptr_t wParam,
                           std::intptr_t lParam) {
    Window* parent = Window::windowOf(control->parentWidget());
    return parent ? parent->send(message, wParam, lParam) : 0;
}

// Id 5 with NOTIFY_CHANGE travels as 0x03000005.
void notifyParent(QWidget* control, unsigned code) {
    sendToParent(control, MSG_COMMAND, commandWord(controlId(control), code), 0);
}

bool isMenuKey(const QKeyEvent* event) {
    return (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier) ||
           (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
}

void HoverTracker::moved(QPoint point) {
    // While a button is held, Qt keeps sending moves to the control from outside it.
    const bool inside = control_->rect().contains(point);
    if (inside && !hovered_) {
        hovered_ = true;
        control_->update();
        postToParent(control_, MSG_CTRL_ENTER, static_cast<unsigned>(controlId(control_)), 1);
    } else if (!inside && hovered_) {
        left();
    }
}

void HoverTracker::left() {
    // Without this test a leave after a move outside would be posted twice.
    if (!hovered_)
        return;
    hovered_ = false;
    control_->update();
    postToParent(control_, MSG_CTRL_LEAVE, static_cast<unsigned>(controlId(control_)), 0);
}

void HoverTracker::rightButton(bool pressed) {
    postToParent(control_, pressed ? MSG_CTRL_RDOWN : MSG_CTRL_RUP,
                 static_cast<unsigned>(controlId(control_)), 0);
}
