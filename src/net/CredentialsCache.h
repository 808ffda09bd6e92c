#pragma once

#include "net/CredentialsPrompt.h"

#include <map>
#include <mutex>
#include <optional>

// Credentials the user gave and a server or proxy accepted, kept for the rest of the run so that
// the next request (the poll comes every few seconds) does not ask again. Memory only; safe from
// any thread.
class CredentialsCache {
public:
    std::optional<Credentials> proxy() const;
    std::optional<Credentials> server(const String& hostPort) const;
    void rememberProxy(const Credentials& c);
    void rememberServer(const String& hostPort, const Credentials& c);
    void forgetProxy();
    void forgetServer(const String& hostPort);

private:
    mutable std::mutex mutex_;
    std::optional<Credentials> proxy_;
    std::map<String, Credentials> servers_;
};
