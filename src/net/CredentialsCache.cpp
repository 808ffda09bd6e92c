/*
 * Holds one set of credentials for the proxy and one per hostPort key, with one mutex around each
 * access. Lookups return copies, which stay valid after the lock is released and the entry is
 * forgotten.
 */
#include "net/CredentialsCache.h"

std::optional<Credentials> CredentialsCache::proxy() const {
    std::lock_guard lock(mutex_);
    return proxy_;
}

std::optional<Credentials> CredentialsCache::server(const String& hostPort) const {
    std::lock_guard lock(mutex_);
    auto it = servers_.find(hostPort);
    if (it == servers_.end())
        return std::nullopt;
    return it->second;
}

void CredentialsCache::rememberProxy(const Credentials& c) {
    std::lock_guard lock(mutex_);
    proxy_ = c;
}

void CredentialsCache::rememberServer(const String& hostPort, const Credentials& c) {
    std::lock_guard lock(mutex_);
    // Replaces an older entry under the same key.
    servers_[hostPort] = c;
}

void CredentialsCache::forgetProxy() {
    std::lock_guard lock(mutex_);
    proxy_.reset();
}

void CredentialsCache::forgetServer(const String& hostPort) {
    std::lock_guard lock(mutex_);
    servers_.erase(hostPort);
}
