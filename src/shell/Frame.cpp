/*
 * Runs the main window: its painted frame and caption, dragging, the status menu, the large and
 * power modes, and hiding to the tray and coming back. Menu entries, double clicks and screen
 * checks post messages or commands, and onMessage and onCommand pass these to the methods that do
 * the work. Those methods change the panel through MSG_SHOW_PANEL instead of touching panels
 * directly. displayMode_ tells which of the two containers is in use, and createContainer must
 * have run for both modes before a switch. Panels are made on first request and then found again
 * by template id.
 */
#include "shell/Frame.h"

#include "shell/Accessibility.h"
#include "shell/MenuWindow.h"
#include "shell/Messages.h"
#include "shell/Panel.h"
#include "shell/PanelContainer.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "shell/TipWindow.h"
#include "window/Canvas.h"
#include "window/Platform.h"
#include "window/Resources.h"
#include "window/TrayIcon.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {

constexpr int shownStatusCharacters = 50;

} // namespace

Frame::Frame(const Platform& platform)
    : Window(nullptr, Qt::FramelessWindowHint), platform_(platform), statusText_(*this) {
    // Before any control: an interface Qt made for one is kept.
    installSkinAccessibility();
    setGeometry(50, 50, 260, 276);
    statusButton_ = new SkinButton(this, statusButtonId, QString(), 1, ButtonLook::Image);
    statusButton_->setGeometry(width() - margin - statusButtonSize, margin, statusButtonSize,
                               statusButtonSize);
    statusButton_->setPicture(loadGifResource(132));
    // The pointer or statusMenuKey opens the menu: the button itself takes no focus.
    statusButton_->setFocusPolicy(Qt::NoFocus);
    statusButton_->setAccessibleName(QStringLiteral("status"));
    skin::applySkinPalette(this);
}

Frame::~Frame() = default;

// mode must be 1 or 2, as it picks the slot: mode 2 goes into containers_[1]. The container stays
// hidden until a mode switch shows it.
void Frame::createContainer(int templateId, int mode) {
    auto* container = new PanelContainer(*this, templateId, mode, this);
    container->move(margin, captionHeight_ + margin);
    container->hide();
    containers_[mode - 1] = container;
}

PanelContainer* Frame::container(int mode) const {
    return mode == 1 || mode == 2 ? containers_[mode - 1] : nullptr;
}

Panel* Frame::findPanel(int templateId) {
    return findOrCreate(panels_, templateId, false);
}

// Floating panels have a list of their own, so one template can have both an ordinary and a
// floating panel at the same time.
Panel* Frame::findFloating(int templateId) {
    return findOrCreate(floating_, templateId, true);
}

// Returns the panel already made for the template or creates and remembers one. The result is null
// after forgetPanels or when createPanel gives none; a failed creation is not remembered, so the
// next request tries again.
Panel* Frame::findOrCreate(std::vector<Panel*>& made, int templateId, bool floating) {
    for (Panel* panel : made) {
        if (panel->templateId() == templateId)
            return panel;
    }
    if (panelsForgotten_)
        return nullptr;
    Panel* created = createPanel(templateId, floating);
    if (!created)
        return nullptr;
    made.push_back(created);
    // A power panel made late takes the size the others were given.
    if (displayMode_ == 2)
        created->send(MSG_LAYOUT, 0, 0);
    return created;
}

// Drops the pointers without deleting the panels. The flag keeps a later lookup from creating
// panels anew.
void Frame::forgetPanels() {
    panelsForgotten_ = true;
    panels_.clear();
    floating_.clear();
}

// Goes through all widgets of the application, hidden ones too, so a panel shown later already has
// the new colour. Floating panels are refreshed after the loop, when each widget has been
// recoloured.
void Frame::skinColourChanged() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* panel = qobject_cast<Panel*>(widget))
            panel->applyColours();
        else if (widget == this || qobject_cast<TipWindow*>(widget))
            skin::applySkinPalette(widget);
        widget->update();
    }
    for (Panel* panel : floatingPanels())
        panel->refresh();
}

void Frame::repaintAll() {
    for (QWidget* widget : QApplication::allWidgets())
        widget->update();
}

void Frame::fitToContainer(PanelContainer* container, bool topmost) {
    const QSize inner = container->size();
    const int clientWidth = inner.width() + 2 * margin;
    const int clientHeight = captionHeight_ + inner.height() + 2 * margin;
    // Qt hides a window whose flags change, so the mode switches call setToolWindowStyle
    // afterwards, which shows it again. layoutPower asks for the flag that power mode already has,
    // which changes nothing.
    setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
    resize(clientWidth, clientHeight);
    statusButton_->move(clientWidth - margin - statusButton_->width(), statusButton_->y());
    container->setGeometry(margin, captionHeight_ + margin, inner.width(), inner.height());
    keepOnScreen();
    update();
}

