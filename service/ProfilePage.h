#pragma once

#include "ServiceContext.h"

#include <httplib.h>

// profile.asp: registration, PIN authorisation and resend, profile saves.
void registerProfilePage(httplib::Server& server, ServiceContext& context);
