/*
 * Decides through a file lock which process is the program, and uses a local socket to pass a
 * later start's request to it. claim() polls for the lock until its wait runs out; the winner
 * listens, a loser connects and sends one line. Incoming requests arrive through Qt signals, so
 * the winner needs a running event loop to serve them. Both ends check the other's user id before
 * they act on the connection.
 */
#include "window/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kShowRequest[] = "show\n";
// How long a start tries to reach the program that holds the lock (it may be starting itself).
constexpr int kAnswerMs = 5000;
constexpr int kPollMs = 20;

// Only a process of the same user may ask for the window, or be asked.
bool peerIsThisUser(qintptr descriptor) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials,
                      &length) == 0 &&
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

} // namespace

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock. In the other order a new start could take the lock and
    // listen on the same path, and this close would then remove its socket file.
    server_.close();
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
    // Holding the lock, any socket file left there is a dead program's.
    QLocalServer::removeServer(socketPath());
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_.listen(socketPath()))
        return false;
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { acceptStarts(); });
    return true;
}

void SingleInstance::acceptStarts() {
    while (QLocalSocket* start = server_.nextPendingConnection()) {
        QObject::connect(start, &QLocalSocket::disconnected, start, &QObject::deleteLater);
        if (!peerIsThisUser(start->socketDescriptor())) {
            start->abort();
            continue;
        }
        QObject::connect(start, &QLocalSocket::readyRead, start, [this, start] {
            // The request may arrive in pieces; nothing is read until its newline is there, and
            // the next readyRead tries again.
            if (!start->canReadLine())
                return;
            const bool asksToShow = start->readLine(64) == kShowRequest;
            start->disconnectFromServer();
            if (asksToShow && showHandler_)
                showHandler_();
        });
    }
}

SingleInstance::Claim SingleInstance::askRunningToShow() {
    // One deadline covers connecting and writing. The lock holder may not be listening yet, so a
    // failed connection is tried again every 20 ms, at most about 250 times in 5000 ms.
    const QDeadlineTimer deadline(kAnswerMs);
    QLocalSocket running;
    while (!deadline.hasExpired()) {
        running.connectToServer(socketPath());
        if (running.waitForConnected(static_cast<int>(deadline.remainingTime()))) {
            if (!peerIsThisUser(running.socketDescriptor()))
                return Claim::NoAnswer;
            running.write(kShowRequest);
            const bool told =
                running.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
            running.disconnectFromServer();
            return told ? Claim::AlreadyRunning : Claim::NoAnswer;
        }
        running.abort();
        QThread::msleep(kPollMs);
    }
    return Claim::NoAnswer;
}
