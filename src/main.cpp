/*
 * Starts the program: reads the endpoint settings, gathers the platform parts behind one Platform
 * and runs the application on them.
 */
#include "platform/EndpointSettings.h"
#include "platform/NetworkState.h"
#include "platform/qt/FileSaveDialog.h"
#include "platform/qt/Platform.h"
#include "platform/qt/QtScreen.h"
#include "platform/qt/SoundPlayer.h"
#include "platform/qt/Tray.h"
#include "session/Application.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Comes first, since Qt widgets need it; it also takes Qt's own options out of argv before the
    // arguments are read below.
    QApplication qtApplication(argc, argv);
    EndpointSettings endpoint;
    String error;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!endpoint.load(
            args, [](const char* name) { return std::getenv(name); }, error)) {
        std::fprintf(stderr, "pelmix: %s\n", error.text());
        return 2;
    }
    // The window can hide to the tray; only the exit path ends the program.
    qtApplication.setQuitOnLastWindowClosed(false);
    QtScreen screen;
    DesktopBrowser browser;
    Tray tray;
    SoundPlayer sound;
    FileSaveDialog saveDialog;
    NetworkState network;
    Platform platform;
    platform.endpoint = &endpoint;
    platform.network = &network;
    platform.screen = &screen;
    platform.browser = &browser;
    platform.tray = &tray;
    platform.sound = &sound;
    platform.saveDialog = &saveDialog;
    // Declared last and so destroyed first, while the parts that platform points to still exist.
    Application application(platform);
    application.start();
    return application.run();
}
