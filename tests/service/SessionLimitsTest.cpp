/*
 * Tests what ends a session or holds up a login: idle time, a password change, repeated wrong
 * passwords and control characters in a field. Sessions are opened through Zupd::login and then
 * probed with polls, where 0 means alive and 212 means ended. Idle time is set through the admin
 * command instead of being waited for; only the login wait runs in real time. A second account
 * serves as a control, to show whether a rule reaches past the account that set it off.
 */
#include "Zupd.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The tests post this body themselves because they need the result code, while Zupd::login gives
// back only the session key.
std::string loginBody(const std::string& cn, const std::string& password) {
    return "cn=" + formEncode(cn) + "&passwd=" + formEncode(password) + "&av=2.2.5.1";
}

// A poll is itself a request that counts as use, so probing a live session also restarts its idle
// time.
std::string pollRc(Zupd& zupd, const std::string& session) {
    return zupd.get("/app/poll.asp?" + session).rc();
}

TEST(SessionLimits, ASessionIdleForHalfAnHourEndsAndOneInUseGoesOn) {
    Zupd zupd;
    std::string ann = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    std::string ben = sessionOf(demo::ben, zupd.login(demo::ben, demo::benPassword));

    // The numbers are seconds: 1700 is 28 minutes and 20 seconds, inside the limit of 1800, and
    // 1801 is just past it.
    zupd.admin({"idle-sessions", demo::ann, "1700"});
    EXPECT_EQ(pollRc(zupd, ann), "0") << "29 minutes idle";
    zupd.admin({"idle-sessions", demo::ann, "1700"});
    EXPECT_EQ(pollRc(zupd, ann), "0") << "the last request counts, not the login";
    zupd.admin({"idle-sessions", demo::ann, "1801"});
    Reply ended = zupd.get("/app/poll.asp?" + ann);
    EXPECT_EQ(ended.rc(), "212");
    EXPECT_FALSE(ended.resultText().empty());
    EXPECT_EQ(zupd.post("/app/contacts.asp", ann).rc(), "212") << "and stays ended";
    EXPECT_EQ(pollRc(zupd, ben), "0") << "another account's session";
}

TEST(SessionLimits, APasswordChangeEndsEveryOtherSessionOfTheAccount) {
    Zupd zupd;
    std::string here = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    // A second login leaves the first session alive, so the account now has two, and the password
    // change below must tell them apart.
    std::string elsewhere = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    std::string ben = sessionOf(demo::ben, zupd.login(demo::ben, demo::benPassword));

    ASSERT_EQ(zupd.post("/app/profile.asp", here + "&action=save&password=new-pass-1", true).rc(),
              "0");
    EXPECT_EQ(pollRc(zupd, here), "0") << "the session that changed it";
    EXPECT_EQ(pollRc(zupd, elsewhere), "212");
    EXPECT_EQ(pollRc(zupd, ben), "0");
    EXPECT_TRUE(zupd.login(demo::ann, demo::annPassword).empty());
    EXPECT_FALSE(zupd.login(demo::ann, "new-pass-1").empty());

    // This save needs no secure connection, as it changes no password.
    ASSERT_EQ(zupd.post("/app/profile.asp", here + "&action=save&givenName=Annie").rc(), "0");
    EXPECT_EQ(pollRc(zupd, here), "0") << "other saves end nothing";
}

TEST(SessionLimits, AfterFiveWrongPasswordsLoginsWaitAndSayHowLong) {
    Zupd zupd;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zupd.post("/app/session.asp", loginBody(demo::ann, "wrong"), true).rc(), "204")
            << "failure " << i + 1;
    EXPECT_EQ(zupd.post("/app/session.asp", loginBody(demo::ann, "wrong"), true).rc(), "204")
        << "the sixth failure sets the wait";
    Reply slowed = zupd.post("/app/session.asp", loginBody(demo::ann, demo::annPassword), true);
    EXPECT_EQ(slowed.rc(), "216") << "even the right password waits";
    EXPECT_NE(slowed.resultText().find("too many failed logins"), std::string::npos);
    EXPECT_NE(slowed.resultText().find("seconds"), std::string::npos);
    EXPECT_EQ(zupd.post("/app/session.asp", loginBody(demo::ben, demo::benPassword), true).rc(),
              "216")
        << "the same address is slowed for every account";
    // An unknown name still gets 203 while the wait is running, not 216.
    EXPECT_EQ(zupd.post("/app/session.asp", loginBody("nobody@zup.test", "x"), true).rc(), "203");

    // The wait runs out (it doubles from one second with each further failure).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string rc;
    // The loop gives up after 100 tries or five seconds, whichever comes first. A try answered
    // with 216 must not lengthen the wait, or asking every 50 milliseconds would never get
    // through.
    for (int i = 0; i < 100 && std::chrono::steady_clock::now() < deadline; ++i) {
        rc = zupd.post("/app/session.asp", loginBody(demo::ann, demo::annPassword), true).rc();
        if (rc == "0")
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(rc, "0");
    EXPECT_FALSE(zupd.login(demo::ben, demo::benPassword).empty()) << "success cleared the count";
}

TEST(SessionLimits, ControlCharactersInAFieldAreRefusedNotCleaned) {
    Zupd zupd;
    std::string ann = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    // The characters stay in percent form because a real zero byte would end the C string. The
    // service meets them only after decoding the form.
    for (const char* hidden : {"%00", "%01", "%1B", "%7F"}) {
        Reply login = zupd.post("/app/session.asp",
                                "cn=ann" + std::string(hidden) +
                                    "%40zup.test&passwd=" + formEncode(demo::annPassword),
                                true);
        EXPECT_EQ(login.rc(), "215") << hidden;
        EXPECT_NE(login.resultText().find("cn"), std::string::npos) << login.resultText();
        EXPECT_TRUE(login.find("session").empty()) << hidden;
        EXPECT_EQ(zupd.post("/app/contacts.asp",
                            ann + "&action=add&displayName=Eve" + hidden + "&msisdn=27821234567")
                      .rc(),
                  "215")
            << hidden;
    }
    Reply contacts = zupd.post("/app/contacts.asp", ann);
    EXPECT_EQ(contacts.body.find("Eve"), std::string::npos) << "nothing was stored";
    // The counterpart to the refusals: %0D%0A and %09 are control characters too, but must pass in
    // a message.
    Reply lines = zupd.post("/app/dsms.asp",
                            ann + "&msg=one%0D%0Atwo%09three&sci=0&toNRs=" + demo::benNumber);
    EXPECT_EQ(lines.rc(), "0") << "tabs and line breaks are text";
}

} // namespace