// Pulls the window back inside the screen, except at the bottom, where it docks if there is a
// tray. On a screen 1000 wide, a window 260 wide at 800 would end at 1060 and is moved to 739. The
// right edge is checked after the left, so a window wider than the screen keeps its right side
// visible.
void Frame::keepOnScreen() {
    const int screenWidth = platform_.screen->width();
    const int screenHeight = platform_.screen->height();
    QRect window = frameGeometry();
    if (window.left() < 0)
        window.moveLeft(1);
    if (window.top() < 0)
        window.moveTop(1);
    // Right and bottom are exclusive edges here.
    if (window.left() + window.width() > screenWidth)
        window.moveLeft(screenWidth - 1 - window.width());
    const bool offTheBottom = window.top() + window.height() > screenHeight;
    if (offTheBottom && !canDock())
        window.moveTop(screenHeight - 1 - window.height());
    move(window.topLeft());
    // Posted, because dock() hides the window and changes the panel, which would cut into the drag
    // or resize that called this.
    if (offTheBottom && canDock() && isVisible())
        postCommand(CMD_DOCK);
}

bool Frame::canDock() const {
    // Without a tray a hidden window could never be brought back.
    return platform_.tray && platform_.tray->available();
}

// The flags are changed while the window is hidden, since Qt would hide it anyway.
// WA_ShowWithoutActivating must be set before show() to keep the tool window from taking the
// focus.
void Frame::setToolWindowStyle(bool tool) {
    hide();
    setWindowFlag(Qt::Tool, tool);
    setWindowFlag(Qt::WindowStaysOnTopHint, tool);
    setAttribute(Qt::WA_ShowWithoutActivating, tool);
    show();
}

void Frame::switchToPower() {
    setTrayIcon(150);
    show();
    // Read before the message below, which can change the current panel. Panel 129 continues as
    // 138 and any other as 118.
    const int remembered = currentPanelId_;
    send(MSG_SHOW_PANEL, 0, 0);
    containers_[1]->show();
    containers_[0]->hide();
    fitToContainer(containers_[1], true);
    setToolWindowStyle(true);
    update();
    post(MSG_SHOW_PANEL, remembered == 129 ? 138 : 118, 0);
    // Set last, so whatever send() runs during the switch still sees the old mode.
    displayMode_ = 2;
}

// Mirrors switchToPower: 118 goes back to 115 and 138 to 129. After any other panel none is
// requested. Unlike the switch to power, it does nothing when the mode is already set.
void Frame::switchToLarge() {
    if (displayMode_ == 1)
        return;
    setTrayIcon(150);
    show();
    const int remembered = currentPanelId_;
    send(MSG_SHOW_PANEL, 0, 0);
    containers_[1]->hide();
    containers_[0]->show();
    fitToContainer(containers_[0], false);
    setToolWindowStyle(false);
    raise();
    update();
    if (remembered == 118)
        post(MSG_SHOW_PANEL, 115, 0);
    else if (remembered == 138)
        post(MSG_SHOW_PANEL, 129, 0);
    displayMode_ = 1;
}

void Frame::dock() {
    // Checked again here, as the tray may have gone since the command was posted.
    if (!canDock())
        return;
    send(MSG_SHOW_PANEL, 0, 0);
    hide();
    updateStatus(0);
}

// Lifts a window that reaches into the lowest 5% of the screen, so that it does not come back at
// the edge where keepOnScreen docks it. At a screen height of 1000, a window 276 high whose bottom
// is at 960 passes the limit of 950 and moves to top 664, ending at 940.
void Frame::bringBack() {
    const int screenWidth = platform_.screen->width();
    const int screenHeight = platform_.screen->height();
    QRect window = frameGeometry();
    const int bottom = window.top() + window.height();
    if (bottom > screenHeight * 95 / 100.0)
        window.moveTop(screenHeight * 94 / 100 - window.height());
    if (window.left() + window.width() > screenWidth)
        window.moveLeft(screenWidth - window.width() - 10);
    move(window.topLeft());
    show();
    raise();
    setTrayIcon(150);
}

void Frame::showFromTray() {
    bringBack();
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->update();
    // Without a session the window opens on panel 131, the one the menu's login entry shows;
    // otherwise on the panel that fits the mode.
    if (sessionState() == 0)
        post(MSG_SHOW_PANEL, 131, 0);
    else
        post(MSG_SHOW_PANEL, displayMode_ == 2 ? 118 : 115, 0);
}

