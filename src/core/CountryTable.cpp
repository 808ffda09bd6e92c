/*
 * Holds the table of countries and dialling codes and answers lookups on it in both directions:
 * from a phone number to a country or code, and from the system's settings to a country text. The
 * number lookups share rowForNumber, so the country and the code they give come from the same row.
 * The "name (code)" text is built by countryText and taken apart by codeOfCountryText, and
 * defaultCountry uses both. Nothing here changes after start, so calls may come in any order.
 */
#include "core/CountryTable.h"

#include <array>

namespace {

// Row order matters as well as content: both lookup loops let a later match replace an earlier
// one, so moving a row can change which country is picked for a shared code. The size is written
// out and must follow the rows: more rows than it allows will not compile, while fewer would leave
// entries with null pointers, which the prefix test must not be given.
constexpr std::array<CountryEntry, 230> kCountries{{
    {"Afghanistan", "93"},
    {"Albania", "355"},
    {"Algeria", "213"},
    {"American Samoa", "684"},
    {"Andorra", "376"},
    {"Angola", "244"},
    {"Anguilla", "1264"},
    {"Antarctica", "672"},
    {"Antigua and Barbuda", "1268"},
    {"Argentina", "54"},
    {"Armenia", "374"},
    {"Aruba", "297"},
    {"Australia", "61"},
    {"Austria", "43"},
    {"Azerbaijan", "994"},
    {"Bahamas", "1242"},
    {"Bahrain", "973"},
    {"Bangladesh", "880"},
    {"Barbados", "1246"},
    {"Belarus", "375"},
    {"Belgium", "32"},
    {"Belize", "501"},
    {"Benin", "229"},
    {"Bermuda", "1441"},
    {"Bhutan", "975"},
    {"Bolivia", "591"},
    {"Bosnia-Herzegovina", "387"},
    {"Botswana", "267"},
    {"Brazil", "55"},
    {"Brunei Darussalam", "673"},
    {"Bulgaria", "359"},
    {"Burkina Faso", "226"},
    {"Burundi", "257"},
    {"Cambodia", "855"},
    {"Cameroon", "237"},
    {"Canada", "1"},
    {"Cape Verde", "238"},
    {"Cayman Islands", "1345"},
    {"Central African Republic", "236"},
    {"Chad", "235"},
    {"Chile", "56"},
    {"China", "86"},
    {"Christmas Island", "61"},
    {"Cocos (Keeling) Islands", "61"},
    {"Colombia", "57"},
    {"Comoros", "269"},
    {"Congo", "242"},
    {"Cook Islands", "682"},
    {"Costa Rica", "506"},
    {"Croatia", "385"},
    {"Cuba", "53"},
    {"Cyprus", "357"},
    {"Czech Republic", "420"},
    {"Democratic Republic of Congo", "243"},
    {"Denmark", "45"},
    {"Djibouti", "253"},
    {"Dominica", "1767"},
    {"Dominican Republic", "809"},
    {"East Timor", "670"},
    {"Ecuador", "593"},
    {"Egypt", "20"},
    {"El Salvador", "503"},
    {"Equatorial Guinea", "240"},
    {"Eritrea", "291"},
    {"Estonia", "372"},
    {"Ethiopia", "251"},
    {"Falkland Islands", "500"},
    {"Faroe Islands", "298"},
    {"Fiji", "679"},
    {"Finland", "358"},
    {"France", "33"},
    {"French Guiana", "594"},
    {"Gabon", "241"},
    {"Gambia", "220"},
    {"Georgia", "995"},
    {"Germany", "49"},
    {"Ghana", "233"},
    {"Gibraltar", "350"},
    {"Great Britain", "44"},
    {"Greece", "30"},
    {"Greenland", "299"},
    {"Grenada", "1473"},
    {"Guadeloupe (French)", "590"},
    {"Guam (USA)", "1671"},
    {"Guatemala", "502"},
    {"Guinea", "224"},
    {"Guinea Bissau", "245"},
    {"Guyana", "592"},
    {"Haiti", "509"},
    {"Honduras", "504"},
    {"Hong Kong", "852"},
    {"Hungary", "36"},
    {"Iceland", "354"},
    {"India", "91"},
    {"Indonesia", "62"},
    {"Iran", "98"},
    {"Iraq", "964"},
    {"Ireland", "353"},
    {"Israel", "972"},
    {"Italy", "39"},
    {"Ivory Coast", "225"},
    {"Jamaica", "1876"},
    {"Japan", "81"},
    {"Jordan", "962"},
    {"Kazakhstan", "7"},
    {"Kenya", "254"},
    {"Kiribati", "686"},
    {"Kuwait", "965"},
    {"Kyrgyzstan", "996"},
    {"Laos", "856"},
    {"Latvia", "371"},
    {"Lebanon", "961"},
    {"Lesotho", "266"},
    {"Liberia", "231"},
    {"Libya", "218"},
    {"Liechtenstein", "423"},
    {"Lithuania", "370"},
    {"Luxembourg", "352"},
    {"Macau", "853"},
    {"Macedonia", "389"},
    {"Madagascar", "261"},
    {"Malawi", "265"},
    {"Malaysia", "60"},
    {"Maldives", "960"},
    {"Mali", "223"},
    {"Malta", "356"},
    {"Marshall Islands", "692"},
    {"Martinique (French)", "596"},
    {"Mauritania", "222"},
    {"Mauritius", "230"},
    {"Mayotte", "269"},
    {"Mexico", "52"},
    {"Micronesia", "691"},
    {"Moldavia", "373"},
    {"Monaco", "377"},
    {"Mongolia", "976"},
    {"Montserrat", "1664"},
    {"Morocco", "212"},
    {"Mozambique", "258"},
    {"Myanmar", "95"},
    {"Namibia", "264"},
    {"Nauru", "674"},
    {"Nepal", "977"},
    {"Netherlands", "31"},
    {"Netherlands Antilles", "599"},
    {"New Caledonia (French)", "687"},
    {"New Zealand", "64"},
    {"Nicaragua", "505"},
    {"Niger", "227"},
    {"Nigeria", "234"},
    {"Niue", "683"},
    {"Norfolk Island", "672"},
    {"North Korea", "850"},
    {"Northern Mariana Islands", "670"},
    {"Norway", "47"},
    {"Oman", "968"},
    {"Pakistan", "92"},
    {"Palau", "680"},
    {"Panama", "507"},
    {"Papua New Guinea", "675"},
    {"Paraguay", "595"},
    {"Peru", "51"},
    {"Philippines", "63"},
    {"Poland", "48"},
    {"Polynesia (French)", "689"},
    {"Portugal", "351"},
    {"Puerto Rico", "1787"},
    {"Qatar", "974"},
    {"Reunion (French)", "262"},
    {"Romania", "40"},
    {"Russia", "7"},
    {"Rwanda", "250"},
    {"Saint Helena", "290"},
    {"Saint Kitts & Nevis Anguilla", "1869"},
    {"Saint Lucia", "1758"},
    {"Saint Pierre and Miquelon", "508"},
    {"Saint Vincent & Grenadines", "1784"},
    {"Samoa", "684"},
    {"San Marino", "378"},
    {"Sao Tome and Principe", "239"},
    {"Saudi Arabia", "966"},
    {"Senegal", "221"},
    {"Seychelles", "248"},
    {"Sierra Leone", "232"},
    {"Singapore", "65"},
    {"Slovak Republic", "421"},
    {"Slovenia", "386"},
    {"Solomon Islands", "677"},
    {"Somalia", "252"},
    {"South Africa", "27"},
    {"South Korea", "82"},
    {"Spain", "34"},
    {"Sri Lanka", "94"},
    {"Sudan", "249"},
    {"Suriname", "597"},
    {"Swaziland", "268"},
    {"Sweden", "46"},
    {"Switzerland", "41"},
    {"Syria", "963"},
    {"Taiwan", "886"},
    {"Tajikistan", "992"},
    {"Tanzania", "255"},
    {"Thailand", "66"},
    {"Togo", "228"},
    {"Tokelau", "690"},
    {"Tonga", "676"},
    {"Trinidad and Tobago", "1868"},
    {"Tunisia", "216"},
    {"Turkey", "90"},
    {"Turkmenistan", "993"},
    {"Turks and Caicos Islands", "1649"},
    {"Tuvalu", "688"},
    {"Uganda", "256"},
    {"Ukraine", "380"},
    {"United Arab Emirates", "971"},
    {"United Kingdom", "44"},
    {"Uruguay", "598"},
    {"USA", "1"},
    {"Uzbekistan", "998"},
    {"Vanuatu", "678"},
    {"Vatican", "39"},
    {"Venezuela", "58"},
    {"Vietnam", "84"},
    {"Virgin Islands (British)", "1284"},
    {"Virgin Islands (USA)", "1340"},
    {"Wallis and Futuna Islands", "681"},
    {"Yemen", "967"},
    {"Yugoslavia", "381"},
    {"Zambia", "260"},
    {"Zimbabwe", "263"},
}};

} // namespace

