#pragma once

#include "core/XmlNode.h"

#include <string>

// The outbox answer of three sent messages, each to one number that no contact has, none
// reported yet; the first is still pending at the service.
inline const char* const threeSentMessages =
    "<Response>"
    "<Message mdt=\"1\"><Recipient msisdn=\"27829990002\" msgID=\"1\">"
    "<smsStatus status=\"-2\"/></Recipient>the first twenty characters and more</Message>"
    "<Message mdt=\"2\"><Recipient msisdn=\"27829990003\" msgID=\"2\"/>short</Message>"
    "<Message mdt=\"3\"><Recipient msisdn=\"27829990004\" msgID=\"3\"/>third</Message>"
    "</Response>";

// One delivery report of a poll answer.
inline std::string deliveryReport(const char* id, const char* status, const char* device = "") {
    return std::string("<Report msgID=\"") + id + "\" mdt=\"\" device=\"" + device +
           "\"><smsStatus status=\"" + status + "\"/></Report>";
}

// The device a report names goes with the recipient, as the poll answer's recipient carries it.
inline void setRecipientDevice(XmlNode& outbox, int message, const char* device) {
    outbox.children().items()[message]->find("Recipient")->setAttribute("device", device);
}
