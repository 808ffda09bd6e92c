/*
 * Finds a name to show for a phone number by comparing number endings, so that a number stored
 * with a country code can still meet one without it. Both lookups cut a tail from the element's
 * msisdn, take the first contact that ends with it and fall back to the number when there is none.
 */
#include "messaging/RecipientNames.h"

#include "core/CountryTable.h"
#include "core/XmlNode.h"

namespace {

// The first Contact whose msisdn ends with tail; null when none does. An empty tail matches no
// one.
const XmlNode* contactEndingWith(const XmlNode& contacts, std::string_view tail) {
    // A string always ends with the empty string, so without this test an element with no number
    // would get the first contact's name.
    if (tail.empty())
        return nullptr;
    for (XmlNode* contact : contacts.findAll("Contact")) {
        if (contact->childText("msisdn").view().ends_with(tail))
            return contact;
    }
    return nullptr;
}

// A found contact decides the result even when its displayName is empty. Without one, the short
// form turns 01701234567 into #4567.
String nameOrNumber(const XmlNode* contact, const String& number, bool shortForm) {
    if (contact)
        return contact->childText("displayName");
    if (shortForm)
        return formatted("#%s", number.right(4).text());
    return number;
}

} // namespace

String nameByNumberTail(const XmlNode& contacts, const XmlNode& element, bool shortForm) {
    const String number = element.childText("msisdn");
    return nameOrNumber(contactEndingWith(contacts, number.right(8).view()), number, shortForm);
}

String nameByNationalNumber(const XmlNode& contacts, const XmlNode& element, bool shortForm) {
    const String number = element.childText("msisdn");
    String international = number;
    if (international.charAt(0) == '+')
        international = international.mid(1);
    // With dial code 49, +491701234567 is searched for as 1701234567. An empty code cuts nothing
    // off, so the whole number must match.
    const String code = CountryTable::dialCodeForNumber(international.view());
    const String national = international.mid(code.length());
    return nameOrNumber(contactEndingWith(contacts, national.view()), number, shortForm);
}

String recipientsSummary(const XmlNode& contacts, const XmlNode& message, bool shortForm) {
    const SortedNodeList recipients = message.findAll("Recipient");
    if (recipients.count() >= 2)
        return "[...]";
    if (recipients.isEmpty())
        return String();
    return nameByNumberTail(contacts, *recipients.first(), shortForm);
}
