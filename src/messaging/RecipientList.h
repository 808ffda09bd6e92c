#pragma once

#include "core/NodeList.h"

#include <string_view>

class XmlNode;

// Who the next message goes to, in the order the entries were added. The list owns its entries:
// picked contacts are deep copies, so later changes to the contact list never reach them.
class RecipientList {
public:
    // The ctGUID of a number the user typed rather than picked.
    static constexpr std::string_view typedNumberId = "bogus";

    RecipientList() = default;
    RecipientList(const RecipientList&) = delete;
    RecipientList& operator=(const RecipientList&) = delete;

    // Destroys every entry.
    void clear() { entries_.clear(); }
    // Appends a deep copy of a Contact element.
    void appendContact(const XmlNode& contact);
    // Appends an entry with msisdn and ctGUID (a typed number unless a contact's id is given).
    void appendNumber(std::string_view msisdn, std::string_view ctGUID = typedNumberId);

    const NodeList& entries() const { return entries_; }
    int count() const { return entries_.count(); }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    NodeList entries_;
};
