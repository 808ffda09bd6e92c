#include "messaging/ContactsPanel.h"

#include "core/FormEncode.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/ContactEditorPanel.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "net/RequestWorker.h"
#include "shell/Control.h"
#include "shell/Frame.h"
#include "shell/MenuWindow.h"
#include "shell/Messages.h"
#include "shell/SkinList.h"

#include <QCursor>

#include <memory>

namespace {

constexpr const char* transportText = "could not connect to zup service...\r\nplease try again\r\n";
constexpr const char* unreadableText =
    "error reading contacts\r\ncould not connect to zup service...\r\nplease try again\r\n";

// ";" joins the ids; each is encoded, so that no id can add fields to the body.
String joinedIds(const std::vector<String>& ids) {
    String text;
    for (const String& id : ids) {
        if (!text.isEmpty())
            text += ";";
        text += formEncode(id);
    }
    return text;
}

} // namespace

ContactsPanel::ContactsPanel(MessagingOwner& main, int containerMode, QWidget* parent)
    : RecipientPicker(main, templateId, containerMode, parent), worker_(main.requestContext()) {
    menu() = {
        MenuItem::command("new", CMD_ITEM_NEW),
        MenuItem::command("edit", CMD_ITEM_EDIT),
        MenuItem::command("erase", CMD_ITEM_ERASE),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::post("messages", MSG_SHOW_PANEL, 142),
        MenuItem::post("help...", MSG_HELP),
    };
}

String ContactsPanel::sessionFields() {
    const SessionRecord& session = main().session();
    // Every request body starts with these two fields. Both are encoded, since formatted() would
    // otherwise put a "&" or "=" in a value straight into the body.
    return formatted("cn=%s&skey=%s", formEncode(session.profile.cn.str()).text(),
                     formEncode(session.skey).text());
}

void ContactsPanel::startRequest(Kind kind, const String& body) {
    const SessionRecord& session = main().session();
    const String url =
        formatted("%s%s/contacts.asp", session.serverBase.text(), session.serverDirectory.text());
    // The previous answer is thrown away here, so callers check busy() first. The kind travels
    // with the request and later tells answerArrived() which handler fits.
    worker_.discardAnswer();
    worker_.start(url, this, MSG_REQUEST_DONE, kind, 0, body, 0, 1);
}

void ContactsPanel::loadContacts() {
    if (busy())
        return;
    worker_.setRetryLimit(3);
    startRequest(ListKind, sessionFields());
}

void ContactsPanel::addContact(const String& displayName, const String& mail,
                               const String& number) {
    if (busy())
        return;
    worker_.setRetryLimit(1);
    startRequest(AddKind,
                 sessionFields() + formatted("&action=add&displayName=%s&msisdn=%s&mail=%s",
                                             formEncode(displayName).text(),
                                             formEncode(number).text(), formEncode(mail).text()));
}

void ContactsPanel::updateContact(const String& ctGUID, const String& displayName,
                                  const String& mail, const String& number) {
    if (busy())
        return;
    startRequest(UpdateKind,
                 sessionFields() +
                     formatted("&action=update&ct=%s&displayName=%s&msisdn=%s&mail=%s",
                               formEncode(ctGUID).text(), formEncode(displayName).text(),
                               formEncode(number).text(), formEncode(mail).text()));
}

void ContactsPanel::eraseSelected() {
    if (busy())
        return;
    std::vector<String> ids;
    for (int row = 0; list() && row < list()->count(); ++row) {
        // Only the ids are gathered here. The contacts stay in the tree and the lists until the
        // answer confirms each one.
        if (list()->item(row)->isSelected())
            ids.push_back(childTextOf(contactAt(row), "ctGUID"));
    }
    startRequest(EraseKind, sessionFields() + "&action=delete&ct=" + joinedIds(ids));
}

