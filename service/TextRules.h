#pragma once

#include <string>
#include <vector>

// Small rules for the values the client sends.
namespace text_rules {

// Splits "a;b;c" and drops empty parts.
std::vector<std::string> splitList(const std::string& text, char separator = ';');

// A mobile number in international digits, or empty when it is not one. Accepts a leading "+"
// (which form decoding may have turned into a space) or "00", and a national number starting with
// "0", which takes the sender's dialling code.
std::string normaliseNumber(const std::string& text, const std::string& dialCode);

bool looksLikeMail(const std::string& text);
// Characters (code points) of a UTF-8 text, which its limits count, not bytes.
size_t characterCount(const std::string& text);
bool allDigits(const std::string& text);

// True when a is an older dotted version than b ("2.0.0.0" < "2.2.5.1").
bool versionOlder(const std::string& a, const std::string& b);

// Luhn check of a card number of digits.
bool luhnValid(const std::string& digits);

} // namespace text_rules
