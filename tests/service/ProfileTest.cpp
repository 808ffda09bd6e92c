/*
 * Drives /app/profile.asp through registration, pin authorisation and saving of account fields. A
 * new account can log in at once but has status 0 until the pin, which the tests read through the
 * admin command, is sent back with the session. Saves are checked both in the reply and by a later
 * poll or login, so that a refused save is also shown to have stored nothing. Requests that carry
 * a registration, a new password or a new auto login key go over the secure port, because plain
 * HTTP refuses them.
 */
#include "Zupd.h"

#include <gtest/gtest.h>

namespace {

const std::string newUser = "cleo+test@zup.test";

// The login name is the same on every call, so posting this body twice to one service is the way
// to test a name already taken.
std::string registration(const std::string& password = "cleo-1") {
    // The number goes without form encoding, so its "+" arrives as a space.
    return "cn=" + formEncode(newUser) + "&password=" + formEncode(password) +
           "&action=register&givenName=Cleo&sn=Cleo&mail=" + formEncode(newUser) +
           "&c=27&cname=South%20Africa&msisdn=+27831112222";
}

// The admin command's output may end in a line break, which would spoil both the length check on
// the pin and the form field it is pasted into. Only line breaks at the end are removed; empty
// text stays empty.
std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TEST(Registration, NewAccountWaitsForItsPinAndGetsCreditsWithIt) {
    Zupd zupd;
    Reply registered = zupd.post("/app/profile.asp", registration(), true);
    ASSERT_EQ(registered.rc(), "0") << registered.body;
    // The repeat uses a taken name and a taken number and gets 210. A taken number under a new
    // name gets 211, as RefusesIncompleteEntries shows.
    EXPECT_EQ(zupd.post("/app/profile.asp", registration(), true).rc(), "210");

    Reply login = zupd.post("/app/session.asp",
                            "cn=" + formEncode(newUser) + "&passwd=cleo-1&av=2.2.5.1&d1v=", true);
    ASSERT_EQ(login.rc(), "0");
    // The login succeeds before the pin is entered; status 0 is what marks the account as waiting.
    // The number comes back without its plus sign.
    EXPECT_STREQ(login.find("Account").attribute("status").value(), "0");
    EXPECT_STREQ(login.find("Account").attribute("msisdn").value(), "27831112222");
    std::string session = sessionOf(newUser, login.find("session").attribute("skey").value());

    std::string pin = trimmed(zupd.admin({"pin", newUser}));
    ASSERT_EQ(pin.size(), 5u);
    EXPECT_NE(zupd.admin({"notices", newUser}).find("pin code sent to +27831112222"),
              std::string::npos);
    // The wrong guess must differ from the real pin, which might happen to be 00000; in that case
    // 11111 is sent.
    std::string wrong = pin == "00000" ? "11111" : "00000";
    Reply refused = zupd.post("/app/profile.asp", session + "&action=auth&tcacc=" + wrong);
    EXPECT_EQ(refused.rc(), "230");
    EXPECT_TRUE(refused.find("Account").empty());

    // Asking again answers 701 while the account waits, and 702 at the end of this test, once it
    // is authorised.
    Reply resent = zupd.post("/app/profile.asp", session + "&action=resendauth");
    EXPECT_EQ(resent.rc(), "701");
    // The pin is read afresh after the resend and used from here on. Only its length is checked,
    // not that it differs from the first, since two pins could be equal by chance.
    std::string newPin = trimmed(zupd.admin({"pin", newUser}));
    ASSERT_EQ(newPin.size(), 5u);

    Reply authorised = zupd.post("/app/profile.asp", session + "&action=auth&tcacc=" + newPin);
    ASSERT_EQ(authorised.rc(), "0") << authorised.body;
    EXPECT_STREQ(authorised.find("Account").attribute("status").value(), "1");
    EXPECT_STREQ(authorised.find("Account").attribute("credits").value(), "10");
    EXPECT_EQ(zupd.post("/app/profile.asp", session + "&action=resendauth").rc(), "702");
}

TEST(Registration, GuessingThePinIsStoppedAfterFiveTries) {
    Zupd zupd;
    ASSERT_EQ(zupd.post("/app/profile.asp", registration(), true).rc(), "0");
    std::string skey = zupd.login(newUser, "cleo-1");
    std::string session = sessionOf(newUser, skey);
    std::string pin = trimmed(zupd.admin({"pin", newUser}));
    std::string wrong = pin == "00000" ? "11111" : "00000";
    // Each of the five wrong tries still gets the ordinary refusal 230. The limit shows only at
    // the sixth try, which gets 231 although its pin is right.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(zupd.post("/app/profile.asp", session + "&action=auth&tcacc=" + wrong).rc(),
                  "230");
    EXPECT_EQ(zupd.post("/app/profile.asp", session + "&action=auth&tcacc=" + pin).rc(), "231")
        << "the right code no longer counts";
}

