/*
 * Finds the socket behind a request by scanning the process's open descriptors, then aborts its
 * connection. It relies on Linux, where /proc/self/fd lists the descriptors and connecting a TCP
 * socket to AF_UNSPEC disconnects it.
 */
#include "ConnectionReset.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// The server's socket of this request: the one whose two ends are the request's ports.
int findSocket(const httplib::Request& request) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    int found = -1;
    while (dirent* entry = readdir(dir)) {
        int fd = atoi(entry->d_name);
        // atoi turns "." and ".." into 0, so they are skipped along with the standard streams; the
        // scan's own directory descriptor is skipped too.
        if (fd <= 2 || fd == dirfd(dir))
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // Plain files fail the first call and listening sockets, having no peer, the second, so
        // only connected sockets are compared.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0)
            continue;
        if (portOf(local) == request.local_port && portOf(peer) == request.remote_port) {
            found = fd;
            break;
        }
    }
    closedir(dir);
    return found;
}

} // namespace

void resetConnection(const httplib::Request& request) {
    int fd = findSocket(request);
    if (fd < 0)
        return;
    // Lingering for zero seconds makes the connection drop unsent data instead of finishing the
    // delivery.
    linger noLinger{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &noLinger, sizeof noLinger);
    // Disconnecting a TCP socket aborts the connection: the peer receives RST.
    sockaddr unspecified{};
    unspecified.sa_family = AF_UNSPEC;
    connect(fd, &unspecified, sizeof unspecified);
}
