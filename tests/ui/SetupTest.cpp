/*
 * Drives the two setup tabs as a person would and checks each save from three sides: what the
 * controls show, what the service's request log received, and what the session or the settings
 * store holds afterwards. The helpers open a tab, press its save button and wait for the compose
 * panel, after which the newest logged request can be read. Tests that look at the time between
 * press and answer, or expect a refusal, press the button themselves.
 */
#include "PersonInput.h"
#include "ServiceFixture.h"

#include "account/SetupTabs.h"
#include "session/ErrorPanel.h"
#include "session/SettingsStore.h"
#include "shell/BusyButton.h"

// Ann, logged in, changes her profile and preferences in the two setup tabs.
class SetupTest : public LoggedInFixture {
protected:
    // Looked up on every call, so after a restart the helper finds the panel of the program now
    // running.
    Panel& zupTab() { return *main().findPanel(SetupZupTab::templateId); }
    Panel& personalTab() { return *main().findPanel(SetupPersonalTab::templateId); }
    BusyButton* saveButton(Panel& tab) {
        return qobject_cast<BusyButton*>(tab.control(SetupTab::saveId));
    }
    RequestWorker& saveWorker() { return main().worker(MainWindow::ProfileSaveWorker); }

    void openTab(int templateId) {
        // Needed before every save, because a finished save leaves the compose panel shown.
        showPanel(templateId);
        ASSERT_EQ(shownPanel(), templateId);
    }

    // Presses "save" and waits until the answer brought the compose panel back.
    void saveAndWait(Panel& tab) {
        press(saveButton(tab));
        // Checked before any waiting, while the save is still under way.
        EXPECT_EQ(saveButton(tab)->caption(), "saving");
        EXPECT_FALSE(saveButton(tab)->isEnabled());
        ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
        // The panel can appear before the worker is idle, and a save pressed while one runs sends
        // nothing, so the next save must not start earlier.
        ASSERT_TRUE(settled({&saveWorker()}));
    }

    void dismissError() { press(main().errorPanel()->control(ErrorPanel::okId)); }

    std::string lastSave() {
        const std::vector<std::string> saves = requests("profile.asp");
        // The log is oldest first, so the last entry is the newest save; with no save at all the
        // result is empty and a contains check on it simply fails.
        return saves.empty() ? std::string() : saves.back();
    }

    // A new store reads what is really on disk, independent of anything the running program
    // remembers.
    static bool keyStored() { return SettingsStore().autoLoginKey().has_value(); }
};

TEST_F(SetupTest, FollowChoicesSendTheirSecondsWithTheNumberAndAddress) {
    openTab(SetupZupTab::templateId);
    EXPECT_EQ(textOf(zupTab().control(SetupZupTab::mailId)), demo::ann);
    EXPECT_EQ(textOf(zupTab().control(SetupZupTab::countryId)), "South Africa (27)");
    EXPECT_EQ(textOf(zupTab().control(SetupZupTab::dialCodeId)), "+27");
    EXPECT_EQ(textOf(zupTab().control(SetupZupTab::mobileId)), "821110001");
    auto* follow = qobject_cast<QComboBox*>(zupTab().control(SetupZupTab::followId));
    ASSERT_EQ(follow->count(), 7);

    struct Case {
        const char* choice;
        const char* sent;
        int inForce;
    };
    // The number sent and the threshold in force are listed apart because they differ for "never":
    // 0 goes to the service, while the program then works with -300.
    for (const Case& c : {Case{"never", "followTime=0", -300}, Case{"1hr", "followTime=3600", 3600},
                          Case{"5min", "followTime=300", 300}}) {
        SCOPED_TRACE(c.choice);
        openTab(SetupZupTab::templateId);
        chooseItem(follow, c.choice);
        ASSERT_EQ(follow->currentText().toStdString(), c.choice);
        saveAndWait(zupTab());
        const std::string sent = lastSave();
        EXPECT_TRUE(contains(sent, c.sent)) << sent;
        EXPECT_TRUE(contains(sent, "mail=ann@zup.test")) << sent;
        // The tab shows the number in two parts, +27 and 821110001; the save joins them without
        // the plus sign.
        EXPECT_TRUE(contains(sent, "msisdn=27821110001")) << sent;
        EXPECT_EQ(main().followThresholdSeconds(), c.inForce);
        EXPECT_EQ(main().statusText().text(), main().statusText().productName());
        // Shown again, the tab offers the choice now in force.
        openTab(SetupZupTab::templateId);
        EXPECT_EQ(follow->currentText().toStdString(), c.choice);
        EXPECT_EQ(saveButton(zupTab())->caption(), "save");
    }
}

