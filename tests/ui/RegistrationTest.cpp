/*
 * Drives the registration form and the PIN panel as a person would and checks what they show, what
 * the service received and what state the session ends in. The first test stays in the form and
 * sends nothing; the others register a newcomer and go on to authorise, fail or ask for a new PIN.
 * Slow and broken answers come from faults set through the service's admin command, and each wait
 * ends on a visible state before the checks are made.
 */
#include "RegistrationFixture.h"

class RegistrationTest : public RegistrationFixture {};

TEST_F(RegistrationTest, EachCheckShowsItsTextInOrderAndSendsNothing) {
    openRegistration();
    struct Case {
        Entries entries;
        bool noCountry;
        std::string text;
    };
    // Each row passes the checks of the rows before it and fails the next, so the text shown tells
    // which check ran first. All fields empty gives only the mail's text, and "abc" is refused as
    // a password while "abcd" gets as far as the comparison with "abce".
    const Case cases[] = {
        {{"", "", "", "", ""}, false, "please enter a valid email address\r\n"},
        {{"a@zup.test", "", "", "", ""}, false, "please enter your name\r\n"},
        {{"a@zup.test", "Al", "", "", ""}, false, "please enter your mobile number\r\n"},
        {{"a@zup.test", "Al", "0821234567", "abcd", "abcd"},
         true,
         "please select your country\r\n"},
        {{"a@zup.test", "Al", "821234567", "abc", "abc"},
         false,
         "please enter a valid password\r\n"},
        {{"a@zup.test", "Al", "821234567", "abcd", "abce"},
         false,
         "please re-enter your password\nverification mismatch\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        fillIn(c.entries);
        auto* countries = qobject_cast<QComboBox*>(field(RegistrationPanel::countryId));
        // As when the system's country is in no row of the list: nothing is chosen.
        if (c.noCountry)
            countries->setCurrentIndex(-1);
        press(submitButton());
        EXPECT_EQ(shownError(), c.text);
        // The leading 0 goes even when a later check fails.
        if (c.noCountry) {
            EXPECT_EQ(textOf(field(RegistrationPanel::mobileId)), "821234567");
        }
        dismissError();
        ASSERT_EQ(shownPanel(), RegistrationPanel::templateId);
        if (c.noCountry)
            chooseItem(countries, "South Africa");
    }
    // Checked once after all the cases: had one of them got past the form's checks, a request
    // would be recorded here.
    EXPECT_TRUE(requests("profile.asp").empty());
    EXPECT_EQ(submitButton()->caption(), "submit");
}

// The whole path once: form, login, PIN, authorisation, and a session that may send. Guam is
// chosen because its dial code has four digits and its row reads differently from the name sent:
// the row shows "Guam (USA) (1671)", the request carries cname "Guam (USA)" and c 1671.
TEST_F(RegistrationTest, ANewcomerRegistersAuthorisesAndCanSend) {
    openRegistration();
    EXPECT_EQ(textOf(field(RegistrationPanel::countryId)), "South Africa (27)");
    fillIn(newcomer);
    chooseItem(field(RegistrationPanel::countryId), "Guam");
    EXPECT_EQ(textOf(field(RegistrationPanel::countryId)), "Guam (USA) (1671)");
    EXPECT_EQ(textOf(field(RegistrationPanel::dialCodeId)), "+1671");
    // Return in the last field submits the form just as the button does.
    QTest::keyClick(field(RegistrationPanel::verifyId), Qt::Key_Return);
    pump();
    EXPECT_EQ(submitButton()->caption(), "registering");
    EXPECT_FALSE(submitButton()->isEnabled());

    ASSERT_TRUE(waitFor(
        [this] { return shownPanel() == PinPanel::templateId && !main().session().skey.isEmpty(); },
        "the PIN panel of the new session"));
    ASSERT_TRUE(settled({&loginPanel().worker(), &registration().worker()}));
    EXPECT_EQ(submitButton()->caption(), "submit");
    const std::vector<std::string> sent = requests("profile.asp");
    ASSERT_EQ(sent.size(), 1u);
    // The number is the dial code followed by the mobile number without its leading 0: 1671 and
    // 0831234567 give 1671831234567.
    for (const char* part :
         {"cn=rene+one@zup.test", "password=***", "action=register", "givenName=René & Co",
          "sn=René & Co", "mail=rene+one@zup.test", "c=1671", "cname=Guam (USA)",
          // The number's literal "+" arrives as a space, as the service expects.
          "msisdn= 1671831234567"})
        EXPECT_TRUE(contains(sent[0], part)) << part << " in " << sent[0];
    // The password arrived whole: the new account logs in with it.
    EXPECT_FALSE(zupd->login(newcomer.mail, newcomer.password).empty());

    EXPECT_EQ(textOf(pin().control(PinPanel::textId)),
              "René & Co, your new zup pin code\nwas sent to your mobile:");
    EXPECT_EQ(textOf(pin().control(PinPanel::resendId)), "+1671831234567");
    // With no code typed the button leads back; the first typed character turns it into "submit".
    EXPECT_EQ(pinButton()->caption(), "back");
    typeInto(pin().control(PinPanel::codeId), currentPin());
    EXPECT_EQ(pinButton()->caption(), "submit");
    press(pinButton());
    EXPECT_EQ(pinButton()->caption(), "authorising");
    // Counted after the button is pressed, so that the wait further down needs a poll later than
    // this point and the earlier ones don't satisfy it.
    const size_t pollsBefore = requests("poll.asp").size();

    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    ASSERT_TRUE(settled({&pin().worker()}));
    EXPECT_EQ(main().sessionState(), 1);
    EXPECT_EQ(main().statusText().text().str(), "pelmix");
    std::vector<TextWindow*> windows = textWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0]->text().str(), "zup> welcome 2 zup!");
    // Waited for, not just counted, since the poll may reach the service after the compose panel
    // is shown.
    EXPECT_TRUE(waitFor([&] { return requests("poll.asp").size() > pollsBefore; }, "a poll"));
    EXPECT_TRUE(contains(requests("profile.asp").back(), "action=auth"));
    EXPECT_TRUE(main().session().profile.canSend());
}

