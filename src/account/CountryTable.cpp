#include "account/CountryTable.h"