std::intptr_t ContactsPanel::onMessage(unsigned message, std::intptr_t wParam,
                                       std::intptr_t lParam) {
    switch (message) {
    case MSG_LOGGED_IN:
        loadContacts();
        return 0;
    case MSG_CANCEL_ALL:
        worker_.cancel();
        return 0;
    case MSG_LIST_ACTIVATE:
        openEditor(reinterpret_cast<const XmlNode*>(lParam));
        return 0;
    case MSG_REQUEST_DONE:
        if (RequestWorker::fromLParam(lParam) == &worker_) {
            worker_.completionArrived();
            answerArrived();
        }
        return 0;
    default:
        return RecipientPicker::onMessage(message, wParam, lParam);
    }
}

void ContactsPanel::command(std::intptr_t wParam) {
    switch (wParam) {
    case CMD_LIST_MENU:
        showContextMenu();
        break;
    case CMD_SELECT_ALL:
    case CMD_DESELECT_ALL:
        selectAll(wParam == CMD_SELECT_ALL);
        postCommand(listId);
        break;
    case CMD_ITEM_EDIT:
        editSelected();
        break;
    case CMD_ITEM_ERASE:
        eraseSelected();
        break;
    case CMD_ITEM_NEW:
        openEditor(nullptr);
        break;
    default:
        RecipientPicker::command(wParam);
        break;
    }
}

void ContactsPanel::editSelected() {
    if (busy())
        return;
    const QList<QListWidgetItem*> selected =
        list() ? list()->selectedItems() : QList<QListWidgetItem*>();
    // Editing with nothing selected opens an empty form, by way of the "new" command.
    if (selected.isEmpty()) {
        postCommand(CMD_ITEM_NEW);
        return;
    }
    // Starts one past the last row and takes the smallest selected row, so the order of
    // selectedItems() does not matter: rows 5, 2 and 7 give 2.
    int first = list()->count();
    for (QListWidgetItem* item : selected)
        first = std::min(first, list()->row(item));
    if (const XmlNode* contact = contactAt(first))
        openEditor(contact);
}

void ContactsPanel::openEditor(const XmlNode* contact) {
    auto* editor =
        dynamic_cast<ContactEditorPanel*>(main().frame().findPanel(ContactEditorPanel::templateId));
    if (!editor)
        return;
    // The editor receives texts, not the node, so it stays valid if a reload deletes the contact
    // meanwhile. Empty texts leave it without an id, and its save then adds.
    if (contact)
        editor->openContact(contact->childText("ctGUID"), contact->childText("displayName"),
                            contact->childText("mail"), contact->childText("msisdn"));
    else
        editor->openContact(String(), String(), String(), String());
    main().frame().post(MSG_SHOW_PANEL, ContactEditorPanel::templateId, 0);
}

void ContactsPanel::showContextMenu() {
    const bool anySelected = list() && !list()->selectedItems().isEmpty();
    MenuItems items = {MenuItem::command("select all", CMD_SELECT_ALL),
                       MenuItem::command("deselect all", CMD_DESELECT_ALL), MenuItem::gap(),
                       MenuItem::rule(), MenuItem::gap()};
    if (anySelected) {
        items.push_back(MenuItem::command("edit", CMD_ITEM_EDIT));
        items.push_back(MenuItem::command("erase", CMD_ITEM_ERASE));
    }
    items.push_back(MenuItem::command("new", CMD_ITEM_NEW));
    items.push_back(MenuItem::gap());
    items.push_back(MenuItem::rule());
    items.push_back(MenuItem::gap());
    items.push_back(MenuItem::post("back", MSG_SHOW_PANEL, 115));
    const QPoint at = QCursor::pos() + QPoint(-40, 1);
    showMenu(this, items, at.x(), at.y(), main().frame().displayMode() == 2);
}

void ContactsPanel::contactsChanged() {
    fill();
    for (Panel* panel : main().frame().panels()) {
        // Other panels are picked by type, so a new kind of recipient picker is refilled without
        // being registered here. This panel has already been filled.
        if (auto* picker = dynamic_cast<RecipientPicker*>(panel); picker && picker != this)
            picker->fill();
    }
}

