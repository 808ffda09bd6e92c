#pragma once

#include "ServiceContext.h"

#include <httplib.h>

// contacts.asp: list, add, update and erase the account's contacts.
void registerContactsPage(httplib::Server& server, ServiceContext& context);
