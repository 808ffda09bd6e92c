#include "net/NetworkState.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <string>

namespace {

bool isLoopbackAddress(const sockaddr* address) {
    if (address->sa_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        // ::ffff:127.x.y.z is IPv4 loopback too.
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    return false;
}

// Some address the host stands for is a loopback one. An address is read as it stands; a name
// is looked up (the hosts file answers for "localhost" without any network).
bool isLoopbackHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find('\0') != std::string_view::npos)
        return false;
    const std::string name(host);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0)
        return false;
    bool loopback = false;
    for (const addrinfo* a = list; a && !loopback; a = a->ai_next)
        loopback = a->ai_addr && isLoopbackAddress(a->ai_addr);
    freeaddrinfo(list);
    return loopback;
}

// Unknown (the interfaces cannot be listed) counts as up: the request itself finds out.
bool otherThanLoopbackUp() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return true;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        up = a->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}

} // namespace

bool NetworkState::connected(std::string_view host) const {
    switch (forced_.load()) {
    case Nothing:
        return false;
    case Everything:
        return true;
    case LoopbackOnly:
        return isLoopbackHost(host);
    default:
        return otherThanLoopbackUp() || isLoopbackHost(host);
    }
}
