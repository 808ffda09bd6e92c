/*
 * Pins the country table and the lookups built on it: the order and text lengths of its rows,
 * phone number to country, and system settings to a default country. Countries travel as text of
 * the form "name (code)", which countryText builds from a row and codeOfCountryText takes apart
 * again.
 */
#include "core/CountryTable.h"
#include "platform/CountrySettings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

TEST(CountryTable, RowsInTheirOrder) {
    auto rows = CountryTable::rows();
    // A wrong count has to stop the test here, because rows[189] below would read past a shorter
    // table.
    ASSERT_EQ(rows.size(), 230u);
    EXPECT_STREQ(rows.front().name, "Afghanistan");
    EXPECT_STREQ(rows.back().name, "Zimbabwe");
    EXPECT_EQ(CountryTable::countryText(rows[189]), "South Africa (27)");
    std::set<std::string> names;
    for (const auto& row : rows) {
        EXPECT_LE(std::string(row.name).size(), 39u);
        EXPECT_LE(std::string(row.dialCode).size(), 5u);
        names.insert(row.name);
    }
    EXPECT_EQ(names.size(), 230u);
}

// The longest matching code wins: 13405551234 begins with both 1 and 1340 and belongs to 1340. A
// number that begins with no known code, or an empty one, gives two empty texts.
TEST(CountryTable, NumbersToCountries) {
    struct Case {
        const char* number;
        const char* country;
        const char* code;
    } cases[] = {
        {"12645551234", "USA (1)", "1"},
        {"13405551234", "Virgin Islands (USA) (1340)", "1340"},
        {"447700900123", "United Kingdom (44)", "44"},
        {"61412345678", "Cocos (Keeling) Islands (61)", "61"},
        {"79161234567", "Russia (7)", "7"},
        {"27821234567", "South Africa (27)", "27"},
        {"0821234567", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CountryTable::countryForNumber(c.number), c.country) << c.number;
        EXPECT_EQ(CountryTable::dialCodeForNumber(c.number), c.code) << c.number;
    }
}

TEST(CountryTable, CodeOfCountryText) {
    // The name has brackets of its own, so the code is taken from the last pair.
    EXPECT_EQ(CountryTable::codeOfCountryText("Cocos (Keeling) Islands (61)"), "61");
    EXPECT_EQ(CountryTable::codeOfCountryText("South Africa (27)"), "27");
    EXPECT_EQ(CountryTable::codeOfCountryText("No brackets"), "");
    EXPECT_EQ(CountryTable::codeOfCountryText("odd ) order ("), "");
}

// The code decides and the name is a fallback: "Great Britain" with 44 takes the table's name,
// while the unknown 999 keeps the name from the settings. Without a code the name is not enough,
// and South Africa is used.
TEST(CountryTable, DefaultCountryFromSettings) {
    struct Case {
        CountrySettings settings;
        const char* country;
    } cases[] = {
        {{"", ""}, "South Africa (27)"},
        {{"Great Britain", "44"}, "United Kingdom (44)"},
        {{"United States", "1"}, "USA (1)"},
        {{"Australia", "61"}, "Cocos (Keeling) Islands (61)"},
        {{"Kazakhstan", "7"}, "Russia (7)"},
        {{"Atlantis", "999"}, "Atlantis (999)"},
        {{"Atlantis", ""}, "South Africa (27)"},
        {{"", "33"}, "France (33)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountryTable::defaultCountry(c.settings), c.country) << c.settings.name;
}

TEST(CountryTable, DefaultCountryFromRealLocales) {
    struct Case {
        const char* locale;
        const char* country;
    } cases[] = {
        {"en_GB.UTF-8", "United Kingdom (44)"},
        {"en_US.UTF-8", "USA (1)"},
        {"C", "South Africa (27)"},
    };
    for (const auto& c : cases) {
        setenv("LC_ALL", c.locale, 1);
        EXPECT_EQ(CountryTable::defaultCountry(countrySettings()), c.country) << c.locale;
    }
    // The variable belongs to the whole process, so the last locale must not stay set for later
    // tests.
    unsetenv("LC_ALL");
}