// Ann's follow time is one that the list does not offer.
class UnlistedFollowTimeTest : public SetupTest {
protected:
    // The service already runs at this point but the program does not, so the changed profile is
    // in place before Ann's login loads it. It is posted directly because the tab cannot choose
    // 45.
    void beforeStart() override {
        const std::string skey = zupd->login(demo::ann, demo::annPassword);
        zupd->post("/app/profile.asp", sessionOf(demo::ann, skey) + "&action=save&followTime=45");
    }
};

TEST_F(UnlistedFollowTimeTest, AFollowTimeNotInTheListSends30) {
    openTab(SetupZupTab::templateId);
    // 45 matches no item of the list, so the choice is blank.
    EXPECT_EQ(textOf(zupTab().control(SetupZupTab::followId)), "");
    saveAndWait(zupTab());
    // The fixture's own post is in the log too, but it is older, so lastSave returns the tab's
    // request.
    EXPECT_TRUE(contains(lastSave(), "followTime=30")) << lastSave();
}

TEST_F(SetupTest, AVerificationMismatchIsRefusedOnSaveAndOnTheTabSwitch) {
    // Both buttons leave the tab, one by saving and one by switching, so both must run the same
    // check.
    for (int pressed : {SetupTab::saveId, SetupTab::zupTabId}) {
        SCOPED_TRACE(pressed);
        openTab(SetupPersonalTab::templateId);
        typeInto(personalTab().control(SetupPersonalTab::newPasswordId), "abcd");
        typeInto(personalTab().control(SetupPersonalTab::verifyPasswordId), "abce");
        press(personalTab().control(pressed));
        EXPECT_EQ(shownError(), "please re-enter your password\nverification mismatch\r\n");
        dismissError();
        EXPECT_EQ(shownPanel(), SetupPersonalTab::templateId);
    }
    // Neither round reached the service: the mismatch is caught in the program.
    EXPECT_TRUE(requests("profile.asp").empty());
    // Matching fields switch tabs.
    typeInto(personalTab().control(SetupPersonalTab::newPasswordId), "abcd");
    typeInto(personalTab().control(SetupPersonalTab::verifyPasswordId), "abcd");
    press(personalTab().control(SetupTab::zupTabId));
    EXPECT_EQ(shownPanel(), SetupZupTab::templateId);
    press(zupTab().control(SetupTab::personalTabId));
    EXPECT_EQ(shownPanel(), SetupPersonalTab::templateId);
}

TEST_F(SetupTest, AutoLoginOnLogsInAtTheNextStartAndOffForgetsTheKeyAtOnce) {
    openTab(SetupPersonalTab::templateId);
    // This pointer belongs to the program's current run and is fetched again after the restart
    // below.
    QWidget* autoLogin = personalTab().control(SetupPersonalTab::autoLoginId);
    EXPECT_FALSE(controlChecked(autoLogin));
    press(autoLogin);
    saveAndWait(personalTab());
    std::string sent = lastSave();
    EXPECT_TRUE(contains(sent, "akey=new")) << sent;
    EXPECT_FALSE(contains(sent, "password=")) << "no new password, no password key";
    EXPECT_TRUE(keyStored());
    EXPECT_EQ(main().session().profile.autoLogin, 1);

    // The next start of the program logs in by itself.
    restartApplication();
    // Nothing is typed here; the stored login name and key must be enough to reach the compose
    // panel.
    ASSERT_TRUE(waitFor([this] { return main().sessionState() == 1 && shownPanel() == 115; },
                        "the automatic login"));
    ASSERT_TRUE(waitForIdle());
    // The log masks the key's value, so this shows that a key was sent but not which one.
    EXPECT_TRUE(contains(requests("session.asp").back(), "akey=***"));

    openTab(SetupPersonalTab::templateId);
    autoLogin = personalTab().control(SetupPersonalTab::autoLoginId);
    EXPECT_TRUE(controlChecked(autoLogin));
    press(autoLogin);
    // Pressed directly instead of through saveAndWait, because the next checks must come before
    // the answer is waited for.
    press(saveButton(personalTab()));
    // Gone before any answer.
    EXPECT_FALSE(keyStored());
    EXPECT_TRUE(main().session().akey.isEmpty());
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    ASSERT_TRUE(settled({&saveWorker()}));
    sent = lastSave();
    EXPECT_TRUE(contains(sent, "akey=delete")) << sent;
    EXPECT_EQ(main().session().profile.autoLogin, 0);
    EXPECT_FALSE(keyStored());

    // Left as it was, auto login sends no key request.
    openTab(SetupPersonalTab::templateId);
    saveAndWait(personalTab());
    // Neither "new" nor "delete" may be sent, so the bare key name is searched for.
    EXPECT_FALSE(contains(lastSave(), "akey")) << lastSave();
}

