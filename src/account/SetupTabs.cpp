/*
 * Provides the two setup tabs, which edit one shared copy of the profile and leave the live one
 * untouched. When a tab appears it loads its fields from the live profile, unless the user comes
 * back from an error. The controls are bound to members, which readForm() stores in the copy and
 * refresh() loads from it. A save posts a command to the frame and the saver then takes its values
 * from the copy, so readForm() has to come before the command is handled.
 */
#include "account/SetupTabs.h"

#include "account/AccountOwner.h"
#include "account/AccountPanels.h"
#include "account/AccountTexts.h"
#include "account/BusyCaption.h"
#include "core/AnswerProcessor.h"
#include "core/CountryTable.h"
#include "core/FollowTime.h"
#include "core/SessionRecord.h"
#include "platform/CountrySettings.h"
#include "shell/Control.h"
#include "shell/Controls.h"
#include "shell/CountryCombo.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

#include <QComboBox>

namespace {

// The argument serves to deduce the field's type; its value is not read.
template <class Field> constexpr int fieldWidth(const Field&) {
    return Field::kWidth;
}

String dialCodeOf(const String& countryText) {
    return "+" + CountryTable::codeOfCountryText(countryText);
}

} // namespace

// The two tab checks are bound here for both tabs, while each derived constructor binds its own
// edits. Each refresh() must therefore load zupTab_ and personalTab_ along with its own members.
SetupTab::SetupTab(AccountOwner& main, int templateId, QWidget* parent)
    : Panel(main.frame(), templateId, 1, parent), main_(main) {
    controlMap().check(zupTabId, &zupTab_).check(personalTabId, &personalTab_);
    menu() = {
        MenuItem::command("zup", zupTabId),
        MenuItem::command("personal", personalTabId),
        MenuItem::gap(),
        MenuItem::rule(),
        MenuItem::gap(),
        MenuItem::post("back", MSG_SHOW_PANEL, 115),
        MenuItem::post("help...", MSG_HELP),
    };
}

void SetupTab::setSaveButton(bool busy) {
    setBusyCaption(control(saveId), busy ? "saving" : "save", busy);
}

// After an error the copy holds what the user typed, and reloading it from the live profile would
// throw that away.
bool SetupTab::backFromError() const {
    return main_.frame().previousPanelId() == kErrorPanelId;
}

SetupZupTab::SetupZupTab(AccountOwner& main, QWidget* parent) : SetupTab(main, templateId, parent) {
    ProfileRecord& edited = main.editedProfile();
    controlMap()
        .text(mailId, &mail_, fieldWidth(edited.mail))
        .text(dialCodeId, &dialCode_, fieldWidth(edited.dialCode))
        .text(mobileId, &mobile_, fieldWidth(edited.mobile));
    // The first selection follows the number when there is one and otherwise the system's country
    // settings. The dial code is set from the same country so that list and edit agree, and it is
    // in the copy before writeForm() shows it.
    if (QComboBox* countries = countryList()) {
        if (countries->count() == 0)
            fillCountryCombo(*countries);
        const String country = edited.mobile.isEmpty()
                                   ? CountryTable::defaultCountry(countrySettings())
                                   : CountryTable::countryForNumber(edited.mobile.view());
        selectCountry(*countries, QString::fromUtf8(country.text()));
        edited.dialCode.set(dialCodeOf(country).view());
    }
    if (QComboBox* follow = followList()) {
        for (const FollowChoice& choice : followTimeChoices())
            follow->addItem(QString::fromUtf8(choice.text.data(), qsizetype(choice.text.size())));
    }
    writeForm();
}

QComboBox* SetupZupTab::countryList() const {
    return qobject_cast<QComboBox*>(control(countryId));
}

QComboBox* SetupZupTab::followList() const {
    return qobject_cast<QComboBox*>(control(followId));
}