TEST_F(RegistrationTest, AWrongPinIsReportedAndAnEmptyCodeLeadsToSetup) {
    registerNewcomer();
    const std::string right = currentPin();
    // The PIN could happen to be 00000, and then 11111 is typed, so the code is wrong whatever the
    // service chose.
    const std::string wrong = right == "00000" ? "11111" : "00000";
    typeInto(pin().control(PinPanel::codeId), wrong);
    QTest::keyClick(pin().control(PinPanel::codeId), Qt::Key_Return);
    pump();
    ASSERT_TRUE(
        waitFor([this] { return shownPanel() == ErrorPanel::templateId; }, "the error panel"));
    ASSERT_TRUE(settled({&pin().worker()}));
    EXPECT_EQ(shownError(), "invalid auth code\r\n");
    EXPECT_EQ(pinButton()->caption(), "submit");
    dismissError();
    ASSERT_EQ(shownPanel(), PinPanel::templateId);
    // Back from the error, the code is as typed.
    EXPECT_EQ(textOf(pin().control(PinPanel::codeId)), wrong);
    EXPECT_EQ(pinButton()->caption(), "submit");

    typeInto(pin().control(PinPanel::codeId), "");
    EXPECT_EQ(pinButton()->caption(), "back");
    press(pinButton());
    // An empty code sends no authorisation; the button, now "back", opens panel 181 at once, so
    // there is nothing to wait for.
    EXPECT_EQ(shownPanel(), 181);
}

TEST_F(RegistrationTest, ResendSendsANewPinAndIsIgnoredWhileAnAuthorisationRuns) {
    registerNewcomer();
    QWidget* resend = pin().control(PinPanel::resendId);
    // Pointing at the button says what it does.
    pin().send(MSG_CTRL_ENTER, PinPanel::resendId, 1);
    EXPECT_EQ(textOf(resend), "resend my pin");
    pin().send(MSG_CTRL_LEAVE, PinPanel::resendId, 0);
    EXPECT_EQ(textOf(resend), "+27831234567");

    // While the request runs the button is disabled and reads "resending"; afterwards it shows the
    // number again, here 27 and 0831234567 without its 0.
    press(resend);
    EXPECT_EQ(textOf(resend), "resending");
    EXPECT_FALSE(resend->isEnabled());
    ASSERT_TRUE(settled({&pin().worker()}));
    EXPECT_TRUE(contains(shownError(), "a new pin code was sent to +27831234567"));
    EXPECT_EQ(textOf(resend), "+27831234567");
    EXPECT_TRUE(resend->isEnabled());
    EXPECT_TRUE(contains(requests("profile.asp").back(), "action=resendauth"));
    dismissError();

    // The delay of 800 ms keeps the authorisation running long enough for the resend button to be
    // pressed in the middle of it.
    zupd->admin({"fault", "profile.asp", "delay", "--ms", "800"});
    typeInto(pin().control(PinPanel::codeId), currentPin());
    const size_t sentBefore = requests("profile.asp").size();
    press(pinButton());
    press(resend);
    // The caption stays the number: a press that was taken would have changed it to "resending".
    EXPECT_EQ(textOf(resend), "+27831234567");
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    ASSERT_TRUE(settled({&pin().worker()}));
    const std::vector<std::string> sent = requests("profile.asp");
    // Just one request more than before, and it is the authorisation, so the resend press sent
    // nothing.
    EXPECT_EQ(sent.size(), sentBefore + 1);
    EXPECT_TRUE(contains(sent.back(), "action=auth"));
}

TEST_F(RegistrationTest, AFailedAuthorisationAfterItsRetryRestoresTheButton) {
    registerNewcomer();
    // Two resets use up the first attempt and its single retry. With a count of 1 the retry would
    // succeed and no error would be shown.
    zupd->admin({"fault", "profile.asp", "reset", "--count", "2"});
    typeInto(pin().control(PinPanel::codeId), currentPin());
    press(pinButton());
    ASSERT_TRUE(
        waitFor([this] { return shownPanel() == ErrorPanel::templateId; }, "the error panel"));
    ASSERT_TRUE(settled({&pin().worker()}));
    EXPECT_EQ(shownError(), "could not connect to zup service...\r\nplease try again\r\n");
    // The code is still in its field, so the button returns to "submit" and not to "back", and the
    // person can try again.
    EXPECT_EQ(pinButton()->caption(), "submit");
    EXPECT_TRUE(pinButton()->isEnabled());
    EXPECT_EQ(pin().worker().retryLimit(), 1u);
    EXPECT_EQ(pin().worker().timeout(), std::chrono::seconds(80));
}

// The system's own country comes first.
class RegistrationInBritainTest : public RegistrationTest {
protected:
    // Set in the constructor because the fixture's beforeStart() reads it before the client runs;
    // a change in the test's body would come too late.
    RegistrationInBritainTest() { locale = "en_GB.UTF-8"; }
};

// Relies on the en_GB locale being available on the machine. The other tests run with "C", where
// the form starts on South Africa (27).
TEST_F(RegistrationInBritainTest, TheLocalesCountryIsPreselected) {
    openRegistration();
    EXPECT_EQ(textOf(field(RegistrationPanel::countryId)), "United Kingdom (44)");
    EXPECT_EQ(textOf(field(RegistrationPanel::dialCodeId)), "+44");
}
