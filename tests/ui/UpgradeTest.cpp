/*
 * Tests how the program replaces itself and its idle library with builds that a test service
 * announces. Most tests sign a file, announce it under a download name, let a poll settle, and
 * then check the download count, the install folder and what is shown. An accepted program is
 * written to the install folder as zup and started by the second of two restart timer firings,
 * with the session's credentials handed over in protected form. An accepted library is swapped in
 * while the program keeps running.
 */
#include "UpgradeFixture.h"
#include "platform/DataProtection.h"
#include "session/ErrorPanel.h"
#include "session/LoginPanel.h"
#include "support/FileText.h"
#include "upgrade/RestartParameters.h"
#include "upgrade/SelfUpgrade.h"

#include <filesystem>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UpgradeTest : public UpgradeFixture {};

} // namespace

TEST_F(UpgradeTest, AProgramThatIsNotThePublishersNewerBuildIsRefused) {
    const std::string good = sign(PELMIX_PATH, "program", "2.2.5.2");
    std::string changed = fileText(good);
    changed[changed.size() / 2] ^= 0x01;
    const std::string tampered = zupd->dataDir() + "/tampered";
    writeFile(tampered, changed);
    const std::string otherKeys = zupd->dataDir() + "/other-keys";
    fs::create_directories(otherKeys);
    zupd->admin({"keygen", otherKeys});
    const std::string huge = zupd->dataDir() + "/huge";
    writeFile(huge, std::string((std::size_t{65} << 20), '\x7f'));

    struct Case {
        const char* what;
        std::string file;
        const char* fault = nullptr;
        // Downloads the poll should cause. An empty answer is retried, so that case expects 4: the
        // first try and three more.
        int attempts = 1;
    } cases[] = {
        {"a changed byte", tampered},
        {"no signature", PELMIX_PATH},
        {"another key",
         sign(PELMIX_PATH, "program", "2.2.5.2", {"--signing-key", otherKeys + "/publisher.key"})},
        {"the running version", sign(PELMIX_PATH, "program", "2.2.5.1")},
        {"an older version", sign(PELMIX_PATH, "program", "2.2.5.0")},
        {"the idle library", sign(ZUPFOLLOW_PATH, "idle-library", "2.2.5.2")},
        {"another platform",
         sign(PELMIX_PATH, "program", "2.2.5.2", {"--platform", "linux-aarch64"})},
        {"65 MiB", huge},
        {"an HTML page", good, "html"},
        {"nothing, after every retry", good, "empty", 4},
    };
    const auto before = installed();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPanel(131);
        announce("announce-client", "2.2.5.2", c.file, "pelmix-new");
        // The fault is set for as many answers as there are attempts. With a smaller count a later
        // retry would get the good file and the upgrade would go through.
        if (c.fault)
            zupd->admin({"fault", "pelmix-new", c.fault, "--count", std::to_string(c.attempts)});
        // The cases share one download name and the count runs on, so only the difference belongs
        // to this case.
        const std::size_t seen = downloads("pelmix-new");
        ASSERT_TRUE(pollAndSettle());
        EXPECT_EQ(downloads("pelmix-new"), seen + c.attempts);
        EXPECT_EQ(shownError(), SelfUpgrade::kDownloadErrorText);
        // An upgrade still marked as in progress would keep the next case's poll from starting.
        EXPECT_FALSE(main().upgradeInProgress());
        EXPECT_EQ(installed(), before);
        EXPECT_TRUE(main().idleMonitor().idleLibraryLoaded());
    }
    EXPECT_TRUE(launcher.started.empty());
    // The refusals are over: the next announcement is taken.
    announce("announce-client", "2.2.5.2", good, "pelmix-new");
    ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(fileText(install + "/zup"), fileText(PELMIX_PATH));
}

