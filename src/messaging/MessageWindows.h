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
    // The received messages (MO) of a poll answer, taken out of it; null when it has none.
    static std::unique_ptr<XmlNode> takeReceived(XmlNode& root);
    // The MO and MT steps of a poll answer, its received messages taken out of it before. The
    // inbox takes them in kReceivedPerSlice at a time, one slice per event; the poll's answer
    // stays pending until the last, so that no other poll starts before they are all in.
    void pollAnswer(const XmlNode& root, std::unique_ptr<XmlNode> received);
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
    static constexpr int kReceivedPerSlice = 2000;

private:
    void messageRemoved(const XmlNode& message);
    void takeReceivedSlice();
    bool viewerRoomLeft();
    void tellDesktop(const XmlNode& message);
    void notificationClicked(const String& msgID, bool reply);

    MessagingOwner& main_;
    MessageStores stores_;
    std::unique_ptr<DeliveryNotice> notice_;
    // Whether the received messages still waiting may open viewers; nothing closes a viewer
    // while they open, so once they are full the rest of an answer goes to the inbox only.
    bool viewerRoom_ = false;
    bool slicePosted_ = false;
};
