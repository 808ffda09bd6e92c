#pragma once

#include "core/MessageStores.h"
#include "messaging/MessagingHost.h"

#include <memory>

class DeliveryNotice;
class MessagingOwner;
class Panel;
class QWidget;

// The main window's messages: the inbox and outbox, the messages panel, the delivery status
// panel, the delivery notice and the viewers, and the poll's received messages and reports.
class MessageWindows : public MessagingHost {
public:
    explicit MessageWindows(MessagingOwner& main);
    ~MessageWindows() override;

    // The panel of template 141, 142 or 111; null for any other template. The notice, a window
    // of its own, stays with this object; the others belong to their parent.
    Panel* createPanel(int templateId, QWidget* parent);
    // The MO and MT steps of a poll answer.
    void pollAnswer(const XmlNode& root);
    // Logout: both stores are emptied, their viewers close.
    void loggedOut();

    MessageStores& messageStores() override { return stores_; }
    SessionRecord& session() override;
    RequestContext& requestContext() override;
    bool processAnswer(const XmlNode& root, bool showErrors) override;
    void showError(const String& text) override;
    void reportSystemError() override;
    SavePathDialog* saveDialog() override;
    void playNewMessageSound() override;
    void setComposeText(const String& text) override;
    void setOnlyRecipient(const String& msisdn, const String& ctGUID) override;
    const XmlNode* contacts() override;
    String nameByNumberTail(const XmlNode& element, bool shortForm) override;
    String nameByNationalNumber(const XmlNode& element, bool shortForm) override;
    String recipientsSummary(const XmlNode& message, bool shortForm) override;
    void openViewer(XmlNode& message) override;
    void showDeliveryStatus(XmlNode& message) override;
    void refreshMessages() override;
    void showSentMessages() override;

    // New messages beyond this many open viewers wait in the inbox, so that an answer with
    // thousands of messages cannot bury the desktop in windows.
    static constexpr int kMostOpenViewers = 20;

private:
    void messageRemoved(const XmlNode& message);
    bool viewerRoomLeft();

    MessagingOwner& main_;
    MessageStores stores_;
    std::unique_ptr<DeliveryNotice> notice_;
};
