#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

// One running program per user. The first start holds a lock in the user's runtime folder and
// listens on a local socket beside it; a later start asks it to show its window and ends. The
// lock goes with the process, so the socket of one that died is taken over by the next start.
class SingleInstance {
public:
    enum class Claim {
        First,          // this process is the program; it listens for later starts
        AlreadyRunning, // the running program was asked to show its window
        NoAnswer,       // another process holds the lock but does not answer
    };

    // folder: where the lock and the socket are, a folder only the user can reach.
    explicit SingleInstance(QString folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // $XDG_RUNTIME_DIR; without one, a folder of the user's own in the temporary folder.
    static QString defaultFolder();

    // waitForEnd: how long a start that replaces the running program (a restart) waits for it to
    // end before it behaves as any other start.
    Claim claim(std::chrono::milliseconds waitForEnd = std::chrono::milliseconds(0));

    // Called on the first start's thread when a later start asks for the window.
    void setShowHandler(std::function<void()> handler) { showHandler_ = std::move(handler); }

    QString socketPath() const;
    QString lockPath() const;

private:
    bool takeLock();
    bool listen();
    Claim askRunningToShow();
    void acceptStarts();
    void readStart(class LaterStart* start);

    QString folder_;
    int lockFd_ = -1;
    // A plain socket: the Qt library of local sockets would be loaded at every start for it.
    int serverFd_ = -1;
    // Parent of the notifiers of the socket and of each later start's connection.
    QObject connections_;
    std::function<void()> showHandler_;
};
