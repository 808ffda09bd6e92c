/*
 * Asks the C library's locale data for the country name and dialling prefix, leaving the defaults
 * in place when the environment's locale cannot be loaded.
 */
#include "platform/CountrySettings.h"

#include <langinfo.h>
#include <locale.h>

CountrySettings countrySettings() {
    CountrySettings settings;
    // A separate locale object leaves the process's global locale alone.
    locale_t locale = newlocale(LC_ADDRESS_MASK | LC_TELEPHONE_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return settings;
    if (const char* name = nl_langinfo_l(_NL_ADDRESS_COUNTRY_NAME, locale))
        settings.name = name;
    if (const char* prefix = nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale))
        settings.dialCode = prefix;
    freelocale(locale);
    return settings;
}
