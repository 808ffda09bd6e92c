#pragma once

#include "core/FixedText.h"
#include "core/String.h"

#include <cstdint>

// The user's profile and account fields, each text of a fixed width. The same record serves as
// the live profile and as the setup panel's editing copy.
struct ProfileRecord {
    std::int32_t personalTab = 0;
    std::int32_t zupTab = 1;
    FixedText<50> givenName;
    FixedText<50> mail;
    FixedText<50> password;
    FixedText<50> newPassword;
    FixedText<50> verifyPassword;
    FixedText<60> country;  // "name (code)"
    FixedText<10> dialCode; // "+" and the country code
    FixedText<22> mobile;   // without the country code
    FixedText<8> status;    // decimal text of the account status bits
    FixedText<50> cn;       // login name: the e-mail address
    FixedText<7> pinCode;
    FixedText<159> s0; // signatures appended to sent messages
    FixedText<159> s1;
    FixedText<20> followTime{"0"};
    std::int32_t autoLogin = 0;
    std::int32_t sound = 0;
    FixedText<3> canPay; // "-1" when the account may buy packages
    FixedText<6> sendExpiry;
    FixedText<6> receiveExpiry;
    FixedText<12> subExpiry; // seconds left in the subscription
    FixedText<4> credits;

    // Back to the cleared state; the login name stays when keepLoginName is set.
    void clear(bool keepLoginName = false);

    // The account status bits; an empty text counts as 0.
    int statusBits() const;
    // Status 0: the account still waits for its PIN.
    bool awaitingPin() const { return statusBits() == 0; }
    // Bit 1: may send and poll with the session.
    bool canSend() const { return (statusBits() & 1) != 0; }
    // Bit 8: the service refuses the account.
    bool accessDenied() const { return (statusBits() & 8) != 0; }
};

// What the client knows about the logged-in user and how to reach the service.
struct SessionRecord {
    explicit SessionRecord(const String& defaultHost)
        : homeHost(defaultHost), serverBase(defaultHost) {}

    String homeHost;                // login, logout and password pages
    String serverBase;              // every other page; replaced by a login answer's bURL
    String serverDirectory{"/app"}; // replaced together with serverBase
    String skey;                    // empty while logged out or away
    String renewedKey;              // the key the service asked to renew (rc 206)
    String akey;                    // auto-login key
    int maxMessageLength = 160;
    ProfileRecord profile;

    // Logout: the session key goes, the profile is cleared but for the login name.
    void endSession();
    // The service asked to renew the session, and no login has replaced its key yet.
    bool renewing() const { return !renewedKey.isEmpty() && renewedKey == skey; }
};
