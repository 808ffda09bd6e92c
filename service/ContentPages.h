#pragma once

#include "ServiceContext.h"

#include <httplib.h>

// branding.asp, its image, the help pages and the signed downloads.
void registerContentPages(httplib::Server& server, ServiceContext& context);
