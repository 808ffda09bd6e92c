/*
 * Builds recipient entries as Contact elements, whether picked or typed, so that readers of the
 * list treat both alike.
 */
#include "messaging/RecipientList.h"

#include "core/XmlNode.h"

#include <memory>

void RecipientList::appendContact(const XmlNode& contact) {
    auto copy = std::make_unique<XmlNode>();
    copy->copyFrom(contact);
    // The list owns its nodes, so release() must give up ownership here.
    entries_.append(copy.release());
}

void RecipientList::appendNumber(std::string_view msisdn, std::string_view ctGUID) {
    auto entry = std::make_unique<XmlNode>(nullptr, "Contact");
    entry->addChild("msisdn", msisdn);
    entry->addChild("ctGUID", ctGUID);
    entries_.append(entry.release());
}
