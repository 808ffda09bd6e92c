#pragma once

#include "ServiceContext.h"

#include <httplib.h>

// dsms.asp (send), inbox.asp and outbox.asp (load and erase).
void registerMessagePages(httplib::Server& server, ServiceContext& context);
