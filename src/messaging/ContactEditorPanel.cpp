/*
 * Edits one contact in a form record that is copied to and from the controls. Opening a contact
 * splits its number into dialling code and the rest; saving joins them again and hands the result
 * to the contacts panel, which sends it. The id has no control and travels only in the record,
 * where it decides between updating and adding. Control values count only after readForm(), and
 * changes to the record show only after writeForm().
 */
#include "messaging/ContactEditorPanel.h"

#include "core/CountryTable.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "messaging/ContactsPanel.h"
#include "messaging/MessageWindows.h"
#include "messaging/MessagingOwner.h"
#include "messaging/RecipientList.h"
#include "net/RequestWorker.h"
#include "platform/CountrySettings.h"
#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/CountryCombo.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

#include <QComboBox>

ContactEditorPanel::ContactEditorPanel(MessagingOwner& main, int containerMode, QWidget* parent)
    : Panel(main.frame(), templateId, containerMode, parent), main_(main) {
    controlMap()
        .text(nameId, &form_.displayName, 50)
        .text(dialCodeId, &form_.dialCode, 10)
        .text(mobileId, &form_.mobile, 21)
        .text(mailId, &form_.mail, 50);
    menu() = {
        MenuItem::post("back", MSG_SHOW_PANEL, ContactsPanel::templateId),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::command("clear", CMD_ITEM_NEW),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::post("sms", MSG_SHOW_PANEL, 115),
        MenuItem::post("messages", MSG_SHOW_PANEL, 142),
        MenuItem::post("help...", MSG_HELP),
    };
    QComboBox* countries = countryList();
    if (countries && countries->count() == 0)
        fillCountryCombo(*countries);
    const ProfileRecord& profile = main_.session().profile;
    // The starting country comes from the user's own number if there is one, otherwise from the
    // country settings.
    const String country = profile.mobile.isEmpty()
                               ? CountryTable::defaultCountry(countrySettings())
                               : CountryTable::countryForNumber(profile.mobile.view());
    selectCountryText(country);
    form_.dialCode = "+" + CountryTable::codeOfCountryText(country);
    writeForm();
}

QComboBox* ContactEditorPanel::countryList() const {
    return qobject_cast<QComboBox*>(control(countryId));
}

void ContactEditorPanel::selectCountryText(const String& text) {
    form_.country = text;
    if (QComboBox* countries = countryList())
        selectCountry(*countries, QString::fromUtf8(text.text()));
}

void ContactEditorPanel::readForm() {
    // The map covers the text fields only; the country is read from the list separately. ctGUID
    // has no control and keeps its value.
    controlMap().store(this);
    if (QComboBox* countries = countryList())
        form_.country = String(countries->currentText().toStdString());
}

void ContactEditorPanel::writeForm() {
    controlMap().load(this);
    selectCountryText(form_.country);
}

void ContactEditorPanel::setSaveButton(const char* caption, bool enabled) {
    if (QWidget* button = control(saveId)) {
        setControlText(button, caption);
        button->setEnabled(enabled);
    }
}

void ContactEditorPanel::openContact(const String& ctGUID, const String& displayName,
                                     const String& mail, const String& msisdn) {
    // save() leaves the button disabled with the caption "saving"; opening a contact makes it
    // usable again.
    setSaveButton("save", true);
    form_.clear();
    setTitle(displayName.isEmpty() ? " new " : " edit ");
    form_.ctGUID = ctGUID;
    form_.displayName = displayName;
    form_.mail = mail;
    if (!msisdn.isEmpty()) {
        form_.mobile = msisdn;
        form_.country = CountryTable::countryForNumber(msisdn.view());
    } else {
        const ProfileRecord& profile = main_.session().profile;
        form_.country = profile.country.str();
        form_.dialCode = profile.dialCode.str();
    }
    // For "27821234567" the code is "27", giving "+27" and "821234567". The cut goes by length, so
    // the number must come without a "+". If no country is found, the number stays whole and the
    // dialling code empty, so joining them gives the same number again.
    if (!form_.country.isEmpty()) {
        const String code = CountryTable::codeOfCountryText(form_.country);
        form_.dialCode = "+" + code;
        if (!msisdn.isEmpty())
            form_.mobile = form_.mobile.mid(code.length());
    }
    writeForm();
}

void ContactEditorPanel::command(std::intptr_t wParam) {
    if (wParam == CMD_ITEM_NEW) {
        // This clears ctGUID as well, so the next save adds a contact instead of changing the one
        // that was open.
        form_.clear();
        writeForm();
        return;
    }
    const int id = controlIdOf(wParam);
    if (id == countryId && notificationOf(wParam) == NOTIFY_SELECTION)
        countryChosen();
    else if (id == saveId && notificationOf(wParam) == NOTIFY_CLICKED)
        save();
}

void ContactEditorPanel::countryChosen() {
    // Takes in what has been typed so far; otherwise writeForm() would overwrite it with the older
    // record.
    readForm();
    form_.dialCode = "+" + CountryTable::codeOfCountryText(form_.country);
    writeForm();
    focusNextChild();
}

void ContactEditorPanel::save() {
    readForm();
    // The "+" is dropped before joining: "+27" and "821234567" become "27821234567".
    String number = form_.dialCode.charAt(0) == '+' ? form_.dialCode.mid(1) : form_.dialCode;
    number += form_.mobile;
    auto* contacts =
        dynamic_cast<ContactsPanel*>(main_.frame().findPanel(ContactsPanel::templateId));
    // The id must still be among the loaded contacts; if it has gone, the save becomes an add. An
    // empty id never matches, even against an empty ctGUID element.
    bool known = false;
    for (const XmlNode* guid : main_.contactsRoot().findAll("ctGUID"))
        known = known || (!form_.ctGUID.isEmpty() && guid->textRef() == form_.ctGUID);
    if (known) {
        setSaveButton("saving", false);
        if (contacts)
            contacts->updateContact(form_.ctGUID, form_.displayName, form_.mail, number);
    } else {
        if (form_.displayName.isEmpty()) {
            main_.showError("please enter a contact name", String(), 0);
            return;
        }
        setSaveButton("saving", false);
        if (contacts)
            contacts->addContact(form_.displayName, form_.mail, number);
    }
    // Returns to the list without waiting for the answer, which the contacts panel handles.
    main_.frame().post(MSG_SHOW_PANEL, ContactsPanel::templateId, 0);
}
