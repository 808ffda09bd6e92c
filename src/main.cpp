#include "platform/qt/Platform.h"
#include "platform/qt/QtScreen.h"
#include "session/Application.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qtApplication(argc, argv);
    qtApplication.setQuitOnLastWindowClosed(false);
    QtScreen screen;
    DesktopBrowser browser;
    Platform platform;
    platform.screen = &screen;
    platform.browser = &browser;
    // The tray and the sound player join from the platform layer's tray and sound parts.
    Application application(platform);
    application.start();
    return application.run();
}
