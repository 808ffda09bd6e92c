#include "core/AnswerProcessor.h"

#include "core/AnswerHost.h"
#include "core/CountryTable.h"
#include "core/SessionRecord.h"
#include "core/XmlNode.h"

#include <cstdlib>

namespace {

constexpr int kLoginPanel = 131;
constexpr int kPinPanel = 172;
// Must equal the seconds of "never" in followTimeChoices, which spells out the same number.
constexpr int kNeverSeconds = -300;

int decimal(const String& text) {
    return std::atoi(text.text());
}

String shortFailureText(const XmlNode& result) {
    return result.childText("description") + "\r\n";
}

String longFailureText(const XmlNode& result) {
    return result.childText("description") + "\r\n" + "\r\n(code: " + result.childText("code") +
           ")\r\n\r\n";
}

// Step 3: the result code. False in place of the result when the answer must not be applied.
bool applyResultCode(AnswerHost& host, const XmlNode& response, int rc, bool showErrors) {
    const XmlNode* result = response.find("Result");
    switch (rc) {
    case 203:
        host.setSessionState(0);
        host.showError("unknown user\r\nplease check you email address\r\nor register a new user",
                       "", kLoginPanel);
        return true;
    case 204:
        host.setSessionState(0);
        host.showError("invalid password", "", kLoginPanel);
        return true;
    case 206:
        host.session().renewedKey = host.session().skey;
        host.setSessionState(0);
        host.requestLogin();
        return true;
    case 212:
        if (!result)
            return false;
        // Other requests out with the key the renewal ended: the login under way replaces it.
        if (host.session().renewing())
            return true;
        host.logout();
        if (showErrors)
            host.showError(longFailureText(*result), "", kLoginPanel);
        return true;
    case 701:
    case 702:
    case 703:
        if (!showErrors)
            return true;
        if (!result)
            return false;
        host.showNotice(shortFailureText(*result));
        return true;
    default:
        if (!showErrors)
            return true;
        if (!result)
            return false;
        host.showError(longFailureText(*result), "", 0);
        return true;
    }
}

void applySession(AnswerHost& host, const XmlNode& session) {
    SessionRecord& record = host.session();
    host.setSessionState(1);
    record.skey = session.childText("skey");
    String base = session.childText("bURL");
    // The directory belongs to the base address, so the two are replaced together or not at all.
    if (!base.isEmpty()) {
        record.serverBase = base;
        record.serverDirectory = session.childText("bDir");
    }
    // Three cases: no akey element leaves automatic login as it is, a filled one stores the key
    // and turns it on, an empty one forgets the key and turns it off.
    if (session.find("akey") == nullptr)
        return;
    String akey = session.childText("akey");
    if (!akey.isEmpty()) {
        record.akey = akey;
        host.storeAutoLoginKey(akey);
        record.profile.autoLogin = 1;
    } else {
        host.forgetAutoLoginKey();
        record.profile.autoLogin = 0;
    }
}

// Step 6; false when the account's status refuses the answer.
bool applyAccount(AnswerHost& host, const XmlNode& account) {
    SessionRecord& record = host.session();
    ProfileRecord& profile = record.profile;
    bool usable = true;

    String status = account.childText("status");
    if (!status.isEmpty()) {
        profile.status.set(status.view());
        // The number is a set of bits. 0 asks for the PIN panel, and text without a leading number
        // also reads as 0; 9 contains bit 8 and is refused; 1 passes. In the refused cases the
        // fields below are still copied, and only the return value tells the caller.
        int bits = decimal(status);
        if (bits == 0) {
            host.showPanel(kPinPanel);
            usable = false;
        } else if (bits & 8) {
            host.setSessionState(0);
            host.showError("access denied", "", 0);
            usable = false;
        }
    }

    // Copies a child only when it has text, so an answer that carries part of the account does not
    // wipe what earlier answers filled in.
    auto take = [&account](const char* name, auto& field) {
        String value = account.childText(name);
        if (!value.isEmpty())
            field.set(value.view());
    };
    take("cn", profile.cn);
    take("givenName", profile.givenName);
    take("subExpiry", profile.subExpiry);
    take("sendExpiry", profile.sendExpiry);
    take("receiveExpiry", profile.receiveExpiry);
    take("canPay", profile.canPay);
    take("credits", profile.credits);
    take("mail", profile.mail);
    // Tests the stored field, not the answer, so an expiry kept from an earlier answer starts the
    // countdown too.
    if (!profile.subExpiry.isEmpty() && decimal(profile.subExpiry.str()) >= 1)
        host.startSubscriptionCountdown();

    if (const XmlNode* msisdn = account.find("msisdn")) {
        String number = msisdn->text();
        String dialCode = "+" + CountryTable::dialCodeForNumber(number.view());
        profile.dialCode.set(dialCode.view());
        profile.country.set(CountryTable::countryForNumber(number.view()).view());
        // The length less one discounts the "+": for 441234 the dial code is "+44", so mid(2)
        // leaves 1234. When no country fits, the dial code is just "+", and mid(0) keeps the whole
        // number.
        profile.mobile.set(number.mid(dialCode.length() - 1).view());
    }

    if (const XmlNode* signatures = account.find("Signatures")) {
        profile.s0.set(signatures->childText("s0").view());
        profile.s1.set(signatures->childText("s1").view());
        String maxLength = signatures->childText("maxMsgLen");
        // Branding::answerArrived writes this field as well; whichever answer is processed later
        // decides the limit.
        if (!maxLength.isEmpty())
            record.maxMessageLength = decimal(maxLength);
    }

    String scheme = account.childText("cs");
    if (!scheme.isEmpty())
        host.setColourScheme(decimal(scheme));
    String sound = account.childText("ss");
    if (!sound.isEmpty())
        profile.sound = decimal(sound);
    return usable;
}

void applyAwayTime(AnswerHost& host, const XmlNode& response) {
    String it = childTextOf(response.find("Account"), "it");
    if (it.isEmpty())
        return;
    // 6 to 3999 are taken as seconds and 0 means never; other numbers leave the threshold
    // unchanged.
    int seconds = decimal(it);
    if (seconds >= 6 && seconds < 4000)
        host.setFollowThresholdSeconds(seconds);
    else if (seconds == 0)
        host.setFollowThresholdSeconds(kNeverSeconds);
    // Reads the threshold back from the host, so the text follows the value in force even when the
    // answer's number was ignored. 300 gives "5min"; 45 is a valid threshold without a label and
    // gives an empty text.
    host.session().profile.followTime.set(followTimeText(host.followThresholdSeconds()).view());
}

} // namespace

