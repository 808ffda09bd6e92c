/*
 * Connects the message stores with the panels, viewers and notices that show their messages.
 * Received messages are queued and moved into the inbox in slices, with the event loop running
 * between them, while delivery reports are applied at once. Whether new messages still open
 * viewers is remembered from slice to slice. A removal from the stores is passed on to the viewers
 * and both list panels, so that they drop their pointers to the message. Much of the rest passes
 * the requests of panels and viewers on to the owner.
 */
#include "messaging/MessageWindows.h"

#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/DeliveryStatusPanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagesPanel.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "messaging/RecipientNames.h"
#include "messaging/RecipientPicker.h"
#include "net/RequestWorker.h"
#include "shell/Frame.h"
#include "shell/Messages.h"
#include "window/WindowApplication.h"

MessageWindows::MessageWindows(MessagingOwner& main) : main_(main) {
    stores_.setRemovalListener([this](const XmlNode& message) { messageRemoved(message); });
}

MessageWindows::~MessageWindows() = default;

Panel* MessageWindows::createPanel(int templateId, QWidget* parent) {
    switch (templateId) {
    case MessagesPanel::templateId:
        return new MessagesPanel(main_.frame(), *this, parent);
    case DeliveryStatusPanel::templateId:
        return new DeliveryStatusPanel(main_.frame(), *this, parent);
    case DeliveryNotice::templateId:
        // The notice belongs to this object and not to the parent, so the caller must not delete
        // it. Creating it again destroys the earlier one.
        notice_ = std::make_unique<DeliveryNotice>(main_.frame(), *this);
        return notice_.get();
    default:
        return nullptr;
    }
}

void MessageWindows::messageRemoved(const XmlNode& message) {
    MessageViewer::closeViewersOf(message);
    if (auto* messages =
            qobject_cast<MessagesPanel*>(main_.frame().findPanel(MessagesPanel::templateId)))
        messages->forget(message);
    if (auto* status = qobject_cast<DeliveryStatusPanel*>(
            main_.frame().findPanel(DeliveryStatusPanel::templateId)))
        status->forget(message);
}

std::unique_ptr<XmlNode> MessageWindows::takeReceived(XmlNode& root) {
    XmlNode* received = root.find("MO");
    // Ownership is taken only after the element has left its parent; otherwise both the answer's
    // tree and the returned pointer would delete it.
    if (!received || !received->parent() || !received->parent()->detach(received))
        return nullptr;
    return std::unique_ptr<XmlNode>(received);
}

void MessageWindows::pollAnswer(const XmlNode& root, std::unique_ptr<XmlNode> received) {
    if (received && !received->children().isEmpty()) {
        // What an earlier answer left goes in first, with the viewers that answer had room for.
        while (stores_.incomingWaiting())
            takeReceivedSlice();
        // Measured anew for each answer with messages. Once the room runs out it stays so for the
        // rest of that answer, even if a viewer is closed in between.
        viewerRoom_ = viewerRoomLeft();
        stores_.queueIncoming(std::move(received));
        takeReceivedSlice();
    }
    if (const XmlNode* reports = root.find("MT")) {
        stores_.applyDeliveryReports(*reports);
        // Posted after the reports are applied, so the notice finds them in the stores when it is
        // shown.
        main_.frame().post(MSG_SHOW_FLOATING, DeliveryNotice::templateId, 0);
        if (Panel* messages = main_.frame().findPanel(MessagesPanel::templateId))
            messages->update();
    }
}

