/*
 * Describes the self-drawn skin widgets to assistive tools such as screen readers.
 * installSkinAccessibility registers skinInterface with Qt, which calls it for objects that need
 * an interface and gets one matching the widget's class. Buttons, panels and the frame map to one
 * interface each, while a menu also creates child interfaces for its items, since these are no
 * widgets. The interfaces read the widget's state at each query and keep no copy of it.
 */
#include "shell/Accessibility.h"

#include "shell/BusyButton.h"
#include "shell/Frame.h"
#include "shell/MenuWindow.h"
#include "shell/Panel.h"
#include "shell/SkinButton.h"

#include <QAccessibleWidget>

#include <vector>

namespace {

class SkinButtonAccessible : public QAccessibleWidget {
public:
    explicit SkinButtonAccessible(SkinButton* button) : QAccessibleWidget(button) {}

    QAccessible::Role role() const override {
        return button()->isLink() ? QAccessible::Link : QAccessible::Button;
    }
    QString text(QAccessible::Text kind) const override {
        // A name set explicitly on the widget wins, and texts other than the name come from the
        // base class.
        if (kind != QAccessible::Name || !widget()->accessibleName().isEmpty())
            return QAccessibleWidget::text(kind);
        // A busy button's dots are its animation, not its name.
        if (auto* busy = qobject_cast<BusyButton*>(button()))
            return busy->caption();
        return button()->windowTitle();
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->pressed();
        // Only the status button that sits directly in a frame announces a popup; the same id
        // under another parent does not.
        state.hasPopup = qobject_cast<Frame*>(widget()->parentWidget()) &&
                         controlId(widget()) == Frame::statusButtonId;
        // The running animation timer is what marks the button as busy.
        if (auto* busy = qobject_cast<BusyButton*>(button()))
            state.busy = busy->timerArmed(BusyButton::animationTimer);
        return state;
    }
    QStringList actionNames() const override {
        // The base may offer actions of its own, so the press is added to them; doAction passes on
        // whatever is not a press.
        return QAccessibleWidget::actionNames() << pressAction();
    }
    void doAction(const QString& action) override {
        if (action == pressAction())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    // The cast holds because the constructor accepts nothing but a SkinButton.
    SkinButton* button() const { return static_cast<SkinButton*>(widget()); }
};

// A panel is a pane named by its title; one that is its own window (a viewer) is a window.
class PanelAccessible : public QAccessibleWidget {
public:
    explicit PanelAccessible(Panel* panel)
        : QAccessibleWidget(panel, panel->isWindow() ? QAccessible::Window : QAccessible::Pane) {}

    QString text(QAccessible::Text kind) const override {
        // Panel titles may carry spaces around them: " error " is announced as "error". A title of
        // spaces alone falls back to the base class.
        const QString title = static_cast<Panel*>(widget())->title().trimmed();
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty() && !title.isEmpty())
            return title;
        return QAccessibleWidget::text(kind);
    }
};

// Stands for one item by menu and index, not by a reference to the item, because the menu can be
// destroyed or its list shortened while a tool still holds this interface. Whatever reads the item
// has to check isValid() first.
class MenuItemAccessible : public QAccessibleInterface {
public:
    MenuItemAccessible(MenuWindow* menu, int index) : menu_(menu), index_(index) {}

    bool isValid() const override { return menu_ && index_ < int(menu_->items().size()); }
    // An item is no QObject, so tools reach it only through the menu's child().
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return menu_ ? menu_->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override {
        return QAccessible::queryAccessibleInterface(menu_);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        if (!isValid() || kind != QAccessible::Name || item().separator())
            return QString();
        const std::string_view text = item().text.view();
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return QRect();
        // The item's rectangle is in menu coordinates, while accessibility expects screen
        // coordinates.
        return QRect(menu_->mapToGlobal(item().rect.topLeft()), item().rect.size());
    }
    QAccessible::Role role() const override {
        return isValid() && item().separator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override {
        QAccessible::State state;
        if (!isValid())
            return state;
        const MenuItem& shown = item();
        state.focusable = shown.selectable() && !shown.separator();
        // The highlighted item counts as both focused and selected, so moving the highlight moves
        // the two together.
        state.focused = state.selected = index_ == menu_->highlighted();
        state.checkable = shown.checkable;
        state.checked = shown.checkable && shown.checked;
        state.hasPopup = !shown.subMenu.empty();
        return state;
    }

private:
    // Does no range check; valid only while isValid() is true.
    const MenuItem& item() const { return menu_->items()[index_]; }

    QPointer<MenuWindow> menu_;
    int index_;
};

// The menu draws its items itself: they are its children here.
class MenuAccessible : public QAccessibleWidget {
public:
    explicit MenuAccessible(MenuWindow* menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}
    ~MenuAccessible() override {
        // The items were registered with Qt by id and belong to no QObject, so they would outlive
        // the menu's interface if not deleted here.
        for (QAccessible::Id id : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return int(menu()->items().size()); }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are made on demand and without gaps, so that the position in items_ equals
        // the item's index: asking for child 2 first registers 0, 1 and 2. Later calls return the
        // same objects.
        while (int(items_.size()) <= index)
            items_.push_back(QAccessible::registerAccessibleInterface(
                new MenuItemAccessible(menu(), int(items_.size()))));
        return QAccessible::accessibleInterface(items_[index]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        // Searching the registered ids is enough, as an item's interface is created nowhere but in
        // child().
        for (int i = 0; i < int(items_.size()); ++i) {
            if (QAccessible::accessibleInterface(items_[i]) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override {
        // A point on no item needs no check here as long as itemAt gives an index outside the
        // list, for which child() returns null.
        return child(menu()->itemAt(menu()->mapFromGlobal(QPoint(x, y))));
    }

private:
    MenuWindow* menu() const { return static_cast<MenuWindow*>(widget()); }

    // Mutable because child() is const yet registers items when first asked.
    mutable std::vector<QAccessible::Id> items_;
};

// qobject_cast also accepts derived classes, so a busy button is served by the first case. Null
// leaves the object to Qt's other factories.
QAccessibleInterface* skinInterface(const QString&, QObject* object) {
    if (auto* button = qobject_cast<SkinButton*>(object))
        return new SkinButtonAccessible(button);
    if (auto* menu = qobject_cast<MenuWindow*>(object))
        return new MenuAccessible(menu);
    if (auto* panel = qobject_cast<Panel*>(object))
        return new PanelAccessible(panel);
    // The frame's name is its caption, the status text.
    if (auto* frame = qobject_cast<Frame*>(object))
        return new QAccessibleWidget(frame, QAccessible::Window);
    return nullptr;
}

} // namespace

void installSkinAccessibility() {
    // A static local is initialised once, so repeated calls do not install the factory again.
    [[maybe_unused]] static const bool installed = [] {
        QAccessible::installFactory(skinInterface);
        return true;
    }();
}
