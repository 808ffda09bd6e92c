#pragma once

#include "core/CountryTable.h"

// Read from the locale of the environment (LC_ADDRESS country name, LC_TELEPHONE prefix).
CountrySettings countrySettings();
