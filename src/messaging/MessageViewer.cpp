/*
 * Shows one message in a window of its own and carries out the reply, forward, save and erase
 * commands on it. The message pointer doubles as the sign of life: closing sets it to null first,
 * and from then on commands are ignored and the searches through the application's dialogs pass
 * the viewer by. Replying and forwarding hand their text to the host and post a panel change to
 * the main window before the viewer closes. The window deletes itself after closing, so its maker
 * keeps no ownership.
 */
#include "messaging/MessageViewer.h"

#include "core/MessageStores.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/MessageTexts.h"
#include "messaging/MessagingHost.h"
#include "shell/BrandingImage.h"
#include "shell/Control.h"
#include "shell/DynEdit.h"
#include "shell/Messages.h"
#include "shell/PanelOwner.h"
#include "shell/Skin.h"
#include "shell/SkinButton.h"
#include "window/Canvas.h"
#include "window/Platform.h"
#include "window/Resources.h"
#include "window/SavePathDialog.h"
#include "window/WindowApplication.h"

#include <QMouseEvent>
#include <QPointer>

#include <cstdlib>

MessageViewer::MessageViewer(PanelOwner& owner, MessagingHost& host, XmlNode& message)
    : Panel(owner, templateId, 0, owner.ownerWindow()), host_(host), message_(&message) {
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    const String sci = message.childText("sci");
    // An empty sci follows the skin as it changes. "-1" takes the skin colour of this moment and
    // keeps it, and "3" takes skin choice 3.
    followsSkin_ = sci.isEmpty();
    colour_ = sci.isEmpty() || sci == "-1" ? skin::skinColour()
                                           : skin::skinChoiceColour(std::atoi(sci.text()));
    // panelColour reads followsSkin_ and colour_, so both must be set by now.
    applyColours();
    if (auto* closeButton = qobject_cast<SkinButton*>(control(closeId)))
        closeButton->setPicture(loadBitmapResource(145));
    nameControl(closeId, QStringLiteral("close"));
    nameControl(textId, QStringLiteral("message"));
    nameControl(eraseOnReplyId, QStringLiteral("erase on reply"));
    // Only a colour chosen by the message itself overrides the buttons; in the other two cases
    // they keep the skin's.
    if (!sci.isEmpty() && !(sci == "-1")) {
        for (int id : {replyId, eraseId, fileId, forwardId}) {
            if (auto* button = qobject_cast<SkinButton*>(control(id)))
                button->setSkinOverride(colour_);
        }
    }
    move(skin::nextCascadePosition());
    setWindowTitle(QString::fromUtf8(
        formatted("@ %s", messageTexts::viewerTime(message.childText("mdt")).text()).text()));
    // Cut to 255 characters, one below the capacity given to the control map.
    text_ = formatted("%s> %s", host.nameByNationalNumber(message, false).text(),
                      message.textRef().text())
                .leftChars(textCapacity - 1);
    // Ties the controls to text_ and eraseOnReply_, which must therefore live as long as the
    // viewer.
    controlMap().text(textId, &text_, textCapacity).check(eraseOnReplyId, &eraseOnReply_);
    if (auto* edit = qobject_cast<DynEdit*>(control(textId))) {
        edit->setReadOnly(true);
        edit->setTextByCode(QString::fromUtf8(text_.text()));
    }
    controlMap().load(this);
    show();
    raise();
}

MessageViewer* MessageViewer::viewerOf(const XmlNode& message) {
    WindowApplication* app = WindowApplication::instance();
    if (!app)
        return nullptr;
    for (Window* dialog : app->dialogs()) {
        auto* viewer = qobject_cast<MessageViewer*>(dialog);
        if (viewer && viewer->message_ == &message)
            return viewer;
    }
    return nullptr;
}

void MessageViewer::bringForward() {
    show();
    raise();
    activateWindow();
}

void MessageViewer::closeViewersOf(const XmlNode& message) {
    WindowApplication* app = WindowApplication::instance();
    if (!app)
        return;
    // A copy, because closing a viewer may change the application's own list during the walk.
    const std::vector<Window*> dialogs = app->dialogs();
    for (Window* dialog : dialogs) {
        auto* viewer = qobject_cast<MessageViewer*>(dialog);
        if (viewer && viewer->message_ == &message)
            viewer->closeViewer();
    }
}

int MessageViewer::openCount() {
    WindowApplication* app = WindowApplication::instance();
    if (!app)
        return 0;
    int open = 0;
    for (Window* dialog : app->dialogs()) {
        auto* viewer = qobject_cast<MessageViewer*>(dialog);
        // A viewer that is closing but not yet deleted has no message any more, so it gives up its
        // place at once.
        if (viewer && viewer->message_ && viewer->isVisible())
            ++open;
    }
    return open;
}

Colour MessageViewer::viewerColour() const {
    return followsSkin_ ? skin::skinColour() : colour_;
}

void MessageViewer::closeViewer() {
    // Cleared before the window closes, so nothing that runs during or after the closing reaches a
    // message that may be destroyed next.
    message_ = nullptr;
    close();
}

