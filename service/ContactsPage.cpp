/*
 * Answers contacts.asp for the account of the session, with the action field choosing the work:
 * empty lists, and add, update and delete change the store. Add and update share the checks of
 * readContact and answer with the contact, while delete takes a list of ids and reports on each. A
 * refusal replaces the whole answer.
 */
#include "ContactsPage.h"

#include "Answer.h"
#include "Page.h"
#include "TextRules.h"

namespace {

// The contact the request describes, or the reason it cannot be stored.
std::string readContact(const httplib::Request& request, Contact& contact) {
    // The fields are filled in even when a problem is returned, so the contact may be used only
    // after an empty result; guid is left to the caller.
    contact.displayName = field(request, "displayName");
    contact.mail = field(request, "mail");
    contact.msisdn = field(request, "msisdn");
    // An unescaped '+' in form data arrives as a space, so either is dropped: "+4912" and " 4912"
    // both become "4912". Only one character goes, so "++4912" still fails the digit check.
    if (!contact.msisdn.empty() && (contact.msisdn[0] == '+' || contact.msisdn[0] == ' '))
        contact.msisdn.erase(0, 1);
    if (contact.displayName.empty())
        return "please enter a contact name";
    if (text_rules::characterCount(contact.displayName) > 49)
        return "the name is too long";
    // A contact may have no number at all; one that is given has at most 20 digits.
    if (!contact.msisdn.empty() &&
        (!text_rules::allDigits(contact.msisdn) || contact.msisdn.size() > 20))
        return "invalid number";
    if (text_rules::characterCount(contact.mail) > 49)
        return "the email address is too long";
    return {};
}

void contacts(ServiceContext& context, const httplib::Request& request,
              httplib::Response& response) {
    auto account = requireSession(context, request, response);
    if (!account)
        return;
    ContactStore& store = context.stores.contacts;
    std::string action = field(request, "action");
    XmlElement answer = okAnswer();
    if (action == "add" || action == "update") {
        Contact contact;
        std::string problem = readContact(request, contact);
        if (!problem.empty()) {
            sendAnswer(response, refusal(rc::badField, problem));
            return;
        }
        if (action == "add") {
            contact = store.add(account->id, contact.displayName, contact.msisdn, contact.mail);
        } else {
            // update returns false for an id that is unknown, erased or another account's, and all
            // three get the same refusal.
            contact.guid = field(request, "ct");
            if (!store.update(account->id, contact)) {
                sendAnswer(response, refusal(rc::unknownContact, "unknown contact"));
                return;
            }
        }
        answer.add(contact.element());
    } else if (action == "delete") {
        // Each id is erased in its own transaction, so an unknown one gets rc 1 while the others
        // still go; the answer's own rc stays 0.
        for (const auto& guid : text_rules::splitList(field(request, "ct"))) {
            bool erased = store.erase(account->id, guid);
            answer.add(XmlElement("Contact").set("ctGUID", guid).set("rc", erased ? 0 : 1));
        }
    } else if (action.empty()) {
        for (const auto& contact : store.list(account->id))
            answer.add(contact.element());
    } else {
        sendAnswer(response, refusal(rc::badField, "unknown action"));
        return;
    }
    sendAnswer(response, answer);
}

} // namespace

void registerContactsPage(httplib::Server& server, ServiceContext& context) {
    // The handler keeps a reference to the context, which must outlive the server.
    server.Post("/app/contacts.asp",
                page(context, "contacts.asp", [&context](const auto& request, auto& response) {
                    contacts(context, request, response);
                }));
}
