#include "platform/qt/Platform.h"
#include "platform/qt/QtScreen.h"
#include "platform/qt/SoundPlayer.h"
#include "platform/qt/Tray.h"
#include "session/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    // The window can hide to the tray; only the exit path ends the program.
    qtApplication.setQuitOnLastWindowClosed(false);
    QtScreen screen;
    DesktopBrowser browser;
    Tray tray;
    SoundPlayer sound;
    Platform platform;
    platform.screen = &screen;
    platform.browser = &browser;
    platform.tray = &tray;
    platform.sound = &sound;
    Application application(platform);
    application.start();
    return application.run();
}
