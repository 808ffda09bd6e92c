#pragma once

#include "AppFixture.h"
#include "core/MessageStores.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/DeliveryStatusPanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessagesPanel.h"
#include "messaging/MessagingHost.h"
#include "net/RequestContext.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

// The message windows' view of the main window, recorded; names are the numbers themselves,
// "#" and the last four digits in short form, as for numbers no contact has.
class RecordingMessagingHost : public MessagingHost {
public:
    RecordingMessagingHost(PanelOwner& owner, RequestContext& context)
        : owner_(owner), context_(context), session_("127.0.0.1") {
        stores.setRemovalListener([this](const XmlNode& message) {
            MessageViewer::closeViewersOf(message);
            if (status)
                status->forget(message);
        });
    }

    MessageStores& messageStores() override { return stores; }
    SessionRecord& session() override { return session_; }
    RequestContext& requestContext() override { return context_; }
    bool processAnswer(const XmlNode& root, bool) override {
        const XmlNode* response = root.find("Response");
        return response && std::atoi(response->childText("rc").text()) == 0;
    }
    void showError(const String& text) override { errors.push_back(text.str()); }
    void reportSystemError() override { errors.push_back("system error"); }
    SavePathDialog* saveDialog() override { return &dialog; }
    void playNewMessageSound() override { ++sounds; }
    void setComposeText(const String& text) override { composeText = text.str(); }
    void setOnlyRecipient(const String& msisdn, const String& ctGUID) override {
        recipient = msisdn.str() + "/" + ctGUID.str();
    }
    const XmlNode* contacts() override { return &contactsRoot; }
    String nameByNumberTail(const XmlNode& element, bool shortForm) override {
        return name(element.childText("msisdn"), shortForm);
    }
    String nameByNationalNumber(const XmlNode& element, bool shortForm) override {
        return name(element.childText("msisdn"), shortForm);
    }
    String recipientsSummary(const XmlNode& message, bool shortForm) override {
        const SortedNodeList recipients = message.findAll("Recipient");
        if (recipients.count() >= 2)
            return "[...]";
        return recipients.isEmpty() ? String() : nameByNumberTail(*recipients.first(), shortForm);
    }
    void openViewer(XmlNode& message) override {
        viewers.emplace_back(new MessageViewer(owner_, *this, message));
    }
    void showDeliveryStatus(XmlNode& message) override {
        if (status)
            status->takeMessage(message);
        ++statusShown;
    }
    void refreshMessages() override {
        ++refreshes;
        if (messages)
            messages->refresh();
    }
    void showSentMessages() override {
        if (messages)
            messages->showSentView();
    }

    // The viewers still open.
    std::vector<MessageViewer*> openViewers() const {
        std::vector<MessageViewer*> open;
        for (const QPointer<MessageViewer>& viewer : viewers) {
            if (viewer && viewer->isVisible())
                open.push_back(viewer.data());
        }
        return open;
    }

    MessageStores stores;
    XmlNode contactsRoot{nullptr, "contacts"};
    ScriptedSaveDialog dialog;
    MessagesPanel* messages = nullptr;
    DeliveryStatusPanel* status = nullptr;
    std::vector<std::string> errors;
    std::string composeText;
    std::string recipient;
    std::vector<QPointer<MessageViewer>> viewers;
    int sounds = 0;
    int statusShown = 0;
    int refreshes = 0;

private:
    static String name(const String& number, bool shortForm) {
        return shortForm ? String("#") + number.right(4) : number;
    }

    PanelOwner& owner_;
    RequestContext& context_;
    SessionRecord session_;
};

// The program offscreen with the message panels made on a recording host.
class MessagingFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        context = std::make_unique<RequestContext>(main(), network, endpoint);
        host = std::make_unique<RecordingMessagingHost>(main(), *context);
        messages = new MessagesPanel(main(), *host, main().container(1));
        status = new DeliveryStatusPanel(main(), *host, main().container(1));
        notice = std::make_unique<DeliveryNotice>(main(), *host);
        host->messages = messages;
        host->status = status;
    }
    void TearDown() override {
        for (MessageViewer* viewer : host->openViewers())
            viewer->close();
        pump();
        notice.reset();
        delete messages;
        delete status;
        host.reset();
        context.reset();
        AppFixture::TearDown();
    }

    static std::unique_ptr<XmlNode> tree(const std::string& text) {
        auto root = std::make_unique<XmlNode>();
        String body(text);
        EXPECT_TRUE(root->parse(body)) << text;
        return root;
    }
    void loadInbox(const std::string& answer) { host->stores.mergeInbox(*tree(answer), nullptr); }
    void loadOutbox(const std::string& answer) { host->stores.replaceOutbox(*tree(answer)); }

    std::unique_ptr<RequestContext> context;
    std::unique_ptr<RecordingMessagingHost> host;
    MessagesPanel* messages = nullptr;
    DeliveryStatusPanel* status = nullptr;
    std::unique_ptr<DeliveryNotice> notice;
};
