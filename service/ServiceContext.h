#pragma once

#include "LoginThrottle.h"
#include "ServeOptions.h"
#include "StopSignal.h"
#include "Stores.h"

#include <string>

// What every page needs: the stores, the options, the ports actually bound, the login throttle
// and the signal that zupd stops.
struct ServiceContext {
    Stores& stores;
    const ServeOptions& options;
    int httpPort = 0;
    int httpsPort = 0;
    LoginThrottle logins{};
    StopSignal stopping{};

    // Base of the pages on the plain port ("bURL"), and of the secure payment site.
    std::string baseUrl() const {
        return "http://" + options.publicHost + ":" + std::to_string(httpPort);
    }
    std::string secureUrl() const {
        return "https://" + options.publicHost + ":" + std::to_string(httpsPort);
    }
    // Online: polled within the last three poll periods.
    int64_t presenceWindowMs() const { return 3000LL * options.pollSeconds; }
};
