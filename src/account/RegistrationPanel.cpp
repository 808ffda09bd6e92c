/*
 * Collects the entries for a new account, checks them and sends them over TLS, then hands over to
 * the login and the PIN panel. Entries pass from the controls through form_ into the live profile
 * in readForm(), and back in refresh(). The checks and the request body read the profile, not the
 * controls, so readForm() must run before them. Code that changes the profile while the panel is
 * visible has to call readForm() before the change and writeForm() after it, or typed text is
 * lost.
 */
#include "account/RegistrationPanel.h"

#include "account/AccountOwner.h"
#include "account/AccountTexts.h"
#include "account/BusyCaption.h"
#include "core/AnswerProcessor.h"
#include "core/CountryTable.h"
#include "core/FormEncode.h"
#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"
#include "platform/CountrySettings.h"
#include "shell/Control.h"
#include "shell/CountryCombo.h"
#include "shell/Frame.h"
#include "shell/Messages.h"

#include <QComboBox>

namespace {

constexpr const char* kSubmitCaption = "submit";

// The country name: the text before the " (" that opens the last parenthesis.
String countryName(const String& countryText) {
    // For "France (+33)" the parenthesis is at index 7, left(7) keeps the trailing space, and the
    // cut below leaves "France". Searching from the end keeps an earlier parenthesis that belongs
    // to the name. Text without one is returned whole.
    const int open = countryText.findLastChar('(');
    if (open < 0)
        return countryText;
    String name = countryText.left(open);
    if (name.view().ends_with(' '))
        name = name.left(name.length() - 1);
    return name;
}

} // namespace

RegistrationPanel::RegistrationPanel(AccountOwner& main, QWidget* parent)
    : Panel(main.frame(), templateId, 1, parent), main_(main), worker_(main.requestContext()) {
    using P = ProfileRecord;
    // Each limit is the width of the matching profile field. The repeated password is held in
    // newPassword, which here serves for the comparison with password.
    controlMap()
        .text(mailId, &form_.mail, decltype(P::mail)::kWidth)
        .text(nameId, &form_.givenName, decltype(P::givenName)::kWidth)
        .text(dialCodeId, &form_.dialCode, decltype(P::dialCode)::kWidth)
        .text(mobileId, &form_.mobile, decltype(P::mobile)::kWidth)
        .text(passwordId, &form_.password, decltype(P::password)::kWidth)
        .text(verifyId, &form_.newPassword, decltype(P::newPassword)::kWidth);
}

QComboBox* RegistrationPanel::countryList() const {
    return qobject_cast<QComboBox*>(control(countryId));
}

void RegistrationPanel::setSubmit(const char* caption, bool busy) {
    setBusyCaption(control(submitId), caption, busy);
}

void RegistrationPanel::refresh() {
    const ProfileRecord& profile = main_.session().profile;
    form_.mail = profile.mail.str();
    form_.givenName = profile.givenName.str();
    form_.dialCode = profile.dialCode.str();
    form_.mobile = profile.mobile.str();
    form_.password = profile.password.str();
    form_.newPassword = profile.newPassword.str();
    Panel::refresh();
}

// Entries are read before the base class hides the panel. Both branches test isShown(), so a
// repeated show or hide neither resets the form nor reads it twice.
void RegistrationPanel::showPanel(bool show) {
    if (show && !isShown())
        prepare();
    // What was typed stays in the profile for the next visit.
    if (!show && isShown())
        readForm();
    Panel::showPanel(show);
}

// Sets up a fresh visit: the dial code returns to that of the default country and both passwords
// must be typed again, while mail, name and mobile keep what the profile holds.
void RegistrationPanel::prepare() {
    setSubmit(kSubmitCaption, false);
    const String country = CountryTable::defaultCountry(countrySettings());
    // The list is filled while it is empty, so later visits do not add the countries again.
    if (QComboBox* countries = countryList()) {
        if (countries->count() == 0)
            fillCountryCombo(*countries);
        // A country the list does not know leaves the selection as it was.
        const int before = countries->currentIndex();
        if (!selectCountry(*countries, QString::fromUtf8(country.text())))
            countries->setCurrentIndex(before);
    }
    ProfileRecord& profile = main_.session().profile;
    profile.dialCode.set(("+" + CountryTable::codeOfCountryText(country)).view());
    profile.password.clear();
    profile.newPassword.clear();
}

// The country is stored as the list's full text, code included; body() later takes the code and
// the bare name out of it.
void RegistrationPanel::readForm() {
    controlMap().store(this);
    ProfileRecord& profile = main_.session().profile;
    profile.mail.set(form_.mail.view());
    profile.givenName.set(form_.givenName.view());
    profile.dialCode.set(form_.dialCode.view());
    profile.mobile.set(form_.mobile.view());
    profile.password.set(form_.password.view());
    profile.newPassword.set(form_.newPassword.view());
    if (QComboBox* countries = countryList())
        profile.country.set(countries->currentText().toStdString());
}

void RegistrationPanel::writeForm() {
    refresh();
}

void RegistrationPanel::onCommand(unsigned wParam) {
    const int id = controlIdOf(wParam);
    if (id == 1) {
        // Enter sends from "submit" and from the last edit; elsewhere it moves on.
        if (focusIsOn({submitId, verifyId}))
            submit();
        else
            Panel::onCommand(wParam);
        return;
    }
    // The base class sees the command first; what follows adds the panel's own reactions to a
    // chosen country and to the two buttons.
    Panel::onCommand(wParam);
    if (id == countryId && notificationOf(wParam) == NOTIFY_SELECTION) {
        // The other edits are saved first because writeForm() refills all of them from the
        // profile. After that the new dial code is the one visible change, and the focus moves on.
        readForm();
        ProfileRecord& profile = main_.session().profile;
        profile.dialCode.set(("+" + CountryTable::codeOfCountryText(profile.country.str())).view());
        writeForm();
        focusNextChild();
        return;
    }
    if (notificationOf(wParam) != NOTIFY_CLICKED)
        return;
    if (id == submitId)
        submit();
    else if (id == cancelId)
        main_.frame().post(MSG_SHOW_PANEL, 131, 0);
}

