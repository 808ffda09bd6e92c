#pragma once

#include "AccountStore.h"
#include "ContactStore.h"
#include "Database.h"
#include "FaultStore.h"
#include "Journal.h"
#include "MessageStore.h"
#include "PaymentStore.h"
#include "SettingsStore.h"

#include <string>

// Everything the service keeps, over one database file; shared by the pages and the admin command.
struct Stores {
    explicit Stores(const std::string& dbPath, const std::string& traceSqlFile = "")
        : db(dbPath, traceSqlFile) {}

    Database db;
    AccountStore accounts{db};
    ContactStore contacts{db};
    MessageStore messages{db};
    PaymentStore payments{db};
    SettingsStore settings{db};
    FaultStore faults{db};
    Journal journal{db};
};
