/*
 * Shows the contacts as selectable rows and turns the selected ones into the recipients of the
 * next message. The current choice lives in the rows; storeSelection() copies it to the Contacts'
 * Selected marks and fill() selects rows from those marks, so a refill that should keep the choice
 * needs storeSelection() first. Entering the button narrows the list to the chosen contacts, and
 * leaving it brings the others back. Pressing the button copies the chosen contacts into the
 * owner's recipient list and posts the send.
 */
#include "messaging/RecipientPicker.h"

#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/ContactRow.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "net/RequestWorker.h"
#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/Frame.h"
#include "shell/Messages.h"
#include "shell/SkinList.h"

RecipientPicker::RecipientPicker(MessagingOwner& main, int templateId, int containerMode,
                                 QWidget* parent)
    : Panel(main.frame(), templateId, containerMode, parent), main_(main),
      list_(qobject_cast<SkinList*>(control(listId))) {
    // The number column, after the name.
    if (list_)
        list_->setColumns({list_->width() * 9 / 20});
    nameControl(listId, QStringLiteral("mobiles"));
    menu() = {
        MenuItem::command("new", CMD_NEW_MESSAGE),
        MenuItem::post("messages", MSG_SHOW_PANEL, 142),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::post("help...", MSG_HELP),
    };
}

// The row holds a bare pointer put there by fill(), so it is good only while that Contact stays in
// the tree.
XmlNode* RecipientPicker::contactAt(int row) const {
    return list_ ? reinterpret_cast<XmlNode*>(list_->itemData(row)) : nullptr;
}

void RecipientPicker::showPanel(bool show) {
    if (show == isShown())
        return;
    // Rows are deselected before the store, so every Contact's mark becomes FALSE, on hiding as
    // well as on showing.
    selectAll(false);
    storeSelection();
    if (show)
        selectedOnly_ = false;
    Panel::showPanel(show);
}

void RecipientPicker::refresh() {
    Panel::refresh();
    // Choices made in the rows since the last storeSelection() are lost here, because the refill
    // goes by the marks.
    fill();
}

void RecipientPicker::fill() {
    if (!list_)
        return;
    list_->clear();
    const String dialCode = main_.session().profile.dialCode.str();
    for (XmlNode* contact : main_.contactsRoot().findAll("Contact")) {
        const bool selected = contact->childText("Selected") == "TRUE";
        if (selectedOnly_ && !selected)
            continue;
        // The index comes from addItem() because skipped contacts make it differ from the
        // contact's place in the tree.
        const int row = list_->addItem(QString::fromUtf8(contactRowText(*contact, dialCode).text()),
                                       reinterpret_cast<std::intptr_t>(contact));
        if (selected)
            list_->item(row)->setSelected(true);
    }
}

bool RecipientPicker::storeSelection() {
    // All marks are reset first, including those of contacts that have no row, so only rows
    // selected now end up TRUE.
    for (XmlNode* contact : main_.contactsRoot().findAll("Contact"))
        contact->setAttribute("Selected", "FALSE");
    bool any = false;
    for (int row = 0; list_ && row < list_->count(); ++row) {
        if (!list_->item(row)->isSelected())
            continue;
        if (XmlNode* contact = contactAt(row))
            contact->setAttribute("Selected", "TRUE");
        any = true;
    }
    return any;
}

void RecipientPicker::selectAll(bool selected) {
    for (int row = 0; list_ && row < list_->count(); ++row)
        list_->item(row)->setSelected(selected);
}

void RecipientPicker::updateButtonCaption() {
    // With no row selected the caption is "back" whatever the compose text; with one selected, an
    // empty text gives "sms" and "Hi" gives "send".
    const bool any = list_ && !list_->selectedItems().isEmpty();
    if (!any)
        setButtonCaption("back");
    else
        setButtonCaption(main_.composeBuffer().isEmpty() ? "sms" : "send");
}

void RecipientPicker::setButtonCaption(const QString& caption) {
    if (QWidget* button = control(buttonId))
        setControlText(button, caption);
}

std::intptr_t RecipientPicker::onMessage(unsigned message, std::intptr_t wParam,
                                         std::intptr_t lParam) {
    switch (message) {
    case MSG_CTRL_ENTER: {
        const auto id = static_cast<unsigned>(wParam);
        const bool previewed = id == buttonId || id == CMD_ITEM_EDIT || id == CMD_ITEM_ERASE;
        // storeSelection() runs only when the list is not narrowed yet; if it finds nothing
        // selected, the full list stays.
        if (previewed && !selectedOnly_ && storeSelection()) {
            selectedOnly_ = true;
            fill();
        }
        return 0;
    }
    case MSG_CTRL_LEAVE:
        if (selectedOnly_) {
            // Storing comes before the refill so that rows deselected in the narrowed list stay
            // deselected in the full one.
            storeSelection();
            selectedOnly_ = false;
            fill();
        }
        return 0;
    default:
        return Panel::onMessage(message, wParam, lParam);
    }
}

void RecipientPicker::command(std::intptr_t wParam) {
    switch (controlIdOf(wParam)) {
    case listId:
        updateButtonCaption();
        break;
    case buttonId:
        buttonPressed();
        break;
    default:
        if (wParam == CMD_NEW_MESSAGE)
            main_.frame().postCommand(CMD_NEW_MESSAGE);
        break;
    }
}

void RecipientPicker::buttonPressed() {
    // The same condition under which the caption reads "back": no recipients are touched and
    // another panel is shown.
    if (!list_ || list_->selectedItems().isEmpty()) {
        main_.frame().post(MSG_SHOW_PANEL, main_.frame().displayMode() == 1 ? 115 : 118, 0);
        return;
    }
    RecipientList& recipients = main_.recipients();
    // Emptied first, so recipients of an earlier message do not get this one too.
    recipients.clear();
    for (int row = 0; row < list_->count(); ++row) {
        if (list_->item(row)->isSelected() && contactAt(row))
            recipients.appendContact(*contactAt(row));
    }
    main_.frame().post(MSG_SEND_QUEUED, 0, 0);
}
