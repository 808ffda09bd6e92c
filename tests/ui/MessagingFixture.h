/*
 * Gives tests the main window's message panels and notice, along with short ways to fill the
 * message stores from XML text. SetUp finds the three windows after the base class has built the
 * application, and stops the test if one is missing.
 */
#pragma once

#include "AppFixture.h"
#include "ParsedTree.h"
#include "core/MessageStores.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/DeliveryNotice.h"
#include "messaging/DeliveryStatusPanel.h"
#include "messaging/MessageViewer.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagesPanel.h"

#include <memory>
#include <string>

// The program's own message windows, filled with the answers the service would give; the
// platform's edges (save dialog, sound) are the app fixture's recording doubles.
class MessagingFixture : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The cast gives null for a missing panel or one of another class, which the assertions
        // below catch.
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

    // Received messages are merged into those already held, while a sent answer replaces the whole
    // outbox and destroys its old nodes.
    void loadInbox(const std::string& answer) { stores().mergeInbox(*tree(answer), nullptr); }
    void loadOutbox(const std::string& answer) { stores().replaceOutbox(*tree(answer)); }

    // Owned by the application, not by the fixture.
    MessagesPanel* messages = nullptr;
    DeliveryStatusPanel* status = nullptr;
    DeliveryNotice* notice = nullptr;
};
