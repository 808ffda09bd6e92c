#include "../service/Zupd.h"
#include "../ui/TemporaryHome.h"
#include "Processes.h"

#include "session/SettingsStore.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(RealProgram, LogsInWithTheStoredKeyAndPollsTheService) {
    TemporaryHome home;
    Zupd zupd;
    // Ann switched auto login on in an earlier run: the settings hold her protected key.
    const std::string skey = zupd.login(demo::ann, demo::annPassword);
    Reply issued = zupd.post("/app/profile.asp", "action=save&cn=" + formEncode(demo::ann) +
                                                     "&skey=" + skey + "&akey=new");
    const std::string akey = issued.find("session").attribute("akey").value();
    ASSERT_FALSE(akey.empty());
    {
        SettingsStore settings;
        settings.setLastUser(String(demo::ann));
        settings.setAutoLoginKey(String(akey));
    }

    std::unique_ptr<Child> xvfb;
    const std::string display = startXvfb(xvfb);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start";
    Child pelmix({PELMIX_PATH, "--home-host=127.0.0.1",
                  "--http-port=" + std::to_string(zupd.httpPort()),
                  "--https-port=" + std::to_string(zupd.httpsPort()), "--ca-file=" + zupd.caFile()},
                 {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb"});

    auto polledWithSession = [&] {
        const std::string log = zupd.admin({"requests", "poll.asp"});
        return log.find("cn=ann@zup.test") != std::string::npos;
    };
    ASSERT_TRUE(waitFor(polledWithSession, std::chrono::seconds(30)));
    EXPECT_TRUE(pelmix.running());
    const std::string logins = zupd.admin({"requests", "session.asp"});
    EXPECT_NE(logins.find("akey="), std::string::npos) << logins;
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
