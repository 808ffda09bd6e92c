#pragma once

#include <QWidget>

#include <cstdint>

// Notification codes carried in the high word of a control's command.
inline constexpr unsigned NOTIFY_CLICKED = 0;
inline constexpr unsigned NOTIFY_CHANGE = 0x0300;
inline constexpr unsigned NOTIFY_SELECTION = 0x0001;

inline unsigned commandWord(int controlId, unsigned code) {
    return (code << 16) | static_cast<unsigned>(controlId & 0xffff);
}
inline int controlIdOf(std::intptr_t wParam) {
    return static_cast<int>(wParam & 0xffff);
}
inline unsigned notificationOf(std::intptr_t wParam) {
    return static_cast<unsigned>((wParam >> 16) & 0xffff);
}

// The id a control was created with (0 for widgets that are no control).
int controlId(const QWidget* control);
void setControlId(QWidget* control, int id);

// Messages from a control to the window it sits in (the nearest Window among its ancestors).
void postToParent(QWidget* control, unsigned message, std::intptr_t wParam, std::intptr_t lParam);
std::intptr_t sendToParent(QWidget* control, unsigned message, std::intptr_t wParam,
                           std::intptr_t lParam);
// The command a control sends when used (a click, a change).
void notifyParent(QWidget* control, unsigned code);

// The context-menu key, or Shift+F10 on a keyboard without one: it opens a panel's or a list's
// menu as the pointer does.
bool isMenuKey(const QKeyEvent* event);

// Enter and leave of the pointer, shared by buttons and lists: the parent hears
// MSG_CTRL_ENTER (id, 1) and MSG_CTRL_LEAVE (id, 0), a leave always before the next enter.
class HoverTracker {
public:
    explicit HoverTracker(QWidget* control) : control_(control) {}
    bool hovered() const { return hovered_; }
    // A pointer move at a point in the control's coordinates.
    void moved(QPoint point);
    void left();
    // Right button down/up become MSG_CTRL_RDOWN / MSG_CTRL_RUP.
    void rightButton(bool pressed);

private:
    QWidget* control_;
    bool hovered_ = false;
};