// A refused library is dropped without a word to the user, whereas a refused program shows an
// error text.
TEST_F(UpgradeTest, AModuleThatIsNotThePublishersNewerLibraryIsLeftAlone) {
    const std::string newer = idleStandIn("newer");
    const std::string good = sign(newer, "idle-library", "3.8.0.1");
    std::string changed = fileText(good);
    changed[100] ^= 0x01;
    const std::string tampered = zupd->dataDir() + "/tampered.so";
    writeFile(tampered, changed);
    struct Case {
        const char* what;
        std::string file;
        std::string name = "zupfollow.so";
        const char* fault = nullptr;
        // Zero for the name "..", which has to be turned down before a request goes out.
        std::size_t attempts = 1;
    } cases[] = {
        {"a changed byte", tampered},
        {"no signature", newer},
        {"the program", sign(newer, "program", "3.8.0.1")},
        {"the loaded version", sign(newer, "idle-library", "3.7.0.1")},
        {"an older version", sign(newer, "idle-library", "3.6.0.1")},
        {"an HTML page", good, "zupfollow.so", "html"},
        {"a name that leaves the folder", good, "..", nullptr, 0},
    };
    const auto before = installed();
    ASSERT_EQ(libraryVersion(), "3.7.0.1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        showPanel(131);
        announce("announce-module", "9.0.0.1", c.file, c.name);
        if (c.fault)
            zupd->admin({"fault", c.name, c.fault});
        const std::size_t seen = downloads(c.name);
        ASSERT_TRUE(pollAndSettle());
        EXPECT_EQ(downloads(c.name), seen + c.attempts);
        EXPECT_EQ(shownPanel(), 131) << "nothing is shown";
        EXPECT_EQ(caption().find("upgrad"), std::string::npos) << caption();
        EXPECT_FALSE(main().upgradeInProgress());
        EXPECT_EQ(installed(), before);
        EXPECT_EQ(libraryVersion(), "3.7.0.1");
    }
    // Asked for by name, a module must stay in the folder as well.
    const String path = main().moduleWorker().path();
    for (const char* name : {"../zupfollow.so", "sub/zupfollow.so", "..", ""}) {
        // The name travels as a pointer inside the message's integer argument. String literals
        // live as long as the program, so it cannot dangle.
        main().send(MSG_DOWNLOAD_MODULE, 0, reinterpret_cast<std::intptr_t>(name));
        EXPECT_FALSE(main().moduleWorker().busy()) << name;
        EXPECT_EQ(main().moduleWorker().path(), path) << name;
    }
    EXPECT_EQ(libraryVersion(), "3.7.0.1");
}

TEST_F(UpgradeTest, ANewerProgramTakesTheSessionAlongToTheRestartedCopy) {
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    announce("announce-client", "2.2.5.2", sign(PELMIX_PATH, "program", "2.2.5.2"),
             "pelmix-2.2.5.2");
    ASSERT_TRUE(pollAndSettle());
    // The copy is the build itself, without its signature, ready to run.
    EXPECT_EQ(fileText(install + "/zup"), fileText(PELMIX_PATH));
    // The launcher starts this very file, so it needs execute permission; a fetched library gets
    // 0644 instead.
    EXPECT_EQ(fileMode(install + "/zup"), 0755);
    EXPECT_EQ(fileText(install + "/pelmix"), "the installed program");
    EXPECT_NE(caption().find("upgraded."), std::string::npos) << caption();
    EXPECT_FALSE(main().idleMonitor().idleLibraryLoaded()) << "released before the restart";
    EXPECT_TRUE(main().upgradeInProgress());
    EXPECT_FALSE(main().poll(false, false));

    // The first firing only changes the caption. The second removes the tray icon, ends the
    // session and starts the copy.
    ASSERT_TRUE(main().fireTimer(TIMER_RESTART_STEP));
    EXPECT_NE(caption().find("restarting..."), std::string::npos) << caption();
    EXPECT_TRUE(launcher.started.empty());
    const int trayRemovals = tray.deletes;
    ASSERT_TRUE(main().fireTimer(TIMER_RESTART_STEP));
    ASSERT_EQ(launcher.started.size(), 1u);
    EXPECT_GT(tray.deletes, trayRemovals);
    const RecordingLauncher::Start& restart = launcher.started[0];
    EXPECT_EQ(restart.path, install + "/zup");
    ASSERT_EQ(restart.args.size(), 1u);
    const std::string& parameters = restart.args[0];
    EXPECT_TRUE(parameters.starts_with("<prm><upg>1</upg><cn>")) << parameters;
    EXPECT_EQ(parameters.find(demo::annPassword), std::string::npos);
    EXPECT_EQ(parameters.find("ann"), std::string::npos) << "the login name is protected too";
    // Reading the values back takes the key file they were protected with, so the restarted copy
    // depends on having the same one.
    const auto handedOver = restart_parameters::read(parameters, DataProtection(home.keyFile()));
    ASSERT_TRUE(handedOver);
    EXPECT_EQ(handedOver->cn.str(), demo::ann);
    EXPECT_EQ(handedOver->password.str(), demo::annPassword);
    // The session ended before the copy started, and this program goes.
    EXPECT_EQ(main().sessionState(), 0);
    // The logout goes out through the login panel's worker, so the request list is complete only
    // once that worker has settled.
    ASSERT_TRUE(settled(loginPanel().worker()));
    const std::vector<std::string> sessions = requests("session.asp");
    EXPECT_NE(sessions.back().find("logout"), std::string::npos) << sessions.back();
    pump();
    EXPECT_FALSE(main().isVisible());
}