// The span refers to the static table itself, so it stays valid for the whole run.
std::span<const CountryEntry> CountryTable::rows() {
    return kCountries;
}

// The code has to stay in the last pair of brackets, because codeOfCountryText reads it back from
// there.
String CountryTable::countryText(const CountryEntry& entry) {
    return formatted("%s (%s)", entry.name, entry.dialCode);
}

// Expects bare digits with the country code first; a leading "+" matches no row. Returns null when
// nothing fits, an empty number included.
const CountryEntry* CountryTable::rowForNumber(std::string_view number) {
    const CountryEntry* found = nullptr;
    // Goes through the whole table without stopping at a match. For 441234, Great Britain is found
    // first and United Kingdom, further down, replaces it. Position decides, not the length of the
    // code.
    for (const CountryEntry& entry : kCountries) {
        if (number.starts_with(entry.dialCode))
            found = &entry;
    }
    return found;
}

String CountryTable::countryForNumber(std::string_view number) {
    const CountryEntry* entry = rowForNumber(number);
    return entry ? countryText(*entry) : String();
}

// The code comes without a "+"; applyAccount adds it and relies on the empty result for an unknown
// number.
String CountryTable::dialCodeForNumber(std::string_view number) {
    const CountryEntry* entry = rowForNumber(number);
    return entry ? String(entry->dialCode) : String();
}

