#pragma once

#include "XmlElement.h"

#include <cstdint>
#include <string>

// Account status bits as the client reads them.
namespace status_bits {
constexpr int awaitingPin = 0;
constexpr int active = 1;
constexpr int receiveOnly = 2;
constexpr int sendOnly = 4;
constexpr int denied = 8;
} // namespace status_bits

struct Account {
    int64_t id = 0;
    std::string cn;
    std::string givenName;
    std::string mail;
    std::string msisdn;   // international digits, no "+"
    std::string dialCode; // digits of the country code, no "+"
    int status = 0;
    int64_t credits = 0;      // -1: unlimited
    int64_t subExpiresAt = 0; // unix seconds; 0: no subscription
    int canPay = -1;
    int followSeconds = 300; // 0: never
    int sound = 1;
    std::string colour;
    std::string s0;
    std::string s1;
    bool autoLogin = false;
    std::string pin; // a hash of the PIN sent, empty when none is pending
    int pinFailures = 0;

    bool maySend() const {
        return (status & status_bits::active) && !(status & status_bits::denied) &&
               !(status & status_bits::receiveOnly);
    }
    int64_t subscriptionSecondsLeft(int64_t nowSeconds) const {
        return subExpiresAt > nowSeconds ? subExpiresAt - nowSeconds : 0;
    }
};

// The `Account` element every answer to a logged-in user carries. maxMsgLen is what the
// client would compute from the branding: 160 less the signature and the system's part.
XmlElement accountElement(const Account& account, int maxMsgLen);