TEST(Registration, RefusesIncompleteEntries) {
    Zupd zupd;
    // Each body breaks one field and keeps the others good, so a 215 can be put down to that
    // field.
    struct Case {
        const char* what;
        std::string body;
    } cases[] = {
        {"no mail", "cn=&password=abcd&action=register&givenName=X&c=27&msisdn=+27831112222"},
        {"no name", "cn=a%40b.c&password=abcd&action=register&givenName=&c=27&msisdn=+27831112222"},
        {"short password",
         "cn=a%40b.c&password=abc&action=register&givenName=X&c=27&msisdn=+27831112222"},
        {"bad number", "cn=a%40b.c&password=abcd&action=register&givenName=X&c=27&msisdn=+27"},
        {"no country",
         "cn=a%40b.c&password=abcd&action=register&givenName=X&c=&msisdn=+27831112222"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zupd.post("/app/profile.asp", c.body, true).rc(), "215") << c.what;
    // Here the entry is complete and only the number is taken. The answer 211 instead of 215 also
    // shows that a password of four characters is long enough, where the three of the case above
    // are not.
    EXPECT_EQ(zupd.post("/app/profile.asp",
                        "cn=x%40y.z&password=abcd&action=register&givenName=X&c=27&msisdn=+" +
                            demo::benNumber,
                        true)
                  .rc(),
              "211");
}

TEST(ProfileSave, ChangesTheFieldsItNames) {
    Zupd zupd;
    std::string session = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    // This save may go over plain HTTP because it names neither a password nor akey. The
    // followTime sent comes back as the attribute "it".
    Reply zupTab =
        zupd.post("/app/profile.asp", session + "&action=save&followTime=0&mail=ann2%40zup."
                                                "test&msisdn=27821110009");
    ASSERT_EQ(zupTab.rc(), "0") << zupTab.body;
    pugi::xml_node account = zupTab.find("Account");
    EXPECT_STREQ(account.attribute("it").value(), "0");
    EXPECT_STREQ(account.attribute("mail").value(), "ann2@zup.test");
    EXPECT_STREQ(account.attribute("msisdn").value(), "27821110009");
    EXPECT_TRUE(zupTab.find("session").empty()) << "no akey asked, no session element";

    // The password holds an ampersand, sent as %26 so that it does not end the field. The login
    // below with "new&pass" proves that it was stored decoded.
    Reply personal =
        zupd.post("/app/profile.asp",
                  session + "&action=save&password=new%26pass&givenName=Annie&ss=0", true);
    ASSERT_EQ(personal.rc(), "0");
    EXPECT_STREQ(personal.find("Account").attribute("givenName").value(), "Annie");
    EXPECT_STREQ(personal.find("Account").attribute("ss").value(), "0");
    // Zupd::login gives back an empty key when it is refused, so empty() here means that the old
    // password no longer works.
    EXPECT_TRUE(zupd.login(demo::ann, demo::annPassword).empty());
    EXPECT_FALSE(zupd.login(demo::ann, "new&pass").empty());
}

TEST(ProfileSave, NamesAndPasswordsAreCountedInCharacters) {
    Zupd zupd;
    const std::string session = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    // The three characters take 2, 3 and 4 bytes in UTF-8. 49 of them make 98, 147 and 196 bytes
    // and are accepted, while 50 are refused each time, so the limit cannot be one on bytes.
    for (const std::string c : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(c);
        std::string text;
        for (int n = 0; n < 49; ++n)
            text += c;
        const auto save = [&](const std::string& fields) {
            return zupd.post("/app/profile.asp", session + "&action=save" + fields, true);
        };
        // One character more than the 49 in text, tried in each field on its own so that neither
        // refusal can hide behind the other.
        EXPECT_NE(save("&password=" + formEncode(text + c)).rc(), "0");
        EXPECT_NE(save("&givenName=" + formEncode(text + c)).rc(), "0");
        // The password changes in every round, yet the one session serves them all: a password
        // change leaves the session that made it alive.
        const Reply saved =
            save("&password=" + formEncode(text) + "&givenName=" + formEncode(text));
        ASSERT_EQ(saved.rc(), "0") << saved.body;
        EXPECT_EQ(saved.find("Account").attribute("givenName").value(), text);
        EXPECT_FALSE(zupd.login(demo::ann, text).empty());
    }
}

TEST(ProfileSave, RefusesBadValuesWithoutChangingAnything) {
    Zupd zupd;
    std::string session = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    // Each bad value comes with a good change of another field, which must not happen either.
    struct Case {
        const char* bad;
        const char* good;
    } cases[] = {
        {"&followTime=abc", "&givenName=Changed"},
        {"&mail=nomail", "&givenName=Changed"},
        {"&msisdn=12", "&givenName=Changed"},
        {"&password=abc", "&givenName=Changed"},
        {"&givenName=", "&ss=0"},
        {"&ss=7", "&givenName=Changed"},
        {"&akey=maybe", "&givenName=Changed"},
        {"&msisdn=27821110002", "&givenName=Changed"},
    };
    for (const auto& c : cases) {
        // The good change stands before the bad one in the body. A service that stored fields as
        // it read them would have written the good one before it met the bad one, and the poll
        // below would show it.
        Reply r = zupd.post("/app/profile.asp", session + "&action=save" + c.good + c.bad, true);
        EXPECT_NE(r.rc(), "0") << c.bad;
    }
    // A poll reads the account back from the service, so these are the stored values and not an
    // echo of the request.
    Reply poll = zupd.get("/app/poll.asp?" + session);
    EXPECT_STREQ(poll.find("Account").attribute("givenName").value(), "Ann");
    EXPECT_STREQ(poll.find("Account").attribute("msisdn").value(), demo::annNumber.c_str());
    EXPECT_STREQ(poll.find("Account").attribute("ss").value(), "1");
}

TEST(SecureOnly, RegistrationAndPasswordsAreRefusedOverPlainHttp) {
    Zupd zupd;
    Reply plain = zupd.post("/app/profile.asp", registration());
    EXPECT_EQ(plain.rc(), "215");
    EXPECT_EQ(plain.resultText(), "please register over a secure connection");
    // Had the plain request stored the account, this one would get 210 for a taken name.
    EXPECT_EQ(zupd.post("/app/profile.asp", registration(), true).rc(), "0")
        << "the plain request created no account";

    std::string session = sessionOf(demo::ann, zupd.login(demo::ann, demo::annPassword));
    // Either field is enough to have the whole save refused, including the harmless givenName
    // beside it.
    for (const char* change : {"&password=new-pass", "&akey=new"}) {
        Reply refused =
            zupd.post("/app/profile.asp", session + "&action=save&givenName=Annie" + change);
        EXPECT_EQ(refused.rc(), "215") << change;
        EXPECT_EQ(refused.resultText(), "please save your password over a secure connection");
    }
    // This login opens a second session and does not end the first, which the plain save below
    // still uses.
    EXPECT_FALSE(zupd.login(demo::ann, demo::annPassword).empty()) << "the password stays";
    // Without a password or a new key, a save over plain HTTP goes on as before.
    Reply plainSave = zupd.post("/app/profile.asp", session + "&action=save&givenName=Annie&ss=0");
    EXPECT_EQ(plainSave.rc(), "0") << plainSave.body;
    EXPECT_STREQ(plainSave.find("Account").attribute("givenName").value(), "Annie");
}

} // namespace