TEST_F(SetupTest, ARefusedPasswordChangeLeavesTheOldPasswordAndAnAcceptedOneReplacesIt) {
    openTab(SetupPersonalTab::templateId);
    EXPECT_EQ(textOf(personalTab().control(SetupPersonalTab::passwordId)), demo::annPassword);
    typeInto(personalTab().control(SetupPersonalTab::newPasswordId), "abc");
    typeInto(personalTab().control(SetupPersonalTab::verifyPasswordId), "abc");
    // saveAndWait expects the compose panel, but this save is meant to end in an error.
    press(saveButton(personalTab()));
    ASSERT_TRUE(settled({&saveWorker()}));
    EXPECT_TRUE(contains(shownError(), "please enter a valid password")) << shownError();
    EXPECT_TRUE(main().session().profile.password == demo::annPassword);
    // A login returns a session key, or an empty string when refused, so this asks the service
    // itself whether the old password still works.
    EXPECT_FALSE(zupd->login(demo::ann, demo::annPassword).empty());

    openTab(SetupPersonalTab::templateId);
    typeInto(personalTab().control(SetupPersonalTab::nameId), "Annie & Co");
    // The = and & are separators in a form body. Sent unescaped, the password would be cut at the
    // &, leaving "fresh=", and the login with the full password below would fail.
    typeInto(personalTab().control(SetupPersonalTab::newPasswordId), "fresh=&pass");
    typeInto(personalTab().control(SetupPersonalTab::verifyPasswordId), "fresh=&pass");
    saveAndWait(personalTab());
    const std::string sent = lastSave();
    EXPECT_TRUE(contains(sent, "givenName=Annie & Co")) << sent;
    // The log hides the password, so only the two logins at the end prove which one the service
    // now holds.
    EXPECT_TRUE(contains(sent, "password=***")) << sent;
    EXPECT_TRUE(main().session().profile.password == "fresh=&pass");
    EXPECT_TRUE(main().session().profile.givenName == "Annie & Co");
    EXPECT_FALSE(zupd->login(demo::ann, "fresh=&pass").empty());
    EXPECT_TRUE(zupd->login(demo::ann, demo::annPassword).empty());
}

TEST_F(SetupTest, ASaveWhileOneRunsSendsNothing) {
    // Holds back the first answer for 800 ms, so that its save is still running when the second
    // one is pressed.
    zupd->admin({"fault", "profile.asp", "delay", "--ms", "800"});
    openTab(SetupZupTab::templateId);
    press(saveButton(zupTab()));
    press(zupTab().control(SetupTab::personalTabId));
    ASSERT_EQ(shownPanel(), SetupPersonalTab::templateId);
    press(saveButton(personalTab()));
    // The second button looks busy like the first, although its press adds no request.
    EXPECT_EQ(saveButton(personalTab())->caption(), "saving");
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    ASSERT_TRUE(settled({&saveWorker()}));
    const std::vector<std::string> saves = requests("profile.asp");
    ASSERT_EQ(saves.size(), 1u);
    // followTime marks the one request as the save of the zup tab, which was pressed first.
    EXPECT_TRUE(contains(saves[0], "followTime=")) << saves[0];
}

TEST_F(SetupTest, CheckingZupSoundPlaysItOnce) {
    openTab(SetupPersonalTab::templateId);
    // The local name hides the fixture's sound counter, which is why that is reached through
    // this->sound.
    QWidget* sound = personalTab().control(SetupPersonalTab::soundId);
    ASSERT_TRUE(controlChecked(sound)) << "Ann has the sound on";
    press(sound);
    EXPECT_EQ(this->sound.played, 0) << "unchecking plays nothing";
    press(sound);
    EXPECT_EQ(this->sound.played, 1);
    // Saving takes the choice at once.
    press(sound);
    press(saveButton(personalTab()));
    // Read before the answer is waited for, so the session must have changed on the press itself.
    EXPECT_EQ(main().session().profile.sound, 0);
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    ASSERT_TRUE(settled({&saveWorker()}));
    EXPECT_TRUE(contains(lastSave(), "ss=0")) << lastSave();
    // Of the three presses (off, on, off) only the second plays, and saving adds no sound, so the
    // count stays at 1.
    EXPECT_EQ(this->sound.played, 1);
}
