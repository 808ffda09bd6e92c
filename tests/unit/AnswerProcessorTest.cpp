/*
 * Feeds server answers, written as XML text, to processAnswer and checks what it asks of its host.
 * A recording host stands in for the main window: it keeps the last value of each setting,
 * collects panels and errors in order, and lends out a session record that the processing fills in
 * directly. The process helper parses the text and passes the tree on. Each case uses a fresh
 * host, whose starting values serve as markers for calls that were not made.
 */
#include "core/AnswerProcessor.h"
#include "core/AnswerHost.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the answer processing asked of the main window.
class RecordingHost : public AnswerHost {
public:
    SessionRecord record{"zup.test"};
    int sessionState = 0;
    int pollInterval = 10;
    int threshold = -300;
    int colourScheme = -1;
    bool subscriptionStarted = false, loggedOut = false, loginRequested = false;
    std::vector<int> panelsShown;
    std::vector<std::string> errors; // "text|code|panel"
    // Tells three outcomes apart: "untouched" means no call, an empty string means the key was
    // forgotten, and other text is the key that was stored.
    std::string storedKey = "untouched";

    // Hands out a reference, so what the processing writes is seen in record without another call.
    SessionRecord& session() override { return record; }
    void setSessionState(int state) override { sessionState = state; }
    void setPollInterval(int seconds) override { pollInterval = seconds; }
    int followThresholdSeconds() const override { return threshold; }
    void setFollowThresholdSeconds(int seconds) override { threshold = seconds; }
    void startSubscriptionCountdown() override { subscriptionStarted = true; }
    void setColourScheme(int scheme) override { colourScheme = scheme; }
    // Notices share the list with errors; the prefix tells them apart and the order of both is
    // kept.
    void showNotice(const String& text) override { errors.push_back("notice: " + text.str()); }
    void showError(const String& text, const String& code, int panel) override {
        errors.push_back(text.str() + "|" + code.str() + "|" + std::to_string(panel));
    }
    void logout() override { loggedOut = true; }
    void requestLogin() override { loginRequested = true; }
    void showPanel(int id) override { panelsShown.push_back(id); }
    void storeAutoLoginKey(const String& akey) override { storedKey = akey.str(); }
    void forgetAutoLoginKey() override { storedKey = ""; }
};

// Returns the verdict of processAnswer. A text that does not parse is reported with the answer
// itself, but the processing still runs on the root.
bool process(RecordingHost& host, const std::string& answer, bool showErrors = true) {
    XmlNode root;
    String text(answer);
    EXPECT_TRUE(root.parse(text)) << answer;
    return processAnswer(host, root, showErrors);
}

} // namespace

TEST(ProcessAnswer, SuccessWithSessionAndAccount) {
    RecordingHost host;
    EXPECT_TRUE(process(host, "<Response><rc>0</rc><pt>30</pt>"
                              "<session skey=\"S\" bURL=\"b.zup.test:8080\" bDir=\"/x\"/>"
                              "<Account status=\"1\" cn=\"ann@zup.test\" givenName=\"Ann\" "
                              "credits=\"12\" canPay=\"-1\" subExpiry=\"100\" mail=\"m@x\" "
                              "msisdn=\"+27821234567\" cs=\"3\" ss=\"1\">"
                              "<Signatures s0=\"-- Ann\" s1=\"\" maxMsgLen=\"140\"/><it>300</it>"
                              "</Account></Response>"));
    EXPECT_EQ(host.sessionState, 1);
    EXPECT_EQ(host.record.skey, "S");
    EXPECT_EQ(host.record.serverBase, "b.zup.test:8080");
    EXPECT_EQ(host.record.serverDirectory, "/x");
    EXPECT_EQ(host.pollInterval, 30);
    const ProfileRecord& p = host.record.profile;
    EXPECT_EQ(p.status, "1");
    EXPECT_EQ(p.cn, "ann@zup.test");
    EXPECT_EQ(p.givenName, "Ann");
    EXPECT_EQ(p.credits, "12");
    EXPECT_EQ(p.canPay, "-1");
    EXPECT_EQ(p.mail, "m@x");
    // The number +27821234567 is split by its dial code: +27 gives the country, and the remaining
    // 821234567 becomes the mobile number.
    EXPECT_EQ(p.country, "South Africa (27)");
    EXPECT_EQ(p.dialCode, "+27");
    EXPECT_EQ(p.mobile, "821234567");
    EXPECT_EQ(p.s0, "-- Ann");
    EXPECT_EQ(host.record.maxMessageLength, 140);
    EXPECT_EQ(host.colourScheme, 3);
    EXPECT_EQ(p.sound, 1);
    EXPECT_TRUE(host.subscriptionStarted);
    // The it value is in seconds: 300 becomes the threshold as it stands and gets the label 5min.
    EXPECT_EQ(host.threshold, 300);
    EXPECT_EQ(p.followTime, "5min");
    EXPECT_EQ(host.storedKey, "untouched"); // no akey element at all
    EXPECT_TRUE(host.errors.empty());
}

