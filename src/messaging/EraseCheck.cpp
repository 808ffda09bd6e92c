/*
 * Keeps the mdt texts of one erase and a flag for doubt, so that afterwards the store can be
 * compared with the service's list.
 */
#include "messaging/EraseCheck.h"

#include "core/MessageStores.h"
#include "core/XmlNode.h"
#include "net/RequestWorker.h"

#include <algorithm>

void EraseCheck::started(const std::vector<String>& mdts) {
    clear();
    for (const String& mdt : mdts)
        asked_.insert(mdt.str());
}

void EraseCheck::attemptEnded(const RequestWorker& worker) {
    // The flag is only ever set here: a later attempt that succeeds does not take back the doubt
    // an earlier one left.
    if (worker.failed() && !worker.neverSent())
        inDoubt_ = true;
}

bool EraseCheck::needed(const XmlNode& store) const {
    if (!inDoubt_)
        return false;
    return std::any_of(store.children().begin(), store.children().end(), [&](const XmlNode* kept) {
        return asked_.contains(kept->childText("mdt").str());
    });
}

void EraseCheck::settle(MessageStores& stores, XmlNode& store, const XmlNode& list) {
    stores.removeUnlisted(store, asked_, list);
    clear();
}

void EraseCheck::clear() {
    asked_.clear();
    inDoubt_ = false;
}