// The labels repeat those of followTimeChoices, so a choice added or changed there needs the same
// change here.
String followTimeText(int thresholdSeconds) {
    switch (thresholdSeconds) {
    case kNeverSeconds:
        return "never";
    case 30:
        return "30s";
    case 60:
        return "1min";
    case 300:
        return "5min";
    case 900:
        return "15min";
    case 1800:
        return "30min";
    case 3600:
        return "1hr";
    default:
        return String();
    }
}

bool processAnswer(AnswerHost& host, const XmlNode& root, bool showErrors) {
    const XmlNode* response = root.find("Response");
    if (!response) {
        if (showErrors)
            host.showError(kCommsErrorText, "", 0);
        return false;
    }

    bool result = true;
    String rc = response->childText("rc");
    // A missing or zero code counts as success.
    if (!rc.isEmpty() && decimal(rc) != 0) {
        result = false;
        if (!applyResultCode(host, *response, decimal(rc), showErrors))
            return false;
    }

    String pt = response->childText("pt");
    if (!pt.isEmpty())
        host.setPollInterval(decimal(pt));
    if (const XmlNode* session = root.find("session"))
        applySession(host, *session);
    if (const XmlNode* account = root.find("Account")) {
        if (!applyAccount(host, *account))
            result = false;
    }
    // Reads the Account inside Response, not the one under the root used above, and so runs
    // whether or not the root has one.
    applyAwayTime(host, *response);
    return result;
}
