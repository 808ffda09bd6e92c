/*
 * Keeps the outbox record of a message in step with its send, and builds the form that is sent.
 * appendPendingRecord() adds the record with a newSent mark and sorts the recipients into
 * SendTargets, from which sendBody() makes the request. Afterwards either applySendAnswer() or
 * markSendFailed() finds the record by that mark, removes the mark and writes the outcome. Each
 * send should therefore be closed by just one of the two: a second call would find an older marked
 * record or none.
 */
#include "messaging/SendRecord.h"

#include "core/FormEncode.h"
#include "core/XmlNode.h"
#include "messaging/RecipientList.h"

namespace {

// The text of the first direct child so named, created when missing.
void setChild(XmlNode& node, std::string_view name, std::string_view value) {
    // Only direct children are compared, because a record and its Recipients each have a
    // dispStatus of their own.
    for (XmlNode* child : node.children()) {
        if (child->nameRef() == name) {
            child->setText(value);
            return;
        }
    }
    node.addChild(name, value);
}

XmlNode* firstChild(XmlNode& node, std::string_view name) {
    for (XmlNode* child : node.children()) {
        if (child->nameRef() == name)
            return child;
    }
    return nullptr;
}

String joined(const std::vector<String>& items) {
    String text;
    for (const String& item : items) {
        if (!text.isEmpty())
            text += ";";
        // Items are encoded before joining, so the separators stay plain: "12" and "34" give
        // "12;34".
        text += formEncode(item);
    }
    return text;
}

// The record's Recipient whose number ends with the last 7 characters of the answer's number.
XmlNode* matchingRecipient(const XmlNode& record, const String& answerNumber) {
    String number = answerNumber;
    if (number.charAt(0) == '+')
        number = number.mid(1);
    // Comparing only the tail lets national and international forms meet: "+15550123456" gives
    // "0123456", which also ends "05550123456". Dropping the "+" matters for short numbers, where
    // it would otherwise be part of the tail.
    const String tail = number.right(7);
    // Every string ends with an empty one, so without this check an answer with no number would
    // match the first recipient.
    if (tail.isEmpty())
        return nullptr;
    for (XmlNode* msisdn : record.findAll("msisdn")) {
        if (msisdn->textRef().view().ends_with(tail.view()))
            return msisdn->findAncestor("Recipient");
    }
    return nullptr;
}

// The record of the send in flight: the newest that still awaits its answer. The send worker
// serves one send at a time, and every send that ends without an answer gives up its mark.
XmlNode* awaitingRecord(XmlNode& outbox) {
    XmlNode* record = nullptr;
    // Each match replaces the one before, so the last one stays; new records are added at the end
    // of the outbox, which makes it the newest.
    for (const XmlNode* mark : outbox.findAll("newSent", "TRUE"))
        record = mark->findAncestor("Message");
    return record;
}

} // namespace

XmlNode& appendPendingRecord(XmlNode& outbox, const String& text, const RecipientList& recipients,
                             const String& now, SendTargets& targets) {
    XmlNode& record = outbox.addChild("Message", text.view());
    record.addChild("dispStatus", "1");
    record.addChild("mdt", now.view());
    // This mark is how awaitingRecord() finds the record again once the send has ended.
    record.addChild("newSent", "TRUE");
    record.addChild("LOC", "OUTBOX");
    for (const XmlNode* entry : recipients.entries()) {
        const String msisdn = entry->childText("msisdn");
        const String ctGUID = entry->childText("ctGUID");
        XmlNode& recipient = record.addChild("Recipient");
        recipient.addChild("msisdn", msisdn.view());
        recipient.addChild("dispStatus", "1");
        XmlNode& status = recipient.addChild("smsStatus");
        status.addChild("status", "-2");
        status.addChild("smsStatusText", "pending");
        // An entry goes into exactly one of the two lists, by its ctGUID. The lists are added to
        // and not cleared, so the caller passes empty targets.
        if (ctGUID.view() == RecipientList::typedNumberId)
            targets.numbers.push_back(msisdn);
        else
            targets.contactIds.push_back(ctGUID);
    }
    return record;
}

String sendBody(const String& cn, const String& skey, const String& text, unsigned sci,
                const SendTargets& targets) {
    String body = formatted("cn=%s&skey=%s&msg=%s&sci=%u", formEncode(cn).text(), skey.text(),
                            formEncode(text).text(), sci);
    // A parameter is left out when its list is empty. Ids A and B with no typed number add
    // "&toCTs=A;B" and no toNRs.
    if (!targets.contactIds.empty())
        body += "&toCTs=" + joined(targets.contactIds);
    if (!targets.numbers.empty())
        body += "&toNRs=" + joined(targets.numbers);
    return body;
}

XmlNode* markSendFailed(XmlNode& outbox, const String& code, const String& reason,
                        const String& now) {
    XmlNode* record = awaitingRecord(outbox);
    if (!record)
        return nullptr;
    // detach() only takes the node out of the record, so it is deleted here. With the mark gone, a
    // later answer cannot land on this record.
    if (XmlNode* newSent = firstChild(*record, "newSent"); newSent && record->detach(newSent))
        delete newSent;
    for (XmlNode* recipient : record->children()) {
        if (recipient->nameRef() != "Recipient")
            continue;
        XmlNode* status = firstChild(*recipient, "smsStatus");
        if (!status)
            status = &recipient->addChild("smsStatus");
        setChild(*recipient, "dispStatus", "4");
        setChild(*status, "status", code.view());
        setChild(*status, "smsStatusText", reason.view());
        setChild(*status, "errShortText", reason.view());
        setChild(*status, "smsStatusDate", now.view());
    }
    // The same value that applySendAnswer() arrives at when a recipient is refused (1 | 4 = 5).
    setChild(*record, "dispStatus", "5");
    return record;
}

XmlNode* applySendAnswer(XmlNode& outbox, const XmlNode& answer, const String& now) {
    XmlNode* record = awaitingRecord(outbox);
    if (!record)
        return nullptr;
    setChild(*record, "mdt", answer.childText("mdt").view());
    if (XmlNode* newSent = firstChild(*record, "newSent"); newSent && record->detach(newSent))
        delete newSent;
    // Starts at 1 and gains 4 with the first refusal; further refusals change nothing. Result
    // codes "0" and "12" give 1 | 4, stored as "5", while all "0" gives "1".
    unsigned flags = 1;
    for (const XmlNode* sent : answer.findAll("Recipient")) {
        XmlNode* recipient = matchingRecipient(*record, sent->childText("msisdn"));
        // An answer for a number the record does not hold is skipped and leaves the flags alone; a
        // recipient without an answer keeps its pending status.
        if (!recipient)
            continue;
        XmlNode* status = firstChild(*recipient, "smsStatus");
        if (!status)
            status = &recipient->addChild("smsStatus");
        const String rc = sent->childText("rc");
        if (rc == "0") {
            setChild(*recipient, "msgID", sent->childText("msgID").view());
            setChild(*recipient, "dispStatus", "1");
            // The same pair appendPendingRecord() wrote: an accepted message still counts as
            // pending, now with the msgID to know it by.
            setChild(*status, "status", "-2");
            setChild(*status, "smsStatusText", "pending");
        } else {
            flags |= 4;
            setChild(*recipient, "dispStatus", "4");
            setChild(*status, "smsStatusDate", now.view());
            // For a refusal, the reason is the text of the answer's Recipient element itself and
            // the code is its rc.
            setChild(*status, "smsStatusText", sent->textRef().view());
            setChild(*status, "status", rc.view());
        }
    }
    setChild(*record, "dispStatus", formatted("%u", flags).view());
    return record;
}
