#pragma once

#include "shell/MenuItem.h"
#include "window/Window.h"

#include <QPointer>

#include <functional>

class QEventLoop;

// The one menu of the program: a rounded tool window over the owner's item list. The owner
// hears MSG_REFRESH_LABELS on opening and every second, MSG_CTRL_LEAVE / MSG_CTRL_ENTER as the
// highlight moves, and the chosen item's message, posted, once the menu has closed.
class MenuWindow : public Window {
    Q_OBJECT
public:
    static constexpr unsigned highlightTimer = 1;
    static constexpr unsigned refreshTimer = 2;

    MenuWindow(Window* owner, MenuItems& items, MenuWindow* parentMenu);
    ~MenuWindow() override;

    // Measures and places the window (left edge at x, vertical centre at y) and shows it.
    void open(int x, int y, bool topmost);
    bool isOpen() const { return open_; }
    // Closes this menu and its open sub-menu.
    void closeMenu();

    MenuItems& items() { return items_; }
    int highlighted() const { return highlighted_; }
    MenuWindow* childMenu() const { return child_; }
    // The selectable item at a point of the window, or -1.
    int itemAt(QPoint point) const;
    QPoint lastPointer() const { return pointer_; }

    // Called with every menu window that opens; tests drive menus from here.
    static void setOpenedHook(std::function<void(MenuWindow&)> hook);

signals:
    void closed();

protected:
    void onTimer(unsigned id) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Up and Down move the highlight (from none, Down starts at the first item), Enter or Space
    // chooses (or opens a sub-menu), Escape closes the menu (a sub-menu alone).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void measure();
    void highlight(int index);
    // Highlights the next item a key reaches in that direction (1 or -1), round the ends.
    void stepHighlight(int direction);
    void choose(int index);
    void openSubMenu(int index);
    MenuWindow* rootMenu();

    QPointer<Window> owner_;
    MenuItems& items_;
    MenuWindow* parent_;
    MenuWindow* child_ = nullptr;
    int highlighted_ = -1;
    // The item under the pointer when the highlight timer last looked.
    int pointerItem_ = -1;
    bool pressed_ = false;
    bool open_ = false;
    QPoint pointer_{-1, -1};
};

// Runs a menu: blocks the caller until it closes, while posted messages keep flowing. False when
// the owner was destroyed meanwhile (the menu then closed with it): the caller must not touch it.
bool showMenu(Window* owner, MenuItems& items, int x, int y, bool topmost);
