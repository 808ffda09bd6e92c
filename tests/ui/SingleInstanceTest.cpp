/*
 * Checks that one program runs per folder, using several SingleInstance objects in a single
 * process to play separate starts. The first claim takes a lock and listens on a socket; a later
 * claim finds the lock held, asks the first to show its window and reports AlreadyRunning. That
 * request reaches the first through the Qt event loop of the same thread, so tests must process
 * events before they can see it. Each test has its own folder, which keeps their locks and sockets
 * apart.
 */
#include "window/SingleInstance.h"
#include "AppFixture.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QString folderOf(const TemporaryHome& home) {
    return QString::fromStdString(home.path());
}

// A later start while the first one runs: it asks the first to show its window.
bool secondStartShows(SingleInstance& first, SingleInstance& second,
                      std::chrono::milliseconds wait = 0ms) {
    int shown = 0;
    // The handler refers to a local of this call, so it is valid only until the return; each call
    // installs a new one before the next start claims.
    first.setShowHandler([&shown] { ++shown; });
    if (second.claim(wait) != SingleInstance::Claim::AlreadyRunning)
        return false;
    return waitUntil(
        [&shown] {
            // Without this the request would stay unread, as no other event loop runs in the test.
            QCoreApplication::processEvents();
            return shown == 1;
        },
        "the first start showing its window");
}

// What a process that died leaves: a socket file nobody listens on.
void leaveDeadSocket(const QString& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = path.toLocal8Bit();
    // The address was zeroed, so the copied path is terminated as long as it is shorter than
    // sun_path.
    std::copy(name.begin(), name.end(), address.sun_path);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(fd, 1), 0);
    // Closing ends the listening but does not unlink the path, so the file stays and a connection
    // to it is refused.
    close(fd);
}

} // namespace

TEST(SingleInstance, ALaterStartShowsTheRunningWindowAndEnds) {
    TemporaryHome home;
    SingleInstance first(folderOf(home));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    SingleInstance second(folderOf(home));
    EXPECT_TRUE(secondStartShows(first, second));
    // And again: each later start is heard.
    SingleInstance third(folderOf(home));
    EXPECT_TRUE(secondStartShows(first, third));
}

TEST(SingleInstance, TheSocketOfADeadProgramIsTakenOver) {
    TemporaryHome home;
    // Asked only for its socket path; it never claims, so it holds no lock.
    SingleInstance probe(folderOf(home));
    leaveDeadSocket(probe.socketPath());
    SingleInstance first(folderOf(home));
    ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    SingleInstance second(folderOf(home));
    EXPECT_TRUE(secondStartShows(first, second));
}

TEST(SingleInstance, TheNextStartAfterTheFirstEndedIsTheFirst) {
    TemporaryHome home;
    {
        // The inner scope destroys the first instance, and so ends its claim, before the next one
        // tries.
        SingleInstance first(folderOf(home));
        ASSERT_EQ(first.claim(), SingleInstance::Claim::First);
    }
    SingleInstance next(folderOf(home));
    EXPECT_EQ(next.claim(), SingleInstance::Claim::First);
}

TEST(SingleInstance, ARestartWaitsForTheOldProgramToEnd) {
    TemporaryHome home;
    SingleInstance restart(folderOf(home));
    // The old program: it holds the lock and ends a moment after the restart began to wait.
    const int old = open(restart.lockPath().toLocal8Bit().constData(), O_RDWR | O_CREAT, 0600);
    // An flock lock belongs to the open file, not to the process, so it blocks the restart's own
    // open of the same path even within one process.
    ASSERT_EQ(flock(old, LOCK_EX | LOCK_NB), 0);
    std::thread ending([old] {
        std::this_thread::sleep_for(200ms);
        // Closing the only descriptor releases the lock.
        close(old);
    });
    QElapsedTimer waited;
    waited.start();
    const SingleInstance::Claim claim = restart.claim(10s);
    ending.join();
    EXPECT_EQ(claim, SingleInstance::Claim::First);
    // The sleep may begin before the clock does, so less than 200 ms can be measured; 150 still
    // proves that the claim waited.
    EXPECT_GE(waited.elapsed(), 150);
}

TEST(SingleInstance, ARestartWhoseOldProgramStaysShowsIt) {
    TemporaryHome home;
    SingleInstance old(folderOf(home));
    ASSERT_EQ(old.claim(), SingleInstance::Claim::First);
    SingleInstance restart(folderOf(home));
    // The old instance outlasts the 100 ms, so the restart gives up waiting and acts like any
    // later start.
    EXPECT_TRUE(secondStartShows(old, restart, 100ms));
}

TEST(SingleInstance, AFolderOthersCanReachIsRefused) {
    TemporaryHome home;
    // The folder is made with mode 0700; 0755 lets other users list and enter it, and the claim
    // then fails although no one holds the lock.
    ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
    SingleInstance start(folderOf(home));
    EXPECT_EQ(start.claim(), SingleInstance::Claim::NoAnswer);
}

TEST_F(AppFixture, AnotherStartBringsBackTheDockedWindow) {
    SingleInstance instance(folderOf(home));
    ASSERT_EQ(instance.claim(), SingleInstance::Claim::First);
    instance.setShowHandler([this] { application->showWindowAgain(); });
    main().postCommand(CMD_DOCK);
    pump();
    ASSERT_FALSE(main().isVisible());
    SingleInstance another(folderOf(home));
    EXPECT_EQ(another.claim(), SingleInstance::Claim::AlreadyRunning);
    // The claim returns before the window is back, so events are pumped until it is visible.
    EXPECT_TRUE(waitUntil(
        [this] {
            pump();
            return main().isVisible();
        },
        "the window shown again"));
    EXPECT_EQ(shownPanel(), 131);
}
