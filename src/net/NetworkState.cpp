#include "net/NetworkState.h"

#include <ifaddrs.h>
#include <net/if.h>

bool NetworkState::connected() const {
    int forced = forced_;
    if (forced >= 0)
        return forced == 1;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return true; // unknown: let the request itself find out
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        unsigned flags = a->ifa_flags;
        up = a->ifa_addr && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return up;
}
