#pragma once

#include "shell/MenuItem.h"
#include "shell/PanelOwner.h"
#include "shell/StatusText.h"
#include "window/Window.h"

#include <vector>

class Panel;
class PanelContainer;
class SkinButton;
struct Platform;

// The main window as a frame: a borderless window with a black caption band showing the status
// text, the status button, the two panel containers and the display modes large and power,
// docking to the tray and coming back, and keeping the window on the screen.
class Frame : public Window, public PanelOwner {
    Q_OBJECT
public:
    static constexpr int statusButtonId = 1000;
    static constexpr int statusButtonSize = 18;
    static constexpr int margin = 4;
    static constexpr Qt::Key statusMenuKey = Qt::Key_F10;

    explicit Frame(const Platform& platform);
    ~Frame() override;

    int displayMode() const override { return displayMode_; }
    int powerComposeSize() const override { return powerComposeSize_; }
    // Size level 0..2 of the power compose panel; MSG_LAYOUT applies it.
    void setPowerComposeSize(int size) { powerComposeSize_ = size; }
    Window* ownerWindow() override { return this; }
    void skinColourChanged() override;
    // Every window of the program paints again.
    void repaintAll();

    int captionHeight() const { return captionHeight_; }
    int currentPanelId() const { return currentPanelId_; }
    // The panel that was current before it.
    int previousPanelId() const { return previousPanelId_; }
    SkinButton* statusButton() const { return statusButton_; }
    PanelContainer* container(int mode) const;
    // The panels made so far; a copy, since what a panel is sent may make another.
    std::vector<Panel*> panels() const { return panels_; }
    std::vector<Panel*> floatingPanels() const { return floating_; }
    // The panel with that template id, made the first time it is asked for; null when the
    // program has no such panel.
    Panel* findPanel(int templateId);
    Panel* findFloating(int templateId);
    StatusText& statusText() { return statusText_; }
    // The status menu's items for the present state.
    MenuItems statusMenuItems() const;

    void fitToContainer(PanelContainer* container, bool topmost);
    void keepOnScreen();
    // Whether the window can hide to the tray: only when the desktop has one.
    bool canDock() const;
    // The CMD_SHOW placement: back on the screen, on top, with the program icon in the tray.
    void bringBack();

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void onCommand(unsigned wParam) override;

    // What the frame asks of the session.
    virtual bool statusAllowsSending() const = 0;
    virtual bool paymentOpen() const = 0;
    virtual void setTrayIcon(int iconId) = 0;
    virtual void updateStatus(int delta) = 0;

    void createContainer(int templateId, int mode);
    // Makes the panel of that template id, hidden in its container (floating: a window of its
    // own); null when the program has no such panel.
    virtual Panel* createPanel(int templateId, bool floating) = 0;
    // The window is going: lookups find and make no panel from here on.
    void forgetPanels();
    void setCurrentPanelId(int id) {
        if (id != currentPanelId_)
            previousPanelId_ = currentPanelId_;
        currentPanelId_ = id;
    }
    const Platform& platform() const { return platform_; }

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // F10 opens the status menu from the keyboard.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void switchToPower();
    void switchToLarge();
    void dock();
    void showFromTray();
    void layoutPower();
    void runStatusMenu();
    void setToolWindowStyle(bool tool);
    Panel* findOrCreate(std::vector<Panel*>& made, int templateId, bool floating);

    const Platform& platform_;
    StatusText statusText_;
    int displayMode_ = 0;
    int captionHeight_ = 22;
    int currentPanelId_ = 0;
    int previousPanelId_ = 0;
    int powerComposeSize_ = 0;
    SkinButton* statusButton_ = nullptr;
    PanelContainer* containers_[2] = {nullptr, nullptr};
    std::vector<Panel*> panels_;
    std::vector<Panel*> floating_;
    bool panelsForgotten_ = false;
    bool dragging_ = false;
    QPoint dragOffset_;
};