TEST(ProcessAnswer, ResultCodes) {
    // Codes 203 and 204 have fixed texts, point to panel 131 and reset the state to 0; 204 does so
    // even with errors switched off. For 500, 702 and 212 the text comes from the Result element,
    // with 702 shown as a notice. An answer whose root is not Response gives the comms error, or
    // nothing when errors are off. The code argument stays empty throughout, hence the double bar;
    // the server's code is part of the text.
    struct Case {
        const char* answer;
        bool showErrors;
        std::vector<std::string> errors;
        int sessionState;
    } cases[] = {
        {"<Response><rc>203</rc></Response>",
         true,
         {"unknown user\r\nplease check you email address\r\nor register a new user||131"},
         0},
        {"<Response><rc>204</rc></Response>", false, {"invalid password||131"}, 0},
        {"<Response><rc>500</rc><Result description=\"bad\" code=\"7\"/></Response>",
         true,
         {"bad\r\n\r\n(code: 7)\r\n\r\n||0"},
         5},
        {"<Response><rc>500</rc><Result description=\"bad\" code=\"7\"/></Response>", false, {}, 5},
        {"<Response><rc>702</rc><Result description=\"note\" code=\"1\"/></Response>",
         true,
         {"notice: note\r\n"},
         5},
        {"<Response><rc>212</rc><Result description=\"ended\" code=\"212\"/></Response>",
         true,
         {"ended\r\n\r\n(code: 212)\r\n\r\n||131"},
         5},
        {"<Account status=\"1\"/>", true, {"comms error\r\n||0"}, 5},
        {"<Account status=\"1\"/>", false, {}, 5},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        host.sessionState = 5; // untouched marker
        EXPECT_FALSE(process(host, c.answer, c.showErrors)) << c.answer;
        EXPECT_EQ(host.errors, c.errors) << c.answer;
        EXPECT_EQ(host.sessionState, c.sessionState) << c.answer;
    }
}

// With a Result, a failed answer still updates the account, so credits become 9. Without one,
// processing stops before the account and reports nothing, even though errors are on.
TEST(ProcessAnswer, FailureStillAppliesAccountUnlessResultIsMissing) {
    RecordingHost withResult, withoutResult;
    EXPECT_FALSE(process(withResult,
                         "<Response><rc>500</rc><Result description=\"bad\" code=\"7\"/>"
                         "<Account credits=\"9\"/></Response>"));
    EXPECT_EQ(withResult.record.profile.credits, "9");
    EXPECT_FALSE(
        process(withoutResult, "<Response><rc>500</rc><Account credits=\"9\"/></Response>"));
    EXPECT_TRUE(withoutResult.record.profile.credits.isEmpty());
    EXPECT_TRUE(withoutResult.errors.empty());
}

// Code 206 asks for a new login. Code 212 logs out even when errors are hidden, but only if a
// Result is present.
TEST(ProcessAnswer, RenewalAndEndOfSession) {
    RecordingHost renew, ended, endedWithoutResult;
    EXPECT_FALSE(process(renew, "<Response><rc>206</rc></Response>", false));
    EXPECT_TRUE(renew.loginRequested);
    EXPECT_EQ(renew.sessionState, 0);
    EXPECT_FALSE(process(ended,
                         "<Response><rc>212</rc><Result description=\"x\" code=\"1\"/>"
                         "</Response>",
                         false));
    EXPECT_TRUE(ended.loggedOut);
    EXPECT_TRUE(ended.errors.empty());
    EXPECT_FALSE(process(endedWithoutResult, "<Response><rc>212</rc></Response>"));
    EXPECT_FALSE(endedWithoutResult.loggedOut);
}

