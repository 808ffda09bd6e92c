#pragma once

#include "core/ErrorReporter.h"
#include "core/MessageTarget.h"
#include "core/String.h"
#include "net/CredentialsCache.h"
#include "net/CredentialsPrompt.h"
#include "net/EndpointSettings.h"
#include "net/NetworkState.h"

// What every request worker shares: the main window that counts requests and shows the network
// state, the platform pieces, and where failure texts and credential questions go. Outlives
// every worker; set up on the user-interface thread before the first request.
struct RequestContext {
    RequestContext(MessageTarget& mainWindow, NetworkState& network,
                   const EndpointSettings& endpoint)
        : mainWindow(mainWindow), network(network), endpoint(endpoint) {}

    MessageTarget& mainWindow;
    NetworkState& network;
    const EndpointSettings& endpoint;
    ErrorReporter* errorReporter = nullptr;
    CredentialsPrompt* credentialsPrompt = nullptr;
    CredentialsCache credentials;
    // The idle-hook library's version for the user agent; read when a worker first starts.
    String idleLibraryVersion = "0.0.0.0";
};
