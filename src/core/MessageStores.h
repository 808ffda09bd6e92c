#pragma once

#include "core/XmlNode.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

// The inbox and the outbox: two trees whose children are Message elements, kept for the main
// window's whole life and emptied at logout. Loads, poll answers and erase answers change them
// here; whoever refers to a message hears of it before it is destroyed.
class MessageStores {
public:
    // Called with every message just before it is destroyed (erased, replaced by a load,
    // emptied at logout), so that no window keeps acting on it.
    using RemovalListener = std::function<void(const XmlNode& message)>;

    MessageStores();

    XmlNode& inbox() { return inbox_; }
    XmlNode& outbox() { return outbox_; }
    const XmlNode& inbox() const { return inbox_; }
    const XmlNode& outbox() const { return outbox_; }
    void setRemovalListener(RemovalListener listener) { removalListener_ = std::move(listener); }

    // Empties both stores.
    void clear();

    // One new incoming message of a poll answer: an unread copy appended to the inbox.
    XmlNode& addIncoming(const XmlNode& message);
    // The received messages of a poll answer (the children of received) wait behind any that
    // wait already, to be taken in one at a time, so that thousands of them need not hold up
    // the window at once. A logout drops them; an inbox load takes them in first, since they
    // came before it.
    void queueIncoming(std::unique_ptr<XmlNode> received);
    // Moves the next waiting message into the inbox as addIncoming adds a copy; null when none
    // waits.
    XmlNode* addNextIncoming();
    bool incomingWaiting() const { return !waiting_.empty(); }
    // The delivery reports of a poll answer: each report matched to an outbox recipient by
    // msgID and mdt takes the report's smsStatus, its device when it names one, and NewDR
    // "TRUE"; the touched messages get
    // their dispStatus again. Returns the number of reports that matched.
    int applyDeliveryReports(const XmlNode& reports);

    // An inbox answer merged by msgID: known messages replaced in place, new ones appended with
    // dispStatus "0". Calls opened for every new message that is not marked read, once all are
    // in. The messages are taken out of the answer rather than copied, and the elements that
    // held them are emptied before the stored messages grow, so a large answer is not held
    // twice.
    void mergeInbox(XmlNode& answer, const std::function<void(XmlNode&)>& opened);
    // An outbox answer replaces the whole outbox, local records included; its messages are
    // taken out of the answer as the inbox's are.
    void replaceOutbox(XmlNode& answer);
    // An erase answer: every listed message with rc "0" leaves the store, found by its mdt.
    // Returns the number of messages removed.
    int removeErased(XmlNode& store, const XmlNode& answer);
    // The service's list after an erase whose answer may have been lost: every message asked
    // to be erased (by its mdt text) that the list no longer holds leaves the store; every
    // other one stays. Returns the number of messages removed.
    int removeUnlisted(XmlNode& store, const std::unordered_set<std::string>& asked,
                       const XmlNode& list);
    // Detaches one message from the store it is in and destroys it.
    void destroy(XmlNode& message);

    // The delivery flags over a message's recipients: 1 pending, 2 delivered, 4 failed.
    static unsigned deliveryFlags(const XmlNode& message);
    static void updateDispStatus(XmlNode& message);
    // A recipient's delivery code: the first status element below it; none counts as 0.
    static int recipientCode(const XmlNode& recipient);

private:
    void notifyRemoval(const XmlNode& message) const;
    XmlNode& addUnread(std::unique_ptr<XmlNode> message);

    XmlNode inbox_;
    XmlNode outbox_;
    RemovalListener removalListener_;
    // Lists of received messages; the first one's messages before nextWaiting have gone in.
    std::deque<std::unique_ptr<XmlNode>> waiting_;
    int nextWaiting_ = 0;
};