void ContactsPanel::answerArrived() {
    // An answer that arrives after the logout belongs to no session.
    if (main().frame().sessionState() == 0)
        return;
    if (worker_.failed()) {
        // A change cut off after it went may have been made: sent again, an add would store the
        // contact twice and an erase find nothing left to erase. The service's list shows what
        // it holds.
        const bool mayHaveGone = worker_.kind() != ListKind && !worker_.neverSent();
        if (mayHaveGone || !worker_.retry())
            main().showError(worker_.failureText(transportText), String(), 0);
        if (mayHaveGone)
            loadContacts();
        return;
    }
    String text(worker_.answer() ? worker_.answer() : "");
    if (text.find("<Response") < 0) {
        if (!worker_.retry())
            main().showError(unreadableText, String(), 0);
        return;
    }
    switch (worker_.kind()) {
    case ListKind:
        listArrived(text);
        break;
    case AddKind:
        addArrived(text);
        break;
    case EraseKind:
        eraseArrived(text);
        break;
    case UpdateKind:
        updateArrived(text);
        break;
    default:
        break;
    }
}

void ContactsPanel::listArrived(String& text) {
    // Read aside first: an unreadable list must not cost the user the contacts they have.
    XmlNode fresh;
    if (!fresh.parse(text)) {
        if (!worker_.retry())
            main().showError("error reading contacts\r\n", String(), 0);
        return;
    }
    XmlNode& contacts = main().contactsRoot();
    contacts.copyFrom(fresh);
    if (!main().processAnswer(contacts, false))
        main().showError("error reading contacts\r\n", String(), 0);
    for (XmlNode* msisdn : contacts.findAll("msisdn")) {
        if (msisdn->textRef().charAt(0) == '+' && msisdn->findAncestor("Contact"))
            msisdn->setText(msisdn->textRef().mid(1).view());
    }
    contactsChanged();
}

void ContactsPanel::addArrived(String& text) {
    XmlNode answer;
    if (!answer.parse(text)) {
        if (!worker_.retry())
            main().showError("error saving contact\r\ncould not connect to zup "
                             "service...\r\nplease try again\r\n",
                             String(), 0);
        return;
    }
    if (!main().processAnswer(answer, true))
        return;
    if (const XmlNode* added = answer.find("Contact")) {
        auto copy = std::make_unique<XmlNode>();
        copy->copyFrom(*added);
        main().contactsRoot().adoptChild(copy.release());
    }
    contactsChanged();
}

void ContactsPanel::eraseArrived(String& text) {
    XmlNode answer;
    if (!answer.parse(text)) {
        worker_.retry();
    } else {
        XmlNode& contacts = main().contactsRoot();
        for (const XmlNode* erased : answer.findAll("Contact")) {
            const String rc = erased->childText("rc");
            if (rc != "0") {
                main().showError("error deleting contact\r\n", rc, 0);
                continue;
            }
            const String id = erased->childText("ctGUID");
            for (XmlNode* guid : contacts.findAll("ctGUID")) {
                if (guid->textRef() != id)
                    continue;
                if (XmlNode* contact = guid->findAncestor("Contact");
                    contact && contact->parent() && contact->parent()->detach(contact))
                    delete contact;
                break;
            }
        }
    }
    setSelectedOnly(false);
    contactsChanged();
    setButtonCaption("back");
}

void ContactsPanel::updateArrived(String& text) {
    XmlNode answer;
    if (!answer.parse(text))
        return;
    const XmlNode* updated = answer.find("Contact");
    const String id = childTextOf(updated, "ctGUID");
    for (XmlNode* guid : main().contactsRoot().findAll("ctGUID")) {
        // With no Contact in the answer, every id is skipped and the tree stays unchanged.
        if (!updated || guid->textRef() != id)
            continue;
        // Overwrites the contact in place, so its node keeps its address and its position among
        // the others.
        if (XmlNode* contact = guid->findAncestor("Contact"))
            contact->copyFrom(*updated);
        break;
    }
    contactsChanged();
}
