#include "upgrade/SelfUpgrade.h"

#include "core/ServicePages.h"
#include "core/SessionRecord.h"
#include "core/TimeText.h"
#include "core/XmlNode.h"
#include "net/InternetErrors.h"
#include "net/RequestWorker.h"
#include "net/WorkerMessages.h"
#include "platform/DataProtection.h"
#include "platform/IdleHooks.h"
#include "platform/ProgramFiles.h"
#include "platform/SignedFile.h"
#include "shell/Frame.h"
#include "shell/Messages.h"
#include "upgrade/RestartParameters.h"
#include "upgrade/UpgradeOwner.h"
#include "window/Platform.h"

namespace {

constexpr int kModuleRetryMs = 500;
constexpr int kModuleWriteAttempts = 11;
constexpr int kUpgradedShownMs = 500;
constexpr int kRestartingShownMs = 200;

// The text of a URL after its last "/".
String lastSegment(const String& path) {
    return path.mid(path.findLastChar('/') + 1);
}

String noticeText(const XmlNode& root, const char* name) {
    const XmlNode* notice = root.find(name);
    return notice ? notice->text() : String();
}

} // namespace

SelfUpgrade::SelfUpgrade(UpgradeOwner& owner, const Platform& platform)
    : owner_(owner), platform_(platform),
      folder_(platform.programFolder.empty() ? programFolder() : platform.programFolder) {}

void SelfUpgrade::answerArrived(const XmlNode& root) {
    const String program = noticeText(root, "newAVerURL");
    if (!program.isEmpty() && !owner_.paymentOpen() && !owner_.upgradeInProgress() &&
        !owner_.executableWorker().answerPending() && folderTakesFiles(true)) {
        showUpgrading();
        owner_.setUpgradeInProgress(true);
        startDownload(owner_.executableWorker(), program, kExecutableDownloadType);
    }
    const String module = noticeText(root, "newD1VerURL");
    if (!module.isEmpty() && !owner_.upgradeInProgress() &&
        isPlainFileName(lastSegment(module).view()) && folderTakesFiles(false)) {
        moduleBaseVersion_ = owner_.idleLibraryVersion();
        showUpgrading();
        owner_.setUpgradeInProgress(true);
        startDownload(owner_.moduleWorker(), module, kModuleDownloadType);
    }
}

void SelfUpgrade::downloadModule(const String& name) {
    // The name becomes part of the address and the file's name: it must stay in the folder.
    if (!isPlainFileName(name.view()))
        return;
    if (owner_.moduleWorker().answerPending()) {
        waitingModule_ = name;
        owner_.frame().setTimer(TIMER_MODULE_RETRY, kModuleRetryMs);
        return;
    }
    if (!folderTakesFiles(false))
        return;
    showUpgrading();
    moduleBaseVersion_ = owner_.idleLibraryVersion();
    owner_.removeIdleHooks();
    startDownload(owner_.moduleWorker(), pages::module(owner_.session().serverBase, name),
                  kModuleDownloadType);
}

void SelfUpgrade::startDownload(RequestWorker& worker, const String& url, int type) {
    worker.setAnswerLimit(kDownloadLimit);
    worker.discardAnswer();
    worker.start(url, &owner_.frame(), MSG_DOWNLOAD_DONE, type, 1, String(),
                 url.view().starts_with("https://") ? 1 : 0, 0);
}

void SelfUpgrade::showUpgrading() {
    StatusText& status = owner_.frame().statusText();
    status.setHeld(false);
    owner_.setStatusText("upgrading...");
    status.setHeld(true);
}

bool SelfUpgrade::folderTakesFiles(bool tell) {
    if (!folder_.empty() && folderWritable(folder_))
        return true;
    // A packaged install belongs to the system's package manager; said once, not every poll.
    if (tell && !folderRefusalShown_) {
        folderRefusalShown_ = true;
        owner_.setStatusText("error upgrading");
        owner_.showError(kPackagedInstallText, String(), 0);
    }
    return false;
}

void SelfUpgrade::downloadDone(int type, RequestWorker& worker) {
    // Cancelled with every request: downloadsCancelled has ended the upgrade already.
    if (worker.cancelled())
        return;
    // Nothing came: once more, while retries are left; after that it counts as a page. Too
    // large is a refusal, not tried again.
    if (worker.answerLength() == 0 && worker.errorCode() != InternetError::AnswerTooLarge &&
        worker.retry())
        return;
    owner_.frame().statusText().setHeld(false);
    if (type == kExecutableDownloadType)
        programArrived(worker);
    else if (type == kModuleDownloadType)
        moduleArrived(worker);
}

