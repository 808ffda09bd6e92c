#pragma once

#include "core/String.h"

#include <string>
#include <unordered_set>
#include <vector>

class MessageStores;
class RequestWorker;
class XmlNode;

// One store's erase that may have reached the service without its answer coming back (cut off
// after the request went out): the service may have erased what no answer confirms, and its
// retry then finds nothing left to erase. The service's own list settles it: only what the erase
// asked for and the list no longer holds leaves the store, so that nothing the service still
// keeps is lost.
class EraseCheck {
public:
    // An erase of the messages with these mdt texts starts.
    void started(const std::vector<String>& mdts);
    // One attempt of the erase ended; one cut off after its request went out leaves it in doubt.
    void attemptEnded(const RequestWorker& worker);
    // The erase is over: whether it is in doubt about a message the store still holds.
    bool needed(const XmlNode& store) const;
    // The service's list: what the erase asked for and the list does not hold leaves the store.
    void settle(MessageStores& stores, XmlNode& store, const XmlNode& list);
    void clear();

private:
    std::unordered_set<std::string> asked_;
    bool inDoubt_ = false;
};
