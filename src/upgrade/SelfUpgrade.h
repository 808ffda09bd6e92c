#pragma once

#include "core/String.h"

#include <cstddef>
#include <string>

struct Platform;
class RequestWorker;
class UpgradeOwner;
class XmlNode;

// Replaces the program and the idle-hook library with newer signed builds that the service
// announces: downloads them on workers 3 and 4, checks the publisher's signature, puts the files
// in place in the program's folder and, for the program, restarts it through the upgrade copy
// with the session's credentials handed over.
class SelfUpgrade {
public:
    static constexpr int kExecutableDownloadType = 2;
    static constexpr int kModuleDownloadType = 3;
    // A longer download is refused before it is kept.
    static constexpr std::size_t kDownloadLimit = std::size_t{64} << 20;

    static constexpr const char* kDownloadErrorText = "error downloading upgrade\r\n";
    static constexpr const char* kPackagedInstallText =
        "this copy of pelmix cannot change its own folder:\r\n"
        "upgrade it with the system's package manager\r\n";

    SelfUpgrade(UpgradeOwner& owner, const Platform& platform);

    // The notices of a newer program (newAVerURL) or idle library (newD1VerURL) in an answer.
    void answerArrived(const XmlNode& root);
    // Downloads the module of that name from the service (MSG_DOWNLOAD_MODULE).
    void downloadModule(const String& name);
    // MSG_DOWNLOAD_DONE of the program (type 2) or a module (type 3).
    void downloadDone(int type, RequestWorker& worker);
    // The upgrade's own timers.
    void timerExpired(unsigned id);
    // Every worker was cancelled (a logout): a download that was running is over.
    void downloadsCancelled();

    // Where downloads go: the running program's folder.
    const std::string& folder() const { return folder_; }

private:
    void startDownload(RequestWorker& worker, const String& url, int type);
    void showUpgrading();
    // The folder takes new files; the first time it does not, the program says why.
    bool folderTakesFiles(bool tell);
    // The received bytes are the file itself: neither cut off, nor empty, nor a page.
    bool receivedFile(RequestWorker& worker);
    void programArrived(RequestWorker& worker);
    void moduleArrived(RequestWorker& worker);
    void programFailed(bool written);
    void writeModule();
    void restart();

    UpgradeOwner& owner_;
    const Platform& platform_;
    std::string folder_;
    bool folderRefusalShown_ = false;
    // A module named while worker 4 was busy, asked for again after a moment.
    String waitingModule_;
    // The library version a module download must be newer than.
    String moduleBaseVersion_;
    // A verified module waiting to be put in place, and the tries left.
    std::string moduleContent_;
    std::string modulePath_;
    int moduleWritesLeft_ = 0;
    // 1 while "upgraded." shows, 2 while "restarting..." shows.
    int restartStep_ = 0;
};
