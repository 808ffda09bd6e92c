/*
 * Shows an owner's item list as a popup and turns pointer and keys into messages to that owner.
 * showMenu refreshes the labels, opens a root menu and waits in an event loop that closed() ends;
 * open measures, places and shows the window and grabs the mouse, and a timer then turns the last
 * pointer position into a highlight. Mouse releases and the keyboard both end in choose, which
 * opens a sub-menu or posts the message and closes the chain from the root. Items are used by
 * reference and index, so the list must not be resized while a menu is open.
 */
#include "shell/MenuWindow.h"

#include "shell/Messages.h"
#include "shell/Skin.h"
#include "window/Canvas.h"

#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>

namespace {

// Held inside the function so that it exists from the first call on; the reference lets
// setOpenedHook replace what open calls.
std::function<void(MenuWindow&)>& openedHook() {
    static std::function<void(MenuWindow&)> hook;
    return hook;
}

constexpr int separatorSize = 2;

// Where a menu wanted at that place is seen whole: moved inside the screen it is shown on.
QPoint placeOnScreen(QRect place) {
    // screenAt gives null for a corner that lies off every screen; the primary screen then sets
    // the bounds.
    const QScreen* screen = QGuiApplication::screenAt(place.topLeft());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return place.topLeft();
    const QRect area = screen->availableGeometry();
    // Right and bottom are pulled in first, left and top last, so that a menu larger than the
    // screen still shows its beginning. In an area from 0 to 1919, a menu 100 wide at x 1900 would
    // end at 1999 and is moved back to x 1820.
    if (place.right() > area.right())
        place.moveRight(area.right());
    if (place.bottom() > area.bottom())
        place.moveBottom(area.bottom());
    if (place.left() < area.left())
        place.moveLeft(area.left());
    if (place.top() < area.top())
        place.moveTop(area.top());
    return place.topLeft();
}
constexpr int subMenuExtra = 8;
constexpr int checkBoxSize = 9;
constexpr Colour pressedGrey{128, 128, 128};

} // namespace

// Made without a Qt parent: the root lives on showMenu's stack, and a sub-menu is deleted by the
// menu that opened it.
MenuWindow::MenuWindow(Window* owner, MenuItems& items, MenuWindow* parentMenu)
    : Window(nullptr), owner_(owner), items_(items), parent_(parentMenu) {
    setObjectName(QStringLiteral("ZUPMENU"));
    // Without tracking, moves would come only while a button is held, and the highlight timer
    // reads the position they store.
    setMouseTracking(true);
    // The items belong to the owner: a menu never outlives them.
    connect(owner, &QObject::destroyed, this, &MenuWindow::closeMenu);
}

MenuWindow::~MenuWindow() {
    delete child_;
}

void MenuWindow::setOpenedHook(std::function<void(MenuWindow&)> hook) {
    openedHook() = std::move(hook);
}

// Stacks the items from y 5; their right edges wait for a second pass, since the window width is
// known only after the widest item. With text rows 20 high, a row, a rule and a row start at 5, 25
// and 27 and the window is 52 high; a widest item of 80 gives a width of 100 and rows from x 4 to
// 95.
void MenuWindow::measure() {
    const QFontMetrics metrics(skin::programFont());
    const int itemHeight = metrics.height() + metrics.leading() + 4;
    int widest = 0;
    int total = 0;
    for (MenuItem& item : items_) {
        int width = separatorSize;
        int height = separatorSize;
        if (!item.separator()) {
            width = textWidth(skin::programFont(), item.text.view()) + 10;
            if (!item.subMenu.empty())
                width += subMenuExtra;
            if (item.checkable)
                width += checkBoxSize + 6;
            height = itemHeight;
        }
        widest = std::max(widest, width);
        item.rect = QRect(4, 5 + total, 0, height);
        total += height;
    }
    const int windowWidth = widest + 20;
    for (MenuItem& item : items_)
        item.rect.setRight(windowWidth - 4 - 1);
    setFixedSize(windowWidth, total + 10);
}

void MenuWindow::open(int x, int y, bool topmost) {
    measure();
    makeToolWindow(this, topmost);
    // Unlike other tool windows the menu takes the focus: its keys come to it.
    setWindowFlag(Qt::WindowDoesNotAcceptFocus, false);
    setAttribute(Qt::WA_ShowWithoutActivating, false);
    // Needs the size that measure has just set: with a height of 52 and y 300 the top is wanted at
    // 274.
    move(placeOnScreen(QRect(QPoint(x, y - height() / 2), size())));
    setMask(roundRegion(size(), 5, 5));
    show();
    raise();
    activateWindow();
    setFocus();
    // With the mouse grabbed, moves and releases outside the window come here too, which is how
    // the menu notices that the pointer has left.
    grabMouse();
    setTimer(highlightTimer, 100);
    setTimer(refreshTimer, 1000);
    // Set before the hook runs, since closeMenu does nothing on a menu that isn't open.
    open_ = true;
    if (openedHook())
        openedHook()(*this);
}

