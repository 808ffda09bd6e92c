#pragma once

#include <string>

// The user's country as the system's locale names it. Empty fields when the locale says nothing.
struct CountrySettings {
    std::string name;     // e.g. "United Kingdom"
    std::string dialCode; // international dialling code, e.g. "44"
};

// Read from the locale of the environment (LC_ADDRESS country name, LC_TELEPHONE prefix).
CountrySettings countrySettings();
