#pragma once

#include "core/String.h"

#include <functional>
#include <optional>

struct Credentials {
    String user;
    String password;
};

// What the server or the proxy asked for.
struct CredentialsQuestion {
    enum class Asker { Server, Proxy };
    Asker asker = Asker::Server;
    String host; // the server's host, for a proxy the server the request was meant for
    // True once the request has been abandoned: an open prompt should close and answer nothing.
    std::function<bool()> abandoned;
};

// Asks the user for a user name and password when a server (401) or a proxy (407) demands them.
// Called on a request thread, which waits for the answer; an implementation that needs the
// user-interface thread must not make that thread wait for the request in turn.
class CredentialsPrompt {
public:
    virtual ~CredentialsPrompt() = default;
    // Empty when the user declines.
    virtual std::optional<Credentials> ask(const CredentialsQuestion& question) = 0;
};