void Frame::layoutPower() {
    if (displayMode_ != 2)
        return;
    // The container goes first because fitToContainer takes the frame's size from it; the panels
    // follow once both are settled.
    containers_[1]->send(MSG_LAYOUT, 1, 0);
    fitToContainer(containers_[1], true);
    for (Panel* panel : panels())
        panel->send(MSG_LAYOUT, 0, 0);
}

// Built afresh for each opening, so the entries follow the session, the mode and the tray. Login
// and logout are two captions for the same panel, 131.
MenuItems Frame::statusMenuItems() const {
    MenuItems items;
    if (sessionState() != 0 && statusAllowsSending() && !paymentOpen())
        items.push_back(
            MenuItem::post("zoom", displayMode_ >= 2 ? MSG_MODE_LARGE : MSG_MODE_POWER));
    if (canDock())
        items.push_back(MenuItem::command("dock", CMD_DOCK));
    items.push_back(MenuItem::gap());
    items.push_back(MenuItem::rule());
    items.push_back(MenuItem::gap());
    items.push_back(MenuItem::post(sessionState() != 0 ? "logout" : "login", MSG_SHOW_PANEL, 131));
    items.push_back(MenuItem::command("exit", CMD_EXIT));
    return items;
}

void Frame::runStatusMenu() {
    MenuItems items = statusMenuItems();
    // QRect's bottom() is the last row inside the button, so the first 1 reaches its lower edge
    // and the second leaves a row free. A button at y 10 and 20 high has bottom() 29, and the menu
    // starts at 31.
    const QPoint at =
        mapToGlobal(QPoint(statusButton_->x() - 10, statusButton_->geometry().bottom() + 1 + 1));
    if (!showMenu(this, items, at.x(), at.y(), displayMode_ == 2))
        return;
    // The next visit of the pointer opens the menu again.
    statusButton_->endHover();
}

std::intptr_t Frame::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    // The pointer entering the button is enough to open the menu; no click is needed.
    case MSG_CTRL_ENTER:
        if (wParam == statusButtonId)
            runStatusMenu();
        return 0;
    case MSG_MODE_LARGE:
        switchToLarge();
        return 0;
    case MSG_MODE_POWER:
        switchToPower();
        return 0;
    case MSG_LAYOUT:
        layoutPower();
        return 0;
    default:
        return Window::onMessage(message, wParam, lParam);
    }
}

void Frame::onCommand(unsigned wParam) {
    switch (wParam) {
    case CMD_DOCK:
        dock();
        break;
    case CMD_SHOW:
        showFromTray();
        break;
    default:
        Window::onCommand(wParam);
        break;
    }
}

// The order matters: the caption bar goes over the top of the outline, and the title is written on
// the bar. The text area stops short of the right side to leave room for the status button.
void Frame::paintEvent(QPaintEvent*) {
    Canvas canvas(this);
    const Colour black = skin::black();
    const Colour skinColour = skin::skinColour();
    canvas.fill(rect(), skinColour);
    canvas.rectangle(QRect(2, 2, width() - 3, height() - 3), Pen{black, 4}, skinColour);
    canvas.fill(QRect(0, 0, width(), captionHeight_ + 3), black);
    const String shown = String(windowTitle().toStdString()).leftChars(shownStatusCharacters);
    const QFont& font = skin::programFont();
    canvas.text(QRect(4, 4, width() - 8 - statusButtonSize, QFontMetrics(font).height()),
                shown.view(), font, skinColour, TextFlags::Left, black);
}

void Frame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && event->position().y() < captionHeight_ + 4) {
        dragging_ = true;
        // Keeps the pointer's distance from the window's corner, so the window does not jump when
        // the drag starts. Pressed at x 300 with the window at 250, the offset is 50, and a move
        // to 340 puts the window at 290.
        dragOffset_ = event->globalPosition().toPoint() - pos();
    }
}

void Frame::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    move(event->globalPosition().toPoint() - dragOffset_);
    // Runs on each move, so dragging the window past the bottom of the screen docks it when there
    // is a tray.
    keepOnScreen();
}

void Frame::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void Frame::keyPressEvent(QKeyEvent* event) {
    if (event->key() == statusMenuKey && event->modifiers() == Qt::NoModifier)
        runStatusMenu();
    else
        Window::keyPressEvent(event);
}

// Uses the same caption height as the drag and switches between the modes, but only while there is
// a session.
void Frame::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->position().y() >= captionHeight_ + 4 || sessionState() == 0)
        return;
    post(displayMode_ >= 2 ? MSG_MODE_LARGE : MSG_MODE_POWER, 0, 0);
}