// A second call does nothing, so closed() is emitted once for each opening. The owner isn't
// touched here, as its destruction may be what closes the menu.
void MenuWindow::closeMenu() {
    if (!open_)
        return;
    // The sub-menu closes while this menu still counts as open: it hands the mouse grab back here,
    // and the release below then ends it.
    if (child_ && child_->isOpen())
        child_->closeMenu();
    open_ = false;
    killTimer(highlightTimer);
    killTimer(refreshTimer);
    releaseMouse();
    hide();
    if (parent_ && parent_->isOpen()) {
        parent_->activateWindow();
        parent_->setFocus();
        parent_->grabMouse();
    }
    emit closed();
}

int MenuWindow::itemAt(QPoint point) const {
    for (int i = 0; i < int(items_.size()); ++i) {
        if (items_[i].selectable() && items_[i].rect.contains(point))
            return i;
    }
    return -1;
}

void MenuWindow::highlight(int index) {
    if (index == highlighted_)
        return;
    const int old = highlighted_;
    highlighted_ = index;
    update();
    // The owner hears the old item leave before the new one enters.
    if (old >= 0)
        owner_->post(MSG_CTRL_LEAVE, items_[old].wParam, 0);
    if (index >= 0)
        owner_->post(MSG_CTRL_ENTER, items_[index].wParam, 0);
    // A screen reader reads the item that the highlight reached.
    if (index >= 0) {
        QAccessibleEvent focus(this, QAccessible::Focus);
        focus.setChild(index);
        QAccessible::updateAccessibility(&focus);
    }
}

void MenuWindow::stepHighlight(int direction) {
    const int count = int(items_.size());
    int index = highlighted_;
    // At most one round: when no item qualifies, the highlight stays where it was.
    for (int tried = 0; tried < count; ++tried) {
        // From no highlight, Up must start at the last item: with four items the plain formula
        // would give (-1 - 1 + 4) % 4 = 2 instead of 3. Down gives 0 without help.
        index = index < 0 && direction < 0 ? count - 1 : (index + direction + count) % count;
        // Gaps are selectable for the mouse, but the keys pass over them.
        if (items_[index].selectable() && !items_[index].separator()) {
            highlight(index);
            return;
        }
    }
}

void MenuWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Down:
        stepHighlight(1);
        break;
    case Qt::Key_Up:
        stepHighlight(-1);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (highlighted_ < 0)
            break;
        choose(highlighted_);
        break;
    case Qt::Key_Escape:
        closeMenu();
        break;
    default:
        Window::keyPressEvent(event);
        break;
    }
}

void MenuWindow::onTimer(unsigned id) {
    if (id == highlightTimer) {
        // Only a move of the pointer to another item moves the highlight: the keys move it too.
        const int under = itemAt(pointer_);
        // With the pointer resting on item 2, a Down key can move the highlight to item 3 and the
        // next tick leaves it there.
        if (under != pointerItem_) {
            pointerItem_ = under;
            highlight(under);
        }
    } else if (id == refreshTimer) {
        owner_->send(MSG_REFRESH_LABELS, 0, 0);
        // One changed text is enough, as painting goes through all items and clears their flags.
        // The window keeps the width measured on opening.
        for (const MenuItem& item : items_) {
            if (item.changed) {
                update();
                break;
            }
        }
    }
}

void MenuWindow::mouseMoveEvent(QMouseEvent* event) {
    pointer_ = event->position().toPoint();
    // The outermost pixel already counts as outside: in a window 100 wide, only x 1 to 98 keeps
    // the menu open.
    if (!rect().adjusted(1, 1, -1, -1).contains(pointer_)) {
        owner_->post(MSG_CTRL_LEAVE, highlighted_ >= 0 ? items_[highlighted_].wParam : 0, 0);
        closeMenu();
    }
}

void MenuWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const int index = itemAt(event->position().toPoint());
    if (index < 0)
        return;
    pressed_ = true;
    // Set directly and not through highlight, so a press by itself posts no enter or leave
    // message.
    highlighted_ = index;
    update();
}

void MenuWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = false;
    const QPoint point = event->position().toPoint();
    if (!rect().contains(point)) {
        if (parent_) {
            QMouseEvent passed(event->type(), parent_->mapFromGlobal(mapToGlobal(point)),
                               event->globalPosition(), event->button(), event->buttons(),
                               event->modifiers());
            closeMenu();
            QApplication::sendEvent(parent_, &passed);
        } else {
            closeMenu();
        }
        return;
    }
    // The item under the release counts, not the one that was pressed.
    const int index = itemAt(point);
    update();
    if (index >= 0)
        choose(index);
}

