#pragma once

#include "ServiceContext.h"

#include <httplib.h>

// poll.asp: arrivals, delivery reports, the account, broadcasts and announced versions.
void registerPollPage(httplib::Server& server, ServiceContext& context);
