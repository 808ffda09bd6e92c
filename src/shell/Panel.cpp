/*
 * Builds a panel from a dialog template and slides it into and out of view from below its
 * container. showPanel leads: it has the owner window switch the display mode if needed, loads or
 * stores the controls, moves the focus and starts a slide. Slides wait in one static queue shared
 * by the panels; only the front entry moves, driven by its panel's timer, and its end starts the
 * next. Mode changes, panel changes and help requests are passed on to the owner window.
 */
#include "shell/Panel.h"

#include "resources/DialogTemplate.h"
#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/DynEdit.h"
#include "shell/MenuWindow.h"
#include "shell/Messages.h"
#include "shell/PanelOwner.h"
#include "shell/Skin.h"
#include "window/Canvas.h"
#include "window/DialogUnits.h"
#include "window/WindowApplication.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimerEvent>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The sizes for one level of the power compose panel. The rectangles hold plain edge coordinates
// and must go through exclusive() before they are used as geometry.
struct PowerLevel {
    QSize container;
    QSize panel;
    QRect edit;   // left, top, right, bottom
    QRect button; // left, top, right, bottom
};

// Indexed by the size level 0 to 2. At each level the container is 4 pixels higher than the panel
// inside it.
const std::array<PowerLevel, 3> powerLevels = {{
    {{120, 104},
     {120, 100},
     QRect(QPoint(13, 15), QPoint(106, 64)),
     QRect(QPoint(16, 70), QPoint(102, 96))},
    {{156, 134},
     {156, 130},
     QRect(QPoint(14, 16), QPoint(142, 92)),
     QRect(QPoint(18, 100), QPoint(132, 126))},
    {{208, 204},
     {208, 200},
     QRect(QPoint(14, 16), QPoint(192, 160)),
     QRect(QPoint(20, 168), QPoint(184, 194))},
}};

// Rectangles given as left, top, right, bottom with an exclusive right and bottom.
QRect exclusive(const QRect& r) {
    // Qt counts the right and bottom pixel as part of a rectangle, so the size is worked out
    // afresh: edges 13, 15, 106, 64 give 93 by 49, where the rectangle passed in is 94 by 50.
    return QRect(r.left(), r.top(), r.right() - r.left(), r.bottom() - r.top());
}

// Where the focus goes when a panel slides in: an edit that takes typing before any other
// control; a read-only text only shows something and is passed over.
enum class FocusChoice { Typing, Other, PassOver };

FocusChoice focusChoice(const QWidget* widget) {
    if (auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->isReadOnly() ? FocusChoice::PassOver : FocusChoice::Typing;
    if (auto* text = qobject_cast<const QPlainTextEdit*>(widget))
        return text->isReadOnly() ? FocusChoice::PassOver : FocusChoice::Typing;
    return FocusChoice::Other;
}

// Without an application object the step time is 0, which makes slide place panels at once.
int slideStepMs() {
    const WindowApplication* app = WindowApplication::instance();
    return app ? app->platform().slideStepMs : 0;
}

} // namespace

Panel::Panel(PanelOwner& owner, int templateId, int containerMode, QWidget* parent)
    : Window(parent), owner_(owner), templateId_(templateId), containerMode_(containerMode) {
    setMouseTracking(true);
    setAutoFillBackground(false);
    // An id without a template leaves a panel with no controls, no title and no size set here.
    if (const DialogTemplate* dialog = findDialogTemplate(templateId)) {
        if (dialog->kind == WindowKind::ToolWindow)
            makeToolWindow(this, true);
        resize(dialogToPixelsX(dialog->width), dialogToPixelsY(dialog->height));
        title_ = QString::fromUtf8(dialog->title ? dialog->title : "");
        ControlFactory factory(this);
        for (const ControlTemplate& control : dialog->controls) {
            QWidget* widget = factory.create(control);
            // A DynEdit keeps the font it was made with; the other controls take the program's.
            if (!qobject_cast<DynEdit*>(widget))
                widget->setFont(skin::programFont());
        }
    }
    applyColours();
    // Panels wait below their container until they slide in.
    if (!isWindow() && parent)
        move(0, parent->height() + 1);
    if (WindowApplication* app = WindowApplication::instance())
        app->addDialog(this);
}