// Checks run from top to bottom and the first failure is the one reported. This is more than a
// test: it may rewrite the mobile number in the profile and on screen, even when a later check
// then fails.
const char* RegistrationPanel::failedCheck() {
    ProfileRecord& profile = main_.session().profile;
    if (profile.mail.isEmpty())
        return "please enter a valid email address\r\n";
    if (profile.givenName.isEmpty())
        return "please enter your name\r\n";
    if (profile.mobile.isEmpty())
        return "please enter your mobile number\r\n";
    // The national prefix is dropped because the dial code goes in front: "07700" becomes "7700",
    // which with "+44" is sent as "+447700".
    if (profile.mobile.view().starts_with('0')) {
        const String national(profile.mobile.view().substr(1)); // a copy: the field is rewritten
        profile.mobile.set(national.view());
        writeForm();
    }
    if (profile.country.isEmpty())
        return "please select your country\r\n";
    // Three characters are refused and four pass.
    if (characterCount(profile.password.view()) < 4)
        return "please enter a valid password\r\n";
    if (!(profile.password == profile.newPassword.view()))
        return kVerificationMismatchText;
    return nullptr;
}

// The mail address serves as both cn and mail, and the one name entry as both givenName and sn.
// The country goes out twice as well, as its code in c and its bare name in cname. Text typed by
// the user is encoded so that a "&" in it cannot end its value early, apart from the number.
String RegistrationPanel::body() const {
    const ProfileRecord& profile = main_.session().profile;
    const String mail = formEncode(profile.mail.str());
    const String name = formEncode(profile.givenName.str());
    const String country = profile.country.str();
    // The number goes as it stands, its "+" included.
    return formatted("cn=%s&password=%s&action=register&givenName=%s&sn=%s&mail=%s", mail.text(),
                     formEncode(profile.password.str()).text(), name.text(), name.text(),
                     mail.text()) +
           "&c=" + formEncode(CountryTable::codeOfCountryText(country)) +
           "&cname=" + formEncode(countryName(country)) + "&msisdn=" + profile.dialCode.str() +
           profile.mobile.str();
}

// The checks come before the busy test, so a wrong entry is reported even while a registration
// runs; valid entries are then ignored until that one ends.
void RegistrationPanel::submit() {
    readForm();
    if (const char* problem = failedCheck()) {
        main_.showError(problem, String(), 0);
        return;
    }
    if (worker_.busy())
        return;
    setSubmit("registering", true);
    SessionRecord& session = main_.session();
    worker_.discardAnswer();
    // The password travels only over TLS.
    worker_.start(pages::registration(session.homeHost), this, MSG_REQUEST_DONE, kRegisterKind, 0,
                  body(), 1, 1);
    // The account is known by its mail address from here on, and later requests that send the
    // profile's cn need it set.
    session.profile.cn.set(session.profile.mail.view());
}

std::intptr_t RegistrationPanel::onMessage(unsigned message, std::intptr_t wParam,
                                           std::intptr_t lParam) {
    switch (message) {
    case MSG_REQUEST_DONE:
        // Completions of other workers are ignored. The worker is told of the arrival before
        // requestDone(), which may make it start again.
        if (RequestWorker::fromLParam(lParam) == &worker_) {
            worker_.completionArrived();
            requestDone();
        }
        return 0;
    // The caption is reset here because this path does not go through requestDone().
    case MSG_CANCEL_ALL:
        if (worker_.busy()) {
            worker_.cancel();
            setSubmit(kSubmitCaption, false);
        }
        return 0;
    default:
        return Panel::onMessage(message, wParam, lParam);
    }
}

// Null means that the caller should simply return: a retry is under way with the button still
// busy, or the error has been shown and the button restored. A missing answer is parsed as empty
// text. The presence of a Response element is tested later, in requestDone().
std::unique_ptr<XmlNode> RegistrationPanel::checkedAnswer() {
    if (worker_.failed()) {
        if (!worker_.retry()) {
            main_.showError(kNoConnectionText, String(), 0);
            setSubmit(kSubmitCaption, false);
        }
        return nullptr;
    }
    String text(worker_.answer() ? worker_.answer() : "");
    auto root = std::make_unique<XmlNode>();
    if (!root->parse(text)) {
        if (!worker_.retry()) {
            main_.showError(kCommsErrorText, String(), 0);
            setSubmit(kSubmitCaption, false);
        }
        return nullptr;
    }
    return root;
}

void RegistrationPanel::requestDone() {
    const std::unique_ptr<XmlNode> root = checkedAnswer();
    if (!root)
        return;
    setSubmit(kSubmitCaption, false);
    // This call reports errors to the user; whether the account was created is decided below by an
    // rc of exactly "0". An answer without a Response element ends here too, leaving the panel
    // open for another attempt.
    main_.processAnswer(*root, true);
    const XmlNode* response = root->find("Response");
    if (!response || !(response->childText("rc") == "0"))
        return;
    // The login is posted ahead of the panel change, so it is requested before the PIN panel, 172,
    // comes up. It uses the mail and password that readForm() left in the live profile.
    main_.frame().post(MSG_START_LOGIN, 0, 0);
    main_.frame().post(MSG_SHOW_PANEL, 172, 0);
    main_.setSessionState(1);
}
