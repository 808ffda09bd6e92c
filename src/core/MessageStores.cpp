#include "core/MessageStores.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The Recipient a msgID element names, unless the element sits inside a status record (which a
// report replaces, and with it anything indexed inside it).
XmlNode* recipientOfMsgId(const XmlNode& msgId) {
    for (XmlNode* node = msgId.parent(); node; node = node->parent()) {
        if (node->nameRef() == "Recipient")
            return node;
        if (node->nameRef() == "smsStatus")
            return nullptr;
    }
    return nullptr;
}

// Every msgID element below node, in document order. Status records hold none that count, so
// the walk leaves them out when asked to.
template <typename Visit>
void forEachMsgId(const XmlNode& node, bool skipStatus, const Visit& visit) {
    // Views compare lengths first, which rejects almost every other name at once: the walk
    // meets every node of a large store.
    const std::string_view name = node.nameRef().view();
    if (name == std::string_view("msgID"))
        visit(node);
    if (skipStatus && name == std::string_view("smsStatus"))
        return;
    for (const XmlNode* child : node.children())
        forEachMsgId(*child, skipStatus, visit);
}

// The message of the store that node lies in, when it is a Message element.
XmlNode* storedMessageOf(const XmlNode& node, const XmlNode& store) {
    const XmlNode* entry = &node;
    while (entry->parent() && entry->parent() != &store)
        entry = entry->parent();
    if (entry->parent() != &store || entry->nameRef() != "Message")
        return nullptr;
    return const_cast<XmlNode*>(entry);
}

// A message of an answer that neither holds nor lies in another Message. Its content can move
// to a store as it is; the others are copied, so that no node still to be read is moved away or
// destroyed.
bool standsAlone(const XmlNode& message) {
    if (message.findAncestor("Message"))
        return false;
    for (const XmlNode* child : message.children()) {
        if (child->find("Message"))
            return false;
    }
    return true;
}

// Destroys every child in one go; the node keeps its name and text.
void dropChildren(XmlNode& node) {
    const XmlNode bare(nullptr, node.nameRef().view(), node.textRef().view());
    node.copyFrom(bare);
}

// A stored message becomes an answer's message. True when its content was taken, leaving the
// answer's element an empty node without a name.
bool fillFrom(XmlNode& stored, XmlNode& message) {
    if (!standsAlone(message)) {
        stored.copyFrom(message);
        return false;
    }
    stored.takeFrom(message);
    return true;
}

// The elements of an answer that held messages whose content a store took: left holding empty
// nodes, which go before the store's messages grow, so that what the answer held is not held
// beside them.
class TakenFrom {
public:
    void fill(XmlNode& stored, XmlNode& message) {
        XmlNode* holder = message.parent();
        if (fillFrom(stored, message) && holder && (holders_.empty() || holders_.back() != holder))
            holders_.push_back(holder);
    }
    // Destroys what the holders hold; nothing of theirs may be used after.
    void letGo() {
        // Inner holders first: emptying an outer one destroys those inside it.
        std::sort(holders_.begin(), holders_.end(), [](const XmlNode* a, const XmlNode* b) {
            const int depthA = a->depth(), depthB = b->depth();
            return depthA != depthB ? depthA > depthB : std::less<>()(a, b);
        });
        holders_.erase(std::unique(holders_.begin(), holders_.end()), holders_.end());
        for (XmlNode* holder : holders_)
            dropChildren(*holder);
        holders_.clear();
    }

private:
    std::vector<XmlNode*> holders_;
};

// The text of node's last direct child named name, as childText gives it, without a copy: valid
// while that child lives.
std::string_view lastChildText(const XmlNode& node, std::string_view name) {
    const std::span<XmlNode* const> children = node.children().items();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if ((*it)->nameRef().view() == name)
            return (*it)->textRef().view();
    }
    return {};
}

void collectMessages(XmlNode& node, std::vector<std::pair<std::string_view, XmlNode*>>& into) {
    if (node.nameRef() == "Message")
        into.emplace_back(lastChildText(node, "mdt"), &node);
    for (XmlNode* child : node.children())
        collectMessages(*child, into);
}