// Entries of this panel must leave the shared queue. If its slide was the running one, its timer
// dies with it and nothing else would start the slides behind it, so the next is started here;
// that has to be found out before the entries are erased.
Panel::~Panel() {
    if (WindowApplication* app = WindowApplication::instance())
        app->removeDialog(this);
    std::deque<PendingSlide>& queue = slideQueue();
    const bool running = !queue.empty() && queue.front().panel == this;
    std::erase_if(queue, [this](const PendingSlide& slide) { return slide.panel == this; });
    if (running)
        startNextSlide();
}

Colour Panel::panelColour() const {
    return skin::skinColour();
}

void Panel::applyColours() {
    skin::applySkinPalette(this, panelColour());
}

QWidget* Panel::control(int id) const {
    return findControl(const_cast<Panel*>(this), id);
}

bool Panel::focusIsOn(std::initializer_list<int> ids) const {
    const QWidget* focus = QApplication::focusWidget();
    return focus && std::ranges::any_of(ids, [&](int id) { return control(id) == focus; });
}

void Panel::showPanel(bool show) {
    if (show == shown_)
        return;
    // Floating panels (mode 0) belong to no container and switch nothing.
    if (show && containerMode_ != 0 && containerMode_ != owner_.displayMode())
        owner_.ownerWindow()->send(containerMode_ == 1 ? MSG_MODE_LARGE : MSG_MODE_POWER, 0, 0);
    if (show) {
        refresh();
    } else {
        giveUpFocus();
        controlMap_.store(this);
    }
    // Set before the slide, because endSlide reads it to decide about hiding and can run inside
    // slide() when nothing is animated.
    shown_ = show;
    slide(show);
    // Comes after slide(), which has made the panel visible.
    if (show)
        takeFocus();
}

// Keys go where the focus is: a panel out of sight must not keep it, or Enter would still
// press its buttons.
void Panel::giveUpFocus() {
    // The panel's own focusWidget() names the child that last had the focus, even if it is
    // elsewhere now; focusOnShow returns to it the next time.
    if (QWidget* last = focusWidget(); last && isAncestorOf(last))
        lastFocus_ = last;
    if (QWidget* focus = window()->focusWidget(); focus && isAncestorOf(focus))
        focus->clearFocus();
}

void Panel::takeFocus() {
    // Floating panels show without taking the focus.
    if (containerMode_ == 0)
        return;
    if (QWidget* target = focusOnShow())
        target->setFocus(Qt::TabFocusReason);
}

// Visibility is asked relative to the panel, so the answer is right even while the panel itself is
// hidden. Null is allowed and gives false.
bool Panel::canTakeFocus(const QWidget* control) const {
    return control && isAncestorOf(control) && control->isEnabled() && control->isVisibleTo(this) &&
           (control->focusPolicy() & Qt::TabFocus);
}

// Prefers the control that had the focus when the panel last went out, then the first edit that
// takes typing, then the first other control. With a button, a read-only text and an edit in tab
// order the edit wins; without the edit it is the button. Null when nothing qualifies.
QWidget* Panel::focusOnShow() const {
    if (canTakeFocus(lastFocus_))
        return lastFocus_;
    QWidget* first = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends on coming back to the
    // panel, and canTakeFocus drops widgets that belong to others.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this;
         widget = widget->nextInFocusChain()) {
        if (!canTakeFocus(widget))
            continue;
        const FocusChoice choice = focusChoice(widget);
        if (choice == FocusChoice::Typing)
            return widget;
        if (choice == FocusChoice::Other && !first)
            first = widget;
    }
    return first;
}

void Panel::refresh() {
    controlMap_.load(this);
}

// Slides run one after another, the front one running: the panel going out has left before the
// next one comes in.
std::deque<Panel::PendingSlide>& Panel::slideQueue() {
    // One queue for the whole program, so slides in different containers wait for each other too.
    static std::deque<PendingSlide> queue;
    return queue;
}

void Panel::slide(bool in) {
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Shown at once (still below the container, out of sight) so that it can take the focus.
    if (in && !isWindow()) {
        show();
        raise();
    }
    // Nothing on screen yet to slide over: the first panel is simply placed.
    const auto* top = qobject_cast<const Window*>(parent->window());
    const bool onScreen = !top || top->painted();
    std::deque<PendingSlide>& queue = slideQueue();
    // With no step time the queue is never used. Otherwise the shortcut needs an empty queue, so
    // that it can't overtake a slide that is still waiting or running.
    if (slideStepMs() <= 0 || (queue.empty() && !onScreen)) {
        beginSlide(in);
        moveTo(slideSteps);
        endSlide();
        return;
    }
    queue.push_back({this, in});
    // Only a lone entry starts here; others are started by startNextSlide when the one in front
    // ends or its panel is destroyed.
    if (queue.size() == 1)
        beginSlide(in);
}