// Status 0 opens panel 172 and returns false, yet the account data is still taken over. Status 9
// is refused with an error on panel 0.
TEST(ProcessAnswer, AccountStatus) {
    RecordingHost pin, denied;
    EXPECT_FALSE(
        process(pin, "<Response><rc>0</rc><Account status=\"0\" credits=\"3\"/></Response>"));
    EXPECT_EQ(pin.panelsShown, std::vector<int>{172});
    EXPECT_EQ(pin.record.profile.credits, "3");
    // Starts as logged in, so that the drop to 0 can be seen.
    denied.sessionState = 1;
    EXPECT_FALSE(process(denied, "<Response><rc>0</rc><Account status=\"9\"/></Response>"));
    EXPECT_EQ(denied.sessionState, 0);
    EXPECT_EQ(denied.errors, std::vector<std::string>{"access denied||0"});
}

TEST(ProcessAnswer, AutoLoginKey) {
    RecordingHost issued, withdrawn;
    // An answer without an rc element counts as a success. The key goes both to the host and into
    // the session record, and auto login is switched on.
    EXPECT_TRUE(process(issued, "<Response><session skey=\"S\" akey=\"K\"/></Response>"));
    EXPECT_EQ(issued.storedKey, "K");
    EXPECT_EQ(issued.record.akey, "K");
    EXPECT_EQ(issued.record.profile.autoLogin, 1);
    // Set beforehand so that the change to 0 shows. An empty akey element withdraws the key,
    // unlike a missing one, which leaves it alone.
    withdrawn.record.profile.autoLogin = 1;
    EXPECT_TRUE(
        process(withdrawn, "<Response><session skey=\"S\"><akey></akey></session></Response>"));
    EXPECT_EQ(withdrawn.storedKey, "");
    EXPECT_EQ(withdrawn.record.profile.autoLogin, 0);
}

TEST(ProcessAnswer, AwayTime) {
    // Values of 5 and 4000 are out of range and leave the threshold at 120, while 6 and 3600 are
    // accepted. Zero turns following off, stored as -300 with the label never. A label appears
    // only for certain values: 900 gives 15min, but 6 gives none.
    struct Case {
        const char* it;
        int threshold;
        const char* followTime;
    } cases[] = {
        {"5", 120, ""},    {"4000", 120, ""},     {"0", -300, "never"},  {"6", 6, ""},
        {"30", 30, "30s"}, {"3600", 3600, "1hr"}, {"900", 900, "15min"},
    };
    for (const auto& c : cases) {
        RecordingHost host;
        // Differs from the host's default of -300, which is also the result for 0, so a rejected
        // value cannot be mistaken for never.
        host.threshold = 120;
        process(host, std::string("<Response><Account><it>") + c.it + "</it></Account></Response>");
        EXPECT_EQ(host.threshold, c.threshold) << c.it;
        EXPECT_EQ(host.record.profile.followTime, c.followTime) << c.it;
    }
}

// Without a known dial code nothing is cut off: the leading 0 stays in the mobile number, the
// country is empty and the dial code is a bare plus.
TEST(ProcessAnswer, UnknownDialCodeKeepsTheWholeNumber) {
    RecordingHost host;
    process(host, "<Response><Account msisdn=\"0821234567\"/></Response>");
    EXPECT_EQ(host.record.profile.dialCode, "+");
    EXPECT_EQ(host.record.profile.country, "");
    EXPECT_EQ(host.record.profile.mobile, "0821234567");
}

// The content would be valid under Response, but the root is Answer, so session, account, key and
// poll interval are all ignored. Errors are off here, which is why the list stays empty.
TEST(ProcessAnswer, WithoutResponseNothingIsApplied) {
    RecordingHost host;
    host.record.skey = "old";
    EXPECT_FALSE(process(host,
                         "<Answer><session skey=\"S\" akey=\"K\"/>"
                         "<Account status=\"1\" credits=\"12\" cs=\"3\"/><pt>30</pt></Answer>",
                         false));
    EXPECT_EQ(host.record.skey, "old");
    EXPECT_EQ(host.sessionState, 0);
    EXPECT_TRUE(host.record.profile.credits.isEmpty());
    EXPECT_EQ(host.colourScheme, -1);
    EXPECT_EQ(host.pollInterval, 10);
    EXPECT_EQ(host.storedKey, "untouched");
    EXPECT_TRUE(host.errors.empty());
}
