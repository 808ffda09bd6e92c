#pragma once

#include "Stores.h"

// The demo data: two accounts that know each other, an echo number, packages and branding.
// Existing accounts are left as they are, so that seeding twice changes nothing.
void seedDemoData(Stores& stores);