// Start is always the place below the container and end the place in view, for both directions;
// moveTo swaps their roles. In a parent 300 high, a panel 200 high goes between y 301 and y 101.
void Panel::beginSlide(bool in) {
    QWidget* parent = parentWidget();
    slideIn_ = in;
    slideStart_ = QPoint(0, parent->height() + 1);
    slideEnd_ = QPoint(0, slideStart_.y() - height());
    if (in) {
        show();
        raise();
    }
    slideStep_ = 0;
    if (slideStepMs() > 0)
        slideTimer_.start(slideStepMs(), this);
}

// Each position is counted from the base and not from the last one, so rounding doesn't add up
// over the steps. Between y 301 and y 101, halfway means a shift of 100: coming in gives 301 - 100
// and going out 101 + 100, both 201.
void Panel::moveTo(int step) {
    const QPoint base = slideIn_ ? slideStart_ : slideEnd_;
    const int dir = slideIn_ ? 1 : -1;
    const double dx = (slideEnd_.x() - slideStart_.x()) / double(slideSteps);
    const double dy = (slideEnd_.y() - slideStart_.y()) / double(slideSteps);
    const QPoint position =
        base + QPoint(int(std::trunc(step * dx)) * dir, int(std::trunc(step * dy)) * dir);
    QWidget* parent = parentWidget();
    // The steps are in the parent's coordinates, but a window of its own is placed in screen
    // coordinates.
    move(isWindow() ? parent->mapToGlobal(position) : position);
    slideStep_ = step;
}

void Panel::endSlide() {
    slideTimer_.stop();
    // A panel asked back in while it went out stays, for its next slide.
    if (!slideIn_ && !isWindow() && !shown_) {
        // The place it is left at doesn't matter to the next slide, which counts from the start
        // set in beginSlide.
        move(pos() + QPoint(500, 500));
        hide();
    }
}

void Panel::timerEvent(QTimerEvent* event) {
    // Other timers of this object belong to the base class.
    if (event->timerId() != slideTimer_.timerId()) {
        Window::timerEvent(event);
        return;
    }
    moveTo(slideStep_ + 1);
    if (slideStep_ < slideSteps)
        return;
    endSlide();
    // The front entry is this panel's own, as only the front one runs. It has to go before the
    // next is started, or the same slide would begin again.
    std::deque<PendingSlide>& queue = slideQueue();
    if (!queue.empty())
        queue.pop_front();
    startNextSlide();
}

void Panel::startNextSlide() {
    std::deque<PendingSlide>& queue = slideQueue();
    // Entries whose panel is gone are dropped, or they would block the queue.
    while (!queue.empty() && !queue.front().panel)
        queue.pop_front();
    if (!queue.empty())
        queue.front().panel->beginSlide(queue.front().in);
}

