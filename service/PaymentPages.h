#pragma once

#include "ServiceContext.h"

#include <httplib.h>

// packages.asp and buy.asp on the service; validate.asp, pay.asp and poll.asp on the secure
// payment site (registered on the HTTPS server only).
void registerPackagePages(httplib::Server& server, ServiceContext& context);
void registerPaymentSite(httplib::Server& server, ServiceContext& context);