TEST_F(UpgradeTest, WithoutASessionTheRestartCarriesNoCredentials) {
    announce("announce-client", "2.2.5.2", sign(PELMIX_PATH, "program", "2.2.5.2"), "pelmix-new");
    ASSERT_TRUE(pollAndSettle());
    ASSERT_TRUE(main().fireTimer(TIMER_RESTART_STEP));
    ASSERT_TRUE(main().fireTimer(TIMER_RESTART_STEP));
    ASSERT_EQ(launcher.started.size(), 1u);
    // Just the flag, with neither a <cn> nor a <pwd> element. A program started with this same
    // text sends no login request, as the last test shows.
    EXPECT_EQ(launcher.started[0].args, std::vector<std::string>{"<prm><upg>1</upg>"});
}

TEST_F(UpgradeTest, WhileThePaymentPanelIsOpenNoProgramDownloadStarts) {
    // The file is signed as an idle library, so it counts as a download but is refused as a
    // program, and the test ends without an installation or a restart.
    announce("announce-client", "2.2.5.2", sign(ZUPFOLLOW_PATH, "idle-library", "2.2.5.2"),
             "pelmix-new");
    main().setPaymentOpen(true);
    // The poll itself still runs while the panel is open; only the download is held back, and the
    // same announcement is taken at the next poll after closing.
    ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(downloads("pelmix-new"), 0u);
    EXPECT_FALSE(main().upgradeInProgress());
    main().setPaymentOpen(false);
    ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(downloads("pelmix-new"), 1u);
}

TEST_F(UpgradeTest, ADownloadCancelledWithEveryRequestLetsThePollsGoOn) {
    announce("announce-client", "2.2.5.2", sign(ZUPFOLLOW_PATH, "idle-library", "2.2.5.2"),
             "pelmix-new");
    // Holds the answer back for five seconds, so that the download is still under way when it is
    // cancelled.
    zupd->admin({"fault", "pelmix-new", "delay", "--ms", "5000"});
    ASSERT_TRUE(main().poll(false, false));
    ASSERT_TRUE(waitFor([&] { return main().executableWorker().busy(); }, "the download"));
    EXPECT_FALSE(main().poll(false, false));
    main().send(MSG_CANCEL_ALL, 0, 0);
    // Cancelling has to clear the state at once, without waiting for the delayed answer, or the
    // poll below would be refused.
    EXPECT_FALSE(main().upgradeInProgress());
    EXPECT_TRUE(main().poll(false, false));
}

// The library offered here is valid and newer, so only the program's precedence keeps it from
// being fetched in the same round.
TEST_F(UpgradeTest, AnAnswerNamingBothStartsOnlyTheProgram) {
    announce("announce-client", "2.2.5.2", sign(ZUPFOLLOW_PATH, "idle-library", "2.2.5.2"),
             "pelmix-new");
    announce("announce-module", "9.0.0.1", sign(idleStandIn("newer"), "idle-library", "9.0.0.1"),
             "zupfollow.so");
    ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(downloads("pelmix-new"), 1u);
    EXPECT_EQ(downloads("zupfollow.so"), 0u);
}

