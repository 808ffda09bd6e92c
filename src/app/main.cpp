#include "app/Application.h"
#include "app/DesktopPlatform.h"
#include "app/MainWindow.h"
#include "core/TimeText.h"
#include "net/EndpointSettings.h"
#include "platform/DataProtection.h"
#include "platform/HeapArenas.h"
#include "session/LoginPanel.h"
#include "upgrade/HandOver.h"
#include "upgrade/RestartParameters.h"
#include "window/FontWarmUp.h"
#include "window/KeyringKey.h"
#include "window/SingleInstance.h"

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* kUsage =
    "usage: pelmix [options]\n"
    "\n"
    "The desktop client of the zup SMS service.\n"
    "\n"
    "Where the service is (the command line wins over the environment):\n"
    "  --home-host=HOST   PELMIX_HOME_HOST   host of the login pages (default 127.0.0.1);\n"
    "                                        HOST:PORT is reached on that port\n"
    "  --http-port=N      PELMIX_HTTP_PORT   port of plain requests (default 80)\n"
    "  --https-port=N     PELMIX_HTTPS_PORT  port of secure requests (default 443)\n"
    "  --ca-file=PEM      PELMIX_CA_FILE     a CA trusted besides the system's\n"
    "  --seal-url=URL     PELMIX_SEAL_URL    the payment seal's verification page (default\n"
    "                                        https://HOST/seal.asp on the secure port)\n"
    "  --allow-plain-http PELMIX_ALLOW_PLAIN_HTTP=1\n"
    "                                        send requests without a password over plain\n"
    "                                        HTTP (by default every request goes over HTTPS)\n"
    "Each option also takes its value as the next argument (--http-port 8080).\n"
    "\n"
    "  --version          the program's version\n"
    "  --quit-after-first-paint  end as soon as the login panel is on screen (times a\n"
    "                     start-up)\n"
    "  --help             this text\n"
    "\n"
    "Certificates are always checked in full. Settings are kept in\n"
    "$XDG_CONFIG_HOME/norvane/pelmix.ini; the auto-login key is stored protected with a key\n"
    "of the user's own, kept in the desktop's keyring, or where none answers in\n"
    "$XDG_DATA_HOME/norvane/pelmix/protect.key.\n"
    "A command line of the form <prm>...</prm> is left by the program's own restart.\n";

bool asksFor(const std::vector<std::string>& args, std::initializer_list<std::string_view> names) {
    for (const std::string& arg : args) {
        for (std::string_view name : names) {
            if (arg == name)
                return true;
        }
    }
    return false;
}

// The first argument that looks like an option and is none of ours; empty when there is none.
// Other arguments are the restart parameters the program leaves itself.
std::string unknownOption(const std::vector<std::string>& args) {
    for (std::size_t a = 0; a < args.size(); ++a) {
        const std::string& arg = args[a];
        if (arg == "--help" || arg == "-h" || arg == "--version" ||
            arg == "--quit-after-first-paint")
            continue;
        if (const int length = EndpointSettings::optionLength(arg); length > 0)
            a += static_cast<std::size_t>(length - 1);
        else if (arg.starts_with('-'))
            return arg;
    }
    return std::string();
}

// The upgrade's restart hands the program over to a new start, which waits for the old one.
bool isRestart(const std::vector<std::string>& args) {
    return std::any_of(args.begin(), args.end(), restart_parameters::looksLike);
}

constexpr std::chrono::seconds kRestartWait{10};

// Ends the process once the panel it watches has been painted and that paint is done. Only the
// start-up is timed, so the end skips the tear-down.
class QuitAfterPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, [] { std::_Exit(0); });
        return QObject::eventFilter(watched, event);
    }
};

// A window the desktop does not show yet (on another workspace, say) is not painted.
constexpr std::chrono::seconds kPaintWait{1};

// Runs then once, when the first paint of the panel it watches is done, or after kPaintWait.
class AfterFirstPaint : public QObject {
public:
    explicit AfterFirstPaint(std::function<void()> then) : then_(std::move(then)) {
        QTimer::singleShot(kPaintWait, this, [this] { runOnce(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            QTimer::singleShot(0, this, [this] { runOnce(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void runOnce() {
        if (const std::function<void()> then = std::exchange(then_, nullptr))
            then();
    }

    std::function<void()> then_;
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Answered before any display is opened, so that they work without one.
    if (asksFor(args, {"--help", "-h"})) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (asksFor(args, {"--version"})) {
        std::printf("pelmix %s\n", kProgramVersion);
        return 0;
    }
    if (const std::string unknown = unknownOption(args); !unknown.empty()) {
        std::fprintf(stderr, "pelmix: unknown option %s\n\n%s", unknown.c_str(), kUsage);
        return 2;
    }
    // The upgrade copy only puts itself in the program's place and starts it.
    if (handOverUpgrade(args))
        return 0;
    // The fonts load on a thread of their own meanwhile.
    FontWarmUp fonts;
    EndpointSettings endpoint;
    String error;
    if (!endpoint.load(
            args, [](const char* name) { return std::getenv(name); }, error)) {
        std::fprintf(stderr, "pelmix: %s\n", error.text());
        return 2;
    }
    QApplication qtApplication(argc, argv);
    // The window class and the desktop entry the desktop matches the window with; the same under
    // the upgrade's file name.
    QApplication::setApplicationName(QStringLiteral("pelmix"));
    QApplication::setDesktopFileName(QStringLiteral("io.github.pelmix.Pelmix"));
    SingleInstance instance(SingleInstance::defaultFolder());
    switch (instance.claim(isRestart(args) ? kRestartWait : std::chrono::seconds(0))) {
    case SingleInstance::Claim::First:
        break;
    case SingleInstance::Claim::AlreadyRunning:
        return 0;
    case SingleInstance::Claim::NoAnswer:
        std::fprintf(stderr,
                     "pelmix: %s is held by a pelmix that does not answer, or is not yours alone\n",
                     qPrintable(instance.lockPath()));
        return 1;
    }
    // Past the early ends: the program goes on to its window, which waits for the fonts.
    fonts.applicationIsUp();
    // The window can hide to the tray; only the exit path ends the program.
    qtApplication.setQuitOnLastWindowClosed(false);
    DesktopPlatform desktop(endpoint, args);
    Application application(desktop.platform());
    application.open();
    // The font warm-up has ended with the open; the threads from here on (the requests) share
    // one heap. The warm-up's heap of its own keeps it from waiting on the UI thread's.
    shareOneHeapAcrossThreads();
    instance.setShowHandler([&application] { application.showWindowAgain(); });
    // The idle library and the keyring wait until the window is up (the keyring answers through
    // the event loop, and may take its time); the stored credentials need the key it holds.
    AfterFirstPaint afterFirstPaint([&application] {
        application.loadIdleLibrary();
        keyring_key::settle(
            DataProtection(DataProtection::defaultKeyFile()),
            [&application](keyring_key::Where) { application.logInWithStoredCredentials(); });
    });
    QuitAfterPaint quitAfterPaint;
    if (LoginPanel* login = application.mainWindow()->loginPanel()) {
        login->installEventFilter(&afterFirstPaint);
        // Installed last, so it runs first: the start-up is timed up to the paint.
        if (asksFor(args, {"--quit-after-first-paint"}))
            login->installEventFilter(&quitAfterPaint);
    }
    return application.run();
}
