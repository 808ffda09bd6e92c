#pragma once

#include "AppFixture.h"
#include "core/MessageStores.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/DeliveryStatusPanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagesPanel.h"
#include "messaging/RecipientList.h"

#include <memory>
#include <string>

// The program's own message windows, filled with the answers the service would give; the
// platform's edges (save dialog, sound) are the app fixture's recording doubles.
class MessagingFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        messages = qobject_cast<MessagesPanel*>(main().findPanel(MessagesPanel::templateId));
        status =
            qobject_cast<DeliveryStatusPanel*>(main().findPanel(DeliveryStatusPanel::templateId));
        notice = qobject_cast<DeliveryNotice*>(main().findFloating(DeliveryNotice::templateId));
        ASSERT_NE(messages, nullptr);
        ASSERT_NE(status, nullptr);
        ASSERT_NE(notice, nullptr);
    }

    MessageWindows& windows() { return main().messageWindows(); }
    MessageStores& stores() { return windows().messageStores(); }

    static std::unique_ptr<XmlNode> tree(const std::string& text) {
        auto root = std::make_unique<XmlNode>();
        String body(text);
        EXPECT_TRUE(root->parse(body)) << text;
        return root;
    }
    void loadInbox(const std::string& answer) { stores().mergeInbox(*tree(answer), nullptr); }
    void loadOutbox(const std::string& answer) { stores().replaceOutbox(*tree(answer)); }
    // The contact list as the contacts answer fills it.
    void loadContacts(const std::string& answer) {
        String text(answer);
        ASSERT_TRUE(main().contactsRoot().parse(text)) << answer;
    }

    std::string composeText() { return main().composeBuffer().str(); }
    // The one recipient the compose panel addresses, as "msisdn/ctGUID"; empty when there is
    // none, "several" when there are more.
    std::string onlyRecipient() {
        const RecipientList& recipients = main().recipients();
        if (recipients.isEmpty())
            return std::string();
        if (recipients.count() > 1)
            return "several";
        const XmlNode& entry = *recipients.entries().first();
        return entry.childText("msisdn").str() + "/" + entry.childText("ctGUID").str();
    }

    MessagesPanel* messages = nullptr;
    DeliveryStatusPanel* status = nullptr;
    DeliveryNotice* notice = nullptr;
};