// The Message elements of an answer in ascending byte order of their mdt texts, equal times in
// document order, as findAll sorted by mdt lists them: a list of pointers instead of a sorted
// index holding a copy of every time, which a large answer would hold beside its tree.
std::vector<XmlNode*> messagesByTime(XmlNode& answer) {
    std::vector<std::pair<std::string_view, XmlNode*>> timed;
    collectMessages(answer, timed);
    std::stable_sort(timed.begin(), timed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<XmlNode*> messages;
    messages.reserve(timed.size());
    for (const auto& [time, message] : timed)
        messages.push_back(message);
    return messages;
}

// The merge of an inbox answer by msgID (see mergeInbox), but for the new messages' dispStatus:
// those are returned, in the order they were appended.
std::vector<XmlNode*> mergeByMsgId(XmlNode& inbox, XmlNode& answer, TakenFrom& taken) {
    // What replaced messages held, destroyed once the merge is done: the index views msgID
    // texts in it.
    XmlNode replaced;
    // The first msgID element of each text, as a search of the inbox would find it, names the
    // inbox message that holds it. Never a message nested inside one: replacing the outer
    // message would destroy it while the map still pointed at it. The keys view the texts of
    // the elements, which live to the merge's end.
    std::unordered_map<std::string_view, XmlNode*> byId;
    byId.reserve(static_cast<std::size_t>(inbox.children().count() + answer.children().count()));
    forEachMsgId(inbox, false, [&](const XmlNode& msgId) {
        byId.emplace(msgId.textRef().view(), storedMessageOf(msgId, inbox));
    });
    std::vector<XmlNode*> added;
    for (XmlNode* message : messagesByTime(answer)) {
        const std::string_view id = lastChildText(*message, "msgID");
        auto known = byId.find(id);
        if (known != byId.end() && known->second) {
            replaced.addChild({}).takeFrom(*known->second);
            taken.fill(*known->second, *message);
            continue;
        }
        auto stored = std::make_unique<XmlNode>();
        taken.fill(*stored, *message);
        added.push_back(stored.get());
        byId.emplace(id, stored.get());
        inbox.adoptChild(stored.release());
    }
    return added;
}

} // namespace

MessageStores::MessageStores() : inbox_(nullptr, "inbox"), outbox_(nullptr, "outbox") {}

void MessageStores::notifyRemoval(const XmlNode& message) const {
    if (removalListener_)
        removalListener_(message);
}

void MessageStores::clear() {
    waiting_.clear();
    nextWaiting_ = 0;
    for (XmlNode* store : {&inbox_, &outbox_}) {
        for (const XmlNode* message : store->children())
            notifyRemoval(*message);
        dropChildren(*store);
    }
}

XmlNode& MessageStores::addIncoming(const XmlNode& message) {
    auto copy = std::make_unique<XmlNode>();
    copy->copyFrom(message);
    return addUnread(std::move(copy));
}

XmlNode& MessageStores::addUnread(std::unique_ptr<XmlNode> message) {
    message->setAttribute("status", "1");
    XmlNode& added = *message;
    inbox_.adoptChild(message.release());
    return added;
}

void MessageStores::queueIncoming(std::unique_ptr<XmlNode> received) {
    if (received && !received->children().isEmpty())
        waiting_.push_back(std::move(received));
}

XmlNode* MessageStores::addNextIncoming() {
    while (!waiting_.empty()) {
        const NodeList& messages = waiting_.front()->children();
        if (nextWaiting_ < messages.count()) {
            auto stored = std::make_unique<XmlNode>();
            fillFrom(*stored, *messages.items()[static_cast<std::size_t>(nextWaiting_++)]);
            return &addUnread(std::move(stored));
        }
        waiting_.pop_front();
        nextWaiting_ = 0;
    }
    return nullptr;
}

int MessageStores::recipientCode(const XmlNode& recipient) {
    for (const XmlNode* child : recipient.children()) {
        if (const XmlNode* status = child->find("status"))
            return std::atoi(status->textRef().text());
    }
    return 0;
}

unsigned MessageStores::deliveryFlags(const XmlNode& message) {
    unsigned flags = 0;
    for (const XmlNode* recipient : message.findAll("Recipient")) {
        const int code = recipientCode(*recipient);
        flags |= code < 0 ? 1u : code == 0 ? 2u : 4u;
    }
    return flags;
}

void MessageStores::updateDispStatus(XmlNode& message) {
    message.setAttribute("dispStatus", formatted("%u", deliveryFlags(message)).view());
}