String CountryTable::codeOfCountryText(const String& countryText) {
    // Searches from the end because names can have brackets of their own. In "Guam (USA) (1671)"
    // the last "(" is at 11 and the last ")" at 16, so mid(12, 4) gives 1671.
    int open = countryText.findLastChar('(');
    int close = countryText.findLastChar(')');
    // Also covers a missing ")": close is then negative and so less than open.
    if (open < 0 || close < open)
        return String();
    return countryText.mid(open + 1, close - open - 1);
}

// Builds a provisional text first, then swaps it for the table's own wording if the code is known,
// so that the result matches an entry of rows() where it can.
String CountryTable::defaultCountry(const CountrySettings& settings) {
    String text("South Africa (27)");
    if (!settings.dialCode.empty()) {
        // A code without a name borrows this one for the moment; with code 44 the provisional
        // "South Africa (44)" becomes "United Kingdom (44)" in the loop below.
        const char* name = settings.name.empty() ? "South Africa" : settings.name.c_str();
        text = formatted("%s (%s)", name, settings.dialCode.c_str());
    }
    String wanted = codeOfCountryText(text);
    for (const CountryEntry& entry : kCountries) {
        // Compares whole codes, not prefixes, and the last equal row wins: code 1 meets Canada,
        // then USA, and gives "USA (1)". A code the table lacks keeps the provisional text with
        // the system's name.
        if (wanted == entry.dialCode)
            text = countryText(entry);
    }
    return text;
}
