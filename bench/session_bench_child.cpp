// The program's side of the session bench: logged in with the stored messages, then out and in
// again, driven as a person does (the login typed and pressed, logout chosen); prints what it
// measured. A program of its own, so that it maps no library the program would not.
//   --idle-seconds=N   how long it sits idle and logged in at the end
#include "SessionBench.h"
#include "app/Application.h"
#include "app/DesktopPlatform.h"
#include "app/MainWindow.h"
#include "core/MessageStores.h"
#include "messaging/ContactsPanel.h"
#include "messaging/MessageWindows.h"
#include "net/EndpointSettings.h"
#include "platform/HeapArenas.h"
#include "session/LoginPanel.h"
#include "shell/BusyButton.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using session_bench::receivedMessages;
using session_bench::relogins;
int idleSeconds = 20;

double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    }
    return 0;
}

double cpuMilliseconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

bool waitFor(const std::function<bool()>& condition, int seconds = 60) {
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > seconds * 1000)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// The requests of the login and of what it set going have ended: every worker idle, with its
// answers handled.
bool loginSettled(MainWindow& main) {
    std::vector<const RequestWorker*> workers{&main.loginPanel()->worker()};
    for (int role = MainWindow::PollWorker; role <= MainWindow::ProfileSaveWorker; ++role)
        workers.push_back(&main.worker(role));
    if (auto* contacts = dynamic_cast<ContactsPanel*>(main.findPanel(ContactsPanel::templateId)))
        workers.push_back(&contacts->worker());
    auto running = [](const RequestWorker* worker) {
        return worker->busy() || worker->attemptRunning();
    };
    if (std::any_of(workers.begin(), workers.end(), running))
        return false;
    // What the last attempts posted is handled before the workers count as idle.
    QCoreApplication::sendPostedEvents();
    return std::none_of(workers.begin(), workers.end(), running);
}

// Runs the program's own event loop for ms, as the bare window idles: a wait that wakes every
// few milliseconds to look would count its own looking.
void idleFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The program has done with what the login brought (it fills and sorts on after the workers are
// idle): a whole second in which it used under 2% of a core. False after two minutes without one.
bool quietened() {
    constexpr int kQuietMs = 1000;
    for (int tries = 0; tries < 120; ++tries) {
        const double before = cpuMilliseconds();
        idleFor(kQuietMs);
        if (cpuMilliseconds() - before < kQuietMs * 0.02)
            return true;
    }
    return false;
}

// The program itself, logging in and out as a person does; prints what it measured.
int runChild(int argc, char** argv, const std::vector<std::string>& endpointArgs) {
    shareOneHeapAcrossThreads();
    QApplication qtApplication(argc, argv);
    qtApplication.setQuitOnLastWindowClosed(false);
    EndpointSettings endpoint;
    String error;
    if (!endpoint.load(
            endpointArgs, [](const char* name) { return std::getenv(name); }, error)) {
        std::fprintf(stderr, "session_bench: %s\n", error.text());
        return 2;
    }
    DesktopPlatform desktop(endpoint, {});
    Application application(desktop.platform());
    application.start();
    MainWindow& main = *application.mainWindow();
    const XmlNode& inbox = main.messageWindows().messageStores().inbox();

    auto logIn = [&] {
        LoginPanel& login = *main.loginPanel();
        auto* email = qobject_cast<QLineEdit*>(login.control(LoginPanel::emailId));
        auto* password = qobject_cast<QLineEdit*>(login.control(LoginPanel::passwordId));
        if (!waitFor([&] { return login.isVisible() && email && password; }))
            return false;
        for (auto [edit, text] : {std::pair{email, "ann@zup.test"}, {password, "ann-demo-1"}}) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromUtf8(text));
        }
        qobject_cast<BusyButton*>(login.control(LoginPanel::loginId))->click();
        return waitFor([&] { return inbox.children().count() == receivedMessages; });
    };
    auto logOut = [&] {
        // "logout" in the status menu: the login panel comes back and the session ends. A login
        // pressed while the logout's exchange still runs is dropped, so that is waited for too.
        main.showPanel(LoginPanel::templateId);
        return waitFor([&] { return inbox.children().isEmpty() && loginSettled(main); });
    };

    if (!logIn()) {
        std::fprintf(stderr, "session_bench: the login did not bring %d messages (%d)\n",
                     receivedMessages, inbox.children().count());
        return 3;
    }
    QTest::qWait(200);
    const double first = residentMegabytes();
    for (int i = 0; i < relogins; ++i) {
        if (!logOut() || !logIn()) {
            std::fprintf(stderr, "session_bench: logout and login %d failed\n", i + 1);
            return 3;
        }
    }
    QTest::qWait(200);
    const double last = residentMegabytes();
    if (!waitFor([&] { return loginSettled(main); }) || !quietened()) {
        std::fprintf(stderr, "session_bench: the last login did not settle\n");
        return 3;
    }
    const double start = cpuMilliseconds();
    idleFor(idleSeconds * 1000);
    const double idle = cpuMilliseconds() - start;
    std::printf("first_MB=%.2f last_MB=%.2f cpu_ms=%.1f\n", first, last, idle);
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& arg : args) {
        if (arg.rfind("--idle-seconds=", 0) == 0)
            idleSeconds = std::stoi(arg.substr(15));
    }
    return runChild(argc, argv, args);
}
