/*
 * Gives the registration tests a client that starts with nobody logged in, plus helpers that take
 * a person from the login panel through the form to the PIN panel. The locale is put in the
 * environment before the client starts, because the country preselected in the form follows from
 * it. The steps run in a fixed order: open the form from the login panel, fill it in, submit, then
 * wait for the session that follows. The PIN itself is read through the service's admin command.
 */
#pragma once

#include "PersonInput.h"
#include "ServiceFixture.h"

#include "account/PinPanel.h"
#include "account/RegistrationPanel.h"
#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"
#include "shell/BusyButton.h"
#include "shell/TextWindow.h"

#include <cstdlib>
#include <string>
#include <vector>

// A person without an account: from the login panel's "register new" to a usable session.
class RegistrationFixture : public ServiceFixture {
protected:
    struct Entries {
        std::string mail, name, mobile, password, verify;
    };
    // The mail holds a "+", the name an "&" and a non-ASCII letter, and the password both "=" and
    // "&", so a value put into a form body without encoding would be cut or changed on its way.
    static inline const Entries newcomer{"rene+one@zup.test", "René & Co", "0831234567",
                                         "p=ss&word", "p=ss&word"};
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

    // The system's country: the locale's address and telephone parts.
    void beforeStart() override {
        setenv("LC_ADDRESS", locale, 1);
        setenv("LC_TELEPHONE", locale, 1);
    }
    // The base is torn down first, so the variables stay set for as long as its teardown runs;
    // unsetting them keeps one test's country out of the next.
    void TearDown() override {
        ServiceFixture::TearDown();
        unsetenv("LC_ADDRESS");
        unsetenv("LC_TELEPHONE");
    }

    // A derived fixture changes this in its constructor, since it is read once, in beforeStart().
    const char* locale = "C";
    RegistrationPanel& registration() {
        return *static_cast<RegistrationPanel*>(main().findPanel(RegistrationPanel::templateId));
    }
    PinPanel& pin() { return *static_cast<PinPanel*>(main().findPanel(PinPanel::templateId)); }
    QWidget* field(int id) { return registration().control(id); }
    BusyButton* submitButton() {
        return qobject_cast<BusyButton*>(field(RegistrationPanel::submitId));
    }
    BusyButton* pinButton() { return qobject_cast<BusyButton*>(pin().control(PinPanel::submitId)); }

    void openRegistration() {
        press(loginPanel().control(LoginPanel::registerId));
        ASSERT_EQ(shownPanel(), RegistrationPanel::templateId);
    }

    void fillIn(const Entries& entries) {
        typeInto(field(RegistrationPanel::mailId), entries.mail);
        typeInto(field(RegistrationPanel::nameId), entries.name);
        typeInto(field(RegistrationPanel::mobileId), entries.mobile);
        typeInto(field(RegistrationPanel::passwordId), entries.password);
        typeInto(field(RegistrationPanel::verifyId), entries.verify);
    }

    // Registers the newcomer and waits for the PIN panel of the session that follows.
    void registerNewcomer() { registerAs(newcomer); }
    void registerAs(const Entries& entries) {
        openRegistration();
        fillIn(entries);
        press(submitButton());
        waitForPinPanel();
    }
    // The panel alone is not enough: the session key must be there too, and both workers idle, or
    // a test could act while the login is still finishing.
    void waitForPinPanel() {
        ASSERT_TRUE(waitFor(
            [this] {
                return shownPanel() == PinPanel::templateId && !main().session().skey.isEmpty();
            },
            "the PIN panel of the new session"));
        ASSERT_TRUE(settled({&loginPanel().worker(), &registration().worker()}));
    }

    std::string currentPin(const std::string& mail = newcomer.mail) {
        return trimmed(zupd->admin({"pin", mail}));
    }

    void dismissError() { press(main().errorPanel()->control(ErrorPanel::okId)); }

    std::vector<TextWindow*> textWindows() {
        std::vector<TextWindow*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<TextWindow*>(widget); window && window->isVisible())
                found.push_back(window);
        }
        return found;
    }
};
