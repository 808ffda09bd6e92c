#pragma once

#include "core/String.h"

#include <span>
#include <string>
#include <string_view>

// The user's country as the system's locale names it. Empty fields when the locale says nothing.
struct CountrySettings {
    std::string name;     // e.g. "United Kingdom"
    std::string dialCode; // international dialling code, e.g. "44"
};

struct CountryEntry {
    const char* name;
    const char* dialCode;
};

// The built-in countries with their dialling codes. Several codes are shared and some are
// prefixes of others; where more than one row fits, the last one in table order wins.
class CountryTable {
public:
    static std::span<const CountryEntry> rows();

    // "name (code)", the text the country lists show.
    static String countryText(const CountryEntry& entry);
    // Country text of the last row whose code starts the number; empty when none.
    static String countryForNumber(std::string_view number);
    // The code of the row countryForNumber picks; empty when none.
    static String dialCodeForNumber(std::string_view number);
    // The text between the last "(" and the last ")"; empty without such a pair.
    static String codeOfCountryText(const String& countryText);
    // The country text that suits the system's settings, "South Africa (27)" when they say nothing.
    static String defaultCountry(const CountrySettings& settings);

private:
    static const CountryEntry* rowForNumber(std::string_view number);
};
