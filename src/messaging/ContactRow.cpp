/*
 * Builds a contact's list text from its XML, writing the number in national or international form.
 */
#include "messaging/ContactRow.h"

#include "core/CountryTable.h"
#include "core/XmlNode.h"

String contactRowText(const XmlNode& contact, const String& ownDialCode) {
    const String name = contact.childText("displayName");
    String number = contact.childText("msisdn");
    if (number.isEmpty())
        return name;
    if (number.charAt(0) == '+')
        number = number.mid(1);
    const String code = CountryTable::dialCodeForNumber(number.view());
    if (!code.isEmpty() && "+" + code == ownDialCode) {
        String national = number.mid(code.length());
        // With own code "+27", "27821234567" becomes "821234567" and then "0821234567"; a rest
        // already starting with "0" is kept.
        if (national.charAt(0) != '0')
            national = "0" + national;
        return formatted("%s\t%s", name.text(), national.text());
    }
    return formatted("%s\t+%s", name.text(), number.text());
}