void SetupZupTab::refresh() {
    const ProfileRecord& copy = main().editedProfile();
    zupTab_ = copy.zupTab;
    personalTab_ = copy.personalTab;
    mail_ = copy.mail.str();
    dialCode_ = copy.dialCode.str();
    mobile_ = copy.mobile.str();
    Panel::refresh();
}

// Adds the two lists to what refresh() does, as they are not bound through the control map. An
// empty country in the copy leaves the list's selection alone, so the constructor's choice
// survives its own call to this method.
void SetupZupTab::writeForm() {
    refresh();
    const ProfileRecord& copy = main().editedProfile();
    if (QComboBox* countries = countryList(); countries && !copy.country.isEmpty())
        selectCountry(*countries, QString::fromUtf8(copy.country.text()));
    selectFollowTime();
}

void SetupZupTab::selectFollowTime() {
    if (QComboBox* follow = followList()) {
        // The threshold is turned back into text and looked up among the list's entries. A text
        // that is not there gives index -1, which leaves the list with nothing selected.
        const String text = followTimeText(main().followThresholdSeconds());
        follow->setCurrentIndex(follow->findText(QString::fromUtf8(text.text())));
    }
}

// The follow time is kept as the text of the chosen entry; the saver converts it to seconds when
// it sends it.
void SetupZupTab::readForm() {
    controlMap().store(this);
    ProfileRecord& copy = main().editedProfile();
    copy.mail.set(mail_.view());
    copy.dialCode.set(dialCode_.view());
    copy.mobile.set(mobile_.view());
    if (QComboBox* countries = countryList())
        copy.country.set(countries->currentText().toStdString());
    if (QComboBox* follow = followList())
        copy.followTime.set(follow->currentText().toStdString());
}

// The tab checks and the save button are reset on each appearance, also after an error, because a
// failed save leaves the button reading "saving". The reload covers this tab's own fields and not
// those of the personal tab.
void SetupZupTab::showPanel(bool show) {
    if (show && !isShown()) {
        ProfileRecord& copy = main().editedProfile();
        const ProfileRecord& live = main().session().profile;
        copy.personalTab = 0;
        copy.zupTab = 1;
        setSaveButton(false);
        if (!backFromError()) {
            copy.country = live.country;
            copy.dialCode = live.dialCode;
            copy.mobile = live.mobile;
            copy.mail = live.mail;
            copy.followTime = live.followTime;
            writeForm();
        }
    }
    Panel::showPanel(show);
}

// Switching to the personal tab does not read the edits: unless an error panel comes in between,
// the next appearance here reloads them from the live profile.
void SetupZupTab::command(std::intptr_t wParam) {
    const int id = controlIdOf(wParam);
    const unsigned notification = notificationOf(wParam);
    if (id == countryId && notification == NOTIFY_SELECTION)
        countryChosen();
    else if (id == saveId && notification == NOTIFY_CLICKED)
        save();
    else if (id == personalTabId && notification == NOTIFY_CLICKED)
        main().frame().post(MSG_SHOW_PANEL, SetupPersonalTab::templateId, 0);
}

// The edits are read first because writeForm() refills them from the copy; in the other order a
// half-typed number would be lost. The dial code is then replaced by that of the chosen country.
void SetupZupTab::countryChosen() {
    readForm();
    ProfileRecord& copy = main().editedProfile();
    copy.dialCode.set(dialCodeOf(copy.country.str()).view());
    writeForm();
    focusNextChild();
}

// The button turns busy here and is set back when the tab is next shown.
void SetupZupTab::save() {
    setSaveButton(true);
    readForm();
    main().frame().postCommand(CMD_SAVE_FOLLOW);
}