void MessageViewer::reply() {
    // Brings the check box's state into eraseOnReply_, which decides at the end whether the
    // message goes too.
    controlMap().store(this);
    Window* main = owner().ownerWindow();
    main->send(MSG_TRAY, 0, TRAY_LEFT_BUTTON_UP);
    host_.setComposeText(message_->childText("message"));
    const String number = message_->childText("msisdn");
    String ctGUID;
    if (const XmlNode* contacts = host_.contacts()) {
        for (const XmlNode* msisdn : contacts->findAll("msisdn")) {
            const XmlNode* contact = msisdn->findAncestor("Contact");
            // The numbers must match as exact text, and the first match that lies below a contact
            // wins.
            if (contact && msisdn->textRef() == number) {
                ctGUID = contact->childText("ctGUID");
                break;
            }
        }
    }
    // A number that no contact holds goes in under "bogus", so the recipient still has a ctGUID
    // text.
    host_.setOnlyRecipient(number, ctGUID.isEmpty() ? String("bogus") : ctGUID);
    main->post(MSG_SHOW_PANEL, owner().displayMode() == 2 ? 118 : 115, 0);
    if (eraseOnReply_)
        erase();
    else
        closeViewer();
}

void MessageViewer::forward() {
    // The ">> " mark takes 3 characters: with a limit of 160, 157 of the message remain. A limit
    // below 3 keeps none instead of going negative.
    const int keep = std::max(0, host_.session().maxMessageLength - 3);
    host_.setComposeText(String(">> ") + message_->textRef().leftChars(keep));
    owner().ownerWindow()->post(MSG_SHOW_PANEL, owner().displayMode() == 1 ? 115 : 118, 0);
    closeViewer();
}

void MessageViewer::saveToFile() {
    SavePathOptions options;
    options.title = "pelmix";
    options.filterName = "Text file (*.txt)";
    options.filterPattern = "*.txt";
    options.defaultExtension = "txt";
    options.owner = this;
    // The dialog's own event loop may close and delete this viewer (its message erased, a
    // logout): nothing of it is touched unless it is still there, with its message.
    const QPointer<MessageViewer> self(this);
    SavePathDialog* dialog = host_.saveDialog();
    const String path = dialog ? dialog->askSavePath(options) : String();
    // The test of self comes first, since message_ is a member of the viewer. A missing dialog
    // gives an empty path and ends here as well.
    if (!self || path.isEmpty() || !message_)
        return;
    if (!messageTexts::writeWholeFile(messageTexts::withTextExtension(path),
                                      messageTexts::viewerFileText(host_, *message_)))
        host_.reportSystemError();
}

void MessageViewer::erase() {
    // The stores close every other viewer of the message as it goes.
    XmlNode& message = *message_;
    // The reference is taken beforehand, as this clears message_. Closing first also means the
    // removal no longer finds this viewer among those to close. Qt deletes the window later from
    // the event loop, so host_ can still be used below.
    closeViewer();
    host_.messageStores().destroy(message);
    host_.refreshMessages();
}

std::intptr_t MessageViewer::onMessage(unsigned message, std::intptr_t wParam,
                                       std::intptr_t lParam) {
    if (message == MSG_CANCEL_ALL) {
        closeViewer();
        return 0;
    }
    return Panel::onMessage(message, wParam, lParam);
}

void MessageViewer::command(std::intptr_t wParam) {
    // The window outlives its closing for a moment, and a command arriving then would have no
    // message to work on.
    if (!message_)
        return;
    switch (controlIdOf(wParam)) {
    case replyId:
        reply();
        break;
    case forwardId:
        forward();
        break;
    case fileId:
        saveToFile();
        break;
    case eraseId:
        erase();
        break;
    case closeId:
        closeViewer();
        break;
    case textId:
        if (auto* edit = qobject_cast<DynEdit*>(control(textId)))
            edit->fit();
        break;
    default:
        break;
    }
}

void MessageViewer::paintEvent(QPaintEvent*) {
    Canvas canvas(this);
    const Colour colour = viewerColour();
    const Colour black = skin::black();
    // Painted from back to front: the colour inside a border one pixel wide, the branding image,
    // the border, then the black caption with the title in the viewer's colour.
    canvas.fill(rect().adjusted(1, 1, -1, -1), colour);
    owner().brandingImage().draw(canvas.painter(), size(), colour);
    canvas.rectangle(rect(), Pen{black, 1}, std::nullopt);
    canvas.fill(QRect(0, 0, 255, captionHeight), black);
    canvas.text(QRect(4, 4, width() - 4, captionHeight - 4), windowTitle().toStdString(),
                skin::programFont(), colour);
}

void MessageViewer::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (event->button() == Qt::LeftButton && at.x() < captionWidth && at.y() < captionHeight) {
        dragging_ = true;
        // The pointer keeps its place within the window: pressed at (30, 10) and moved to screen
        // point (500, 300), the window goes to (470, 290).
        dragOffset_ = at;
    }
}

void MessageViewer::mouseMoveEvent(QMouseEvent* event) {
    if (dragging_)
        move(event->globalPosition().toPoint() - dragOffset_);
}

void MessageViewer::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}