// Levels outside 0 to 2 change nothing. A container takes only its own size; a panel also places
// its edit and button.
void Panel::resizeToLevel(int level, bool container) {
    if (level < 0 || level > 2)
        return;
    const PowerLevel& sizes = powerLevels[level];
    if (container) {
        resize(sizes.container);
        return;
    }
    resize(sizes.panel);
    // The first two controls in tab order: the edit and the button.
    int moved = 0;
    for (QWidget* widget = nextInFocusChain(); widget && widget != this && moved < 2;
         widget = widget->nextInFocusChain()) {
        // Only direct children count, so a widget nested inside a control can't be taken for the
        // button. The tab order of the template decides which is which.
        if (widget->parentWidget() != this || !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        widget->setGeometry(exclusive(moved == 0 ? sizes.edit : sizes.button));
        ++moved;
    }
}

std::intptr_t Panel::onMessage(unsigned message, std::intptr_t wParam, std::intptr_t lParam) {
    switch (message) {
    case MSG_SHOW_PANEL:
    case MSG_MODE_LARGE:
    case MSG_MODE_POWER:
        owner_.ownerWindow()->post(message, wParam, lParam);
        return 0;
    case MSG_HELP:
        // The template id goes along so that the receiver knows which panel asked for help.
        owner_.ownerWindow()->post(MSG_HELP, static_cast<unsigned>(templateId_), 0);
        return 0;
    case MSG_LAYOUT:
        // Only power panels have size levels; wParam 1 says that this panel is the container.
        if (containerMode_ == 2)
            resizeToLevel(owner_.powerComposeSize(), wParam == 1);
        return 0;
    default:
        return Window::onMessage(message, wParam, lParam);
    }
}

void Panel::onCommand(unsigned wParam) {
    switch (controlIdOf(wParam)) {
    // Ids 1 and 2 are what keyPressEvent gives for Enter and Escape: the first moves the focus on,
    // the second does nothing. Neither reaches command().
    case 1:
        focusNextChild();
        break;
    case 2:
        break;
    default:
        command(wParam);
        break;
    }
}

void Panel::command(std::intptr_t) {}

void Panel::nameControl(int id, const QString& name) {
    if (QWidget* named = control(id))
        named->setAccessibleName(name);
}

// The 20 by 14 pixels in the bottom left corner where the menu tab is painted.
QRect Panel::menuBand() const {
    return QRect(0, height() - 14, 20, 14);
}

void Panel::openMenu() {
    // showMenu keeps events flowing while it waits, so another move over the band would open a
    // second menu without this flag.
    if (menu_.empty() || inMenu_)
        return;
    inMenu_ = true;
    const QPoint at = mapToGlobal(QPoint(-30, height() - 7));
    // False means that the panel was destroyed while the menu was open, so the flag must not be
    // written then.
    if (showMenu(this, menu_, at.x(), at.y(), owner_.displayMode() == 2))
        inMenu_ = false;
}

// Resting the pointer on the tab is enough, no click is needed; this relies on the mouse tracking
// set in the constructor.
void Panel::mouseMoveEvent(QMouseEvent* event) {
    if (hasMenu() && menuBand().contains(event->position().toPoint()))
        openMenu();
}

// Accepted so that Qt doesn't pass the press on to the parent widget; the release is treated the
// same way.
void Panel::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

void Panel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

void Panel::keyPressEvent(QKeyEvent* event) {
    if (isMenuKey(event) && hasMenu()) {
        openMenu();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        onCommand(1);
        break;
    case Qt::Key_Escape:
        onCommand(2);
        break;
    default:
        Window::keyPressEvent(event);
        break;
    }
}

void Panel::paintBody(Canvas&) {}

void Panel::drawOutlines(Canvas& canvas) {
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!widget || widget->isWindow() || !widget->isVisibleTo(this) ||
            !controlHasOutline(widget))
            continue;
        // Drawn by the panel around the control, since a child can't paint outside its own area. A
        // control of 50 by 20 at 10, 10 gets a frame of 57 by 27 at 7, 7.
        canvas.roundRect(widget->geometry().adjusted(-3, -3, 4, 4), 4, 4, Pen{skin::black(), 4},
                         std::nullopt);
    }
}

void Panel::paintEvent(QPaintEvent*) {
    Canvas canvas(this);
    const Colour black = skin::black();
    canvas.fill(rect(), skin::skinColour());
    // The body comes first, so the outlines, the top line, the title and the menu tab are drawn
    // over it.
    paintBody(canvas);
    if (outlined_)
        drawOutlines(canvas);
    canvas.line(QPoint(0, 2), QPoint(width(), 2), Pen{black, 4});
    if (!title_.isEmpty()) {
        const QFont& font = skin::programFont();
        const std::string title = title_.toStdString();
        const int width = textWidth(font, title);
        // Right-aligned over the top line. The local width hides the member function, hence the
        // this->.
        const QRect titleRect(this->width() - width, 0, width, QFontMetrics(font).height());
        canvas.text(titleRect, title, font, skin::skinColour(), TextFlags::Left, black);
    }
    if (hasMenu()) {
        const bool power = containerMode_ == 2;
        const int right = power ? 12 : 20;
        const int tabHeight = power ? 14 - 2 : 14;
        // Starts 8 pixels left of the panel so that its left end is cut off. The visible part is
        // 20 by 14, the same as menuBand(), or 12 by 12 in power mode, where the band is larger
        // than the tab.
        const QRect tab(-8, height() - tabHeight, right + 8, tabHeight);
        canvas.roundRect(tab, 4, 8, std::nullopt, black);
        const QFont& font = skin::fontFor({power ? 14 : 16, true, false});
        // Shifted by 4, half of the hidden 8 pixels, to centre the text on the visible part: a tab
        // from -8 to 19 has its centre at 5, so the text is centred near 9.
        const QRect textRect(tab.center().x() + 4 - 10, height() - tabHeight, 20, tabHeight);
        canvas.text(textRect, "::", font, skin::skinColour(),
                    TextFlags::Centre | TextFlags::VCentre);
    }
}
