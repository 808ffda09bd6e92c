#include "app/Application.h"
#include "core/TimeText.h"
#include "net/EndpointSettings.h"
#include "net/NetworkState.h"
#include "upgrade/HandOver.h"
#include "window/CredentialsDialog.h"
#include "window/FileSaveDialog.h"
#include "window/Platform.h"
#include "window/QtScreen.h"
#include "window/SoundPlayer.h"
#include "window/Tray.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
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
    "Each option also takes its value as the next argument (--http-port 8080).\n"
    "\n"
    "  --version          the program's version\n"
    "  --help             this text\n"
    "\n"
    "Certificates are always checked in full. Settings are kept in\n"
    "$XDG_CONFIG_HOME/norvane/pelmix.ini; the auto-login key is stored protected with a key\n"
    "of the user's own in $XDG_DATA_HOME/norvane/pelmix/protect.key.\n"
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
        if (arg == "--help" || arg == "-h" || arg == "--version")
            continue;
        if (const int length = EndpointSettings::optionLength(arg); length > 0)
            a += static_cast<std::size_t>(length - 1);
        else if (arg.starts_with('-'))
            return arg;
    }
    return std::string();
}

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
    EndpointSettings endpoint;
    String error;
    if (!endpoint.load(
            args, [](const char* name) { return std::getenv(name); }, error)) {
        std::fprintf(stderr, "pelmix: %s\n", error.text());
        return 2;
    }
    QApplication qtApplication(argc, argv);
    // The window can hide to the tray; only the exit path ends the program.
    qtApplication.setQuitOnLastWindowClosed(false);
    QtScreen screen;
    DesktopBrowser browser;
    Tray tray;
    SoundPlayer sound;
    FileSaveDialog saveDialog;
    NetworkState network;
    CredentialsDialog credentials;
    Platform platform;
    platform.endpoint = &endpoint;
    platform.network = &network;
    platform.screen = &screen;
    platform.browser = &browser;
    platform.tray = &tray;
    platform.sound = &sound;
    platform.credentialsPrompt = &credentials;
    platform.saveDialog = &saveDialog;
    platform.arguments = args;
    Application application(platform);
    application.start();
    return application.run();
}