int MessageStores::applyDeliveryReports(const XmlNode& reports) {
    // One pass over the outbox instead of one per report keeps a large batch linear, and only
    // the ids the batch names are indexed: a batch is small beside a large outbox. Keys view the
    // msgID texts, which the reports never change (status records are left out).
    std::unordered_map<std::string_view, std::vector<XmlNode*>> recipientsById;
    recipientsById.reserve(static_cast<std::size_t>(reports.children().count()));
    for (const XmlNode* report : reports.children()) {
        for (const XmlNode* child : report->children()) {
            if (child->nameRef() == "msgID")
                recipientsById.try_emplace(child->textRef().view());
        }
    }
    forEachMsgId(outbox_, true, [&](const XmlNode& msgId) {
        const auto wanted = recipientsById.find(msgId.textRef().view());
        if (wanted == recipientsById.end())
            return;
        if (XmlNode* recipient = recipientOfMsgId(msgId))
            wanted->second.push_back(recipient);
    });
    std::set<XmlNode*> touched;
    int matched = 0;
    for (const XmlNode* report : reports.children()) {
        const String id = report->childText("msgID");
        auto found = recipientsById.find(id.view());
        if (found == recipientsById.end())
            continue;
        const String mdt = report->childText("mdt");
        XmlNode* target = nullptr;
        for (auto it = found->second.rbegin(); it != found->second.rend() && !target; ++it) {
            if ((*it)->childText("mdt") == mdt)
                target = *it;
        }
        if (!target)
            continue;
        ++matched;
        if (XmlNode* message = target->findAncestor("Message"))
            touched.insert(message);
        if (const XmlNode* status = report->find("smsStatus")) {
            XmlNode* own = nullptr;
            for (XmlNode* child : target->children()) {
                if (child->nameRef() == "smsStatus") {
                    own = child;
                    break;
                }
            }
            if (!own)
                own = &target->addChild("smsStatus");
            own->copyFrom(*status);
        }
        // The report says where it was delivered, which the notice names; the send's answer
        // does not.
        if (const String device = report->childText("device"); !device.isEmpty())
            target->setAttribute("device", device.view());
        target->setAttribute("NewDR", "TRUE");
    }
    for (XmlNode* message : touched)
        updateDispStatus(*message);
    return matched;
}

void MessageStores::mergeInbox(XmlNode& answer, const std::function<void(XmlNode&)>& opened) {
    while (addNextIncoming()) {
    }
    TakenFrom taken;
    const std::vector<XmlNode*> added = mergeByMsgId(inbox_, answer, taken);
    // The merge's own lists have gone, and what the answer held goes now, before the new
    // messages grow into the room they leave.
    taken.letGo();
    for (XmlNode* message : added) {
        message->setAttribute("dispStatus", "0");
        if (!(message->childText("readInd") == "-1") && opened)
            opened(*message);
    }
}

void MessageStores::replaceOutbox(XmlNode& answer) {
    for (const XmlNode* message : outbox_.children())
        notifyRemoval(*message);
    dropChildren(outbox_);
    TakenFrom taken;
    for (XmlNode* message : messagesByTime(answer)) {
        auto stored = std::make_unique<XmlNode>();
        taken.fill(*stored, *message);
        outbox_.adoptChild(stored.release());
    }
    taken.letGo();
    for (XmlNode* message : outbox_.children())
        updateDispStatus(*message);
}

int MessageStores::removeErased(XmlNode& store, const XmlNode& answer) {
    int removed = 0;
    for (const XmlNode* erased : answer.findAll("Message")) {
        if (!(erased->childText("rc") == "0"))
            continue;
        const String mdt = erased->childText("mdt");
        for (XmlNode* message : store.children()) {
            if (message->nameRef() == "Message" && message->childText("mdt") == mdt) {
                destroy(*message);
                ++removed;
                break;
            }
        }
    }
    return removed;
}

int MessageStores::removeUnlisted(XmlNode& store, const std::unordered_set<std::string>& asked,
                                  const XmlNode& list) {
    std::unordered_set<std::string> listed;
    for (const XmlNode* message : list.findAll("Message"))
        listed.insert(message->childText("mdt").str());
    std::vector<XmlNode*> gone;
    for (XmlNode* message : store.children()) {
        const std::string mdt = message->childText("mdt").str();
        if (message->nameRef() == "Message" && asked.contains(mdt) && !listed.contains(mdt))
            gone.push_back(message);
    }
    for (XmlNode* message : gone)
        destroy(*message);
    return static_cast<int>(gone.size());
}

void MessageStores::destroy(XmlNode& message) {
    notifyRemoval(message);
    if (XmlNode* store = message.parent())
        store->detach(&message);
    delete &message;
}