SetupPersonalTab::SetupPersonalTab(AccountOwner& main, QWidget* parent)
    : SetupTab(main, templateId, parent) {
    // The limits come from the fields of the edited copy, one for each of the three password
    // edits.
    const ProfileRecord& copy = main.editedProfile();
    controlMap()
        .text(nameId, &givenName_, fieldWidth(copy.givenName))
        .text(passwordId, &password_, fieldWidth(copy.password))
        .text(newPasswordId, &newPassword_, fieldWidth(copy.newPassword))
        .text(verifyPasswordId, &verifyPassword_, fieldWidth(copy.verifyPassword))
        .check(autoLoginId, &autoLogin_)
        .check(soundId, &sound_);
}

void SetupPersonalTab::refresh() {
    const ProfileRecord& copy = main().editedProfile();
    zupTab_ = copy.zupTab;
    personalTab_ = copy.personalTab;
    givenName_ = copy.givenName.str();
    password_ = copy.password.str();
    newPassword_ = copy.newPassword.str();
    verifyPassword_ = copy.verifyPassword.str();
    autoLogin_ = copy.autoLogin;
    sound_ = copy.sound;
    Panel::refresh();
}

void SetupPersonalTab::readForm() {
    controlMap().store(this);
    ProfileRecord& copy = main().editedProfile();
    copy.givenName.set(givenName_.view());
    copy.password.set(password_.view());
    copy.newPassword.set(newPassword_.view());
    copy.verifyPassword.set(verifyPassword_.view());
    copy.autoLogin = autoLogin_;
    copy.sound = sound_;
}

// The new password and its repetition start out empty on a normal visit. An empty new password is
// not sent, so saving just a changed name or sound leaves the password as it is.
void SetupPersonalTab::showPanel(bool show) {
    if (show && !isShown()) {
        ProfileRecord& copy = main().editedProfile();
        const ProfileRecord& live = main().session().profile;
        copy.personalTab = 1;
        copy.zupTab = 0;
        setSaveButton(false);
        if (!backFromError()) {
            copy.autoLogin = live.autoLogin;
            copy.sound = live.sound;
            copy.givenName = live.givenName;
            copy.password = live.password;
            copy.newPassword.clear();
            copy.verifyPassword.clear();
            refresh();
        }
    }
    Panel::showPanel(show);
}

// Compares the copy's fields, so readForm() must have run. Two empty entries count as equal, which
// lets a save without a password change through. On a mismatch the error is already shown and the
// caller just returns.
bool SetupPersonalTab::verified() {
    const ProfileRecord& copy = main().editedProfile();
    if (copy.newPassword.view() == copy.verifyPassword.view())
        return true;
    main().showError(kVerificationMismatchText, String(), 0);
    return false;
}

void SetupPersonalTab::command(std::intptr_t wParam) {
    const int id = controlIdOf(wParam);
    if (notificationOf(wParam) != NOTIFY_CLICKED)
        return;
    switch (id) {
    case saveId:
        save();
        break;
    // Leaving for the other tab is held to the same check as a save: with differing new passwords
    // the error appears, and neither the tab checks nor the panel change.
    case zupTabId:
        readForm();
        if (!verified())
            return;
        main().editedProfile().personalTab = 0;
        main().editedProfile().zupTab = 1;
        main().frame().post(MSG_SHOW_PANEL, SetupZupTab::templateId, 0);
        break;
    case soundId:
        soundClicked();
        break;
    default:
        break;
    }
}

// The button turns busy after the check has passed, so a mismatch leaves it reading "save" and
// ready for another try.
void SetupPersonalTab::save() {
    readForm();
    if (!verified())
        return;
    main().frame().postCommand(CMD_SAVE_PERSONAL);
    setSaveButton(true);
}

// The click has changed the control but not yet the copy, so the form is read before the setting
// is tested. Switching the sound off plays nothing. The live setting stays as it is until the tab
// is saved.
void SetupPersonalTab::soundClicked() {
    readForm();
    // The user hears what "zup sound" means, whatever the account's setting is now.
    if (main().editedProfile().sound != 0)
        main().playMessageSound();
}