bool SelfUpgrade::receivedFile(RequestWorker& worker) {
    if (worker.answerLength() == 0)
        return false;
    const String text(worker.answer()); // up to the first zero byte
    return text.find("HTML") < 0 && text.find("html") < 0;
}

void SelfUpgrade::programArrived(RequestWorker& worker) {
    if (!receivedFile(worker)) {
        programFailed(false);
        return;
    }
    const std::string_view bytes(worker.answer(), static_cast<std::size_t>(worker.answerLength()));
    const signed_file::Checked checked =
        signed_file::check(bytes, signed_file::Role::Program, kProgramVersion);
    if (checked.verdict != signed_file::Verdict::Accepted) {
        programFailed(false);
        return;
    }
    if (putFileInPlace(folder_ + "/" + kUpgradeCopyFileName, checked.content, 0755) != 0) {
        programFailed(true);
        return;
    }
    worker.discardAnswer();
    owner_.removeIdleHooks();
    owner_.setStatusText("upgraded.");
    restartStep_ = 1;
    owner_.frame().setTimer(TIMER_RESTART_STEP, kUpgradedShownMs);
}

void SelfUpgrade::programFailed(bool writing) {
    owner_.showError(kDownloadErrorText, String(), 0);
    if (writing)
        owner_.setStatusText("error upgrading");
    owner_.setUpgradeInProgress(false);
}

void SelfUpgrade::moduleArrived(RequestWorker& worker) {
    owner_.setUpgradeInProgress(false);
    const String name = lastSegment(worker.path());
    signed_file::Checked checked;
    if (receivedFile(worker) && isPlainFileName(name.view())) {
        checked = signed_file::check(
            std::string_view(worker.answer(), static_cast<std::size_t>(worker.answerLength())),
            signed_file::Role::IdleLibrary, moduleBaseVersion_.view());
    }
    // A refused module says nothing; the library stays as it was.
    if (checked.verdict != signed_file::Verdict::Accepted) {
        owner_.setProductNameStatus();
        return;
    }
    owner_.removeIdleHooks();
    moduleContent_ = std::string(checked.content);
    modulePath_ = folder_ + "/" + name.str();
    worker.discardAnswer();
    moduleWritesLeft_ = kModuleWriteAttempts;
    writeModule();
}

void SelfUpgrade::writeModule() {
    const bool written = putFileInPlace(modulePath_, moduleContent_, 0644) == 0;
    if (!written && --moduleWritesLeft_ > 0) {
        owner_.frame().setTimer(TIMER_MODULE_WRITE, kModuleRetryMs);
        return;
    }
    moduleContent_ = std::string();
    // The library comes back whether or not the new one could be written.
    owner_.loadIdleHooks();
    if (written)
        owner_.setStatusText("upgraded.");
}

void SelfUpgrade::timerExpired(unsigned id) {
    owner_.frame().killTimer(id);
    switch (id) {
    case TIMER_MODULE_RETRY: {
        const String name = waitingModule_;
        waitingModule_ = String();
        downloadModule(name);
        break;
    }
    case TIMER_MODULE_WRITE:
        writeModule();
        break;
    case TIMER_RESTART_STEP:
        if (restartStep_ == 1) {
            owner_.setStatusText("restarting...");
            restartStep_ = 2;
            owner_.frame().setTimer(TIMER_RESTART_STEP, kRestartingShownMs);
        } else if (restartStep_ == 2) {
            // The step stays: the program ends, and no cancel on the way ends the upgrade.
            restart();
        }
        break;
    default:
        break;
    }
}

void SelfUpgrade::downloadsCancelled() {
    // Its completion will never come; left set, the flag would stop every later poll.
    if (restartStep_ != 0 || !owner_.upgradeInProgress())
        return;
    owner_.setUpgradeInProgress(false);
    owner_.frame().statusText().setHeld(false);
}

void SelfUpgrade::restart() {
    owner_.removeTrayIcon();
    const ProfileRecord& profile = owner_.session().profile;
    // The new program is given the options this one had, and the session's credentials.
    std::vector<std::string> args;
    for (const std::string& arg : platform_.arguments) {
        if (!restart_parameters::looksLike(arg))
            args.push_back(arg);
    }
    const DataProtection protection(DataProtection::defaultKeyFile());
    args.push_back(
        restart_parameters::build(profile.cn.view(), profile.password.view(), protection).str());
    owner_.logout();
    const std::string copy = folder_ + "/" + kUpgradeCopyFileName;
    if (platform_.launcher)
        platform_.launcher->start(copy, args);
    else
        startProgram(copy, args);
    // This process ends in either case: the copy carries on, or there is nothing to restart.
    owner_.frame().postCommand(CMD_EXIT);
}
