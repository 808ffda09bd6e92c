#include "ServiceFixture.h"

#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"
#include "session/SettingsStore.h"
#include "shell/SkinButton.h"
#include "support/FileText.h"
#include "window/SettingsKey.h"

#include <QLineEdit>

#include <fstream>

// Starts with what an earlier run left in the settings.
class AutoLoginTest : public ServiceFixture {
protected:
    enum class Stored { GoodKey, RefusedKey, KeyWithoutUser, DamagedKey, ForeignKey };

    void beforeStart() override {
        SettingsStore settings;
        if (stored != Stored::KeyWithoutUser)
            settings.setLastUser(String(demo::ann));
        switch (stored) {
        case Stored::GoodKey:
        case Stored::KeyWithoutUser:
        case Stored::ForeignKey:
            issuedKey = issueKey();
            settings.setAutoLoginKey(String(issuedKey));
            break;
        case Stored::RefusedKey:
            settings.setAutoLoginKey("not-a-key-of-the-service");
            break;
        case Stored::DamagedKey: {
            SettingsKey key;
            ASSERT_EQ(key.open(settings.file(), "v2.0"), 0);
            key.setBytes("akey", std::string(48, '\x5a'));
            break;
        }
        }
        if (stored == Stored::ForeignKey) {
            // The key file of another user (or another machine): a different key.
            std::ofstream(home.keyFile(), std::ios::binary | std::ios::trunc)
                << std::string(32, '\x11');
        }
    }

    // A key of the service for Ann, as setup's "auto login" gets one.
    std::string issueKey() {
        const std::string skey = zupd->login(demo::ann, demo::annPassword);
        Reply reply = zupd->post("/app/profile.asp",
                                 "action=save&" + sessionOf(demo::ann, skey) + "&akey=new", true);
        return reply.find("session").attribute("akey").value();
    }

    bool settingsHoldAKey() {
        SettingsKey key;
        std::string value;
        return key.open(QString::fromStdString(home.settingsFile()), "v2.0") == 0 &&
               key.query("akey", value, 260) == 0;
    }

    // Waits for a login at start-up to end; the logins zupd saw (the key issue's included).
    size_t loginsAfterStart() {
        EXPECT_TRUE(waitForIdle());
        return requests("session.asp").size();
    }

    Stored stored = Stored::GoodKey;
    std::string issuedKey;
};

TEST_F(AutoLoginTest, AStoredKeyLogsInAtOnceAndStaysProtected) {
    EXPECT_EQ(main().statusText().text().str(), "connecting...");
    ASSERT_TRUE(waitFor([this] { return shownPanel() == 115; }, "the compose panel"));
    EXPECT_EQ(main().sessionState(), 1);
    EXPECT_TRUE(main().timerArmed(TIMER_POLL));
    const std::vector<std::string> logins = requests("session.asp");
    ASSERT_EQ(logins.size(), 2u); // the password login that got the key, then the key login
    EXPECT_NE(logins.back().find("akey="), std::string::npos) << logins.back();
    EXPECT_EQ(logins.back().find("passwd="), std::string::npos) << logins.back();

    // Every key login brings a new key; neither is ever in the settings file as text.
    const std::string newKey = main().session().akey.str();
    ASSERT_FALSE(newKey.empty());
    EXPECT_NE(newKey, issuedKey);
    const std::string file = fileText(home.settingsFile());
    EXPECT_EQ(file.find(issuedKey), std::string::npos);
    EXPECT_EQ(file.find(newKey), std::string::npos);
    EXPECT_TRUE(settingsHoldAKey());
    EXPECT_EQ(std::filesystem::status(home.keyFile()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The mode of the last run picks the compose panel that the start-up login goes on to.
class LastModeTest : public AutoLoginTest,
                     public testing::WithParamInterface<std::pair<const char*, int>> {
protected:
    void beforeStart() override {
        AutoLoginTest::beforeStart();
        SettingsStore().setLastMode(GetParam().first);
    }
};

TEST_P(LastModeTest, TheStartUpLoginGoesOnToItsCompose) {
    ASSERT_TRUE(waitFor([this] { return shownPanel() == GetParam().second; },
                        "the compose panel of the last mode"))
        << "shown: " << shownPanel();
    EXPECT_EQ(main().sessionState(), 1);
    ASSERT_TRUE(waitForIdle());
    EXPECT_EQ(shownPanel(), GetParam().second);
    EXPECT_EQ(main().displayMode(), GetParam().second == 118 ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Stored, LastModeTest,
                         testing::Values(std::pair{"large", 115}, std::pair{"power", 118}));

class RefusedKeyTest : public AutoLoginTest {
protected:
    void beforeStart() override {
        stored = Stored::RefusedKey;
        AutoLoginTest::beforeStart();
    }
};

TEST_F(RefusedKeyTest, IsForgottenAndTheUserStaysOnTheLoginPanel) {
    ASSERT_EQ(loginsAfterStart(), 1u);
    EXPECT_EQ(main().sessionState(), 0);
    EXPECT_TRUE(main().session().akey.isEmpty());
    EXPECT_FALSE(settingsHoldAKey());
    // The service says "invalid password" for a stale key; its panel goes back to the login.
    EXPECT_EQ(shownError(), "invalid password");
    static_cast<SkinButton*>(main().errorPanel()->control(ErrorPanel::okId))->click();
    pump();
    EXPECT_EQ(shownPanel(), LoginPanel::templateId);
    EXPECT_EQ(emailEdit()->text().toStdString(), demo::ann);
}

// Settings that must not start a login: the e-mail address is all that is taken over.
class UnusableKeyTest : public AutoLoginTest, public testing::WithParamInterface<int> {
protected:
    void beforeStart() override {
        stored = static_cast<Stored>(GetParam());
        AutoLoginTest::beforeStart();
    }
};

TEST_P(UnusableKeyTest, StartsNoLogin) {
    const size_t issued = stored == Stored::DamagedKey ? 0 : 1;
    EXPECT_EQ(loginsAfterStart(), issued);
    EXPECT_EQ(main().sessionState(), 0);
    EXPECT_EQ(shownPanel(), LoginPanel::templateId);
    EXPECT_TRUE(main().session().akey.isEmpty());
    EXPECT_EQ(main().statusText().text().str(), "pelmix");
    EXPECT_EQ(emailEdit()->text().toStdString(), stored == Stored::KeyWithoutUser ? "" : demo::ann);
}

INSTANTIATE_TEST_SUITE_P(Stored, UnusableKeyTest,
                         testing::Values(2 /* KeyWithoutUser */, 3 /* DamagedKey */,
                                         4 /* ForeignKey */));

// A first run needs no service.
TEST_F(AppFixture, AFirstRunReadsNothingAndWritesNothing) {
    EXPECT_EQ(shownPanel(), LoginPanel::templateId);
    EXPECT_FALSE(main().timerArmed(TIMER_POLL));
    EXPECT_TRUE(emailEdit()->text().isEmpty());
    EXPECT_FALSE(std::filesystem::exists(home.settingsFile()));
}