namespace {

// Drops the root's right to write anywhere for this thread, as a user without it has.
class WithoutRootOverride {
public:
    // Saves the thread's capabilities, then clears one bit of the effective set, since root could
    // otherwise write into the folder whatever its mode bits say. The permitted set keeps the bit,
    // which is what lets the destructor raise it again.
    WithoutRootOverride() {
        // Version 3 describes the capabilities in two 32-bit structures, hence the arrays of two.
        // The pid in the zeroed header stays 0, which means the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        syscall(SYS_capget, &header_, saved_);
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        reduced[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        syscall(SYS_capset, &header_, reduced);
    }
    // Has to run on the thread that built the object, because capset changes only the calling
    // thread here.
    ~WithoutRootOverride() { syscall(SYS_capset, &header_, saved_); }
    WithoutRootOverride(const WithoutRootOverride&) = delete;
    WithoutRootOverride& operator=(const WithoutRootOverride&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
};

} // namespace

TEST_F(UpgradeTest, AFolderTheUserCannotWriteIsLeftToThePackageManager) {
    ASSERT_TRUE(logInAs(demo::ann, demo::annPassword));
    announce("announce-client", "2.2.5.2", sign(PELMIX_PATH, "program", "2.2.5.2"), "pelmix-new");
    const auto before = installed();
    // Mode 0550: the folder can be listed and entered but takes no new file.
    fs::permissions(install, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                 fs::perms::group_exec);
    {
        WithoutRootOverride unprivileged;
        ASSERT_TRUE(pollAndSettle());
        EXPECT_EQ(shownError(), SelfUpgrade::kPackagedInstallText);
        EXPECT_NE(caption().find("error upgrading"), std::string::npos) << caption();
        // Said once; the next announcements change nothing.
        showPanel(131);
        // The same announcement arrives again. Panel 131 has to stay, where a repeated error would
        // take its place.
        ASSERT_TRUE(pollAndSettle());
        EXPECT_EQ(shownPanel(), 131);
    }
    fs::permissions(install, fs::perms::owner_all);
    // No request went out at all, so the folder is found unwritable before anything is downloaded.
    EXPECT_EQ(downloads("pelmix-new"), 0u);
    EXPECT_FALSE(main().upgradeInProgress());
    EXPECT_EQ(installed(), before);
}

namespace {

// No library beside the program at start: it is fetched by name from the service.
class MissingLibraryTest : public UpgradeTest {
protected:
    // The announcement must be in place before the program starts, because the missing library is
    // asked for during the start and not after a poll made by the test.
    void beforeStart() override {
        withLibrary = false;
        UpgradeTest::beforeStart();
        announce("announce-module", "3.7.0.1", sign(idleStandIn("full"), "idle-library", "3.7.0.1"),
                 "zupfollow.so");
    }
};

} // namespace

TEST_F(MissingLibraryTest, TheLibraryIsFetchedAtStartAndANewerOneReplacesIt) {
    ASSERT_TRUE(settled(main().moduleWorker()));
    EXPECT_EQ(downloads("zupfollow.so"), 1u);
    EXPECT_TRUE(main().idleMonitor().idleLibraryLoaded());
    EXPECT_EQ(libraryVersion(), "3.7.0.1");
    EXPECT_EQ(fileText(install + "/zupfollow.so"), fileText(idleStandIn("full")));
    EXPECT_EQ(fileMode(install + "/zupfollow.so"), 0644);

    announce("announce-module", "3.8.0.1", sign(idleStandIn("newer"), "idle-library", "3.8.0.1"),
             "zupfollow.so");
    ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(downloads("zupfollow.so"), 2u);
    EXPECT_TRUE(main().idleMonitor().idleLibraryLoaded()) << "its hooks are installed again";
    EXPECT_EQ(libraryVersion(), "3.8.0.1");
    EXPECT_EQ(fileText(install + "/zupfollow.so"), fileText(idleStandIn("newer")));
    // Unlike a program, a library is replaced without a restart.
    EXPECT_FALSE(main().upgradeInProgress());
    // The poll says so, and the service has nothing newer.
    ASSERT_TRUE(pollAndSettle());
    EXPECT_EQ(downloads("zupfollow.so"), 2u);
    EXPECT_NE(requests("poll.asp").back().find("d1v=3.8.0.1"), std::string::npos);
}

TEST_F(UpgradeTest, TheRestartedProgramLogsInWithWhatWasHandedOver) {
    const DataProtection protection(home.keyFile());
    // A second key file yields values that are well formed but do not open with the program's own
    // key.
    DataProtection stranger(home.path() + "/other.key");
    struct Case {
        const char* what;
        std::string parameters;
        bool logsIn;
    } cases[] = {
        {"the credentials",
         restart_parameters::build(demo::ann, demo::annPassword, protection).str(), true},
        {"no credentials", "<prm><upg>1</upg>", false},
        {"not hexadecimal", "<prm><upg>1</upg><cn>zz</cn><pwd>zz</pwd></prm>", false},
        {"protected for someone else",
         restart_parameters::build(demo::ann, demo::annPassword, stranger).str(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        application.reset();
        platform.arguments = {"--home-host=127.0.0.1", c.parameters};
        // The service's list keeps the requests of earlier cases, so the starting count is taken
        // anew for each one.
        const std::size_t logins = requests("session.asp").size();
        startApplication();
        if (c.logsIn) {
            EXPECT_TRUE(waitFor([&] { return main().sessionState() == 1 && shownPanel() == 115; },
                                "the login with the handed-over credentials"));
            ASSERT_TRUE(waitForIdle());
            EXPECT_EQ(requests("session.asp").size(), logins + 1);
            EXPECT_NE(requests("session.asp").back().find("cn=" + std::string(demo::ann)),
                      std::string::npos);
        } else {
            ASSERT_TRUE(waitForIdle());
            // Credentials that cannot be read are dropped before the service is asked, so the
            // number of session requests stays the same.
            EXPECT_EQ(requests("session.asp").size(), logins);
            EXPECT_EQ(main().sessionState(), 0);
            EXPECT_EQ(shownPanel(), 131);
        }
    }
}
