#pragma once

#include "XmlElement.h"

#include <string>

// Result codes of the service's own refusals (the client shows description and code).
namespace rc {
constexpr int ok = 0;
constexpr int unknownUser = 203;
constexpr int wrongPassword = 204;
constexpr int renewSession = 206;
constexpr int userExists = 210;
constexpr int numberTaken = 211;
constexpr int sessionEnded = 212;
constexpr int notAllowed = 213;
constexpr int badMessage = 214;
constexpr int badField = 215;
constexpr int loginsLocked = 216;
constexpr int wrongPin = 230;
constexpr int pinBlocked = 231;
constexpr int unknownPackage = 240;
constexpr int paymentRefused = 250;
constexpr int unknownContact = 260;
constexpr int tooLarge = 413;
constexpr int serviceError = 500;
constexpr int noticeSent = 701;
constexpr int noticeDone = 702;
} // namespace rc

// Per-recipient refusal codes of a send; the client shows them as the recipient's failed state.
namespace sendrc {
constexpr int unreachable = 17;
constexpr int unknownContact = 31;
constexpr int invalidNumber = 32;
constexpr int noCredits = 33;
} // namespace sendrc

// The envelope every page answers with.
XmlElement okAnswer();
XmlElement refusal(int code, const std::string& description);
// A notice answer (70x): shown as a short text by the client.
XmlElement notice(int code, const std::string& description);
