#pragma once

#include "shell/ControlMap.h"
#include "shell/MenuItem.h"
#include "window/Colour.h"
#include "window/Window.h"

#include <QBasicTimer>
#include <QPointer>

#include <deque>
#include <initializer_list>

struct DialogTemplate;
class PanelOwner;

// The base of every screen: made from its dialog template, it slides up into its container,
// draws its title at the top right and, when it has a menu, the "::" tab at the bottom left.
class Panel : public Window {
    Q_OBJECT
public:
    static constexpr int slideSteps = 20;

    // A panel of container mode 1 (large) or 2 (power), made from template templateId.
    Panel(PanelOwner& owner, int templateId, int containerMode, QWidget* parent);
    ~Panel() override;

    int templateId() const { return templateId_; }
    int containerMode() const { return containerMode_; }
    const QString& title() const { return title_; }
    void setTitle(const QString& title) {
        title_ = title;
        update();
    }
    bool isShown() const { return shown_; }
    bool hasMenu() const { return !menu_.empty(); }
    MenuItems& menu() { return menu_; }
    ControlMap& controlMap() { return controlMap_; }
    QWidget* control(int id) const;
    // True when the keyboard focus is on one of the controls with these ids.
    bool focusIsOn(std::initializer_list<int> ids) const;

    // Slides the panel in or out (nothing when it already is in that state).
    virtual void showPanel(bool show);
    // Loads the controls from their fields again.
    virtual void refresh();
    // Power-mode size level: the panel (or the container) takes that level's size.
    virtual void resizeToLevel(int level, bool container);

    // Runs the panel menu (as the pointer entering the "::" band does, or menuKey).
    void openMenu();

    // The colour the panel and its controls are drawn on: the skin colour unless the panel has
    // its own.
    virtual Colour panelColour() const;
    // Gives the panel and its controls the panel colour again (after a change of skin colour).
    void applyColours();

protected:
    std::intptr_t onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) override;
    void onCommand(unsigned wParam) override;
    // A command of one of the panel's own controls or menu items.
    virtual void command(std::intptr_t wParam);

    void paintEvent(QPaintEvent* event) override;
    // The panel's own drawing, after the skin fill (containers draw the branding image here).
    virtual void paintBody(class Canvas& canvas);
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    // Clicks on a panel stay there; they never reach the container behind it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Enter is the dialog's command 1 and Escape its command 2; the menu key opens the menu.
    void keyPressEvent(QKeyEvent* event) override;

    // The control that takes the keyboard focus when the panel slides in: the one that had it
    // last, else the first edit that takes typing, else the first other control (read-only
    // texts are passed over).
    virtual QWidget* focusOnShow() const;
    // Whether the control can take the focus now (enabled, not hidden, reached by Tab).
    bool canTakeFocus(const QWidget* control) const;

    // The name a screen reader gives a control that has no text or label of its own.
    void nameControl(int id, const QString& name);

    PanelOwner& owner() { return owner_; }
    const PanelOwner& owner() const { return owner_; }
    void setOutlined(bool outlined) { outlined_ = outlined; }
    // Pixel rectangle of the "::" band.
    QRect menuBand() const;

private:
    struct PendingSlide {
        QPointer<Panel> panel;
        bool in;
    };
    static std::deque<PendingSlide>& slideQueue();
    static void startNextSlide();

    // One step of the slide every slideStepMs on a timer; at once when that is 0.
    void slide(bool in);
    void beginSlide(bool in);
    void moveTo(int step);
    void endSlide();
    void takeFocus();
    void giveUpFocus();
    void drawOutlines(class Canvas& canvas);

    PanelOwner& owner_;
    int templateId_;
    int containerMode_;
    QString title_;
    bool outlined_ = true;
    bool shown_ = false;
    bool inMenu_ = false;
    MenuItems menu_;
    ControlMap controlMap_;
    QPointer<QWidget> lastFocus_;
    QBasicTimer slideTimer_;
    bool slideIn_ = false;
    int slideStep_ = 0;
    QPoint slideStart_;
    QPoint slideEnd_;
};