void MenuWindow::choose(int index) {
    if (child_ && child_->isOpen())
        child_->closeMenu();
    // An item with a sub-menu only opens it; its own message isn't posted.
    if (!items_[index].subMenu.empty()) {
        openSubMenu(index);
        return;
    }
    const MenuItem& item = items_[index];
    if (item.message != MenuItem::gapMessage)
        owner_->post(item.message, item.wParam, 0);
    const QRect covered(rootMenu()->pos(), rootMenu()->size());
    // Closing from the root takes the open sub-menus with it, this one included.
    rootMenu()->closeMenu();
    if (QWidget* ownerWindow = owner_->window())
        ownerWindow->update(QRect(ownerWindow->mapFromGlobal(covered.topLeft()), covered.size()));
}

void MenuWindow::openSubMenu(int index) {
    // A closed sub-menu is only hidden; its object goes here at the next opening, or in the
    // destructor.
    delete child_;
    child_ = new MenuWindow(owner_, items_[index].subMenu, this);
    const QRect itemRect = items_[index].rect;
    // The sub-menu starts at the item's left edge with its middle on the item's row, so it opens
    // over the row and not beside it, unless the screen edge moves it.
    const QPoint at = mapToGlobal(QPoint(itemRect.left(), itemRect.center().y()));
    const bool topmost = windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    child_->open(at.x(), at.y(), topmost);
}

MenuWindow* MenuWindow::rootMenu() {
    MenuWindow* menu = this;
    while (menu->parent_)
        menu = menu->parent_;
    return menu;
}

void MenuWindow::paintEvent(QPaintEvent*) {
    Canvas canvas(this);
    const Colour black = skin::black();
    const Colour skinColour = skin::skinColour();
    canvas.fill(rect(), skinColour);
    canvas.roundRect(rect().adjusted(2, 2, -2, -2), 4, 4, Pen{black, 5}, skinColour);
    for (int i = 0; i < int(items_.size()); ++i) {
        MenuItem& item = items_[i];
        // Drawing clears the flag, so the refresh timer finds only texts changed since the last
        // paint.
        item.changed = false;
        const QRect r = item.rect;
        if (item.text == "-") {
            canvas.line(QPoint(r.left(), r.center().y()), QPoint(r.right(), r.center().y()),
                        Pen{black, 3});
            continue;
        }
        if (item.text == "|") {
            canvas.line(QPoint(r.center().x(), r.top()), QPoint(r.center().x(), r.bottom()),
                        Pen{black, 3});
            continue;
        }
        if (item.text.isEmpty())
            continue;
        Colour text = black;
        Colour background = skinColour;
        // Tested first, since a pressed item is also the highlighted one.
        if (i == highlighted_ && pressed_) {
            background = pressedGrey;
        } else if (i == highlighted_) {
            text = skinColour;
            background = black;
        }
        canvas.fill(r, background);
        canvas.text(r.adjusted(5, 0, 0, 0), item.text.view(), skin::programFont(), text,
                    TextFlags::Left | TextFlags::VCentre);
        if (item.checkable) {
            // In a row that ends at x 95 the box spans x 84 to 92.
            const QRect box(r.right() - checkBoxSize - 2, r.center().y() - checkBoxSize / 2,
                            checkBoxSize, checkBoxSize);
            canvas.roundRect(box, 0, 0, Pen{text, 1}, background);
            if (item.checked) {
                const Pen tick{text, 2};
                canvas.line(QPoint(box.left() + 2, box.center().y()),
                            QPoint(box.center().x(), box.bottom() - 2), tick);
                canvas.line(QPoint(box.center().x(), box.bottom() - 2),
                            QPoint(box.right() - 1, box.top() + 2), tick);
            }
        }
        if (!item.subMenu.empty()) {
            const int right = r.right() - 2;
            const int middle = r.center().y();
            canvas.triangle(QPoint(right - 4, middle - 4), QPoint(right - 4, middle + 4),
                            QPoint(right, middle), text);
        }
    }
}

bool showMenu(Window* owner, MenuItems& items, int x, int y, bool topmost) {
    const QPointer<Window> guard(owner);
    // Comes before open, so that the menu is measured with the current texts.
    owner->send(MSG_REFRESH_LABELS, 0, 0);
    const QPointer<QWidget> focus = QApplication::focusWidget();
    MenuWindow menu(owner, items, nullptr);
    QEventLoop loop;
    QObject::connect(&menu, &MenuWindow::closed, &loop, &QEventLoop::quit);
    menu.open(x, y, topmost);
    // The hook can close the menu inside open. closed() has then been emitted before the loop
    // runs, and the loop would wait for ever.
    if (menu.isOpen())
        loop.exec();
    // A choice that showed another panel hid the control that had the focus: the focus stays
    // where the new panel put it.
    if (focus && focus->isVisible()) {
        focus->activateWindow();
        focus->setFocus();
    } else if (guard) {
        guard->window()->activateWindow();
    }
    return !guard.isNull();
}
