/*
 * Covers the life of a login: password and auto login keys, the refusal codes, logout, and
 * sessions ended or renewed by the admin command, with the mailed password at the end. A login
 * yields a session key, which later requests send together with the login name; the pair has to
 * match. Replies are read by result code first and then by the elements they carry or leave out.
 * Passwords and auto login keys are posted over the secure port, except where the refusal over
 * plain HTTP is itself the test.
 */
#include "Zupd.h"

#include <gtest/gtest.h>

namespace {

// secretKey is the name of the form field, passwd or akey, so one helper builds both kinds of
// login.
std::string loginBody(const std::string& cn, const std::string& secretKey,
                      const std::string& secret) {
    return "cn=" + formEncode(cn) + "&" + secretKey + "=" + formEncode(secret) +
           "&av=2.2.5.1&d1v=1.0.0.1";
}

TEST(Login, PasswordLoginCarriesSessionAccountAndPollPeriod) {
    Zupd zupd;
    Reply r =
        zupd.post("/app/session.asp", loginBody(demo::ann, "passwd", demo::annPassword), true);
    ASSERT_EQ(r.rc(), "0") << r.body;
    // No --poll-period is given here, so this is the service's default.
    EXPECT_EQ(r.response().attribute("pt").as_int(), 10);
    pugi::xml_node session = r.find("session");
    EXPECT_EQ(std::string(session.attribute("skey").value()).size(), 32u);
    // The port differs from run to run, so the expected address is built from the one the service
    // reported at its start.
    EXPECT_EQ(session.attribute("bURL").value(),
              "http://127.0.0.1:" + std::to_string(zupd.httpPort()));
    EXPECT_STREQ(session.attribute("bDir").value(), "/app");
    EXPECT_TRUE(session.attribute("akey").empty()) << "auto login is off for the demo accounts";
    pugi::xml_node account = r.find("Account");
    EXPECT_STREQ(account.attribute("status").value(), "1");
    EXPECT_STREQ(account.attribute("cn").value(), demo::ann.c_str());
    EXPECT_STREQ(account.attribute("givenName").value(), "Ann");
    EXPECT_STREQ(account.attribute("msisdn").value(), demo::annNumber.c_str());
    EXPECT_STREQ(account.attribute("credits").value(), "50");
    EXPECT_STREQ(account.attribute("canPay").value(), "-1");
    // 29 days are 2,505,600 seconds. Only a lower bound is checked, so the test does not depend on
    // the exact second.
    EXPECT_GT(account.attribute("subExpiry").as_int(), 29 * 24 * 3600);
    EXPECT_STREQ(account.attribute("it").value(), "300");
    EXPECT_STREQ(account.child("Signatures").attribute("maxMsgLen").value(), "160");
}

TEST(Login, RefusalsCarryTheirCodes) {
    Zupd zupd;
    // The last case sends the right password, so only the plain connection can be the reason for
    // its 215. Take care when adding cases: they share one service, and after a sixth wrong
    // password logins are answered with 216.
    struct Case {
        const char* what;
        std::string body;
        bool secure;
        const char* rc;
    } cases[] = {
        {"unknown user", loginBody("nobody@zup.test", "passwd", "x"), true, "203"},
        {"wrong password", loginBody(demo::ann, "passwd", "wrong"), true, "204"},
        {"empty password", loginBody(demo::ann, "passwd", ""), true, "204"},
        {"stale key", loginBody(demo::ann, "akey", "00112233445566778899aabbccddeeff"), true,
         "204"},
        {"password over plain HTTP", loginBody(demo::ann, "passwd", demo::annPassword), false,
         "215"},
    };
    for (const auto& c : cases) {
        Reply r = zupd.post("/app/session.asp", c.body, c.secure);
        EXPECT_EQ(r.rc(), c.rc) << c.what;
        EXPECT_FALSE(r.find("Result").attribute("description").empty()) << c.what;
        EXPECT_TRUE(r.find("session").empty()) << c.what;
    }
}

TEST(Login, AutoLoginKeyWorksOnlyForItsOwnAccountAndIsReplacedAtEachLogin) {
    Zupd zupd;
    std::string skey = zupd.login(demo::ann, demo::annPassword);
    // Asking for a key needs the secure port. The reply then repeats the session element, with the
    // same skey and the new akey in it.
    Reply saved =
        zupd.post("/app/profile.asp", sessionOf(demo::ann, skey) + "&action=save&akey=new", true);
    ASSERT_EQ(saved.rc(), "0") << saved.body;
    EXPECT_EQ(saved.find("session").attribute("skey").value(), skey) << "the session goes on";
    std::string akey = saved.find("session").attribute("akey").value();
    ASSERT_EQ(akey.size(), 32u);

    // Ann's key is tried under Ben's name first. The refusal must not use the key up, since Ann
    // logs in with it on the next line.
    EXPECT_EQ(zupd.post("/app/session.asp", loginBody(demo::ben, "akey", akey), true).rc(), "204");
    Reply keyLogin = zupd.post("/app/session.asp", loginBody(demo::ann, "akey", akey), true);
    ASSERT_EQ(keyLogin.rc(), "0");
    // A login by key hands out the next key and makes the one just used stale, so a client has to
    // store the new one each time.
    std::string next = keyLogin.find("session").attribute("akey").value();
    EXPECT_EQ(next.size(), 32u);
    EXPECT_NE(next, akey);
    EXPECT_EQ(zupd.post("/app/session.asp", loginBody(demo::ann, "akey", akey), true).rc(), "204")
        << "the replaced key is stale";

    // Unlike akey=new, deleting the key is accepted over plain HTTP. The first session is still
    // good for it, although another login has happened since.
    Reply dropped =
        zupd.post("/app/profile.asp", sessionOf(demo::ann, skey) + "&action=save&akey=delete");
    ASSERT_EQ(dropped.rc(), "0");
    // In pugixml empty() on an attribute means that it is missing, not that its text is empty. The
    // two checks together ask for an akey that is present and blank.
    EXPECT_FALSE(dropped.find("session").attribute("akey").empty());
    EXPECT_STREQ(dropped.find("session").attribute("akey").value(), "");
    EXPECT_EQ(zupd.post("/app/session.asp", loginBody(demo::ann, "akey", next), true).rc(), "204");
}

TEST(Login, LogoutEndsTheSession) {
    Zupd zupd;
    std::string skey = zupd.login(demo::ann, demo::annPassword);
    std::string query = sessionOf(demo::ann, skey);
    // Polling before the logout proves that the session worked, so the 212 afterwards comes from
    // the logout.
    ASSERT_EQ(zupd.get("/app/poll.asp?" + query + "&av=2.2.5.1").rc(), "0");
    // The logout field is a bare word without a value.
    Reply out = zupd.post("/app/session.asp", query + "&logout");
    EXPECT_EQ(out.rc(), "0");
    Reply poll = zupd.get("/app/poll.asp?" + query + "&av=2.2.5.1");
    EXPECT_EQ(poll.rc(), "212");
    EXPECT_FALSE(poll.find("Result").attribute("code").empty());
}

TEST(Login, SessionKeyCountsOnlyWithItsOwnLoginName) {
    Zupd zupd;
    std::string skey = zupd.login(demo::ann, demo::annPassword);
    // Ben's name with Ann's key is refused first; the next line shows that the key itself is still
    // good and that the attempt did not end the session.
    EXPECT_EQ(zupd.post("/app/contacts.asp", sessionOf(demo::ben, skey)).rc(), "212");
    EXPECT_EQ(zupd.post("/app/contacts.asp", sessionOf(demo::ann, skey)).rc(), "0");
}

TEST(Login, AdminEndsOrRenewsSessions) {
    Zupd zupd;
    std::string first = zupd.login(demo::ann, demo::annPassword);
    zupd.admin({"renew-sessions", demo::ann});
    // A renewed session answers 206 once, and that request uses it up: the next one gets 212.
    // Ended sessions, tested below, give 212 straight away.
    EXPECT_EQ(zupd.get("/app/poll.asp?" + sessionOf(demo::ann, first)).rc(), "206");
    EXPECT_EQ(zupd.get("/app/poll.asp?" + sessionOf(demo::ann, first)).rc(), "212")
        << "a renewed session is over";
    std::string second = zupd.login(demo::ann, demo::annPassword);
    zupd.admin({"end-sessions", demo::ann});
    EXPECT_EQ(zupd.get("/app/poll.asp?" + sessionOf(demo::ann, second)).rc(), "212");
}

TEST(MailPassword, RecordsANoticeAndAnswersWithA70xText) {
    Zupd zupd;
    // The name travels in the URL and the body is empty; no session is needed.
    Reply r = zupd.post("/app/emailpwd.asp?cn=" + formEncode(demo::ben), "");
    EXPECT_EQ(r.rc(), "701");
    EXPECT_FALSE(r.resultText().empty());
    EXPECT_NE(zupd.admin({"notices", demo::ben}).find("mail"), std::string::npos);
    EXPECT_EQ(zupd.post("/app/emailpwd.asp?cn=", "").rc(), "203");
}

} // namespace
