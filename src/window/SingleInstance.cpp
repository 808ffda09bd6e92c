#include "window/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

constexpr char kShowRequest[] = "show\n";
// What a later start may send before its line ends; anything longer is not a request.
constexpr std::size_t kRequestLimit = 64;
// How long a start tries to reach the program that holds the lock (it may be starting itself).
constexpr int kAnswerMs = 5000;
constexpr int kPollMs = 20;

// Only a process of the same user may ask for the window, or be asked.
bool peerIsThisUser(int descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           credentials.uid == geteuid();
}

// A folder that is the user's own and nobody else's.
bool isPrivateFolder(const QByteArray& path) {
    // lstat does not follow a symbolic link, so a link to a private folder is refused. The mask
    // tests group and other rights: 0700 leaves 0 and passes, 0750 leaves 050 and fails.
    struct stat info {};
    return lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The socket's address; false when the path does not fit one.
bool socketAddress(const QString& path, sockaddr_un& address) {
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (name.size() >= qsizetype(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return true;
}

int streamSocket(int flags = 0) {
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
}

} // namespace

// One later start's connection, read up to its first line; the socket closes with it.
class LaterStart : public QSocketNotifier {
public:
    LaterStart(int fd, QObject* parent) : QSocketNotifier(fd, QSocketNotifier::Read, parent) {}
    ~LaterStart() override { ::close(static_cast<int>(socket())); }

    std::string received;
};

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    // The notifiers go before the sockets they watch.
    qDeleteAll(connections_.findChildren<QSocketNotifier*>(Qt::FindDirectChildrenOnly));
    if (serverFd_ >= 0) {
        ::close(serverFd_);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

QString SingleInstance::defaultFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(QFile::encodeName(runtime)))
        return runtime;
    // The result of mkdir is not looked at because the folder may exist from an earlier run;
    // claim() checks its owner and rights before using it.
    const QString own = QDir::tempPath() + QStringLiteral("/pelmix-%1").arg(geteuid());
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return own;
}

QString SingleInstance::socketPath() const {
    return folder_ + QStringLiteral("/pelmix.socket");
}

QString SingleInstance::lockPath() const {
    return folder_ + QStringLiteral("/pelmix.lock");
}

SingleInstance::Claim SingleInstance::claim(std::chrono::milliseconds waitForEnd) {
    if (!isPrivateFolder(QFile::encodeName(folder_)))
        return Claim::NoAnswer;
    const QDeadlineTimer deadline(waitForEnd);
    // The lock is tried at least once, even with a wait of 0, before the running program is asked.
    while (!takeLock()) {
        if (deadline.hasExpired())
            return askRunningToShow();
        QThread::msleep(kPollMs);
    }
    return listen() ? Claim::First : Claim::NoAnswer;
}

bool SingleInstance::takeLock() {
    if (lockFd_ < 0) {
        lockFd_ = ::open(QFile::encodeName(lockPath()).constData(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (lockFd_ < 0)
            return false;
    }
    // LOCK_NB returns at once so that claim() can keep its own deadline. The lock lasts as long as
    // the descriptor is open, which is why lockFd_ is kept, and a retry uses it again.
    return ::flock(lockFd_, LOCK_EX | LOCK_NB) == 0;
}

bool SingleInstance::listen() {
    sockaddr_un address;
    if (!socketAddress(socketPath(), address))
        return false;
    // Holding the lock, any socket file left there is a dead program's.
    ::unlink(address.sun_path);
    serverFd_ = streamSocket(SOCK_NONBLOCK);
    if (serverFd_ < 0)
        return false;
    if (::bind(serverFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(address.sun_path, 0600) != 0 || ::listen(serverFd_, SOMAXCONN) != 0) {
        ::close(serverFd_);
        serverFd_ = -1;
        return false;
    }
    auto* notifier = new QSocketNotifier(serverFd_, QSocketNotifier::Read, &connections_);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [this] { acceptStarts(); });
    return true;
}

void SingleInstance::acceptStarts() {
    for (int fd;
         (fd = ::accept4(serverFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        auto* start = new LaterStart(fd, &connections_);
        if (!peerIsThisUser(fd)) {
            delete start;
            continue;
        }
        QObject::connect(start, &QSocketNotifier::activated, start,
                         [this, start] { readStart(start); });
    }
}

void SingleInstance::readStart(LaterStart* start) {
    char buffer[kRequestLimit];
    const ssize_t got = ::read(static_cast<int>(start->socket()), buffer, sizeof buffer);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got > 0)
        start->received.append(buffer, std::size_t(got));
    const std::size_t lineEnd = start->received.find('\n');
    if (got > 0 && lineEnd == std::string::npos && start->received.size() < kRequestLimit)
        return;
    const bool asksToShow =
        lineEnd != std::string::npos && start->received.compare(0, lineEnd + 1, kShowRequest) == 0;
    // Done with it either way; it goes once this notice has been handled.
    start->setEnabled(false);
    start->deleteLater();
    if (asksToShow && showHandler_)
        showHandler_();
}

SingleInstance::Claim SingleInstance::askRunningToShow() {
    sockaddr_un address;
    if (!socketAddress(socketPath(), address))
        return Claim::NoAnswer;
    const QDeadlineTimer deadline(kAnswerMs);
    while (!deadline.hasExpired()) {
        const int running = streamSocket();
        if (running < 0)
            return Claim::NoAnswer;
        if (::connect(running, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const bool told =
                peerIsThisUser(running) && ::send(running, kShowRequest, sizeof kShowRequest - 1,
                                                  MSG_NOSIGNAL) == ssize_t(sizeof kShowRequest - 1);
            ::close(running);
            return told ? Claim::AlreadyRunning : Claim::NoAnswer;
        }
        ::close(running);
        QThread::msleep(kPollMs);
    }
    return Claim::NoAnswer;
}
