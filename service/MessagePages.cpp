/*
 * Handles the message pages: sending one text to a list of recipients, and loading or erasing
 * received and sent messages. A send checks the session, the account's right to send, the body and
 * the recipient list in that order, and only then opens a transaction that writes the message, the
 * credits taken and the deliveries. Loading and erasing share a page and are told apart by whether
 * the request has a deleteMsgs field. The handlers keep no state of their own and work through the
 * context's stores. An empty result from requireSession() means the refusal is already set, so the
 * handler must just return.
 */
#include "MessagePages.h"

#include "Answer.h"
#include "Clock.h"
#include "Delivery.h"
#include "Page.h"
#include "TextRules.h"

namespace {

// Compared with std::string::size(), so it counts bytes: a character that takes two bytes counts
// twice. A body of 640 bytes passes and one of 641 is refused.
constexpr size_t maxMessageBytes = 640;
// Counted over both recipient lists together, refused entries included: 50 pass, 51 refuse the
// whole send.
constexpr size_t maxRecipients = 50;

// A refusal of 0 means the message may still go to this number; any other value is answered as the
// recipient's rc, with reason as its text.
struct Target {
    std::string msisdn;
    std::string name;
    int refusal = 0;
    std::string reason;
};

// Lists contacts first, then typed numbers. A bad entry stays in the list with its refusal, so the
// client gets a row for it and the other recipients are still served. A number named in both lists
// gives two targets, each handled on its own.
std::vector<Target> targets(ServiceContext& context, const Account& sender,
                            const httplib::Request& request) {
    std::vector<Target> list;
    for (const auto& guid : text_rules::splitList(field(request, "toCTs"))) {
        auto contact = context.stores.contacts.find(sender.id, guid);
        if (!contact) {
            // The client matches answers by number: an erased contact's number lets it mark
            // the right recipient; an id never issued matches none.
            auto erased = context.stores.contacts.find(sender.id, guid, true);
            list.push_back({erased ? erased->msisdn : guid.substr(0, 40), "",
                            sendrc::unknownContact, "unknown contact"});
        } else {
            // The contact's number is normalised with the sender's dial code at each send; an
            // empty result marks it as invalid, and the number is then answered as stored.
            std::string n = text_rules::normaliseNumber(contact->msisdn, sender.dialCode);
            if (n.empty())
                list.push_back({contact->msisdn, contact->displayName, sendrc::invalidNumber,
                                "invalid number"});
            else
                list.push_back({n, contact->displayName, 0, ""});
        }
    }
    for (const auto& number : text_rules::splitList(field(request, "toNRs"))) {
        // A typed number has no contact name, so its normalised form serves as both. A refused one
        // is echoed as typed, cut to 20 bytes.
        std::string n = text_rules::normaliseNumber(number, sender.dialCode);
        if (n.empty())
            list.push_back({number.substr(0, 20), "", sendrc::invalidNumber, "invalid number"});
        else
            list.push_back({n, n, 0, ""});
    }
    return list;
}

void send(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    auto sender = requireSession(context, request, response);
    if (!sender)
        return;
    if (!sender->maySend()) {
        sendAnswer(response, refusal(rc::notAllowed, "this account may not send messages"));
        return;
    }
    std::string body = field(request, "msg");
    if (body.empty() || body.size() > maxMessageBytes) {
        sendAnswer(response, refusal(rc::badMessage, body.empty() ? "the message is empty"
                                                                  : "the message is too long"));
        return;
    }
    std::vector<Target> list = targets(context, *sender, request);
    // Only an empty or overlong list refuses the send as a whole; a refused target inside the list
    // does not.
    if (list.empty() || list.size() > maxRecipients) {
        sendAnswer(response,
                   refusal(rc::badField, list.empty() ? "no recipients" : "too many recipients"));
        return;
    }
    // Read once, so the stamp, each route and each report's due time start from the same moment.
    int64_t now = clock_text::nowMs();
    std::string sci = field(request, "sci").substr(0, 11);
    XmlElement answer = okAnswer();
    // One transaction: a send is there whole, credits and deliveries included, or not at all.
    context.stores.db.transaction([&] {
        // Must come before the loop: addRecipient() needs the id. The mdt may lie later than now
        // if the account's second was already taken.
        MessageStore::Stamp sent = context.stores.messages.recordSent(sender->id, body, sci, now);
        Delivery delivery(context);
        answer.set("pt", context.options.pollSeconds).set("mdt", sent.mdt);
        for (auto& target : list) {
            XmlElement recipient("Recipient");
            recipient.set("msisdn", target.msisdn);
            // The order of the tests matters: a target already refused takes no credit. Credits
            // are taken one target at a time, so if takeCredit() first fails at the third of three
            // good targets, the first two are still sent and the third is answered with noCredits.
            if (target.refusal == 0 && !context.stores.accounts.takeCredit(sender->id)) {
                target.refusal = sendrc::noCredits;
                target.reason = "no credits left";
            }
            if (target.refusal != 0) {
                recipient.set("rc", target.refusal).text(target.reason);
            } else {
                // The route is settled first because its outcome and device are stored in the
                // recipient's row. The client sees only rc 0 and the msgID now; the outcome
                // follows in the delivery report.
                Delivery::Route route = delivery.route(*sender, target.msisdn, body, sci, now);
                std::string msgId = context.stores.messages.addRecipient(
                    sent.id, target.msisdn, target.name, route.outcome, route.device,
                    now + context.options.reportDelayMs);
                recipient.set("rc", 0).set("msgID", msgId);
            }
            answer.add(recipient);
        }
    });
    // Read after the transaction, so the account element shows the credits left by this send.
    answer.add(currentAccount(context, sender->id));
    sendAnswer(response, answer);
}

// Answers one row for each listed time: rc 0 if something was erased, 1 if nothing matched. A time
// that matches nothing does not stop the others.
void eraseAnswer(ServiceContext& context, const Account& account, const httplib::Request& request,
                 httplib::Response& response, bool received) {
    XmlElement answer = okAnswer();
    context.stores.db.transaction([&] {
        for (const auto& mdt : text_rules::splitList(field(request, "deleteMsgs"))) {
            int erased = received ? context.stores.messages.eraseReceived(account.id, mdt)
                                  : context.stores.messages.eraseSent(account.id, mdt);
            answer.add(XmlElement("Message").set("mdt", mdt).set("rc", erased > 0 ? 0 : 1));
        }
    });
    sendAnswer(response, answer);
}

void inbox(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    auto account = requireSession(context, request, response);
    if (!account)
        return;
    // The presence of the field decides, not its content; an erase request does not load the inbox
    // and so marks nothing as read.
    if (request.has_param("deleteMsgs")) {
        eraseAnswer(context, *account, request, response, true);
        return;
    }
    XmlElement answer = okAnswer();
    for (const auto& message : context.stores.messages.inbox(account->id))
        answer.add(message.element());
    sendAnswer(response, answer);
}

void outbox(ServiceContext& context, const httplib::Request& request, httplib::Response& response) {
    auto account = requireSession(context, request, response);
    if (!account)
        return;
    if (request.has_param("deleteMsgs")) {
        eraseAnswer(context, *account, request, response, false);
        return;
    }
    XmlElement answer = okAnswer();
    // Unlike loading the inbox, this changes nothing in the store.
    for (const auto& message : context.stores.messages.outbox(account->id))
        answer.add(message.element());
    sendAnswer(response, answer);
}

} // namespace

// The handlers hold context by reference, so it must outlive the server. The name given to page()
// is the one the journal and the injected faults go by.
void registerMessagePages(httplib::Server& server, ServiceContext& context) {
    server.Post("/app/dsms.asp",
                page(context, "dsms.asp", [&context](const auto& request, auto& response) {
                    send(context, request, response);
                }));
    server.Post("/app/inbox.asp",
                page(context, "inbox.asp", [&context](const auto& request, auto& response) {
                    inbox(context, request, response);
                }));
    server.Post("/app/outbox.asp",
                page(context, "outbox.asp", [&context](const auto& request, auto& response) {
                    outbox(context, request, response);
                }));
}