void MessageWindows::takeReceivedSlice() {
    // Limits the work done in one go, so a long answer does not hold up the window.
    for (int taken = 0; taken < kReceivedPerSlice; ++taken) {
        XmlNode* added = stores_.addNextIncoming();
        if (!added)
            break;
        if (!viewerRoom_)
            continue; // in the inbox, where the messages panel shows it
        openViewer(*added);
        tellDesktop(*added);
        playNewMessageSound();
        // Counted again after each viewer. When one takes the last place, the messages after it go
        // in without viewer, desktop notice or sound.
        viewerRoom_ = viewerRoomLeft();
    }
    if (stores_.incomingWaiting()) {
        // The worker's answer is held as long as messages wait; the slice that leaves none
        // releases it with answerTaken.
        main_.pollWorker().holdAnswer();
        // One queued call is enough. pollAnswer can run slices itself while a call is still
        // waiting, and each would otherwise queue another.
        if (!slicePosted_) {
            slicePosted_ = true;
            // Posted, so that what the person does in between is handled in between.
            QMetaObject::invokeMethod(
                &main_.frame(),
                [this] {
                    // Reset before the slice runs, so that this slice can queue the next one.
                    slicePosted_ = false;
                    takeReceivedSlice();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    // All in, or dropped with the session: the list shows what the inbox holds.
    refreshMessages();
    main_.pollWorker().answerTaken();
}

void MessageWindows::tellDesktop(const XmlNode& message) {
    // Found again by its id: the message may be gone by the time the person clicks.
    const String msgID = message.childText("msgID");
    main_.notifyNewMessage(nameByNationalNumber(message, false), message.textRef(),
                           [this, msgID](bool reply) { notificationClicked(msgID, reply); });
}

void MessageWindows::notificationClicked(const String& msgID, bool reply) {
    XmlNode* message = nullptr;
    // The loop does not stop at a match, so if several messages share an id the last one is used.
    for (XmlNode* received : stores_.inbox().children()) {
        if (received->childText("msgID") == msgID)
            message = received;
    }
    if (!message)
        return;
    if (!MessageViewer::viewerOf(*message))
        openViewer(*message);
    // Looked up again, because openViewer opens nothing when there is no room left.
    MessageViewer* viewer = MessageViewer::viewerOf(*message);
    if (!viewer)
        return;
    viewer->bringForward();
    if (reply)
        viewer->replyToMessage();
}

void MessageWindows::loggedOut() {
    // Emptied before the refresh, so the list is rebuilt without the old messages. Incoming
    // messages dropped here leave a slice that is still queued nothing to add.
    stores_.clear();
    refreshMessages();
    // The next user must not see this one's contacts, nor have replies named after them.
    XmlNode& contacts = main_.contactsRoot();
    while (XmlNode* contact = contacts.children().last()) {
        // Taken out of the tree before the delete, so the root keeps no pointer to it and the loop
        // moves on to the contact before it.
        contacts.detach(contact);
        delete contact;
    }
    for (Panel* panel : main_.frame().panels()) {
        // The pickers are filled again only after the contacts are gone, so that no old entry
        // stays in them.
        if (auto* picker = dynamic_cast<RecipientPicker*>(panel))
            picker->fill();
    }
}

SessionRecord& MessageWindows::session() {
    return main_.session();
}

RequestContext& MessageWindows::requestContext() {
    return main_.requestContext();
}

bool MessageWindows::processAnswer(const XmlNode& root, bool showErrors) {
    return main_.processAnswer(root, showErrors);
}

void MessageWindows::showError(const String& text) {
    main_.showError(text, String(), 0);
}

void MessageWindows::reportSystemError() {
    main_.reportSystemError();
}

SavePathDialog* MessageWindows::saveDialog() {
    const WindowApplication* app = WindowApplication::instance();
    // Null without an application; the viewer's save treats that like a cancelled dialog.
    return app ? app->platform().saveDialog : nullptr;
}

void MessageWindows::playNewMessageSound() {
    main_.playNewMessageSound();
}

void MessageWindows::setComposeText(const String& text) {
    main_.setComposeText(text);
}

void MessageWindows::setOnlyRecipient(const String& msisdn, const String& ctGUID) {
    main_.recipients().clear();
    main_.recipients().appendNumber(msisdn.view(), ctGUID.view());
}

const XmlNode* MessageWindows::contacts() {
    return &main_.contactsRoot();
}

String MessageWindows::nameByNumberTail(const XmlNode& element, bool shortForm) {
    // The leading :: reaches the free function; without it the member of the same name would hide
    // it. The two methods below do the same.
    return ::nameByNumberTail(main_.contactsRoot(), element, shortForm);
}

String MessageWindows::nameByNationalNumber(const XmlNode& element, bool shortForm) {
    return ::nameByNationalNumber(main_.contactsRoot(), element, shortForm);
}

String MessageWindows::recipientsSummary(const XmlNode& message, bool shortForm) {
    return ::recipientsSummary(main_.contactsRoot(), message, shortForm);
}

bool MessageWindows::viewerRoomLeft() {
    return MessageViewer::openCount() < kMostOpenViewers;
}

void MessageWindows::openViewer(XmlNode& message) {
    // The limit holds here too, so callers cannot count on a viewer being there afterwards.
    if (!viewerRoomLeft())
        return;
    // The viewer deletes itself when it closes.
    new MessageViewer(main_.frame(), *this, message);
}

void MessageWindows::showDeliveryStatus(XmlNode& message) {
    // This only gives the panel its message; showing the panel is a separate step.
    if (auto* status = qobject_cast<DeliveryStatusPanel*>(
            main_.frame().findPanel(DeliveryStatusPanel::templateId)))
        status->takeMessage(message);
}

void MessageWindows::refreshMessages() {
    if (Panel* messages = main_.frame().findPanel(MessagesPanel::templateId))
        messages->refresh();
}

void MessageWindows::showSentMessages() {
    if (auto* messages =
            qobject_cast<MessagesPanel*>(main_.frame().findPanel(MessagesPanel::templateId)))
        messages->showSentView();
}
