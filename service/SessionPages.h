#pragma once

#include "ServiceContext.h"

#include <httplib.h>

// session.asp (login and logout) and emailpwd.asp.
void registerSessionPages(httplib::Server& server, ServiceContext& context);
