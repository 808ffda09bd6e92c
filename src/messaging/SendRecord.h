#pragma once

#include "core/String.h"

#include <vector>

class RecipientList;
class XmlNode;

// Whom a send names: picked contacts by their ids, typed numbers by themselves.
struct SendTargets {
    std::vector<String> contactIds;
    std::vector<String> numbers;
};

// Appends the pending outbox record of a message being sent (dispStatus, mdt, newSent, LOC and a
// Recipient per entry) as the outbox's last child, and collects the send's targets.
XmlNode& appendPendingRecord(XmlNode& outbox, const String& text, const RecipientList& recipients,
                             const String& now, SendTargets& targets);

// The dsms.asp form body. Each id and number is encoded on its own; ";" joins them.
String sendBody(const String& cn, const String& skey, const String& text, unsigned sci,
                const SendTargets& targets);

// Marks the record of the send just made (the newest still awaiting its answer) failed for every
// recipient, with the code and the reason as their status: the send never reached the service,
// the service refused it whole, or its answer was lost. It awaits no answer any more. Returns
// it, or null.
XmlNode* markSendFailed(XmlNode& outbox, const String& code, const String& reason,
                        const String& now);

// Stamps the record of the send just made (the newest still awaiting its answer) with the service's
// time and each recipient's message id or refusal. Returns that record, or null when none awaits an
// answer.
XmlNode* applySendAnswer(XmlNode& outbox, const XmlNode& answer, const String& now);
